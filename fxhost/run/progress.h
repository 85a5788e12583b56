// The progress of a render: a bar on stderr fed by the module's progress
// callback, and Ctrl-C, which makes the next callback ask the module to stop.
#pragma once

// Installs the Ctrl-C and Ctrl-Break handler (once). Ctrl-C is enabled even
// when the parent started fxhost in a new process group, where it would
// otherwise be ignored.
void WatchForCancel();
// True once the user pressed Ctrl-C or Ctrl-Break.
bool CancelRequested();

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
    // are done. Non-zero asks the module to stop (after Ctrl-C).
    static int __cdecl Callback(int position, int range, int flag);

  private:
    void Draw(int position, int range);

    bool m_visible;
    bool m_drawn = false;
    int m_lastPercent = -1;
    int m_lastRange = 0;
};
