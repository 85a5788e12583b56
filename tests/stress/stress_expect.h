// Checks shared by the short stress tests: a part's faults become test
// failures, with the part's own notes.
#pragma once

#include <gtest/gtest.h>

#include "stress_parts.h"

inline void ExpectNoFaults(const PartResult& result)
{
    for (const std::string& note : result.FaultNotes())
        ADD_FAILURE() << result.Part() << ": " << note;
    EXPECT_EQ(result.Faults(), 0) << result.Line();
    for (const std::string& line : result.ExtraLines())
        EXPECT_EQ(line.find("=unavailable"), std::string::npos)
            << result.Part() << ": the module lacks what the part exercises: " << line;
}
