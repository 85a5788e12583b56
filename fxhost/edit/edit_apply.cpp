// fxhost edit's Apply: the whole image rendered at the dialog's parameters,
// with a progress bar in the status line, and written to OUTPUT or to a file
// the user names. Problems are reported in the status line.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>

#include "base/host_error.h"
#include "base/text_util.h"
#include "edit/edit_window.h"
#include "image/image_io.h"

// The progress bar the running Apply feeds; the module's callback carries
// no context, so it is process-wide.
static HWND s_applyBar = nullptr;
static int s_applyPercent = -1;

static int __cdecl ApplyProgress(int position, int range, int)
{
    const int percent = range > 0 ? (int)((int64_t)position * 100 / range) : 0;
    if (s_applyBar && percent != s_applyPercent) {
        s_applyPercent = percent;
        SendMessageW(s_applyBar, PBM_SETPOS, percent, 0);
        // No message loop runs during the render: paint the bar now.
        UpdateWindow(s_applyBar);
    }
    return 0;
}

std::wstring EditWindow::AskOutputName()
{
    wchar_t name[MAX_PATH] = L"";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_window;
    dialog.lpstrFilter = L"PNG (*.png)\0*.png\0JPEG (*.jpg)\0*.jpg;*.jpeg\0TIFF (*.tif)\0"
                         L"*.tif;*.tiff\0Netpbm (*.pgm, *.ppm, *.pam)\0*.pgm;*.ppm;*.pam\0";
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = L"Apply the effect to";
    dialog.lpstrDefExt = L"png";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    return GetSaveFileNameW(&dialog) ? std::wstring(name) : std::wstring();
}

void EditWindow::SetBusy(bool busy)
{
    for (int id : {kIdApply, kIdBeforeAfter, kIdClose})
        EnableWindow(GetDlgItem(m_window, id), !busy);
    SendMessageW(m_progress, PBM_SETRANGE32, 0, 100);
    SendMessageW(m_progress, PBM_SETPOS, 0, 0);
    ShowWindow(m_progress, busy ? SW_SHOW : SW_HIDE);
    s_applyBar = busy ? m_progress : nullptr;
    s_applyPercent = -1;
    UpdateWindow(m_window);
}

void EditWindow::RenderAndWrite(const std::wstring& output)
{
    const ImageFormat format = OutputFormatOf(output);
    CheckFormatHolds(format, m_image.channels, output);
    CheckOutputIsNotInput(m_options.apply.input, output);
    EffectSettings settings = m_settings;
    settings.parameterText = m_parms.Text();
    settings.showProgress = false;
    settings.progress = &ApplyProgress;
    Image destination = CopyImage(m_image);
    SetStatus(L"Applying \"" + Wide(settings.parameterText.value_or("")) + L"\" to " +
              std::to_wstring(m_image.width) + L" x " + std::to_wstring(m_image.height) + L"...");
    SetBusy(true);
    const EffectOutcome outcome = RunEffect(m_effect, m_image, destination, settings);
    SetBusy(false);
    if (outcome.result != EffectResult::Done)
        throw HostError(kExitEffectFailed, "the effect failed; nothing written");
    WriteImage(output, destination);
    wchar_t time[64];
    swprintf(time, 64, L" (render %.3f s)", outcome.applySeconds);
    SetStatus(L"Wrote " + output + L" with \"" + Wide(settings.parameterText.value_or("")) + L"\"" +
              time);
}

void EditWindow::Apply()
{
    std::wstring output = m_options.apply.output;
    if (output.empty())
        output = AskOutputName();
    if (output.empty())
        return;
    try {
        RenderAndWrite(output);
    } catch (const HostError& error) {
        SetBusy(false);
        SetStatus(L"Apply: " + Wide(error.what()));
        MessageBeep(MB_ICONERROR);
    } catch (const std::bad_alloc&) {
        SetBusy(false);
        SetStatus(L"Apply: not enough memory for the full-size render");
    }
}
