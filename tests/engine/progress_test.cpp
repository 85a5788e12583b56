// ReportProgress: direct forwarding and the span mapping in wrapping 32-bit arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/progress.h"

namespace {

// Feeds ReportProgress a row counter and captures what reaches the callback. Record appends to the
// shared calls and returns the shared answer; Positions clears the calls, reports rows 0 to total
// - 1 and hands back the positions seen. A test that changes answer must put it back to 0, since
// the tests share it.
struct Call { int position, range, flag; };
std::vector<Call> calls;
int answer = 0;

int Record(int position, int range, int flag)
{
    calls.push_back({position, range, flag});
    return answer;
}

// The range output takes the last call's value and stays as it was when total is 0.
std::vector<int> Positions(FXProgressSpan* span, int total, int* range = nullptr)
{
    FXEffectContext context{};
    context.progress = &Record;
    context.progressSpan = span;
    calls.clear();
    for (int done = 0; done < total; ++done)
        ReportProgress(&context, done, total, 1);
    std::vector<int> positions;
    for (const Call& c : calls) {
        positions.push_back(c.position);
        EXPECT_EQ(c.flag, 1);
        if (range) *range = c.range;
    }
    return positions;
}

TEST(ReportProgress, WithoutSpanPassesRowsAndTotal)
{
    int range = 0;
    EXPECT_EQ(Positions(nullptr, 10, &range), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(range, 10);
}

TEST(ReportProgress, SpanMapsPositionsAndReplacesRange)
{
    struct Case { FXProgressSpan span; int total; std::vector<int> expected; };
    // A position is start plus (end - start) * done / total: row 1 of 4 gives 100 + 100 * 1 / 4 =
    // 125.
    const Case cases[] = {
        {{100, 200, 7}, 4, {100, 125, 150, 175}},
        // Negative quotients truncate toward zero: -10/3 = -3, -20/3 = -6.
        {{10, 0, 100}, 3, {10, 7, 4}},
        // The product wraps: 2147483647 * 2 = -2, / 4 = 0 (truncated), and
        // 2147483647 * 3 = 2147483645, / 4 = 536870911.
        {{0, INT_MAX, 1}, 4, {0, 536870911, 0, 536870911}},
        // The difference wraps: INT_MIN - 1 = 2147483647, / 2 = 1073741823, + 1.
        {{1, INT_MIN, 5}, 2, {1, 1073741824}},
    };
    for (const Case& c : cases) {
        FXProgressSpan span = c.span;
        int range = 0;
        SCOPED_TRACE(testing::Message() << c.span.start << ".." << c.span.end);
        EXPECT_EQ(Positions(&span, c.total, &range), c.expected);
        EXPECT_EQ(range, c.span.range);
    }
}

TEST(ReportProgress, ReturnsCallbackAnswer)
{
    // Value initialisation leaves progressSpan null, so the direct path is taken; -5 shows that
    // the answer is passed on unchanged, not reduced to 0 or 1.
    FXEffectContext context{};
    context.progress = &Record;
    answer = -5;
    EXPECT_EQ(ReportProgress(&context, 0, 1, 1), -5);
    answer = 0;
    EXPECT_EQ(ReportProgress(&context, 0, 1, 1), 0);
}

}  // namespace
