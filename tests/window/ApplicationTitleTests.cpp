// The application's title, from its executable's path as every windowing system writes paths.

#include "ApplicationTitleCases.h"

#include <string>

// The path goes in and the title is compared as UTF-16, so the rows also settle how letters beyond
// ASCII and surrogate pairs change case.
TEST_P(ApplicationTitleOfAPath, IsItsFileNameCutAtTheFirstDotTheRestInLowerCase)
{
    EXPECT_EQ(ApplicationTitleOf(GetParam().path), GetParam().title);
}

// Each row's name becomes part of its test's name, so it must be unique here and hold only letters
// and digits. The folders go before the cut: "/a.b/c.d/Calc.tar.gz" leaves "Calc.tar.gz", then
// "Calc".
INSTANTIATE_TEST_SUITE_P(Paths, ApplicationTitleOfAPath, testing::Values(
    TitleCase{"PlainName", u"montecarlo-pi", u"montecarlo-pi"},
    TitleCase{"InAFolder", u"/opt/bin/montecarlo-pi", u"montecarlo-pi"},
    TitleCase{"CutAtTheFirstDot", u"./Project1.exe", u"Project1"},
    TitleCase{"DotsInTheFolders", u"/a.b/c.d/Calc.tar.gz", u"Calc"},
    TitleCase{"AllAfterTheFirstInLowerCase", u"MONTE.EXE", u"Monte"},
    TitleCase{"FirstStaysLowerCase", u"xYZ", u"xyz"},
    TitleCase{"Cyrillic", u"ПРОГРАМА", u"Програма"},
    TitleCase{"Accented", u"ÉCOLE.exe", u"École"},
    TitleCase{"FirstCharacterASurrogatePair", u"\U0001D400BC.exe", u"\U0001D400bc"},
    TitleCase{"StartsWithADot", u".hidden", u""}),
    [](const auto& info) { return std::string(info.param.name); });
