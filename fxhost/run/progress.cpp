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

// The least time between two redraws of a progress line that nothing forces.
static const uint64_t kRedrawMs = 100;

// Writes the bytes to stderr in one WriteFile. The C runtime would hand an
// unbuffered stream's bytes over one at a time, and a console draws each
// write on its own.
static void WriteStderr(const std::string& bytes)
{
    fflush(stderr);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    size_t at = 0;
    DWORD written = 0;
    while (at < bytes.size() &&
           WriteFile(err, bytes.data() + at, (DWORD)(bytes.size() - at), &written, nullptr) &&
           written > 0)
        at += written;
}

bool ProgressLine::Draw(const std::string& text, bool force)
{
    const uint64_t now = GetTickCount64();
    if (text == m_shown || (m_drawn && !force && now - m_drawnAt < kRedrawMs))
        return false;
    // Spaces cover what is left of a longer text shown before.
    std::string line = "\r" + text;
    if (text.size() < m_shown.size())
        line.append(m_shown.size() - text.size(), ' ');
    WriteStderr(line);
    m_shown = text;
    m_drawnAt = now;
    m_drawn = true;
    return true;
}

void ProgressLine::Clear()
{
    if (!m_drawn)
        return;
    WriteStderr("\r" + std::string(m_shown.size(), ' ') + "\r");
    m_shown.clear();
    m_drawn = false;
}

void ProgressLine::End()
{
    if (!m_drawn)
        return;
    WriteStderr("\n");
    m_shown.clear();
    m_drawn = false;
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
    m_line.End();
}

void RunProgress::Enter(RunStage stage)
{
    m_stage = stage;
}

void RunProgress::Rows(int64_t done, int64_t total)
{
    if (!m_visible)
        return;
    done = done < 0 ? 0 : total > 0 && done > total ? total : done;
    const int percent = total > 0 ? (int)(done * 100 / total) : 100;
    char bar[kBarWidth + 1];
    FillBar(bar, percent);
    char text[160];
    snprintf(text, sizeof text, "[%s] %3d%%  %lld/%lld rows  %-9s", bar, percent, (long long)done,
             (long long)total, kStageName[(int)m_stage]);
    // A stage's last row is always shown, so that each stage is seen to end.
    m_line.Draw(text, done == total);
}

void RunProgress::Finish()
{
    if (!m_visible)
        return;
    char bar[kBarWidth + 1];
    FillBar(bar, 100);
    char text[160];
    snprintf(text, sizeof text, "[%s] 100%%  done%-24s", bar, "");
    m_line.Draw(text, true);
    m_line.End();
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
    m_lastRange = range;
    if (s_activeRun) {
        s_activeRun->Rows(position, range);
        return;
    }
    const int64_t done = position < 0 ? 0 : position > range ? range : position;
    const int percent = range > 0 ? (int)(done * 100 / range) : 100;
    char bar[kBarWidth + 1];
    FillBar(bar, percent);
    char text[160];
    snprintf(text, sizeof text, "[%s] %3d%%  %lld/%d rows", bar, percent, (long long)done, range);
    m_line.Draw(text, done == range);
}

void ProgressBar::Finish(bool completed)
{
    if (!m_visible)
        return;
    if (completed && m_lastRange > 0)
        Draw(m_lastRange, m_lastRange);
    // A run's bar goes on with the writing on the same line; otherwise the
    // line ends here, so that the report after the render starts on its own.
    if (!s_activeRun)
        m_line.End();
}

int __cdecl ProgressBar::Callback(int position, int range, int)
{
    if (s_activeBar && s_activeBar->m_visible)
        s_activeBar->Draw(position, range);
    return StopRequested() ? 1 : 0;
}
