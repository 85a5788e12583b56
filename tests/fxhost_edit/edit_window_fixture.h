// The fixture of fxhost edit's in-process window tests: the built module
// loaded once per suite, a window over a pattern picture written to a
// scratch folder, the module's dialog driven as a user drives it, and
// fxhost apply's render of the same picture for comparison.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/edit_window.h"
#include "fxhost_run.h"
#include "image/image.h"
#include "image/codecs/wic_io.h"

// Control ids of the module's dialog.
const int kDegreesSlider = 200;
const int kDegreesLabel = 202;
const int kClockwiseBox = 203;
const int kHighQualityBox = 224;
const int kWidthSlider = 225;
const int kWidthLabel = 226;
const int kHelpButton = 30000;

// Runs what waits in the thread's queue.
void Drain();
// The part of an image inside a rectangle (right and bottom exclusive).
Image Crop(const Image& image, const RECT& region);

class EditWindowTest : public testing::Test
{
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void TearDown() override;

    // Opens the window on a pattern picture of the given size, with the
    // preview limited to maxPreview; the picture is written to inputName in
    // the scratch folder, and OUTPUT is outputName there (none when empty).
    // Options set in m_options beforehand (the view) are kept.
    void Open(int width, int height, const char* params = nullptr, SIZE maxPreview = {800, 600},
              const wchar_t* inputName = L"input.png", const wchar_t* outputName = L"output.png");
    // Shows the window and runs what that queued: the focus and the mouse
    // capture need a shown window.
    void Show();

    HWND Dialog() { return m_window->Parms().Dialog(); }
    HWND HostControl(int id) { return GetDlgItem(m_window->Window(), id); }
    // Sends the window a click of one of its buttons.
    void Click(int id);
    // Moves a slider as a drag does: the thumb, then the scroll message the
    // trackbar sends its dialog.
    void DragSlider(int id, int position);
    // fxhost apply's render of the test picture with the parameter text and
    // further options, through a file of the given name.
    Image ApplyRender(const std::string& params, const std::vector<std::wstring>& options = {},
                      const wchar_t* outputName = L"expected.png");

    static EffectModule* s_module;
    ScratchFolder m_folder;
    ComSession m_com;
    Image m_image;
    EffectSettings m_settings;
    EditOptions m_options;
    std::unique_ptr<EditWindow> m_window;
};
