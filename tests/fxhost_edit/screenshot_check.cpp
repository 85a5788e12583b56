// Checks a picture of fxhost edit (screenshot_test.sh) against the input and
// against fxhost apply's render of the same parameters and rectangle:
//   edit_screenshot_check.exe INPUT EXPECTED SHOT LAYOUT "PARAMETERS" [VIEW]
// Without VIEW the preview shows the input fitted at its own size, so the
// effect rectangle must hold exactly the apply render and everything else
// exactly the input, but for the dotted outline just outside the rectangle.
// VIEW --split P: the same right of a divider at P percent of the preview's
// width, the input left of it. VIEW --actual X,Y: the 100 % view, a region
// of the apply render around picture pixel (X, Y).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "test_images.h"

namespace
{

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};

std::wstring g_files[4]; // input, expected, shot, layout
std::string g_parameters;
int g_splitPercent = -1;            // --split P
int g_centreX = -1, g_centreY = -1; // --actual X,Y

struct Layout {
    Box dialog, preview;
    int effect[4] = {0, 0, 0, 0}; // left, top, right, bottom in preview pixels
    std::map<std::string, std::string> lines;
};

Layout ReadLayout(const std::wstring& path)
{
    Layout layout;
    std::ifstream in(path.c_str());
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            layout.lines[line.substr(0, space)] = line.substr(space + 1);
    }
    auto box = [&](const char* name, Box& b) {
        std::istringstream(layout.lines[name]) >> b.left >> b.top >> b.width >> b.height;
    };
    box("dialog", layout.dialog);
    box("preview", layout.preview);
    std::istringstream(layout.lines["effect"]) >> layout.effect[0] >> layout.effect[1] >>
        layout.effect[2] >> layout.effect[3];
    return layout;
}

bool SamePixel(const Picture& a, int ax, int ay, const Picture& b, int bx, int by)
{
    for (int c = 0; c < 3; ++c)
        if (a.At(ax, ay)[c] != b.At(bx, by)[c])
            return false;
    return true;
}

std::string PixelText(const Picture& p, int x, int y)
{
    char text[48];
    snprintf(text, sizeof text, "(%d, %d, %d)", p.At(x, y)[0], p.At(x, y)[1], p.At(x, y)[2]);
    return text;
}

// Preview pixels that differ from the pixels that should show there.
struct Mismatches {
    long compared = 0, count = 0;
    std::string first;
};

// The files of one picture, read once, and the preview's place in it.
class ShotTest : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_input = new Picture(ReadPng(g_files[0]));
        s_expected = new Picture(ReadPng(g_files[1]));
        s_shot = new Picture(ReadPng(g_files[2]));
        s_layout = new Layout(ReadLayout(g_files[3]));
    }
    static void TearDownTestSuite()
    {
        delete s_input;
        delete s_expected;
        delete s_shot;
        delete s_layout;
    }
    void SetUp() override
    {
        ASSERT_GT(s_input->width, 0) << "the input cannot be read";
        ASSERT_EQ(s_expected->width, s_input->width) << "the apply render cannot be read";
        ASSERT_GT(s_shot->width, 0) << "the screenshot cannot be read";
        const Box& p = s_layout->preview;
        ASSERT_TRUE(p.left >= 0 && p.top >= 0 && p.left + p.width <= s_shot->width &&
                    p.top + p.height <= s_shot->height)
            << "the preview lies outside the picture";
    }
    // The picture's pixel that shows preview pixel (x, y).
    static int ShotX(int x) { return s_layout->preview.left + x; }
    static int ShotY(int y) { return s_layout->preview.top + y; }
    // expected(x, y, px, py) names the picture and its pixel that preview
    // pixel (x, y) should show, or null to leave the pixel out.
    template <class Expected> static Mismatches ComparePreview(Expected expected)
    {
        Mismatches result;
        for (int y = 0; y < s_layout->preview.height; ++y)
            for (int x = 0; x < s_layout->preview.width; ++x) {
                int px = 0, py = 0;
                const Picture* picture = expected(x, y, px, py);
                if (!picture)
                    continue;
                ++result.compared;
                if (!SamePixel(*s_shot, ShotX(x), ShotY(y), *picture, px, py) && !result.count++)
                    result.first = "at (" + std::to_string(x) + ", " + std::to_string(y) +
                                   "): " + PixelText(*s_shot, ShotX(x), ShotY(y)) + " instead of " +
                                   PixelText(*picture, px, py);
            }
        return result;
    }

    static Picture* s_input;
    static Picture* s_expected;
    static Picture* s_shot;
    static Layout* s_layout;
};

Picture* ShotTest::s_input;
Picture* ShotTest::s_expected;
Picture* ShotTest::s_shot;
Layout* ShotTest::s_layout;

// The fitted preview of a picture that fits: preview pixels are input pixels.
class ScreenshotTest : public ShotTest
{
  protected:
    void SetUp() override
    {
        ShotTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(s_layout->preview.width, s_input->width) << "the preview is scaled";
        ASSERT_EQ(s_layout->preview.height, s_input->height) << "the preview is scaled";
    }
    // Whether preview pixel (x, y) lies inside the effect rectangle, or on
    // the outline one pixel outside it.
    static bool InEffect(int x, int y)
    {
        const int* e = s_layout->effect;
        return x >= e[0] && x <= e[2] && y >= e[1] && y <= e[3];
    }
    static bool OnOutline(int x, int y)
    {
        const int* e = s_layout->effect;
        const bool inOuter = x >= e[0] - 1 && x <= e[2] + 1 && y >= e[1] - 1 && y <= e[3] + 1;
        return inOuter && !InEffect(x, y);
    }
};

TEST_F(ScreenshotTest, TheEffectRectangleHoldsTheApplyRender)
{
    long mismatches = 0;
    std::string first;
    for (int y = 0; y < s_input->height; ++y)
        for (int x = 0; x < s_input->width; ++x)
            if (InEffect(x, y) && !SamePixel(*s_shot, ShotX(x), ShotY(y), *s_expected, x, y)) {
                if (!mismatches++)
                    first = "at (" + std::to_string(x) + ", " + std::to_string(y) +
                            "): " + PixelText(*s_shot, ShotX(x), ShotY(y)) + " instead of " +
                            PixelText(*s_expected, x, y);
            }
    EXPECT_EQ(mismatches, 0) << first;
}

// Inside the rectangle's inscribed ellipse the rings move most pixels.
TEST_F(ScreenshotTest, ThePreviewDiffersFromTheInputWhereTheRingsAre)
{
    const int* e = s_layout->effect;
    const double cx = (e[0] + e[2]) / 2.0, cy = (e[1] + e[3]) / 2.0;
    const double rx = (e[2] - e[0]) / 2.0, ry = (e[3] - e[1]) / 2.0;
    long inside = 0, moved = 0;
    for (int y = e[1]; y <= e[3]; ++y)
        for (int x = e[0]; x <= e[2]; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            if (dx * dx + dy * dy > 0.8)
                continue;
            ++inside;
            moved += !SamePixel(*s_shot, ShotX(x), ShotY(y), *s_input, x, y);
        }
    ASSERT_GT(inside, 0);
    EXPECT_GT(moved, inside / 2) << moved << " of " << inside << " pixels changed";
}

// Outside the rectangle, the corners of the picture included, the preview
// is the input itself.
TEST_F(ScreenshotTest, OutsideTheRectangleThePreviewIsTheInput)
{
    long outside = 0, mismatches = 0;
    std::string first;
    for (int y = 0; y < s_input->height; ++y)
        for (int x = 0; x < s_input->width; ++x) {
            if (InEffect(x, y) || OnOutline(x, y))
                continue;
            ++outside;
            if (!SamePixel(*s_shot, ShotX(x), ShotY(y), *s_input, x, y) && !mismatches++)
                first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    ASSERT_GT(outside, 0) << "the rectangle covers the picture: nothing to compare";
    EXPECT_EQ(mismatches, 0) << first;
    const int w = s_input->width, h = s_input->height;
    const int corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (const auto& corner : corners)
        EXPECT_TRUE(
            SamePixel(*s_shot, ShotX(corner[0]), ShotY(corner[1]), *s_input, corner[0], corner[1]))
            << "corner (" << corner[0] << ", " << corner[1] << ")";
}

TEST_F(ScreenshotTest, TheOutlineIsDottedBlackAndWhite)
{
    long black = 0, white = 0, other = 0;
    for (int y = -1; y <= s_input->height; ++y)
        for (int x = -1; x <= s_input->width; ++x) {
            if (!OnOutline(x, y))
                continue;
            const uint8_t* p = s_shot->At(ShotX(x), ShotY(y));
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                ++black;
            else if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                ++white;
            else
                ++other;
        }
    EXPECT_EQ(other, 0);
    EXPECT_GT(black, 100);
    EXPECT_GT(white, 100);
}

// The module's dialog was drawn in the panel: its ground and, on it, the
// dark pixels of its labels, sliders and check boxes.
TEST_F(ScreenshotTest, TheDialogIsNotBlank)
{
    const Box& d = s_layout->dialog;
    ASSERT_GT(d.width, 50);
    ASSERT_GT(d.height, 50);
    ASSERT_TRUE(d.left >= 0 && d.top >= 0 && d.left + d.width <= s_shot->width &&
                d.top + d.height <= s_shot->height);
    std::map<uint32_t, long> colours;
    long dark = 0;
    for (int y = d.top; y < d.top + d.height; ++y)
        for (int x = d.left; x < d.left + d.width; ++x) {
            const uint8_t* p = s_shot->At(x, y);
            ++colours[(uint32_t)p[0] << 16 | p[1] << 8 | p[2]];
            dark += p[0] + p[1] + p[2] < 3 * 96;
        }
    long ground = 0;
    for (const auto& entry : colours)
        ground = std::max(ground, entry.second);
    const long area = (long)d.width * d.height;
    EXPECT_LT(ground, area * 95 / 100) << "one colour covers the dialog";
    EXPECT_GT(ground, area / 2) << "the dialog has no ground of its own colour";
    EXPECT_GT(dark, 300) << "no text or control edges";
    EXPECT_GE(colours.size(), 4u);
}

TEST_F(ScreenshotTest, TheDialogAndTheStatusLineShowTheParameters)
{
    EXPECT_EQ(s_layout->lines["parameters"], g_parameters);
    EXPECT_NE(s_layout->lines["status"].find("\"" + g_parameters + "\""), std::string::npos)
        << s_layout->lines["status"];
}

// The split view: the input left of the divider, the fitted view's effect
// right of it.
class SplitScreenshotTest : public ScreenshotTest
{
  protected:
    // The divider's line and grip stand on the columns around it.
    static const int kDividerReach = 4;
    static int Divider() { return s_layout->preview.width * g_splitPercent / 100; }
    static bool NearDivider(int x) { return std::abs(x - Divider()) <= kDividerReach; }
};

TEST_F(SplitScreenshotTest, LeftOfTheDividerIsTheInput)
{
    const Mismatches m = ComparePreview([](int x, int y, int& px, int& py) -> const Picture* {
        if (x >= Divider() || NearDivider(x) || OnOutline(x, y))
            return nullptr;
        px = x, py = y;
        return s_input;
    });
    ASSERT_GT(m.compared, 0) << "nothing left of the divider";
    EXPECT_EQ(m.count, 0) << m.first;
}

TEST_F(SplitScreenshotTest, RightOfTheDividerIsTheEffect)
{
    const Mismatches m = ComparePreview([](int x, int y, int& px, int& py) -> const Picture* {
        if (x < Divider() || NearDivider(x) || OnOutline(x, y))
            return nullptr;
        px = x, py = y;
        return InEffect(x, y) ? s_expected : s_input;
    });
    ASSERT_GT(m.compared, 0) << "nothing right of the divider";
    EXPECT_EQ(m.count, 0) << m.first;
}

// Away from the grip half-way down: a white line between two black ones.
TEST_F(SplitScreenshotTest, TheDividerIsAWhiteLineBetweenBlackOnes)
{
    const int d = Divider(), h = s_layout->preview.height;
    for (int y : {0, 5, 9, h - 10, h - 1}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(PixelText(*s_shot, ShotX(d), ShotY(y)), "(255, 255, 255)");
        EXPECT_EQ(PixelText(*s_shot, ShotX(d - 1), ShotY(y)), "(0, 0, 0)");
        EXPECT_EQ(PixelText(*s_shot, ShotX(d + 1), ShotY(y)), "(0, 0, 0)");
    }
}

TEST_F(SplitScreenshotTest, TheStatusLineNamesTheSplitView)
{
    EXPECT_NE(s_layout->lines["status"].find("split"), std::string::npos)
        << s_layout->lines["status"];
}

// The 100 % view of a picture larger than the preview: a region of the
// apply render, around the centre as far as the picture allows.
class ActualSizeScreenshotTest : public ShotTest
{
  protected:
    void SetUp() override
    {
        ShotTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_LT(s_layout->preview.width, s_input->width) << "the whole picture is shown";
        ASSERT_LE(s_layout->preview.height, s_input->height);
    }
    static int Start(int centre, int span, int total)
    {
        return std::max(0, std::min(centre - span / 2, total - span));
    }
    static int Left() { return Start(g_centreX, s_layout->preview.width, s_input->width); }
    static int Top() { return Start(g_centreY, s_layout->preview.height, s_input->height); }
};

TEST_F(ActualSizeScreenshotTest, ThePreviewIsTheApplyRenderAroundTheCentre)
{
    const Mismatches m = ComparePreview([](int x, int y, int& px, int& py) -> const Picture* {
        px = Left() + x, py = Top() + y;
        return s_expected;
    });
    EXPECT_EQ(m.count, 0) << m.first << " (" << m.count << " of " << m.compared << ")";
}

TEST_F(ActualSizeScreenshotTest, TheStatusLineShowsTheParametersAndTheRegion)
{
    const std::string& status = s_layout->lines["status"];
    EXPECT_NE(status.find("\"" + g_parameters + "\""), std::string::npos) << status;
    EXPECT_NE(status.find("100 % "), std::string::npos) << status;
    EXPECT_NE(status.find(" at " + std::to_string(Left()) + "," + std::to_string(Top())),
              std::string::npos)
        << status;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 6 && argc != 8) {
        fprintf(stderr, "usage: edit_screenshot_check INPUT EXPECTED SHOT LAYOUT PARAMETERS "
                        "[--split P | --actual X,Y]\n");
        return 2;
    }
    for (int i = 0; i < 4; ++i)
        g_files[i] = argv[i + 1];
    const std::wstring parameters = argv[5];
    g_parameters.assign(parameters.begin(), parameters.end());
    // Each view has its own checks; the dialog's are the same in the split view.
    std::string tests = "ScreenshotTest.*";
    if (argc == 8 && std::wstring(argv[6]) == L"--split") {
        g_splitPercent = _wtoi(argv[7]);
        tests = "SplitScreenshotTest.*:ScreenshotTest.TheDialog*";
    } else if (argc == 8 && std::wstring(argv[6]) == L"--actual" &&
               swscanf(argv[7], L"%d,%d", &g_centreX, &g_centreY) == 2) {
        tests = "ActualSizeScreenshotTest.*";
    } else if (argc == 8) {
        fprintf(stderr, "edit_screenshot_check: unknown view\n");
        return 2;
    }
    if (testing::GTEST_FLAG(filter) == "*")
        testing::GTEST_FLAG(filter) = tests;
    return RUN_ALL_TESTS();
}
