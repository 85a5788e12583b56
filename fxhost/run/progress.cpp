// The progress bar on stderr, which Ctrl-C turns into a request to stop.
#include "run/progress.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "base/stop_request.h"

// Characters of the bar between its brackets.
static const int kBarWidth = 40;

static ProgressBar* s_activeBar = nullptr;

bool StderrIsTerminal()
{
    // A console: a character device that takes console modes. Pipes, files
    // and the null device are none.
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode;
    return err && err != INVALID_HANDLE_VALUE && GetFileType(err) == FILE_TYPE_CHAR &&
           GetConsoleMode(err, &mode);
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
    const int64_t done = position < 0 ? 0 : position > range ? range : position;
    const int percent = range > 0 ? (int)(done * 100 / range) : 100;
    // Redrawing only when the percentage changes keeps the bar's cost out of the render.
    if (percent == m_lastPercent && range == m_lastRange)
        return;
    m_lastPercent = percent;
    m_lastRange = range;
    char bar[kBarWidth + 1];
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = '\0';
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
