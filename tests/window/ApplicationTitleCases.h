#pragma once

// The application's title from its executable's path: the rows every windowing system shares
// (ApplicationTitleTests.cpp), and those of a port's own paths, each instantiated where it is.

#include "Forms.h"

#include <gtest/gtest.h>

#include <ostream>

struct TitleCase {
    const char* name;
    const char16_t* path;
    const char16_t* title;
};
inline void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class ApplicationTitleOfAPath : public testing::TestWithParam<TitleCase> {};
