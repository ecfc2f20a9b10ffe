#pragma once

#include "InstructionSet.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

// Tests of the copies of the hot loops, one test for each instruction set this architecture has a
// copy for (kInstructionSets): a set the processor does not run is skipped, and named, rather than
// passed in silence.

// The set's name as part of a test's name: "baseline", "AVX2", "AVX512", "NEON".
inline std::string TestNameOf(TInstructionSet set)
{
    std::string name = InstructionSetName(set);
    std::erase(name, '-');
    return name;
}

// How GoogleTest prints a set among a test's parameters.
inline void PrintTo(TInstructionSet set, std::ostream* os)
{
    *os << InstructionSetName(set);
}

// Why a test of the set is skipped.
inline std::string LeftOut(TInstructionSet set)
{
    return std::string("the processor does not run ") + InstructionSetName(set) + ": its copies are left out";
}

// A test for each set.
class EachInstructionSet : public testing::TestWithParam<TInstructionSet> {
protected:
    void SetUp() override
    {
        if (!ProcessorRuns(Set()))
            GTEST_SKIP() << LeftOut(Set());
    }

    TInstructionSet Set() const { return GetParam(); }
};

inline std::string SetTestName(const testing::TestParamInfo<TInstructionSet>& info)
{
    return TestNameOf(info.param);
}

// A test for each row of a table on each set; a row has a name.
template <class Row>
class EachRowOnEachSet : public testing::TestWithParam<std::tuple<Row, TInstructionSet>> {
protected:
    void SetUp() override
    {
        if (!ProcessorRuns(Set()))
            GTEST_SKIP() << LeftOut(Set());
    }

    const Row& TheRow() const { return std::get<0>(this->GetParam()); }
    TInstructionSet Set() const { return std::get<1>(this->GetParam()); }
};

template <class Row>
std::string RowAndSetTestName(const testing::TestParamInfo<std::tuple<Row, TInstructionSet>>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + TestNameOf(std::get<1>(info.param));
}
