// The progress bar on stderr, which Ctrl-C turns into a request to stop.
#include "run/progress.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "base/row_progress.h"
#include "base/stop_request.h"

// Characters of the bar between its brackets.
static const int kBarWidth = 40;

static ProgressBar* s_activeBar = nullptr;
static RunProgress* s_activeRun = nullptr;

// The stages' names, shown after the bar; the bar fills once per stage.
static const char* const kStageName[3] = {"reading", "rendering", "writing"};

bool StderrIsTerminal()
{
    // A console: a character device that takes console modes. Pipes, files
    // and the null device are none.
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode;
    return err && err != INVALID_HANDLE_VALUE && GetFileType(err) == FILE_TYPE_CHAR &&
           GetConsoleMode(err, &mode);
}

// The bar's characters for a percentage.
static void FillBar(char* bar, int percent)
{
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = '\0';
}

static void OnFileRows(int64_t done, int64_t total)
{
    if (s_activeRun && s_activeRun->Visible())
        s_activeRun->Rows(done, total);
}

RunProgress::RunProgress(bool visible) : m_visible(visible)
{
    s_activeRun = this;
    SetRowsListener(&OnFileRows);
}

RunProgress::~RunProgress()
{
    if (s_activeRun == this) {
        s_activeRun = nullptr;
        SetRowsListener(nullptr);
    }
    if (m_drawn)
        fputs("\n", stderr);
}

void RunProgress::Enter(RunStage stage)
{
    m_stage = stage;
    m_lastDone = -1;
}

void RunProgress::Rows(int64_t done, int64_t total)
{
    if (!m_visible)
        return;
    const RunStage stage = m_stage;
    const int s = (int)stage;
    done = done < 0 ? 0 : total > 0 && done > total ? total : done;
    const int percent = total > 0 ? (int)(done * 100 / total) : 100;
    // Redrawn only when the percentage or the stage's last row changes: the
    // bar's cost stays out of the work it shows.
    if (percent == m_lastPercent && stage == m_drawnStage && !(done == total && m_lastDone != done))
        return;
    m_drawnStage = stage;
    m_lastPercent = percent;
    m_lastDone = done;
    char bar[kBarWidth + 1];
    FillBar(bar, percent);
    fprintf(stderr, "\r[%s] %3d%%  %lld/%lld rows  %-9s", bar, percent, (long long)done,
            (long long)total, kStageName[s]);
    fflush(stderr);
    m_drawn = true;
}

void RunProgress::Finish()
{
    if (!m_visible)
        return;
    char bar[kBarWidth + 1];
    FillBar(bar, 100);
    fprintf(stderr, "\r[%s] 100%%  done%-24s\n", bar, "");
    fflush(stderr);
    m_drawn = false;
}

ProgressBar::ProgressBar(bool visible) : m_visible(visible)
{
    s_activeBar = this;
}

ProgressBar::~ProgressBar()
{
    if (s_activeBar == this)
        s_activeBar = nullptr;
}

void ProgressBar::Draw(int position, int range)
{
    if (s_activeRun) {
        m_lastRange = range;
        s_activeRun->Rows(position, range);
        return;
    }
    const int64_t done = position < 0 ? 0 : position > range ? range : position;
    const int percent = range > 0 ? (int)(done * 100 / range) : 100;
    // Redrawing only when the percentage changes keeps the bar's cost out of the render.
    if (percent == m_lastPercent && range == m_lastRange)
        return;
    m_lastPercent = percent;
    m_lastRange = range;
    char bar[kBarWidth + 1];
    FillBar(bar, percent);
    fprintf(stderr, "\r[%s] %3d%%  %lld/%d rows", bar, percent, (long long)done, range);
    fflush(stderr);
    m_drawn = true;
}

void ProgressBar::Finish(bool completed)
{
    if (!m_visible)
        return;
    if (completed && m_lastRange > 0)
        Draw(m_lastRange, m_lastRange);
    // A run's bar goes on with the writing on the same line.
    if (s_activeRun)
        return;
    // The line ends here, so that the report after the render starts on its own line.
    if (m_drawn)
        fputs("\n", stderr);
    m_drawn = false;
}

int __cdecl ProgressBar::Callback(int position, int range, int)
{
    if (s_activeBar && s_activeBar->m_visible)
        s_activeBar->Draw(position, range);
    return StopRequested() ? 1 : 0;
}
