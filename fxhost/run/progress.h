// The progress of a render: a bar on stderr fed by the module's progress
// callback, whose answer asks the module to stop once Ctrl-C was pressed.
#pragma once

// True when stderr is a console a person watches; false for pipes, files
// and the null device, which a progress bar would only fill with lines.
bool StderrIsTerminal();

// The bar of one render. While one exists, Callback draws on it; the
// module's callback carries no context, so the bar is process-wide.
class ProgressBar
{
  public:
    explicit ProgressBar(bool visible);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Ends the bar's line, drawn full when the render completed.
    void Finish(bool completed);

    // The progress callback handed to the module: position rows of range
    // are done. Non-zero asks the module to stop (after a stop request).
    static int __cdecl Callback(int position, int range, int flag);

  private:
    void Draw(int position, int range);

    bool m_visible;
    bool m_drawn = false;
    int m_lastPercent = -1;
    int m_lastRange = 0;
};
