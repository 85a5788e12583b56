// A parameter phase that nobody sees, opened only to read the defaults.
#include "run/module_defaults.h"

#include <windows.h>

#include <commctrl.h>

#include "base/host_error.h"
#include "base/system_library.h"
#include "base/text_util.h"
#include "run/parms_session.h"

// The module's dialog uses trackbars and never registers their class: the
// host does, as for fxhost edit.
static void InitTrackbarClass()
{
    static const auto init =
        SystemFunction<decltype(&InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx");
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
    if (!init || !init(&classes))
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

// The outcome of a parameter phase that nobody sees, opened on the text.
struct HiddenPhase {
    bool began = false;
    std::optional<std::string> text; // what FXGetParms gave
};

static HiddenPhase RunHiddenPhase(const EffectModule& module,
                                  const std::optional<std::string>& text)
{
    const ParmsExports exports = RequireParmsExports(module);
    InitTrackbarClass();
    HiddenWindow window;
    ParmsSession session(exports, SystemDialogFont());
    HiddenPhase phase;
    phase.began = session.Begin(window.Get(), text);
    if (phase.began)
        phase.text = session.Text();
    // The dialog goes with the phase, before its parent window does.
    session.End();
    return phase;
}

std::string ModuleDefaultText(const EffectModule& module)
{
    if (!HasParmsPhase(module))
        return std::string();
    const HiddenPhase phase = RunHiddenPhase(module, std::nullopt);
    if (!phase.began)
        throw HostError(kExitEffectFailed, "the module's FXBeginParms failed, so its default "
                                           "parameters are unknown; nothing written");
    if (!phase.text)
        throw HostError(kExitEffectFailed, "the module's FXGetParms gave no text, so its default "
                                           "parameters are unknown; nothing written");
    return *phase.text;
}

std::optional<std::string> ModuleReadingOf(const EffectModule& module, const std::string& text)
{
    if (!HasParmsPhase(module))
        return std::nullopt;
    try {
        return RunHiddenPhase(module, text).text;
    } catch (const HostError&) {
        return std::nullopt;
    }
}
