// The modal state of a running Apply. While it lasts, the module's progress
// callback and then the writer's row reports feed a bar in the status line,
// repainted at most 30 times a second, and the input that arrives is handled
// here only: a click on Cancel or Esc cancels the render through the
// callback, or the write between its rows; everything else is dropped, so
// that nothing acts once Apply is over. The window holds the mouse
// meanwhile, so that no input reaches the module's dialog while the module
// renders. The state shows itself (bar, Cancel, greyed buttons) only once
// Apply has run for one repaint interval: a short Apply changes nothing on
// the screen but its result.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

class ApplyProgress
{
  public:
    // window holds the mouse; bar and cancel are its progress bar and Cancel
    // button; repainted are the host's windows painted with each step of
    // the bar (the module's are never painted during its render); show
    // shows the state (true) and hides it again (false).
    ApplyProgress(HWND window, HWND bar, HWND cancel, std::vector<HWND> repainted,
                  std::function<void(bool)> show);
    // Drops the input that still waits, gives the mouse back, hides the state.
    ~ApplyProgress();
    ApplyProgress(const ApplyProgress&) = delete;
    ApplyProgress& operator=(const ApplyProgress&) = delete;

    // The progress callback for the module: position rows of range are
    // done. Non-zero asks the module to stop (after Cancel or Esc).
    static int __cdecl Callback(int position, int range, int flag);
    // The rows listener for the write after the render: the bar follows the
    // rows written, and after Cancel or Esc it throws the "cancelled"
    // HostError, which leaves the output unwritten.
    static void Rows(int64_t done, int64_t total);

    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }
    // Whether the state is on the screen (the render took long enough).
    bool Shown() const { return m_shown; }
    // Fills the bar and paints the state, for the write after the render.
    void ShowDone();

  private:
    void Step(int position, int range);
    void Repaint();
    void TakeInput(bool drop);
    void OnKey(const MSG& message);
    void OnMouse(const MSG& message);

    HWND m_window, m_bar, m_cancel;
    std::vector<HWND> m_repainted;
    std::function<void(bool)> m_show;
    HWND m_focus;
    bool m_shown = false;
    bool m_cancelled = false;
    bool m_cancelPressed = false; // the button went down on Cancel
    LARGE_INTEGER m_lastStep;     // when the bar was last painted (or the render began)
    LONGLONG m_interval;          // counts between two paints
};
