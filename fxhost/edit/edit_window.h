// The top-level window of fxhost edit: the module's parameter dialog in a
// panel on the left, buttons under it, the live preview on the right and a
// status line with the parameter text and the render time at the bottom.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "cli/options.h"
#include "edit/preview_pane.h"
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
};

class EditWindow
{
  public:
    // The image and the settings of the full-size render (parameter text
    // from --params, pixel type, rectangle); they must outlive the window.
    EditWindow(const EffectExports& effect, const ParmsExports& parms, Image& image,
               const EffectSettings& settings, const EditOptions& options);
    ~EditWindow();
    EditWindow(const EditWindow&) = delete;
    EditWindow& operator=(const EditWindow&) = delete;

    // Creates the window and opens the parameter phase with the module's
    // dialog in the panel, sized so that the preview shows the image at up
    // to maxPreview (smaller on a small screen); throws a HostError when
    // the module refuses its dialog. The window is not shown yet.
    void Create(SIZE maxPreview, DWORD style = WS_OVERLAPPEDWINDOW);
    HWND Window() const { return m_window; }

    // Lets the dialog see its keyboard messages; true when it took one.
    bool TranslateDialogMessage(MSG* message);
    // Reads the dialog's parameters and renders the preview again when they
    // (or the preview's size) changed since the last completed render;
    // false when nothing needed doing.
    bool RefreshPreview(bool cancellable);

    // The buttons' actions, also for tests.
    void Apply();
    void ToggleBeforeAfter();
    void Close();

    ParmsSession& Parms() { return m_parms; }
    PreviewPane& Preview() { return m_preview; }
    HWND Panel() const { return m_panel; }
    std::wstring StatusText() const;

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, int id);
    SIZE DialogSize() const;
    void SizeForPreview(SIZE maxPreview);
    void Layout();
    void OnCommand(int id);
    void SetStatus(const std::wstring& text);
    void ShowPreviewStatus();
    std::wstring AskOutputName();
    void RenderAndWrite(const std::wstring& output);
    void SetBusy(bool busy);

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
    std::optional<std::string> m_previewText; // parameters of the last render tried
    bool m_previewCurrent = false;            // that render completed or failed
    bool m_previewFailed = false;
};
