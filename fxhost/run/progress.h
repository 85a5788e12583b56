// The progress of a render: a bar on stderr fed by the module's progress
// callback, whose answer asks the module to stop once Ctrl-C was pressed.
#pragma once

#include <cstdint>
#include <string>

// True when stderr is a console a person watches; false for pipes, files
// and the null device, which a progress bar would only fill with lines.
bool StderrIsTerminal();

// One line on stderr drawn over itself, for a bar or a count that keeps
// changing. Each redraw is one write of the whole line, made only when its
// text changed, and at most ten a second unless the caller forces it (a
// stage's end, which a person should see): a console, Wine's above all,
// spends far longer on each write than the line is worth.
class ProgressLine
{
  public:
    // Shows text (without a line break) in place of what the line shows;
    // false when nothing was written.
    bool Draw(const std::string& text, bool force);
    // Blanks the line and leaves the cursor at its start, in one write.
    void Clear();
    // Ends the line with a line break, when anything was drawn on it.
    void End();
    bool Drawn() const { return m_drawn; }

  private:
    std::string m_shown;
    uint64_t m_drawnAt = 0; // GetTickCount64 of the last redraw
    bool m_drawn = false;
};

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
    ProgressLine m_line;
    RunStage m_stage = RunStage::Reading;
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
    ProgressLine m_line;
    int m_lastRange = 0;
};
