// The top-level window of fxhost edit: the module's parameter dialog in a
// panel on the left, the parameter line and buttons under it, the live
// preview on the right and a status line with the parameters, the effect
// rectangle and the render time at the bottom, which holds Apply's progress
// bar and Cancel button while Apply runs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "edit/preview/preview_pane.h"
#include "image/image.h"
#include "run/effect_run.h"
#include "run/parms_session.h"

// Control ids of the host's own controls.
enum EditControlId {
    kIdPanel = 100,
    kIdPreview,
    kIdApply,
    kIdBeforeAfter,
    kIdClose,
    kIdStatus,
    kIdProgress,
    kIdSplit,
    kIdFit,
    kIdActualSize,
    kIdCancel,
    kIdParameterLabel,
    kIdParameterLine,
};

class ApplyProgress;

// "--rect L,T,R,B", as the command line takes it.
std::wstring RectOption(const EffectRect& rect);

class EditWindow
{
  public:
    // The image and the settings of the full-size render (parameter text
    // from --params, pixel type, rectangle); they must outlive the window.
    // The options' view (--split, --zoom, --center) is the preview's first.
    EditWindow(const EffectExports& effect, const ParmsExports& parms, Image& image,
               const EffectSettings& settings, const EditOptions& options);
    ~EditWindow();
    EditWindow(const EditWindow&) = delete;
    EditWindow& operator=(const EditWindow&) = delete;

    // Creates the window and opens the parameter phase with the module's
    // dialog in the panel, sized so that the preview shows the image at up
    // to maxPreview (smaller on a small screen); throws a HostError when
    // the module refuses its dialog or --center lies outside the picture.
    // The window is not shown yet.
    void Create(SIZE maxPreview, DWORD style = WS_OVERLAPPEDWINDOW);
    HWND Window() const { return m_window; }

    // Handles a message from the queue before it is dispatched: the
    // shortcuts (Ctrl+S Apply, Esc Close, B Before/After, F fit, 1 100 %,
    // Alt+P the parameter line), Enter and Esc in the parameter line, the
    // wheel over the preview, and the keyboard navigation of the whole
    // window, the module's dialog included (Tab, Shift+Tab); true when the
    // message was used up.
    bool TranslateDialogMessage(MSG* message);
    // Reads the dialog's parameters and renders the preview again when they
    // (or the preview's size, view or rectangle) changed since the last
    // finished render; false when nothing needed doing. A change of the
    // parameters brings the effect back when Before/After showed the
    // original, and shows the new text in the parameter line.
    bool RefreshPreview(bool cancellable);

    // The buttons' actions, also for tests.
    void Apply();
    void ToggleBeforeAfter();
    void ToggleSplit();
    void ShowActualSize(bool actual);
    void Close();
    // True while Apply runs; only Cancel and Esc act then.
    bool Applying() const { return m_apply != nullptr; }

    ParmsSession& Parms() { return m_parms; }
    PreviewPane& Preview() { return m_preview; }
    HWND Panel() const { return m_panel; }
    HWND ParameterLine() const { return m_line; }
    // The status line's whole text; the line shows it shortened when it is
    // wider than the line.
    std::wstring StatusText() const { return m_statusText; }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void CreateParameterLine();
    bool OpenParameterPhase(const std::optional<std::string>& text);
    void LayoutParameterLine(const RECT& row);
    void ShowInParameterLine(const std::optional<std::string>& text);
    bool ParameterLineKey(const MSG& message);
    void GiveParameterLineText();
    void FocusParameterLine();
    HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, int id,
                       DWORD exStyle = 0);
    void OpenView();
    SIZE DialogSize() const;
    SIZE MinimumClientSize() const;
    void SizeForPreview(SIZE maxPreview);
    void Layout();
    void LayoutStatusLine();
    void OnCommand(int id, int code);
    void OnPreviewNotification(int code);
    void OnMinMaxInfo(MINMAXINFO* info);
    void OnActivate(bool active);
    bool OnSetCursor();
    bool Shortcut(const MSG& message);
    bool RouteWheel(const MSG& message);
    // The status line's text, shortened to the line's width when need be
    // with the text from keepFrom on kept whole.
    void SetStatus(const std::wstring& text, size_t keepFrom = std::wstring::npos);
    void ShowFittedStatus();
    void ShowPreviewStatus();
    std::wstring ParametersStatus() const;
    bool MayWrite(const std::wstring& output, const std::wstring& shownName);
    std::wstring AskOutputName();
    void RenderAndWrite(const std::wstring& output, const std::wstring& shownName);
    void ShowApplyState(bool shown);
    std::vector<HWND> ApplyStateWindows() const;

    EffectExports m_effect;
    Image& m_image; // read only: the module's source frame
    EffectSettings m_settings;
    const EditOptions& m_options;
    HostDialogFont m_dialogFont;
    ParmsSession m_parms;
    PreviewPane m_preview;
    HFONT m_font = nullptr;
    HWND m_window = nullptr;
    HWND m_panel = nullptr;
    HWND m_status = nullptr;
    HWND m_progress = nullptr;
    HWND m_cancel = nullptr;
    HWND m_lineLabel = nullptr;
    HWND m_line = nullptr;      // the parameter line, an edit box
    HWND m_lastFocus = nullptr; // the control that had the focus when the window lost it
    std::optional<std::string> m_previewText; // parameters of the last render tried
    bool m_haveText = false;                  // m_previewText was read once
    std::optional<std::string> m_lineText;    // the dialog's text the line last showed
    std::wstring m_statusText;                // the status line's whole text
    size_t m_statusKeep = std::wstring::npos; // where its part kept whole begins
    std::wstring m_lastOutput;                // the file the save dialog gave last
    ApplyProgress* m_apply = nullptr;         // the running Apply's modal state
    bool m_applyShown = false;                // that state is on the screen
};
