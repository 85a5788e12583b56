// Checks shared by the short stress tests: a part's faults become test
// failures, with the part's own notes; a part that could not run because the
// module lacks what it exercises makes the test skipped, never passed.
#pragma once

#include <gtest/gtest.h>

#include "stress_parts.h"

inline void ExpectNoFaults(const PartResult& result)
{
    for (const std::string& note : result.FaultNotes())
        ADD_FAILURE() << result.Part() << ": " << note;
    EXPECT_EQ(result.Faults(), 0) << result.Line();
    std::string missing;
    for (const std::string& line : result.ExtraLines())
        if (line.find("=unavailable") != std::string::npos)
            missing += " " + line;
    if (!missing.empty())
        GTEST_SKIP() << result.Part() << " could not run in full:" << missing;
}
