// fxhost edit: the module's parameter dialog beside a live preview, run by
// a message loop that renders the preview whenever the queue is empty; or,
// with --screenshot, one render and the window's picture.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>

#include "base/host_error.h"
#include "base/system_library.h"
#include "base/text_util.h"
#include "commands/commands.h"
#include "commands/effect_choice.h"
#include "edit/edit_window.h"
#include "edit/window/display_check.h"
#include "edit/window/window_picture.h"
#include "image/codecs/wic_io.h"
#include "image/formats.h"
#include "image/image_io.h"
#include "image/output_file.h"

// The largest preview the window opens with; a smaller screen shrinks it.
static const SIZE kMaxPreview = {800, 600};

// The module's dialog uses trackbars and never registers their class: the
// host does, as image editors do. The progress bar is the host's own.
static void InitCommonControlClasses()
{
    static const auto init =
        SystemFunction<decltype(&InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx");
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    if (!init || !init(&classes))
        FailInput("cannot register the common controls (trackbar, progress bar)");
}

static int MessageLoop(EditWindow& window)
{
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return (int)message.wParam;
            if (!window.TranslateDialogMessage(&message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        // Rendering only when the queue is empty keeps the dialog first;
        // a render that input cancelled is started again from here.
        if (!window.RefreshPreview(true))
            WaitMessage();
    }
}

// Runs what is waiting, painting included, without waiting for more.
static void Settle(HWND window)
{
    MSG message;
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        GdiFlush();
        Sleep(50);
    }
}

static void PrintRect(const char* name, const RECT& rect)
{
    printf("%s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right - rect.left,
           rect.bottom - rect.top);
}

// Where things stand in the picture, for the tests and the documentation.
static void PrintLayout(EditWindow& window, const Image& image, const Image& picture)
{
    PreviewPane& preview = window.Preview();
    const Image& scaled = preview.Scaled();
    const EffectRect effect = preview.ScaledEffectRect();
    printf("picture %d %d\n", picture.width, picture.height);
    PrintRect("dialog", RectInPicture(window.Window(), window.Parms().Dialog()));
    PrintRect("preview",
              ClientRectInPicture(window.Window(), preview.Window(), preview.ImageRect()));
    printf("effect %ld %ld %ld %ld\n", (long)effect.left, (long)effect.top, (long)effect.right,
           (long)effect.bottom);
    printf("scale %d %d of %d %d\n", scaled.width, scaled.height, image.width, image.height);
    const std::optional<std::string> text = window.Parms().Text();
    printf("parameters %s\n", text ? text->c_str() : "");
    printf("render_ms %.3f\n", preview.LastRenderSeconds() * 1000);
    printf("status %s\n", Utf8(window.StatusText()).c_str());
}

static int TakeScreenshot(EditWindow& window, const Image& image, const std::wstring& path)
{
    ShowWindow(window.Window(), SW_SHOWNORMAL);
    Settle(window.Window());
    window.RefreshPreview(false);
    Settle(window.Window());
    const Image picture = WindowPicture(window.Window());
    WriteImage(path, picture);
    PrintLayout(window, image, picture);
    window.Close();
    return kExitOk;
}

int RunEdit(const EditOptions& options)
{
    CheckInputPath(options.apply.input);
    if (!options.apply.output.empty()) {
        CheckOutputPath(options.apply.output);
        CheckOutputIsNotInput(options.apply.input, options.apply.output);
    }
    if (!options.screenshot.empty()) {
        CheckOutputPath(options.screenshot);
        CheckFormatHolds(OutputFormatOf(options.screenshot), 3, options.screenshot);
    }
    EffectModule module(ChooseModule(options.apply));
    const EffectExports effect = RequireEffectExports(module);
    const ParmsExports parms = RequireParmsExports(module);
    WarnAboutParameters(options.apply, module);
    ComSession com;
    InitCommonControlClasses();

    Image image = ReadImage(options.apply.input,
                            {options.apply.frame.value_or(1), options.apply.frame.has_value()});
    const EffectSettings settings =
        ChooseSettings(options.apply, image, ChooseParameterText(options.apply, module));
    if (!options.apply.output.empty())
        CheckFormatHolds(OutputFormatOf(options.apply.output), image.channels,
                         options.apply.output);
    EditWindow window(effect, parms, image, settings, options);
    if (!options.screenshot.empty()) {
        // The caption's buttons need fonts that a fresh prefix lacks: the
        // picture shows a plain caption instead.
        window.Create(kMaxPreview, WS_OVERLAPPED | WS_CAPTION);
        return TakeScreenshot(window, image, options.screenshot);
    }
    window.Create(kMaxPreview);
    // After every other check, so that a wrong command line says what is
    // wrong with it first; the window was never shown.
    if (const std::optional<std::string> missing = MissingDisplay())
        FailInput("edit needs a display: " + *missing);
    ShowWindow(window.Window(), SW_SHOWNORMAL);
    return MessageLoop(window);
}
