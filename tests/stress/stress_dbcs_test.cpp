// The hostile parameter texts under the double-byte code page 932, where
// lead bytes start two-byte characters.
#include "parms_host.h"
#include "reference_parms.h"
#include "stress_expect.h"

namespace
{

TEST(StressShortDoubleByte, HostileTexts)
{
    ASSERT_EQ(AnsiRules().codePage, 932u) << "run with LC_ALL=ja_JP.UTF-8";
    ASSERT_TRUE(AnsiRules().doubleByte);
    InitHostControls();
    ExpectNoFaults(RunHostileTexts(ShortSizes()));
}

} // namespace
