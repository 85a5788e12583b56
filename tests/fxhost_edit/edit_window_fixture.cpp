// The window tests' fixture.
#include "edit_window_fixture.h"

#include <commctrl.h>

#include <cstring>

#include "edit_test_images.h"
#include "image/image_io.h"
#include "image/output_file.h"

// Drives an edit window in-process and renders the same picture through a separate fxhost run for
// comparison. Open writes the pattern picture and creates the window; Show, Click and DragSlider
// use that window and ApplyRender reads that input file, so Open comes first. Drain dispatches
// messages until the queue is empty and returns without waiting for more.
void Drain()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

Image Crop(const Image& image, const RECT& region)
{
    Image part =
        AllocateImage(region.right - region.left, region.bottom - region.top, image.channels);
    // Left counts pixels, so in an RGB image a region starting at 10 begins 30 bytes into each
    // source row.
    for (int y = 0; y < part.height; ++y)
        memcpy(part.Row(y), image.Row(region.top + y) + (size_t)region.left * image.channels,
               part.stride);
    return part;
}

EffectModule* EditWindowTest::s_module = nullptr;

void EditWindowTest::SetUpTestSuite()
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    s_module = new EffectModule(BuiltFile(L"CircularRipple.dll"));
}

void EditWindowTest::TearDownTestSuite()
{
    delete s_module;
    s_module = nullptr;
}

void EditWindowTest::TearDown()
{
    m_window.reset();
    // The thread outlives the test, so messages left in its queue would reach the next test and
    // could cancel a render there.
    Drain();
}

void EditWindowTest::Open(int width, int height, const char* params, SIZE maxPreview,
                          const wchar_t* inputName, const wchar_t* outputName)
{
    m_image = PatternImage(width, height);
    m_options.apply.input = m_folder.Path(inputName);
    m_options.apply.output = *outputName ? m_folder.Path(outputName) : std::wstring();
    WriteImage(m_options.apply.input, m_image);
    m_settings.pixelType = 3;
    // The effect rectangle includes its right and bottom edges: a 160 x 120 picture gets 0, 0,
    // 159, 119.
    m_settings.rect = EffectRect{0, 0, width - 1, height - 1};
    if (params)
        m_settings.parameterText = std::string(params);
    m_window.reset(new EditWindow(RequireEffectExports(*s_module), RequireParmsExports(*s_module),
                                  m_image, m_settings, m_options));
    m_window->Create(maxPreview);
    Drain();
}

void EditWindowTest::Show()
{
    ShowWindow(m_window->Window(), SW_SHOWNORMAL);
    UpdateWindow(m_window->Window());
    Drain();
}

void EditWindowTest::Click(int id)
{
    SendMessageW(m_window->Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 (LPARAM)HostControl(id));
}

void EditWindowTest::DragSlider(int id, int position)
{
    HWND slider = GetDlgItem(Dialog(), id);
    // TBM_SETPOS moves the thumb without notifying the parent, so the dialog learns of the new
    // position from the WM_HSCROLL that follows.
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    SendMessageW(Dialog(), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), (LPARAM)slider);
}

Image EditWindowTest::ApplyRender(const std::string& params,
                                  const std::vector<std::wstring>& options,
                                  const wchar_t* outputName)
{
    const std::wstring output = m_folder.Path(outputName);
    std::vector<std::wstring> args = {L"apply", L"--quiet", L"--params",
                                      std::wstring(params.begin(), params.end())};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(m_options.apply.input);
    args.push_back(output);
    const FxhostRun run = m_folder.Run(args);
    // A failed run is recorded with its error text but does not stop here, so ReadImage is still
    // tried.
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    return ReadImage(output);
}
