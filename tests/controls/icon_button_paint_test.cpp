// The icon button's paint, read back from the control's window: face, frame,
// image, label, outline and grey-out in the states the control can show, and
// no GDI object left behind by many paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "controls_support.h"
#include "host/module_state.h"
#include "icon_button_fixture.h"
#include "resource_ids.h"

namespace {

const int kId = 5;
const int kW = kControlWidth;
const int kH = kControlHeight;
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
// The test icons (tests/controls/icons): squares on a transparent ground.
const COLORREF kIcon1Colour = RGB(0, 0, 255); // pixels 8 to 23
const COLORREF kIcon2Colour = RGB(0, 255, 0); // pixels 4 to 27

COLORREF Sys(int index)
{
    return TestColour(index);
}

// OR never carries from one byte into the next, so a single operation covers all three channels
// and their order doesn't matter.
COLORREF Or(COLORREF a, COLORREF b)
{
    return a | b;
}

// The control's face drawn as the frame of a button: the open border, then
// the raised rings or the sunken edge, as the drawing kit defines them.
void AddButtonFrame(Image* image, bool down, bool focusBorder)
{
    // The limits are inclusive, as Span takes them: 0 to 47 and 0 to 39 for a 48 x 40 control.
    // Each layer below draws on these limits and then moves them in by one pixel.
    int l = 0, t = 0, r = kW - 1, b = kH - 1;
    const COLORREF frame = Sys(COLOR_WINDOWFRAME);
    const COLORREF shadow = Sys(COLOR_BTNSHADOW);
    const COLORREF high = Sys(COLOR_BTNHIGHLIGHT);
    // The four corner pixels are left out on purpose, so (0, 0) keeps the colour the image was
    // filled with.
    image->Span(l + 1, t, r - 1, t, frame);
    image->Span(l + 1, b, r - 1, b, frame);
    image->Span(l, t + 1, l, b - 1, frame);
    image->Span(r, t + 1, r, b - 1, frame);
    ++l, ++t, --r, --b;
    // Unlike the outer border this one is closed, corners included. It pushes everything drawn
    // after it one pixel further in, so the rings start at 2 instead of 1.
    if (focusBorder) {
        image->Span(l, t, r, t, frame);
        image->Span(l, b, r, b, frame);
        image->Span(l, t, l, b, frame);
        image->Span(r, t, r, b, frame);
        ++l, ++t, --r, --b;
    }
    // The sunken edge has only a left and a top side, each a frame line with a shadow line inside
    // it. The right and bottom keep the plain face, hence the return before the rings.
    if (down) {
        image->Span(l, t + 1, l, b, frame);
        image->Span(l, t, r, t, frame);
        image->Span(l + 1, t + 2, l + 1, b, shadow);
        image->Span(l + 1, t + 1, r, t + 1, shadow);
        return;
    }
    // Two raised rings, light at the left and top, dark at the right and bottom. The spans stop
    // short so that the bottom-left corner goes to the highlight and the top-right one to the
    // shadow. Without a focus border they take pixels 1 and 2, so the inside starts at 3, the
    // inset used for the grey-out.
    for (int ring = 0; ring < 2; ++ring, ++l, ++t, --r, --b) {
        image->Span(l, t + 1, l, b, high);
        image->Span(l, t, r - 1, t, high);
        image->Span(r, t, r, b - 1, shadow);
        image->Span(l + 1, b, r, b, shadow);
    }
}

// Fills the whole control with the face colour before the frame goes on, so the open corners show
// the face. Shown down, the face itself changes to the highlight colour. Tests add image and
// grey-out on top of the result, in that order.
Image ButtonImage(bool down, bool focusBorder = false)
{
    Image image(kW, kH, Sys(down ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    AddButtonFrame(&image, down, focusBorder);
    return image;
}

// The image centre of an unlabelled control, (24, 20) for 48 x 40.
const int kCentreX = (kW + 1) / 2;
// The + 1 rounds odd sizes up: a height of 41 would give 21.
const int kCentreY = (kH + 1) / 2;

// Copies every pixel, with no transparency. It writes to the pixel array directly and without a
// range check, so the whole 32 x 32 square must fit: around (24, 20) it covers x 8 to 39 and y 4
// to 35. It returns void because ASSERT_EQ needs that; a failed assertion leaves only this helper,
// not the test.
void AddBitmap(Image* image, int id, int centreX, int centreY)
{
    const Image bitmap = BitmapResourcePixels(GetModuleHandleA(nullptr), id);
    ASSERT_EQ(bitmap.width, 32);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            image->pixels[(centreY - 16 + y) * image->width + centreX - 16 + x] = bitmap.At(x, y);
}

// A test icon's square, drawn with its top-left corner 16 pixels up and left
// of the centre.
void AddIcon(Image* image, int number, int centreX, int centreY)
{
    // These limits must agree with the squares make_test_icons.cpp writes into the icon files.
    const int first = number == 1 ? 8 : 4;
    const int last = number == 1 ? 23 : 27;
    const int left = centreX - 16, top = centreY - 16;
    // Only the square is drawn, as the transparent ground leaves what lies beneath. Icon 1 around
    // (24, 20) fills x 16 to 31 and y 12 to 27.
    image->Span(left + first, top + first, left + last, top + last,
                number == 1 ? kIcon1Colour : kIcon2Colour);
}

// The checker ORed in 3 pixels inside the client area: white on its 1 bits
// (x + y even), the window-frame colour ORed in on the others.
void AddGreyOut(Image* image)
{
    // Has to be the last step of building an expected image, because the OR works on whatever is
    // already there. The inset of 3 skips the border and both rings, leaving x 3 to 44 and y 3 to
    // 36.
    for (int y = 3; y < kH - 3; ++y) {
        for (int x = 3; x < kW - 3; ++x) {
            const uint32_t p = image->At(x, y);
            // Image pixels hold red in the high byte, a COLORREF holds it in the low one, so the
            // pixel is converted before the OR.
            const COLORREF under = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            // For example (3, 3) has the even sum 6 and turns white, while (4, 3) keeps its colour
            // with the frame colour ORed in.
            image->Set(x, y, (x + y) % 2 == 0 ? kWhite : Or(under, Sys(COLOR_WINDOWFRAME)));
        }
    }
}

using IconButtonPaint = IconButtonTest;

TEST_F(IconButtonPaint, UpAndDownFaces)
{
    HWND control = Create(0, 0);
    ExpectSameImage(ReadWindow(control), ButtonImage(false));
    SendMessageA(control, BM_SETCHECK, 1, 0);
    ExpectSameImage(ReadWindow(control), ButtonImage(true));
    SendMessageA(control, BM_SETCHECK, 0, 0);
    // Back at 0 the picture must equal the first one, which shows that the down state leaves no
    // trace on the face.
    ExpectSameImage(ReadWindow(control), ButtonImage(false));
}

TEST_F(IconButtonPaint, HeldInsideShowsDownUntilThePointerLeaves)
{
    HWND control = Create(0, 0);
    Down(control);
    ExpectSameImage(ReadWindow(control), ButtonImage(true));
    // A negative x lies left of the client area. The press is still going on, so the face must
    // come up here and go down again when the pointer returns.
    Move(control, -5, 5);
    ExpectSameImage(ReadWindow(control), ButtonImage(false));
    Move(control, 5, 5);
    ExpectSameImage(ReadWindow(control), ButtonImage(true));
    Up(control);
    ExpectSameImage(ReadWindow(control), ButtonImage(false));
}

// The same press that sinks a plain button must leave the raised face here.
TEST_F(IconButtonPaint, FireOnPressIsNotShownDownAfterThePress)
{
    HWND control = Create(kFireOnPress, 0);
    Down(control);
    ExpectSameImage(ReadWindow(control), ButtonImage(false));
}

// Both conditions are needed: the tab stop loses its border with the focus, and the plain control
// has the focus but shows no border.
TEST_F(IconButtonPaint, FocusBorderOnlyForAFocusedTabStop)
{
    HWND tabStop = Create(WS_TABSTOP, 0);
    HWND plain = Create(0, 0);
    SetFocus(tabStop);
    ExpectSameImage(ReadWindow(tabStop), ButtonImage(false, true));
    SetFocus(plain);
    ExpectSameImage(ReadWindow(tabStop), ButtonImage(false));
    ExpectSameImage(ReadWindow(plain), ButtonImage(false));
}

TEST_F(IconButtonPaint, BitmapStyleShowsTheDirectionBitmapOfItsIdentifier)
{
    HWND control = Create(kBitmap, IDB_UP);
    Image up = ButtonImage(false);
    AddBitmap(&up, IDB_UP, kCentreX, kCentreY);
    ExpectSameImage(ReadWindow(control), up);

    SendMessageA(control, BM_SETCHECK, 1, 0);
    Image down = ButtonImage(true);
    // Shown down, the bitmap moves two pixels right and down, to x 10 to 41 and y 6 to 37, which
    // still clears the sunken edge and the outer border.
    AddBitmap(&down, IDB_UP, kCentreX + 2, kCentreY + 2);
    ExpectSameImage(ReadWindow(control), down);
}

// A bitmap that can't be found must not stop the rest of the paint: face and frame still appear.
TEST_F(IconButtonPaint, BitmapStyleWithoutSuchBitmapDrawsNoImage)
{
    HWND control = Create(kBitmap, 300);
    ExpectSameImage(ReadWindow(control), ButtonImage(false));
}

TEST_F(IconButtonPaint, IconsComeFromTheResourceInstance)
{
    const struct {
        const char* name;
        int id;
        WORD iconNumber;
        bool resourceInstance;
        int drawnIcon; // 0 = none
    } cases[] = {
        {"identifier: icon 1", kId, 0, true, 1},
        {"identifier and icon number: icon 1 first", kId, 2, true, 1},
        {"no identifier: the icon number", 0, 2, true, 2},
        {"no identifier, no icon number", 0, 0, true, 0},
        {"icon number of a missing icon", 0, 9, true, 0},
        {"no resource instance", kId, 2, false, 0},
    };
    // ResourceInstance is shared with the control's code and outlives this test, so it is put back
    // after the loop.
    const HINSTANCE kept = ResourceInstance;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceInstance = c.resourceInstance ? kept : nullptr;
        HWND control = Create(0, c.id);
        SetWindowWord(control, kIconNumberAt, c.iconNumber);
        // SetWindowWord only stores the number and repaints nothing. FALSE skips the erase, so the
        // new paint has to cover the old picture by itself.
        InvalidateRect(control, nullptr, FALSE);
        UpdateWindow(control);
        Image expected = ButtonImage(false);
        if (c.drawnIcon)
            AddIcon(&expected, c.drawnIcon, kCentreX, kCentreY);
        ExpectSameImage(ReadWindow(control), expected);
        DestroyWindow(control);
    }
    ResourceInstance = kept;
}

// The square of icon 1 goes from x 16 to 31 and y 12 to 27 to x 18 to 33 and y 14 to 29.
TEST_F(IconButtonPaint, DownIconMovesTwoPixels)
{
    HWND control = Create(0, kId);
    SendMessageA(control, BM_SETCHECK, 1, 0);
    Image expected = ButtonImage(true);
    AddIcon(&expected, 1, kCentreX + 2, kCentreY + 2);
    ExpectSameImage(ReadWindow(control), expected);
}

TEST_F(IconButtonPaint, InactiveWithDrawnIconIsGreyedOut)
{
    // The control's own style and the system's disabled style must give the same picture. The cast
    // gives both list elements one type, which the loop's initializer list requires.
    for (DWORD inactive : {kInactive, (DWORD)WS_DISABLED}) {
        SCOPED_TRACE(inactive);
        HWND control = Create(inactive, kId);
        // Inactive: the value shows neither the checked face nor the sunken frame.
        SendMessageA(control, BM_SETCHECK, 1, 0);
        Image expected = ButtonImage(false);
        AddIcon(&expected, 1, kCentreX, kCentreY);
        // Added after the icon, since the checker covers the icon as well as the face.
        AddGreyOut(&expected);
        ExpectSameImage(ReadWindow(control), expected);
        DestroyWindow(control);
    }
}

// The grey-out depends on a drawn icon. Without one, an inactive control looks just like an active
// one that is up.
TEST_F(IconButtonPaint, InactiveWithoutDrawnIconIsNotGreyedOut)
{
    HWND control = Create(kInactive, 0);
    ExpectSameImage(ReadWindow(control), ButtonImage(false));
}

TEST_F(IconButtonPaint, NoFaceTakesTheParentsBackgroundWhenActiveAndNothingWhenInactive)
{
    HWND active = Create(kNoFace, kId);
    // The parent's colour fills the control up to its outermost pixels, so any leftover frame line
    // would show as a difference.
    Image expected(kW, kH, kParentColour);
    AddIcon(&expected, 1, kCentreX, kCentreY);
    ExpectSameImage(ReadWindow(active), expected);

    // Inactive: only the erase (from the parent) lies under the icon; no
    // frame and no grey-out.
    HWND inactive = Create(kNoFace | kInactive, kId);
    ExpectSameImage(ReadWindow(inactive), expected);
}

TEST_F(IconButtonPaint, OutlineShowsTheDownStateInverted)
{
    HWND control = Create(kOutline | kBitmap, IDB_RIGHT);
    Image up(kW, kH, Sys(COLOR_BTNFACE));
    AddBitmap(&up, IDB_RIGHT, kCentreX, kCentreY);
    // This border is closed, corners included, unlike the open one of AddButtonFrame.
    up.Span(0, 0, kW - 1, 0, kBlack);
    up.Span(0, kH - 1, kW - 1, kH - 1, kBlack);
    up.Span(0, 0, 0, kH - 1, kBlack);
    up.Span(kW - 1, 0, kW - 1, kH - 1, kBlack);
    ExpectSameImage(ReadWindow(control), up);

    SendMessageA(control, BM_SETCHECK, 1, 0);
    Image down = up; // no checked face, no shift: the inside is inverted
    // The loops start one pixel in, so the border stays black. The mask clears the top byte that ~
    // sets: 0x00FF00 becomes 0xFF00FF.
    for (int y = 1; y < kH - 1; ++y)
        for (int x = 1; x < kW - 1; ++x)
            down.pixels[y * kW + x] = ~up.At(x, y) & 0xFFFFFF;
    ExpectSameImage(ReadWindow(control), down);
}

// The part of the image inside the box; the rest is black.
Image Crop(const Image& image, const RECT& box)
{
    // The part keeps the full size, so positions found in it are still positions in the control.
    // Don't search it for black, which would count everything outside the box too.
    Image part(image.width, image.height, 0);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            part.pixels[y * image.width + x] = image.At(x, y);
    return part;
}

// Adds a font of known metrics to the fixture. Its tests look for text by exact colour and place
// instead of comparing whole pictures, so they need no expected glyph shapes.
class IconButtonLabel : public IconButtonTest {
protected:
    void SetUp() override
    {
        IconButtonTest::SetUp();
        font_ = CreateCrispFont();
    }
    void TearDown() override
    {
        // The font is deleted last, because a control that still exists may go on using it.
        IconButtonTest::TearDown();
        DeleteObject(font_);
    }

    HWND CreateLabelled(DWORD style, int id)
    {
        HWND control = Create(kLabelled | style, id, "Ab");
        // TRUE asks for a redraw with the new font, and UpdateWindow gets any pending paint done
        // now, before a test reads the window.
        SendMessageA(control, WM_SETFONT, (WPARAM)font_, TRUE);
        UpdateWindow(control);
        return control;
    }

    // Where the label's text may lie: from (6, top) over the text's extent,
    // top = (height - internal leading - character height + 1) / 2.
    RECT LabelBox(int shift)
    {
        // Measures the text in a memory context with the same font. The old font is selected back
        // before the context goes, so that font_ isn't held by it when TearDown deletes it.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font_);
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        SIZE extent;
        GetTextExtentPoint32A(dc, "Ab", 2, &extent);
        SelectObject(dc, old);
        DeleteDC(dc);
        // With a height of 40, a character height of 16 and an internal leading of 3 this gives
        // (40 - 3 - 16 + 1) / 2 = 11.
        const int top = (kH - metrics.tmInternalLeading - metrics.tmHeight + 1) / 2 + shift;
        return {6 + shift, top, 6 + shift + extent.cx, top + extent.cy};
    }

    // Touching edges count as inside, so text that fills its whole extent still passes.
    static bool Within(const RECT& inner, const RECT& outer)
    {
        return inner.left >= outer.left && inner.top >= outer.top &&
               inner.right <= outer.right && inner.bottom <= outer.bottom;
    }

    // Owned by the fixture; WM_SETFONT only lends it to the controls.
    HFONT font_ = nullptr;
};

TEST_F(IconButtonLabel, TextAtTheLeftInTheWindowTextColour)
{
    HWND control = CreateLabelled(0, 0);
    const Ink ink = FindInk(ReadWindow(control), Sys(COLOR_WINDOWTEXT));
    // Without any ink the box would mean nothing, so the count is checked first.
    ASSERT_GT(ink.count, 0);
    EXPECT_TRUE(Within(ink.box, LabelBox(0)));
}

// Compares each control with itself, up and then down, so no absolute position is needed. The
// inactive case matters most: its face doesn't go down when checked, yet its text still moves.
TEST_F(IconButtonLabel, ShownDownTheTextMovesTwoPixelsWhateverTheLook)
{
    const COLORREF text = Sys(COLOR_WINDOWTEXT);
    // An outlined control inverts its inside when down, so its text has to be sought in the
    // inverted colour.
    const COLORREF inverted = ~text & 0xFFFFFF;
    const struct {
        const char* name;
        DWORD style;
        COLORREF up, down; // the text's colour in either state
    } cases[] = {
        {"active", 0, text, text},
        {"inactive", kInactive, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)},
        {"outline", kOutline, text, inverted},
    };
    // Inside the frame's rings, where only the label can put these colours.
    const RECT inside = {3, 3, kW - 3, kH - 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = CreateLabelled(c.style, 0);
        const Ink up = FindInk(Crop(ReadWindow(control), inside), c.up);
        SendMessageA(control, BM_SETCHECK, 1, 0);
        const Ink down = FindInk(Crop(ReadWindow(control), inside), c.down);
        ASSERT_GT(up.count, 0);
        // Equal counts show that the moved text is complete, with nothing cut off or covered at
        // its new place.
        EXPECT_EQ(down.count, up.count);
        EXPECT_EQ(down.box.left, up.box.left + 2);
        EXPECT_EQ(down.box.top, up.box.top + 2);
        EXPECT_EQ(down.box.right, up.box.right + 2);
        EXPECT_EQ(down.box.bottom, up.box.bottom + 2);
        DestroyWindow(control);
    }
}

TEST_F(IconButtonLabel, LabelledImageIsCentred16PixelsLeftOfTheRightEdge)
{
    HWND control = CreateLabelled(0, kId);
    const Image drawn = ReadWindow(control);
    Image icon(kW, kH, 0);
    // The centre is x = 48 - 16 = 32, so the 32-pixel image ends flush with the right edge and its
    // square covers x 24 to 39. On the black image only that square can match.
    AddIcon(&icon, 1, kW - 16, kCentreY);
    const Ink expected = FindInk(icon, kIcon1Colour);
    const Ink found = FindInk(drawn, kIcon1Colour);
    EXPECT_EQ(found.count, expected.count);
    EXPECT_TRUE(EqualRect(&found.box, &expected.box));
}

TEST_F(IconButtonLabel, InactiveWithoutIconDrawsTheTextInTheShadowColour)
{
    HWND control = CreateLabelled(kInactive, 0);
    const Image drawn = ReadWindow(control);
    EXPECT_EQ(FindInk(drawn, Sys(COLOR_WINDOWTEXT)).count, 0);
    // The frame's shadow lies at the right and bottom, away from the label.
    const Ink shadow = FindInk(Crop(drawn, LabelBox(0)), Sys(COLOR_BTNSHADOW));
    EXPECT_GT(shadow.count, 0);
    // White stands for the checker here, which works only while no test colour used by the face or
    // frame is white.
    EXPECT_EQ(FindInk(drawn, kWhite).count, 0) << "not greyed out";
}

TEST_F(IconButtonLabel, InactiveWithIconDrawsTheTextInTheWindowTextColourAndGreysOut)
{
    HWND control = CreateLabelled(kInactive, kId);
    const Image drawn = ReadWindow(control);
    const COLORREF frame = Sys(COLOR_WINDOWFRAME);
    // The checker turns about half of the text's pixels white; the rest carry the text colour with
    // the frame colour ORed in, and those are the ones sought.
    const Ink greyedText = FindInk(drawn, Or(Sys(COLOR_WINDOWTEXT), frame));
    EXPECT_GT(greyedText.count, 0);
    EXPECT_TRUE(Within(greyedText.box, LabelBox(0)));
    // The frame's own shadow lies outside the inset and is never ORed, so a match here would be
    // text drawn in the shadow colour.
    EXPECT_EQ(FindInk(drawn, Or(Sys(COLOR_BTNSHADOW), frame)).count, 0);
    // Greyed: white on every 1 bit of the checker inside the inset area.
    for (int y = 3; y < kH - 3; ++y)
        for (int x = 3 + (y + 1) % 2; x < kW - 3; x += 2)
            ASSERT_EQ(drawn.At(x, y), ToPixel(kWhite)) << x << "," << y;
}

// A drawn icon selects the window text colour even where no grey-out follows.
TEST_F(IconButtonLabel, InactiveNoFaceWithIconIsNotGreyedOut)
{
    HWND control = CreateLabelled(kInactive | kNoFace, kId);
    const Image drawn = ReadWindow(control);
    EXPECT_EQ(FindInk(drawn, kWhite).count, 0);
    EXPECT_GT(FindInk(drawn, Sys(COLOR_WINDOWTEXT)).count, 0);
}

// No WM_SETFONT is sent. The position isn't checked, as LabelBox measures with font_, which this
// control doesn't have.
TEST_F(IconButtonLabel, WithoutFontTheContextsFontIsUsed)
{
    HWND control = Create(kLabelled, 0, "Ab");
    EXPECT_GT(FindInk(ReadWindow(control), Sys(COLOR_WINDOWTEXT)).count, 0);
}

TEST_F(IconButtonPaint, ManyPaintsLeaveNoObjectBehind)
{
    HFONT font = CreateCrispFont();
    const DWORD styles[] = {0,
                            kBitmap,
                            kBitmap | kOutline,
                            kInactive,
                            kNoFace,
                            kNoFace | kInactive,
                            kLabelled | WS_TABSTOP,
                            kLabelled | kInactive};
    std::vector<HWND> controls;
    for (DWORD style : styles) {
        HWND control = Create(style, IDB_DOWN_LEFT, "Label");
        SendMessageA(control, WM_SETFONT, (WPARAM)font, FALSE);
        controls.push_back(control);
    }
    {
        // The controls are made before the watch starts and destroyed after it ends, so it covers
        // painting alone.
        GdiWatch watch;
        for (int round = 0; round < 50; ++round) {
            for (HWND control : controls) {
                // Alternates up and down, while SetFocus passes the focus along so that the tab
                // stop is painted with and without its border. The erase is included too.
                SendMessageA(control, BM_SETCHECK, round % 2, 0);
                SetFocus(control);
                InvalidateRect(control, nullptr, TRUE);
                UpdateWindow(control);
            }
        }
        // Two of the styles draw a bitmap, 50 times each. The lower bound also keeps the next
        // check from passing with 0 on both sides.
        EXPECT_GE(watch.created(), 100) << "each bitmap paint loads its bitmap";
        EXPECT_EQ(watch.deleted(), watch.created());
        // Equal counts alone could hide a leak if some other object were deleted in its place.
        EXPECT_TRUE(watch.live().empty());
    }
    for (HWND control : controls)
        DestroyWindow(control);
    DeleteObject(font);
}

} // namespace
