// fxhost edit's command line and the checks made before any window opens,
// run as separate fxhost processes; and one screenshot in the test prefix.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/options.h"
#include "edit_test_images.h"
#include "fxhost_run.h"
#include "image/codecs/wic_io.h"
#include "image/image_io.h"
#include "image/output_file.h"

namespace
{

// Gives each test its own scratch folder holding a 60 x 40 input.png, the size that the limits and
// reports in the tests refer to. Members are constructed in the order they are declared, so m_com
// is there before SetUp writes the image and is destroyed after the folder.
class EditCommandTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        m_input = m_folder.Path(L"input.png");
        WriteImage(m_input, PatternImage(60, 40));
    }
    ComSession m_com;
    ScratchFolder m_folder;
    std::wstring m_input;
};

// Each case runs in a process of its own, in the one folder that all cases share. A refusal is
// exit code 2 and a single line of error text.
TEST_F(EditCommandTest, RefusedCommandLinesSayWhyAndOpenNoWindow)
{
    struct Case {
        std::vector<std::wstring> args;
        const char* message;
    };
    const std::wstring in = L"input.png";
    // Several values lie just past a limit: 101 for --split and --jpeg-quality, frame 2 of a
    // picture with one frame, and column 60 for --center, where the last column of the 60 x 40
    // picture is 59. A case that names an output also checks, through the file list at the end,
    // that the refusal came before anything was written.
    const Case cases[] = {
        {{L"edit"}, "edit needs an INPUT file"},
        {{L"edit", in, L"a.png", L"b.png"}, "at most one OUTPUT"},
        {{L"edit", L"--rect", L"1,2", in}, "--rect takes four whole numbers"},
        {{L"edit", L"--bogus", in}, "unknown option '--bogus' of edit"},
        {{L"edit", in, L"--params"}, "option --params needs a value"},
        {{L"edit", in, in}, "is the INPUT file"},
        {{L"edit", in, L"out.xyz"}, "cannot tell the output format"},
        {{L"edit", L"--screenshot", L"shot.pgm", in}, "cannot hold RGB pixels"},
        {{L"edit", L"--module", L"missing.dll", in}, "cannot load the module"},
        {{L"edit", L"--rect", L"0,0,60,39", in}, "is not a rectangle inside"},
        {{L"edit", L"missing.png"}, "missing.png"},
        {{L"edit", L"--split", L"101", in}, "--split takes a percentage"},
        {{L"edit", L"--split", L"half", in}, "--split takes a percentage"},
        {{L"edit", L"--zoom", L"50", in}, "--zoom takes 100 or fit"},
        {{L"edit", L"--center", L"5", in}, "--center takes two whole numbers X,Y"},
        {{L"edit", L"--center", L"-1,5", in}, "--center takes two whole numbers X,Y"},
        {{L"edit", L"--zoom", L"100", L"--center", L"60,10", in},
         "--center 60,10 lies outside the 60 x 40 picture"},
        {{L"edit", L"--frame", L"0", in}, "--frame takes a frame number from 1, not 0"},
        {{L"edit", L"--frame", L"2", in}, "--frame 2 is not in 'input.png', which has 1 frame"},
        {{L"edit", L"--jpeg-quality", L"101", in, L"out.jpg"}, "--jpeg-quality takes 1 to 100"},
        // The test prefix has Wine's null driver: a window there is never seen.
        {{L"edit", in}, "edit needs a display: Wine's graphics driver here is the null driver"},
        {{L"edit", L"--params", L"30 1 20 0", in, L"out.png"},
         "edit needs a display: Wine's graphics driver here is the null driver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const FxhostRun run = m_folder.Run(c.args);
        EXPECT_EQ(run.exitCode, 2u);
        // The message is searched for as a part of the error text, so a case need only give the
        // words that identify its refusal.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // One newline means one line: a second error or a usage text after the message would fail
        // here.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // Checked once after the loop, this covers all cases: a file left by any of them, such as
    // a.png, shot.pgm or out.jpg, would show in the list.
    EXPECT_EQ(m_folder.Files(), std::vector<std::wstring>{L"input.png"});
}

// Calls the parser directly, with the arguments that follow the word edit. No in.png is created
// here, so parsing must not depend on the file being there.
TEST(ParseEditOptions, TakesTheViewToOpenWith)
{
    struct Case {
        std::vector<std::wstring> args;
        int split; // -1: none
        bool actualSize;
        int centreX, centreY; // -1: none
    };
    // A split of 0 and a centre coordinate of 0 are real values and must stay distinct from an
    // option not given, which the checks turn into -1. When --zoom is repeated the last one
    // counts: 100 and then fit leaves actualSize false.
    const Case cases[] = {
        {{L"in.png"}, -1, false, -1, -1},
        {{L"--split", L"50", L"in.png"}, 50, false, -1, -1},
        {{L"--split", L"0", L"--zoom", L"100", L"in.png"}, 0, true, -1, -1},
        {{L"--zoom", L"100", L"--zoom", L"fit", L"in.png"}, -1, false, -1, -1},
        {{L"--zoom", L"100", L"--center", L"320,0", L"in.png"}, -1, true, 320, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        const EditOptions options = ParseEditOptions(c.args);
        EXPECT_EQ(options.splitPercent.value_or(-1), c.split);
        EXPECT_EQ(options.actualSize, c.actualSize);
        EXPECT_EQ(options.center ? options.center->x : -1, c.centreX);
        EXPECT_EQ(options.center ? options.center->y : -1, c.centreY);
        EXPECT_EQ(options.apply.input, L"in.png");
    }
}

TEST_F(EditCommandTest, TheHelpNamesEdit)
{
    const FxhostRun run = m_folder.Run({L"--help"});
    EXPECT_NE(run.out.find("fxhost edit [--module PATH]"), std::string::npos) << run.out;
}

// Under the null driver the picture's pixels are not the point; the run
// opens the dialog, renders once, writes the picture and reports its layout.
TEST_F(EditCommandTest, AScreenshotRunRendersOnceAndExits)
{
    // The same kind of command without --screenshot is refused under the null driver, as the
    // refused cases above show; with it the run must succeed.
    const FxhostRun run = m_folder.Run(
        {L"edit", L"--params", L"30 1 20 0", L"--screenshot", L"shot.png", L"input.png"});
    // Stops the test here on failure, since the checks below read the file that the run should
    // have written.
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    const Image shot = ReadImage(m_folder.Path(L"shot.png"));
    // The shot takes in more than the picture, so it must be wider than the picture's 60 pixels.
    EXPECT_GT(shot.width, 60);
    // The reported size must be that of the file just read. The newline belongs to the search, so
    // that a height of 400 cannot pass for 40.
    EXPECT_NE(run.out.find("picture " + std::to_string(shot.width) + " " +
                           std::to_string(shot.height) + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("scale 60 40 of 60 40\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("parameters 30 1 20 0\n"), std::string::npos) << run.out;
    // Only the label is checked, because the time differs from run to run.
    EXPECT_NE(run.out.find("render_ms "), std::string::npos) << run.out;
}

} // namespace
