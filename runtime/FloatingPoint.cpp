#include "FloatingPoint.h"

TDefaultFloatingPoint::TDefaultFloatingPoint()
{
    std::fegetenv(&saved_);
    std::fesetenv(FE_DFL_ENV);
}

TDefaultFloatingPoint::~TDefaultFloatingPoint()
{
    std::fesetenv(&saved_);
}
