// Short versions of the stress parts: the same cases as ./run stress, fewer
// of them.
#include "parms_host.h"
#include "stress_expect.h"

namespace
{

// Runs each stress part once at the short sizes and hands its result to ExpectNoFaults. The suite
// sets up the host controls before its first test, and two of the tests also check figures in the
// result line.
class StressShort : public testing::Test
{
  protected:
    static void SetUpTestSuite() { InitHostControls(); }
};

TEST_F(StressShort, EveryAllocationFailingInTurn)
{
    ExpectNoFaults(RunAllocFailures(ShortSizes()));
}

TEST_F(StressShort, LoadUseAndUnloadCycles)
{
    const PartResult result = RunLongRun(ShortSizes());
    ExpectNoFaults(result);
    // A skip raised inside a helper does not end the calling test, so the test has to leave by
    // itself.
    if (IsSkipped())
        return;
    // The 50 is the cycles value from ShortSizes, so the two must change together.
    EXPECT_NE(result.Line().find("cycles=50 leaked_blocks=0 leaked_gdi=0 leaked_classes=0"),
              std::string::npos)
        << result.Line();
}

TEST_F(StressShort, HostileTextsUnderTheDefaultCodePage)
{
    ExpectNoFaults(RunHostileTexts(ShortSizes()));
}

TEST_F(StressShort, RandomRenders)
{
    ExpectNoFaults(RunRandomRenders(ShortSizes()));
}

TEST_F(StressShort, CancelAtEveryRow)
{
    const PartResult result = RunCancelRows(ShortSizes());
    ExpectNoFaults(result);
    if (IsSkipped())
        return;
    EXPECT_NE(result.Line().find("cancel_rows=50 exact=50"), std::string::npos) << result.Line();
}

TEST_F(StressShort, BadImageFiles)
{
    ExpectNoFaults(RunBadImageFiles(ShortSizes()));
}

} // namespace
