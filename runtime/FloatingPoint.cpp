#include "FloatingPoint.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

#if defined(__x86_64__)
// Every exception masked and rounding to nearest in both units, the x87 unit at 64-bit precision
// and the SSE unit keeping subnormals: the state glibc's FE_DFL_ENV stands for.
constexpr std::uint16_t kDefaultX87Control = 0x037F;
constexpr std::uint32_t kDefaultMxcsr = 0x1F80;
#endif

} // namespace

// On x86-64 both units' control registers are also saved, set and put back by hand: MinGW's
// FE_DFL_ENV resets the x87 unit alone (its _fpreset), leaving the SSE unit's rounding and
// flush-to-zero as the thread had them, and its fesetenv does not put all of them back.
TDefaultFloatingPoint::TDefaultFloatingPoint()
{
    std::fegetenv(&saved_);
#if defined(__x86_64__)
    asm volatile("fnstcw %0" : "=m"(savedX87Control_));
    savedMxcsr_ = _mm_getcsr();
#endif
    std::fesetenv(FE_DFL_ENV);
#if defined(__x86_64__)
    asm volatile("fldcw %0" : : "m"(kDefaultX87Control));
    _mm_setcsr(kDefaultMxcsr);
#endif
}

TDefaultFloatingPoint::~TDefaultFloatingPoint()
{
    std::fesetenv(&saved_);
#if defined(__x86_64__)
    asm volatile("fldcw %0" : : "m"(savedX87Control_));
    _mm_setcsr(savedMxcsr_);
#endif
}
