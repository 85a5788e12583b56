// The control drawing kit, pixel by pixel on a 32-bit canvas: the palette,
// the seven operations, what they leave in the device context, and the GDI
// objects they create and delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "controls/drawing_kit.h"
#include "controls_support.h"

namespace {

// Runs each drawing operation on a Canvas, reads the pixels back and compares them with an Image
// computed in the test. GdiWatch blocks count the GDI objects made and deleted meanwhile, and
// DcState snapshots show whether a device context was changed. The operations share the global
// ControlPalette, which has to be built before they run, so the two tests that take it apart put
// it back at their end. Parent colours come from a window whose procedure answers with brushAnswer
// and logs into colourMessages.
const COLORREF kGround = RGB(33, 66, 99);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// A parent window that answers the colour messages with a chosen value and
// keeps what it was asked, and a child window in it to draw for.
struct ColourMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The answer and the log are globals because a window procedure is a plain callback that knows
// nothing of the fixture. SetUp resets both, but a test that loops over cases has to clear the log
// itself.
LRESULT brushAnswer = 0;
std::vector<ColourMessage> colourMessages;

LRESULT CALLBACK AnsweringParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The range test works because the WM_CTLCOLOR messages have consecutive numbers, from
    // WM_CTLCOLORMSGBOX (0x132) to WM_CTLCOLORSTATIC (0x138), seven in all.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        colourMessages.push_back({message, wParam, lParam});
        return brushAnswer;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The window classes are registered once for the suite, while each test gets its own hidden parent
// window. Children made by Child need no cleanup of their own, since destroying the parent
// destroys them too.
class DrawingKit : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSA parentClass = {};
        parentClass.lpfnWndProc = AnsweringParentProc;
        parentClass.hInstance = GetModuleHandleA(nullptr);
        parentClass.lpszClassName = "drawing_kit_parent";
        RegisterClassA(&parentClass);
        WNDCLASSA childClass = {};
        childClass.lpfnWndProc = DefWindowProcA;
        childClass.hInstance = GetModuleHandleA(nullptr);
        childClass.lpszClassName = "drawing_kit_child";
        RegisterClassA(&childClass);
    }

    void SetUp() override
    {
        brushAnswer = 0;
        colourMessages.clear();
        parent_ = CreateWindowExA(0, "drawing_kit_parent", "", WS_POPUP, 0, 0, 200, 200, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
    }

    void TearDown() override { DestroyWindow(parent_); }

    // A child of 40 x 30 pixels (its client rectangle) with the given style.
    HWND Child(DWORD style)
    {
        // For a WS_CHILD window the menu argument is the control id, here 7. None of the styles
        // the tests pass adds a border, so the client area is the full 40 x 30.
        return CreateWindowExA(0, "drawing_kit_child", "", WS_CHILD | style, 5, 5, 40, 30, parent_,
                               (HMENU)7, GetModuleHandleA(nullptr), nullptr);
    }

    HWND parent_ = nullptr;
};

TEST_F(DrawingKit, PaletteHoldsEightObjectsOfTheSystemColours)
{
    const ControlPaletteObjects& p = ControlPalette;
    const struct {
        HBRUSH brush;
        int colour;
    } brushes[] = {{p.faceBrush, COLOR_BTNFACE},
                   {p.shadowBrush, COLOR_BTNSHADOW},
                   {p.highlightBrush, COLOR_BTNHIGHLIGHT}};
    for (const auto& b : brushes) {
        LOGBRUSH info = {};
        // GetObjectA returns the number of bytes it stored, so a full LOGBRUSH also proves that
        // the handle is a live brush.
        ASSERT_EQ(GetObjectA(b.brush, sizeof(info), &info), (int)sizeof(info));
        EXPECT_EQ(info.lbStyle, (UINT)BS_SOLID);
        EXPECT_EQ(info.lbColor, TestColour(b.colour));
    }
    // The checker is made from a bitmap and has no single colour to compare, so only its type is
    // checked here. The FillChecked test looks at its pixels.
    EXPECT_EQ(GetObjectType(p.checkerBrush), (DWORD)OBJ_BRUSH);
    const struct {
        HPEN pen;
        int colour;
    } pens[] = {{p.facePen, COLOR_BTNFACE},
                {p.shadowPen, COLOR_BTNSHADOW},
                {p.highlightPen, COLOR_BTNHIGHLIGHT},
                {p.framePen, COLOR_WINDOWFRAME}};
    for (const auto& pen : pens) {
        LOGPEN info = {};
        ASSERT_EQ(GetObjectA(pen.pen, sizeof(info), &info), (int)sizeof(info));
        EXPECT_EQ(info.lopnStyle, (UINT)PS_SOLID);
        EXPECT_EQ(info.lopnWidth.x, 1);
        EXPECT_EQ(info.lopnColor, TestColour(pen.colour));
    }
}

TEST_F(DrawingKit, PaletteBuildKeepsOnlyItsEightObjectsAndTeardownDeletesThem)
{
    // The palette is taken down before the watch starts, so that the whole build happens under it.
    // The build at the end of the test gives the shared palette back to the tests that run later.
    TeardownControlPalette();
    {
        GdiWatch watch;
        BuildControlPalette();
        const ControlPaletteObjects& p = ControlPalette;
        const std::set<HGDIOBJ> entries = {p.faceBrush, p.shadowBrush, p.highlightBrush,
                                           p.checkerBrush, p.facePen,    p.shadowPen,
                                           p.highlightPen, p.framePen};
        EXPECT_EQ(watch.live(), entries) << "the checker bitmap is deleted at once";
        // Eight palette entries and the temporary bitmap behind the checker make nine. A pattern
        // brush keeps its own copy of the pattern, so the bitmap can go as soon as the brush
        // exists.
        EXPECT_EQ(watch.created(), 9);
        TeardownControlPalette();
        EXPECT_TRUE(watch.live().empty());
        // GetObjectType returns 0 for a handle that no longer names an object.
        for (HGDIOBJ entry : entries)
            EXPECT_EQ(GetObjectType(entry), 0u);
    }
    BuildControlPalette();
}

TEST_F(DrawingKit, TeardownWithNullFaceBrushDeletesNothing)
{
    const ControlPaletteObjects kept = ControlPalette;
    // The face brush alone marks whether the palette is built: with it null, the teardown must
    // leave the other seven handles alone, although they are still live.
    ControlPalette.faceBrush = nullptr;
    {
        GdiWatch watch;
        TeardownControlPalette();
        EXPECT_TRUE(watch.deletions().empty());
    }
    EXPECT_EQ(GetObjectType(kept.shadowBrush), (DWORD)OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(kept.framePen), (DWORD)OBJ_PEN);
    // Without this the null face brush would stay in the shared palette, and the real one would be
    // lost without being deleted.
    ControlPalette = kept;
}

// The inclusive spans of one colour that a frame drawing is expected to cover.
struct Span {
    int colour; // system colour index
    int x1, y1, x2, y2;
};

// The image has the size of the canvas in the frame test. Around the rectangle (10, 20, 110, 220)
// at least 10 pixels of ground remain on each side, so a stroke that strays outside shows up as a
// difference.
Image ExpectedFrame(const std::vector<Span>& spans)
{
    Image image(130, 240, kGround);
    for (const Span& s : spans)
        image.Span(s.x1, s.y1, s.x2, s.y2, TestColour(s.colour));
    return image;
}

const int kFrame = COLOR_WINDOWFRAME;
const int kShadow = COLOR_BTNSHADOW;
const int kHigh = COLOR_BTNHIGHLIGHT;

// The border with open corners around (10, 20, 110, 220).
const std::vector<Span> kOpenBorder = {
    {kFrame, 11, 20, 108, 20},
    {kFrame, 11, 219, 108, 219},
    {kFrame, 10, 21, 10, 218},
    {kFrame, 109, 21, 109, 218},
};

// The first list is taken by value, so the border shared by the cases is not changed.
std::vector<Span> Join(std::vector<Span> a, const std::vector<Span>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(DrawingKit, DrawButtonFrameDrawsRaisedAndDownLooks)
{
    // The right and bottom of a RECT are exclusive, so the border ring lies at x 10 and 109 and at
    // y 20 and 219. Inside it come two nested rings, at x 11 to 108 and x 12 to 107, with
    // highlight on the left and top and shadow on the right and bottom. In both rings the lower
    // left corner pixel is highlight and the upper right one shadow.
    const std::vector<Span> raised = {
        {kHigh, 11, 22, 11, 218},   {kHigh, 11, 21, 107, 21},   {kShadow, 108, 21, 108, 217},
        {kShadow, 12, 218, 108, 218}, {kHigh, 12, 23, 12, 217},   {kHigh, 12, 22, 106, 22},
        {kShadow, 107, 22, 107, 216}, {kShadow, 13, 217, 107, 217},
    };
    // The pressed look has strokes on the left and top only, frame colour outside and shadow
    // inside. They run on to x 108 and y 218, and the right and bottom sides inside the border
    // stay ground.
    const std::vector<Span> down = {
        {kFrame, 11, 22, 11, 218},
        {kFrame, 11, 21, 108, 21},
        {kShadow, 12, 23, 12, 218},
        {kShadow, 12, 22, 108, 22},
    };
    // With the focus border: a closed frame ring one pixel in, the looks one further in.
    const std::vector<Span> focusedRaised = {
        {kFrame, 11, 21, 108, 21},    {kFrame, 11, 218, 108, 218},  {kFrame, 11, 21, 11, 218},
        {kFrame, 108, 21, 108, 218},  {kHigh, 12, 23, 12, 217},     {kHigh, 12, 22, 106, 22},
        {kShadow, 107, 22, 107, 216}, {kShadow, 13, 217, 107, 217}, {kHigh, 13, 24, 13, 216},
        {kHigh, 13, 23, 105, 23},     {kShadow, 106, 23, 106, 215}, {kShadow, 14, 216, 106, 216},
    };
    const struct {
        const char* name;
        BOOL focus, down;
        std::vector<Span> spans;
    } cases[] = {
        {"raised", FALSE, FALSE, Join(kOpenBorder, raised)},
        {"down", FALSE, TRUE, Join(kOpenBorder, down)},
        {"raised with focus border", TRUE, FALSE, Join(kOpenBorder, focusedRaised)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(130, 240, kGround);
        const RECT rect = {10, 20, 110, 220};
        RECT copy = rect;
        DrawButtonFrame(canvas.dc(), &copy, c.focus, c.down);
        ExpectSameImage(canvas.Read(), ExpectedFrame(c.spans));
        EXPECT_TRUE(EqualRect(&copy, &rect)) << "the caller's rectangle is left alone";
    }
}

TEST_F(DrawingKit, DrawOutlineCoversTheRectanglesOuterPixels)
{
    Canvas canvas(20, 20, kGround);
    const RECT rect = {0, 0, 10, 10};
    DrawOutline(canvas.dc(), &rect);
    Image expected(20, 20, kGround);
    // The rectangle (0, 0, 10, 10) ends at pixel 9. The four spans meet in the corners, so an
    // outline with an open corner would not match.
    expected.Span(0, 0, 9, 0, kBlack);
    expected.Span(0, 9, 9, 9, kBlack);
    expected.Span(0, 0, 0, 9, kBlack);
    expected.Span(9, 0, 9, 9, kBlack);
    ExpectSameImage(canvas.Read(), expected);
}

TEST_F(DrawingKit, BlitCenteredCopiesTheBitmapAroundThePointAndKeepsIt)
{
    // Each of the 15 source pixels gets a colour of its own, so a shifted, mirrored or scaled copy
    // cannot pass for the right one.
    Canvas source(5, 3, kGround);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            SetPixel(source.dc(), x, y, RGB(40 * x, 60 * y, 200));
    // The bitmap must not be selected anywhere while BlitCentered selects it.
    HBITMAP bitmap = (HBITMAP)SelectObject(source.dc(), CreateBitmap(1, 1, 1, 1, nullptr));
    Canvas canvas(20, 20, kGround);
    // Integer division places the 5 x 3 bitmap: 10 - 5 / 2 = 8 and 10 - 3 / 2 = 9, so it covers x
    // 8 to 12 and y 9 to 11.
    Image expected(20, 20, kGround);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            expected.Set(8 + x, 9 + y, RGB(40 * x, 60 * y, 200));
    {
        GdiWatch watch;
        BlitCentered(canvas.dc(), 10, 10, bitmap);
        EXPECT_TRUE(watch.live().empty()) << "the memory context is deleted";
        EXPECT_EQ(watch.created(), 1);
        for (HGDIOBJ deleted : watch.deletions())
            EXPECT_NE(deleted, (HGDIOBJ)bitmap);
    }
    ExpectSameImage(canvas.Read(), expected);
    EXPECT_EQ(GetObjectType(bitmap), (DWORD)OBJ_BITMAP);
    // The source canvas gets its own bitmap back. SelectObject returns the 1 x 1 placeholder,
    // which can be deleted now that no context holds it.
    DeleteObject(SelectObject(source.dc(), bitmap));
}

TEST_F(DrawingKit, BlitCenteredWithoutContextOrBitmapDrawsNothing)
{
    Canvas canvas(20, 20, kGround);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
    // Each call leaves out just one of the two handles, so each check has to hold by itself.
    BlitCentered(nullptr, 10, 10, bitmap);
    BlitCentered(canvas.dc(), 10, 10, nullptr);
    ExpectSameImage(canvas.Read(), Image(20, 20, kGround));
    EXPECT_EQ(GetObjectType(bitmap), (DWORD)OBJ_BITMAP);
    DeleteObject(bitmap);
}

TEST_F(DrawingKit, FillFromParentAsksForTheKindsColourMessage)
{
    HWND child = Child(0);
    Canvas canvas(20, 20, kGround);
    brushAnswer = (LRESULT)GetStockObject(BLACK_BRUSH);
    // The kind is an offset from WM_CTLCOLORMSGBOX: kind 3 asks with WM_CTLCOLORBTN, kind 6 with
    // WM_CTLCOLORSTATIC.
    for (WORD kind = 0; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        colourMessages.clear();
        const RECT rect = {0, 0, 2, 2};
        FillFromParent(child, canvas.dc(), &rect, kind);
        ASSERT_EQ(colourMessages.size(), 1u);
        EXPECT_EQ(colourMessages[0].message, (UINT)WM_CTLCOLORMSGBOX + kind);
        EXPECT_EQ(colourMessages[0].wParam, (WPARAM)canvas.dc());
        EXPECT_EQ(colourMessages[0].lParam, (LPARAM)child);
    }
}

TEST_F(DrawingKit, FillFromParentUsesTheParentsBrushOrFallsBackToWhite)
{
    HWND child = Child(0);
    HBRUSH parentBrush = CreateSolidBrush(RGB(1, 150, 3));
    // A small answer n stands for system colour n - 1, as in a window class background: 16 means
    // 15, COLOR_BTNFACE. A brush is made for that one fill. A real handle is used as it is and
    // stays the parent's. With no answer, or with kind 7, which lies past the seven messages and
    // is not even asked for, the fill is white.
    const struct {
        const char* name;
        WORD kind;
        LRESULT answer;
        COLORREF fill;
        bool asked, fallback;
        int createdBrushes;
    } cases[] = {
        {"system colour 15 by answer 16", 3, 16, TestColour(COLOR_BTNFACE), true, false, 1},
        {"system colour 0 by answer 1", 3, 1, TestColour(0), true, false, 1},
        {"system colour 20 by answer 21", 3, 21, TestColour(20), true, false, 1},
        {"the parent's own brush", 3, (LRESULT)parentBrush, RGB(1, 150, 3), true, false, 0},
        {"no answer", 3, 0, kWhite, true, true, 0},
        {"kind without colour message", 7, (LRESULT)parentBrush, kWhite, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        brushAnswer = c.answer;
        colourMessages.clear();
        Canvas canvas(20, 20, kGround);
        // These two colours match neither system colour by chance, so the checks below can tell a
        // context left alone from one given the fallback colours.
        SetBkColor(canvas.dc(), RGB(7, 8, 9));
        SetTextColor(canvas.dc(), RGB(10, 11, 12));
        const RECT rect = {2, 3, 12, 9};
        {
            GdiWatch watch;
            FillFromParent(child, canvas.dc(), &rect, c.kind);
            EXPECT_EQ(watch.created(), c.createdBrushes);
            EXPECT_TRUE(watch.live().empty()) << "a brush made for the fill is deleted after it";
            for (HGDIOBJ deleted : watch.deletions())
                EXPECT_NE(deleted, (HGDIOBJ)parentBrush);
        }
        EXPECT_EQ(colourMessages.size(), c.asked ? 1u : 0u);
        Image expected(20, 20, kGround);
        // The exclusive edges 12 and 9 of the rectangle become the inclusive pixels 11 and 8.
        expected.Span(2, 3, 11, 8, c.fill);
        ExpectSameImage(canvas.Read(), expected);
        EXPECT_EQ(GetBkColor(canvas.dc()), c.fallback ? TestColour(COLOR_WINDOW) : RGB(7, 8, 9));
        EXPECT_EQ(GetTextColor(canvas.dc()),
                  c.fallback ? TestColour(COLOR_WINDOWTEXT) : RGB(10, 11, 12));
    }
    EXPECT_EQ(GetObjectType(parentBrush), (DWORD)OBJ_BRUSH);
    DeleteObject(parentBrush);
}

// The checker pattern is anchored at the context's origin, its top-left
// pixel a 1 bit: 1 bits where x + y is even.
bool CheckerBitSet(int x, int y)
{
    return (x + y) % 2 == 0;
}

TEST_F(DrawingKit, FillCheckedShowsPatternBitsInFaceAndShadowColours)
{
    Canvas canvas(24, 20, kGround);
    const RECT rect = {1, 2, 21, 19};
    // Windows paints the 1 bits of a monochrome pattern in the background colour and the 0 bits in
    // the text colour. The rectangle starts at (1, 2), where x + y is odd, so its first pixel must
    // be shadow; a pattern anchored at the rectangle's corner would give face there.
    FillChecked(canvas.dc(), &rect, ControlPalette.checkerBrush);
    Image expected(24, 20, kGround);
    for (int y = 2; y < 19; ++y)
        for (int x = 1; x < 21; ++x)
            expected.Set(x, y, CheckerBitSet(x, y) ? TestColour(COLOR_BTNFACE)
                                                   : TestColour(COLOR_BTNSHADOW));
    ExpectSameImage(canvas.Read(), expected);

    // A solid brush has no pattern bits, so the same call covers the checker with one plain
    // colour.
    FillChecked(canvas.dc(), &rect, ControlPalette.highlightBrush);
    expected.Span(1, 2, 20, 18, TestColour(COLOR_BTNHIGHLIGHT));
    ExpectSameImage(canvas.Read(), expected);
}

TEST_F(DrawingKit, GreyOutOrsTheCheckerIntoTheInsetClientArea)
{
    const COLORREF ground = RGB(0x21, 0x42, 0x84);
    const COLORREF frame = TestColour(COLOR_WINDOWFRAME);
    // The OR turns pixels under a 1 bit white and adds the window frame colour under a 0 bit. With
    // a black frame colour the latter leaves the ground as it was.
    const COLORREF ored = RGB(GetRValue(ground) | GetRValue(frame),
                              GetGValue(ground) | GetGValue(frame),
                              GetBValue(ground) | GetBValue(frame));
    // The mask 0x8000001 is WS_DISABLED together with bit 0x0001, and either one in the window's
    // style is enough. The third style shares no bit with it.
    const struct {
        const char* name;
        DWORD style, mask;
        bool greyed;
    } cases[] = {
        {"inactive bit", 0x0001, 0x8000001, true},
        {"disabled", WS_DISABLED, 0x8000001, true},
        {"mask not met", 0x0002 | WS_TABSTOP, 0x8000001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND child = Child(c.style);
        Canvas canvas(50, 40, ground);
        GreyOut(canvas.dc(), child, c.mask);
        // The 40 x 30 client area is inset by 3 on each side, giving x 3 to 36 and y 3 to 26. The
        // canvas is larger than the window, so greying beyond it would be seen.
        Image expected(50, 40, ground);
        if (c.greyed)
            for (int y = 3; y < 27; ++y)
                for (int x = 3; x < 37; ++x)
                    expected.Set(x, y, CheckerBitSet(x, y) ? kWhite : ored);
        ExpectSameImage(canvas.Read(), expected);
        DestroyWindow(child);
    }
}

TEST_F(DrawingKit, DrawLabelDrawsTransparentTextOfTheGivenLength)
{
    const COLORREF ink = RGB(5, 120, 240);
    Canvas canvas(80, 30, kGround);
    UnusualDcState unusual(canvas.dc());
    SIZE extent;
    // Measured after the context state is set, so the extent belongs to the same font as the
    // label. Length 2 cuts the text to "Hi", and drawing more would run past the right limit.
    GetTextExtentPoint32A(canvas.dc(), "Hi", 2, &extent);
    EXPECT_TRUE(DrawLabel(canvas.dc(), 3, 4, "Hi there", 2, ink));
    const Image drawn = canvas.Read();
    const Ink found = FindInk(drawn, ink);
    EXPECT_GT(found.count, 0);
    // Ink and ground must add up to all 2400 pixels; an opaque text background or smoothed glyph
    // edges would bring in a third colour and break the sum.
    EXPECT_EQ(found.count + FindInk(drawn, kGround).count, 80 * 30)
        << "transparent: nothing but the text colour is drawn";
    EXPECT_GE(found.box.left, 3);
    EXPECT_GE(found.box.top, 4);
    EXPECT_LE(found.box.right, 3 + extent.cx);
    EXPECT_LE(found.box.bottom, 4 + extent.cy);
}

// Every operation with a harmless set of arguments.
struct Operation {
    const char* name;
    std::function<void(HDC)> run;
};

std::vector<Operation> AllOperations(HWND greyable, HBITMAP bitmap)
{
    // The rectangle is static because the lambdas run after this function has returned. The window
    // and bitmap handles are captured by value, so the caller must keep both objects alive for as
    // long as it runs the operations.
    static const RECT rect = {2, 3, 30, 25};
    return {
        {"FillFromParent", [=](HDC dc) { FillFromParent(greyable, dc, &rect, 3); }},
        {"FillChecked", [](HDC dc) { FillChecked(dc, &rect, ControlPalette.checkerBrush); }},
        {"GreyOut", [=](HDC dc) { GreyOut(dc, greyable, 0x8000001); }},
        {"DrawLabel", [](HDC dc) { DrawLabel(dc, 2, 2, "Label", 5, RGB(1, 1, 1)); }},
        {"DrawOutline", [](HDC dc) { DrawOutline(dc, &rect); }},
        {"DrawButtonFrame down", [](HDC dc) { DrawButtonFrame(dc, &rect, TRUE, TRUE); }},
        {"DrawButtonFrame raised", [](HDC dc) { DrawButtonFrame(dc, &rect, TRUE, FALSE); }},
        {"BlitCentered", [=](HDC dc) { BlitCentered(dc, 20, 20, bitmap); }},
    };
}

TEST_F(DrawingKit, OperationsLeaveTheContextAsTheyFoundIt)
{
    // Bit 0x0001 meets the mask that the GreyOut entry passes, so that operation does draw here.
    HWND greyable = Child(0x0001);
    // The parent hands out a brush, so FillFromParent sets no colours.
    brushAnswer = (LRESULT)GetStockObject(GRAY_BRUSH);
    HBITMAP bitmap = CreateBitmap(6, 6, 1, 1, nullptr);
    for (const Operation& op : AllOperations(greyable, bitmap)) {
        SCOPED_TRACE(op.name);
        Canvas canvas(40, 40, kGround);
        UnusualDcState unusual(canvas.dc());
        // The snapshot is taken just before the operation, after the unusual state is in place, so
        // a difference can only come from the operation.
        const DcState before = DcState::Of(canvas.dc());
        op.run(canvas.dc());
        EXPECT_EQ(DcState::Of(canvas.dc()), before);
    }
    DeleteObject(bitmap);
}

TEST_F(DrawingKit, ManyDrawingsLeaveNoObjectBehind)
{
    HWND greyable = Child(0x0001);
    HBITMAP bitmap = CreateBitmap(6, 6, 1, 1, nullptr);
    Canvas canvas(40, 40, kGround);
    const std::vector<Operation> operations = AllOperations(greyable, bitmap);
    // The watch starts once the window, bitmap and canvas exist, so it counts only what the
    // operations make.
    GdiWatch watch;
    for (int round = 0; round < 100; ++round) {
        // Alternately a brush made for each fill, and the white fallback.
        brushAnswer = (round % 2) ? 16 : 0;
        for (const Operation& op : operations)
            op.run(canvas.dc());
    }
    // BlitCentered alone makes one memory context a round, which gives 100. The 50 odd rounds each
    // add a brush for system colour 15.
    EXPECT_GE(watch.created(), 100) << "memory contexts and fill brushes were made";
    EXPECT_EQ(watch.deleted(), watch.created());
    EXPECT_TRUE(watch.live().empty());
    DeleteObject(bitmap);
}

} // namespace
