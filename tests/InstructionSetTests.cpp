#include "InstructionSet.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The sets are listed from the least to the most, and the best is the last the processor runs.
TEST(InstructionSets, BestIsTheLastTheProcessorRuns)
{
    ASSERT_EQ(InstructionSets().front(), TInstructionSet::Baseline);
    EXPECT_TRUE(ProcessorRuns(TInstructionSet::Baseline));
    TInstructionSet lastRun = TInstructionSet::Baseline;
    for (const TInstructionSet set : InstructionSets())
        if (ProcessorRuns(set))
            lastRun = set;
    EXPECT_EQ(BestInstructionSet(), lastRun);
    // The tests select nothing: the program's own choice stands.
    EXPECT_EQ(ChosenInstructionSet(), BestInstructionSet());
}

class InstructionSetChoice : public testing::TestWithParam<TInstructionSet> {};

// A set selected before anything is chosen is the one chosen, for good; one the processor does not
// run is refused and leaves the choice to be made.
TEST_P(InstructionSetChoice, SelectedFirstIsChosenForGood)
{
    const TInstructionSet set = GetParam();
    TInstructionSetChoice choice;
    if (!ProcessorRuns(set)) {
        EXPECT_THROW(choice.Select(set), std::logic_error);
        EXPECT_EQ(choice.Chosen(), BestInstructionSet());
        return;
    }
    choice.Select(set);
    EXPECT_EQ(choice.Chosen(), set);
    EXPECT_THROW(choice.Select(TInstructionSet::Baseline), std::logic_error);
    EXPECT_EQ(choice.Chosen(), set);
}

// Asked first, the choice is the best set, and selecting comes too late.
TEST_P(InstructionSetChoice, SelectedAfterTheChoiceIsRefused)
{
    TInstructionSetChoice choice;
    EXPECT_EQ(choice.Chosen(), BestInstructionSet());
    EXPECT_THROW(choice.Select(GetParam()), std::logic_error);
    EXPECT_EQ(choice.Chosen(), BestInstructionSet());
}

INSTANTIATE_TEST_SUITE_P(Sets, InstructionSetChoice, testing::ValuesIn(kInstructionSets), [](const auto& info) {
    std::string name = InstructionSetName(info.param);
    std::erase(name, '-');
    return name;
});

} // namespace
