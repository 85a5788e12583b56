// A parameter phase that nobody sees, opened only to read the defaults.
#include "run/module_defaults.h"

#include <windows.h>

#include <commctrl.h>

#include "base/host_error.h"
#include "base/text_util.h"
#include "run/parms_session.h"

// The module's dialog uses trackbars and never registers their class: the
// host does, as for fxhost edit.
static void InitTrackbarClass()
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&classes))
        FailInput("cannot register the common controls (trackbar)");
}

static bool HasParmsPhase(const EffectModule& module)
{
    return module.Find("FXBeginParms") && module.Find("FXEndParms") && module.Find("FXGetParms");
}

// A top-level window that is never shown: the module's dialog, its child,
// stays hidden with it.
class HiddenWindow
{
  public:
    HiddenWindow()
    {
        m_window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        if (!m_window)
            FailInput("cannot create a window for the module's parameters: " +
                      SystemMessage(GetLastError()));
    }
    ~HiddenWindow() { DestroyWindow(m_window); }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;
    HWND Get() const { return m_window; }

  private:
    HWND m_window;
};

std::string ModuleDefaultText(const EffectModule& module)
{
    if (!HasParmsPhase(module))
        return std::string();
    const ParmsExports exports = RequireParmsExports(module);
    InitTrackbarClass();
    HiddenWindow window;
    ParmsSession session(exports, SystemDialogFont());
    if (!session.Begin(window.Get(), std::nullopt))
        throw HostError(kExitEffectFailed, "the module's FXBeginParms failed, so its default "
                                           "parameters are unknown; nothing written");
    const std::optional<std::string> text = session.Text();
    // The dialog goes with the phase, before its parent window does.
    session.End();
    if (!text)
        throw HostError(kExitEffectFailed, "the module's FXGetParms gave no text, so its default "
                                           "parameters are unknown; nothing written");
    return *text;
}
