// The preview's views in the window, driven with the mouse as a user drives
// them: the split view's halves and its divider, the effect shown again
// after a change of the parameters, the 100 % view equal to fxhost apply's
// full render where it stands, panning without a new render, and the
// effect rectangle drawn with the mouse giving the render of --rect.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "edit_test_images.h"
#include "edit_window_fixture.h"
#include "image/image_io.h"

namespace
{

// The first column of a shown picture that is not what it should be: the
// before picture left of the divider, the after picture from it on.
std::string SplitDifference(const Image& shown, const Image& before, const Image& after,
                            int divider)
{
    if (shown.width != before.width || shown.height != before.height)
        return "a picture of another size";
    const size_t pixel = shown.channels;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const Image& expected = x < divider ? before : after;
            if (memcmp(shown.Row(y) + x * pixel, expected.Row(y) + x * pixel, pixel) != 0)
                return "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return "";
}

std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

class PreviewPaneTest : public EditWindowTest
{
  protected:
    PreviewPane& Preview() { return m_window->Preview(); }
    HWND Pane() { return Preview().Window(); }
    // A point of the shown picture, in the pane's client area.
    POINT At(int x, int y)
    {
        const RECT image = Preview().ImageRect();
        return POINT{image.left + x, image.top + y};
    }
    void Mouse(UINT message, POINT point, WPARAM keys = 0)
    {
        SendMessageW(Pane(), message, keys, MAKELPARAM(point.x, point.y));
    }
    // Press, one move and release, as a drag of the left button.
    void Drag(POINT from, POINT to)
    {
        Mouse(WM_LBUTTONDOWN, from, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, to);
    }
    bool StatusHas(const std::wstring& text)
    {
        return m_window->StatusText().find(text) != std::wstring::npos;
    }
};

TEST_F(PreviewPaneTest, TheSplitViewShowsTheOriginalLeftAndTheRenderRight)
{
    Open(160, 120);
    Show();
    Click(kIdSplit);
    ASSERT_EQ(Preview().Showing(), PreviewPane::Shows::Split);
    ASSERT_TRUE(m_window->RefreshPreview(false));
    const Image render = ApplyRender("90 1 100 0");
    EXPECT_EQ(Preview().DividerColumn(), 80) << "the divider starts half-way";
    EXPECT_EQ(SplitDifference(Preview().Shown(), m_image, render, 80), "");
    EXPECT_TRUE(StatusHas(L"split"));

    struct Case {
        int from, to; // divider columns
    };
    const Case drags[] = {{80, 30}, {30, 159}, {159, 0}, {0, 200}};
    for (const Case& c : drags) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        ASSERT_EQ(Preview().DividerColumn(), c.from);
        Drag(At(c.from, 60), At(c.to, 60));
        const int expected = std::min(c.to, 160);
        EXPECT_EQ(Preview().DividerColumn(), expected);
        EXPECT_EQ(SplitDifference(Preview().Shown(), m_image, render, expected), "");
    }
    EXPECT_FALSE(m_window->RefreshPreview(true)) << "moving the divider rendered again";
}

// While the original is shown (Before/After) or beside the effect (split),
// a new parameter shows the new render at once.
TEST_F(PreviewPaneTest, AChangeOfTheParametersShowsTheEffectAgain)
{
    struct Case {
        int button;
        PreviewPane::Shows after;
    };
    const Case cases[] = {
        {kIdBeforeAfter, PreviewPane::Shows::Effect},
        {kIdSplit, PreviewPane::Shows::Split},
    };
    int width = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Open(160, 120);
        m_window->RefreshPreview(false);
        Click(c.button);
        DragSlider(kWidthSlider, width);
        ASSERT_TRUE(m_window->RefreshPreview(false));
        EXPECT_EQ(Preview().Showing(), c.after);
        const Image render = ApplyRender("90 1 " + std::to_string(width) + " 0");
        const int divider = c.after == PreviewPane::Shows::Split ? Preview().DividerColumn() : 0;
        EXPECT_EQ(SplitDifference(Preview().Shown(), m_image, render, divider), "");
        width += 30;
    }
}

// The 100 % view shows, pixel for pixel, the part of fxhost apply's full
// render that lies around the centre; the fitted view is scaled.
TEST_F(PreviewPaneTest, The100PercentViewIsTheFullRenderAroundTheCentre)
{
    m_options.center = PicturePoint{700, 200};
    m_options.actualSize = true;
    Open(1200, 900, "45 1 60 0", SIZE{300, 225}, L"input.ppm");
    ASSERT_LT(Preview().Scaled().width, 1200) << "the fitted view should be scaled";
    const Image render = ApplyRender("45 1 60 0", {}, L"expected.ppm");
    const PicturePoint centres[] = {{700, 200}, {600, 450}, {0, 0}, {1199, 899}, {1100, 50}};
    for (const PicturePoint& centre : centres) {
        SCOPED_TRACE(std::to_string(centre.x) + "," + std::to_string(centre.y));
        Preview().SetCentre(centre);
        m_window->RefreshPreview(false);
        const RECT region = Preview().ActualRegion();
        EXPECT_EQ(Preview().ImageRect().right - Preview().ImageRect().left,
                  region.right - region.left);
        EXPECT_LT(region.right - region.left, 1200) << "a region, not the picture";
        // Around the centre, unless an edge of the picture is in the way.
        const LONG midX = (region.left + region.right) / 2, midY = (region.top + region.bottom) / 2;
        EXPECT_TRUE(std::abs(midX - centre.x) <= 1 || region.left == 0 || region.right == 1200);
        EXPECT_TRUE(std::abs(midY - centre.y) <= 1 || region.top == 0 || region.bottom == 900);
        EXPECT_EQ(ImageDifference(Crop(render, region), Preview().Shown()), "")
            << "region " << RectText(region);
    }
    EXPECT_TRUE(StatusHas(L"100 %"));
    EXPECT_FALSE(m_window->RefreshPreview(true)) << "moving the centre rendered again";
    Click(kIdFit);
    m_window->RefreshPreview(false);
    EXPECT_EQ(Preview().Shown().width, Preview().Scaled().width);
}

TEST_F(PreviewPaneTest, PanningMovesThe100PercentViewWithoutANewRender)
{
    Open(1200, 900, nullptr, SIZE{300, 225}, L"input.ppm");
    Show();
    Click(kIdActualSize);
    ASSERT_TRUE(m_window->RefreshPreview(false));
    const Image render = ApplyRender("90 1 100 0", {}, L"expected.ppm");
    struct Case {
        const char* name;
        std::function<void()> pan;
        int dx, dy; // how the region moves
    };
    const Case cases[] = {
        {"a drag up and left", [&] { Drag(At(100, 100), At(60, 80)); }, 40, 20},
        {"a drag down", [&] { Drag(At(50, 50), At(50, 80)); }, 0, -30},
        {"the wheel down",
         [&] { SendMessageW(Pane(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); }, 0, 1},
        {"the wheel up with Shift",
         [&] { SendMessageW(Pane(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WHEEL_DELTA), 0); }, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT before = Preview().ActualRegion();
        c.pan();
        const RECT after = Preview().ActualRegion();
        // A drag moves the region by the drag; a notch of the wheel by some pixels.
        if (std::abs(c.dx) > 1 || std::abs(c.dy) > 1) {
            EXPECT_EQ(after.left - before.left, c.dx);
            EXPECT_EQ(after.top - before.top, c.dy);
        } else {
            EXPECT_EQ((after.left > before.left) - (after.left < before.left), c.dx);
            EXPECT_EQ((after.top > before.top) - (after.top < before.top), c.dy);
        }
        EXPECT_FALSE(m_window->RefreshPreview(true)) << "panning rendered again";
        EXPECT_EQ(ImageDifference(Crop(render, after), Preview().Shown()), "")
            << "region " << RectText(after);
    }
}

// Over the fitted copy (half size here), a drag draws the rectangle whose
// numbers the status line gives as --rect; Apply then renders what fxhost
// apply renders with that --rect. A double click gives the whole picture.
TEST_F(PreviewPaneTest, ARectangleDrawnWithTheMouseRendersAsItsRectOption)
{
    Open(600, 400, "90 1 100 0", SIZE{300, 200});
    Show();
    m_window->RefreshPreview(false);
    ASSERT_EQ(Preview().Scaled().width, 300);
    struct Case {
        POINT from, to; // in the copy's pixels
        const wchar_t* rect;
    };
    const Case cases[] = {
        {{30, 20}, {200, 150}, L"60,40,401,301"},
        {{250, 150}, {-50, 500}, L"0,300,501,399"}, // clamped to the picture
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.rect));
        Mouse(WM_LBUTTONDOWN, At(c.from.x, c.from.y), MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, At(c.to.x, c.to.y), MK_LBUTTON);
        EXPECT_TRUE(StatusHas(std::wstring(L"--rect ") + c.rect)) << "not shown while drawn";
        Mouse(WM_LBUTTONUP, At(c.to.x, c.to.y));
        EXPECT_TRUE(StatusHas(std::wstring(L"--rect ") + c.rect)) << Narrow(m_window->StatusText());
        ASSERT_TRUE(m_window->RefreshPreview(false)) << "the new rectangle was not rendered";
        if (first) {
            Click(kIdApply);
            EXPECT_EQ(ImageDifference(ApplyRender("90 1 100 0", {L"--rect", c.rect}),
                                      ReadImage(m_options.apply.output)),
                      "");
        }
        first = false;
    }
    // A click that does not move draws nothing.
    Mouse(WM_LBUTTONDOWN, At(100, 100), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, At(100, 100));
    EXPECT_EQ(Preview().EffectRectangle().top, 300);
    Mouse(WM_LBUTTONDBLCLK, At(100, 100), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, At(100, 100));
    EXPECT_TRUE(StatusHas(L"--rect 0,0,599,399")) << Narrow(m_window->StatusText());
    const EffectRect whole = Preview().EffectRectangle();
    EXPECT_EQ(whole.right, 599);
    EXPECT_EQ(whole.bottom, 399);
}

TEST_F(PreviewPaneTest, EscEndsADragWithoutItsEffect)
{
    Open(600, 400, nullptr, SIZE{300, 200});
    Show();
    m_window->RefreshPreview(false);
    Mouse(WM_LBUTTONDOWN, At(30, 20), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, At(200, 150), MK_LBUTTON);
    MSG escape = {};
    escape.hwnd = GetFocus() ? GetFocus() : m_window->Window();
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    EXPECT_TRUE(m_window->TranslateDialogMessage(&escape));
    ASSERT_TRUE(IsWindow(m_window->Window())) << "Esc closed the window during a drag";
    Mouse(WM_LBUTTONUP, At(200, 150));
    EXPECT_EQ(Preview().EffectRectangle().right, 599);
    EXPECT_TRUE(StatusHas(L"--rect 0,0,599,399"));
}

} // namespace
