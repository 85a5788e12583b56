// fxhost edit's Apply: the whole image rendered at the dialog's parameters
// and rectangle in Apply's modal state (a progress bar and Cancel in the
// status line), and written to OUTPUT or to a file the user names in the
// save dialog. Problems are reported in the status line.
#include <windows.h>

#include <commdlg.h>

#include <cstdio>

#include "base/file_path.h"
#include "base/host_error.h"
#include "base/row_progress.h"
#include "base/system_library.h"
#include "base/text_util.h"
#include "edit/apply_progress.h"
#include "edit/edit_window.h"
#include "edit/output_name.h"
#include "image/formats.h"
#include "image/output_file.h"
#include "run/render_file.h"

// The save dialog opens in the input's folder with NAME-ripple.EXT, or
// with the file it gave last time.
std::wstring EditWindow::AskOutputName()
{
    OutputSuggestion start =
        SuggestOutput(m_lastOutput.empty() ? m_options.apply.input : m_lastOutput);
    if (!m_lastOutput.empty())
        start.name = SplitPath(m_lastOutput).name;
    wchar_t name[MAX_PATH] = L"";
    lstrcpynW(name, start.name.c_str(), MAX_PATH);
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_window;
    const std::wstring filter = OutputFilterText();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = start.filterIndex;
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = start.folder.c_str();
    dialog.lpstrTitle = L"Apply the effect to";
    dialog.lpstrDefExt = start.extension.c_str();
    // No OFN_OVERWRITEPROMPT: the input is refused before any question of
    // replacing a file (MayWrite).
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    static const auto ask =
        SystemFunction<decltype(&GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    return ask && ask(&dialog) ? std::wstring(name) : std::wstring();
}

// Whether the file the save dialog gave may be written: the input never
// (said in the status line, with no question asked), an existing file only
// when the user says to replace it.
bool EditWindow::MayWrite(const std::wstring& output, const std::wstring& shownName)
{
    if (SamePath(output, m_options.apply.input)) {
        SetStatus(L"Apply: cannot write " + Wide(Quoted(shownName)) + L": it is the INPUT file");
        MessageBeep(MB_ICONERROR);
        return false;
    }
    if (KindOf(output) != PathKind::File)
        return true;
    const std::wstring question = Wide(Quoted(shownName)) + L" already exists. Replace it?";
    return MessageBoxW(m_window, question.c_str(), L"fxhost edit",
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Clears the window's pointer to the state on every way out.
struct ApplyingScope {
    ApplyProgress*& slot;
    ~ApplyingScope() { slot = nullptr; }
};

// The codecs' row reports go to one listener while this lasts.
struct RowsListenerScope {
    explicit RowsListenerScope(RowsListener listener) { SetRowsListener(listener); }
    ~RowsListenerScope() { SetRowsListener(nullptr); }
};

void EditWindow::RenderAndWrite(const std::wstring& output, const std::wstring& shownName)
{
    // The output's checks come before anything is rendered: its place, its
    // format, that it is not the input, that its format holds the picture.
    OutputFile file(output, m_options.apply.input);
    file.CheckHolds(m_image.channels);
    EffectSettings settings = m_settings;
    settings.parameterText = m_parms.Text();
    settings.rect = m_preview.EffectRectangle();
    settings.showProgress = false;
    settings.progress = &ApplyProgress::Callback;
    const std::wstring what = L"--params \"" + Wide(settings.parameterText.value_or("")) + L"\"";

    ApplyProgress state(m_window, m_progress, m_cancel, ApplyStateWindows(), [&](bool shown) {
        ShowApplyState(shown);
        if (shown)
            SetStatus(L"Applying " + what + L" to " + std::to_wstring(m_image.width) + L" x " +
                      std::to_wstring(m_image.height) + L"... (Esc cancels)");
    });
    m_apply = &state;
    ApplyingScope scope{m_apply};
    // The write can be cancelled too: the bar follows its rows.
    RowsListenerScope rows(&ApplyProgress::Rows);
    EffectOutcome outcome;
    try {
        // The window keeps showing its picture: the source stays.
        outcome = RenderFile(m_effect, m_image, SourceAfterRender::Keep, settings, file,
                             {m_options.apply.jpegQuality}, [&] {
                                 // A cancel at the last row still cancels: a cancelled
                                 // Apply writes nothing.
                                 if (state.Cancelled())
                                     throw HostError(kExitCancelled, "cancelled; nothing written");
                                 if (state.Shown()) {
                                     SetStatus(L"Writing " + shownName + L"...");
                                     state.ShowDone();
                                 }
                             });
    } catch (const HostError& error) {
        if (!state.Cancelled() && error.ExitCode() != kExitCancelled)
            throw;
        SetStatus(L"Apply cancelled: nothing written");
        return;
    }
    wchar_t time[64];
    swprintf(time, 64, L" (render %.3f s)", outcome.applySeconds);
    const std::wstring wrote =
        L"Wrote " + shownName + L" with " + what + L" " + RectOption(settings.rect);
    SetStatus(wrote + time, wrote.size());
}

void EditWindow::Apply()
{
    if (m_apply)
        return;
    std::wstring output = m_options.apply.output, shownName = output;
    if (output.empty()) {
        output = AskOutputName();
        if (output.empty())
            return;
        m_lastOutput = output;
        shownName = UserFormOf(output, m_options.apply.input);
        if (!MayWrite(output, shownName))
            return;
        // Written under the name shown, so that every message names it so.
        output = shownName;
    }
    try {
        RenderAndWrite(output, shownName);
    } catch (const HostError& error) {
        SetStatus(L"Apply: " + Wide(error.what()));
        MessageBeep(MB_ICONERROR);
    } catch (const std::bad_alloc&) {
        SetStatus(L"Apply: not enough memory for the full-size render");
    }
}
