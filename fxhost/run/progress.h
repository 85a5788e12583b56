// The progress of a render: a bar on stderr fed by the module's progress
// callback, whose answer asks the module to stop once Ctrl-C was pressed.
#pragma once

#include <cstdint>

// True when stderr is a console a person watches; false for pipes, files
// and the null device, which a progress bar would only fill with lines.
bool StderrIsTerminal();

// The stages one run's bar covers, in order, each a fixed part of the bar.
enum class RunStage { Reading, Rendering, Writing };

// One bar line over a whole run while it lives, filled once per stage with
// the stage's name after it: the rows the codecs report while the input is
// read and the output written, and the render's rows between them (a
// ProgressBar made while it lives draws into it). Invisible, it draws
// nothing.
class RunProgress
{
  public:
    explicit RunProgress(bool visible);
    // Ends the bar's line when it was drawn.
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    void Enter(RunStage stage);
    // Draws the current stage's rows: done of total.
    void Rows(int64_t done, int64_t total);
    // Draws the whole bar full and ends its line.
    void Finish();
    bool Visible() const { return m_visible; }

  private:
    bool m_visible;
    bool m_drawn = false;
    RunStage m_stage = RunStage::Reading;
    RunStage m_drawnStage = RunStage::Reading;
    int m_lastPercent = -1;
    int64_t m_lastDone = -1;
};

// The bar of one render. While one exists, Callback draws on it; the
// module's callback carries no context, so the bar is process-wide. Made
// while a RunProgress lives, it draws the render's part of that bar.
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
