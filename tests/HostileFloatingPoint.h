#pragma once

// A thread's floating-point environment as far from the default as a program around the run can
// leave it: rounding toward zero, subnormals flushed to zero where the processor can (x86-64's
// SSE unit, AArch64, 32-bit ARM's VFP; s390x and riscv64 have no such mode), and on x86-64 the
// x87 unit at 53-bit precision, the state threads that Windows starts come with. Set on the
// calling thread for the object's lifetime.

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

class HostileFloatingPoint {
public:
    // Whether the machine has another floating-point state at all: WebAssembly rounds to nearest
    // alone and keeps subnormals, so there a run always computes in the default state.
#if defined(__wasm__)
    static constexpr bool kPossible = false;
#else
    static constexpr bool kPossible = true;
#endif

    HostileFloatingPoint()
    {
        std::fegetenv(&saved_);
#if defined(__x86_64__)
        asm volatile("fnstcw %0" : "=m"(savedX87Control_));
        savedMxcsr_ = _mm_getcsr();
#endif
        std::fesetround(FE_TOWARDZERO);
#if defined(__x86_64__)
        _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
        std::uint16_t control = 0;
        asm volatile("fnstcw %0" : "=m"(control));
        control = static_cast<std::uint16_t>((control & ~kPrecisionMask) | kPrecision53);
        asm volatile("fldcw %0" : : "m"(control));
#elif defined(__aarch64__)
        std::uint64_t fpcr = 0;
        asm volatile("mrs %0, fpcr" : "=r"(fpcr));
        fpcr |= kFlushToZero;
        asm volatile("msr fpcr, %0" : : "r"(fpcr));
#elif defined(__arm__) && defined(__ARM_FP)
        std::uint32_t fpscr = 0;
        asm volatile("vmrs %0, fpscr" : "=r"(fpscr));
        fpscr |= kFlushToZero;
        asm volatile("vmsr fpscr, %0" : : "r"(fpscr));
#endif
    }
    ~HostileFloatingPoint()
    {
        std::fesetenv(&saved_);
#if defined(__x86_64__)
        // By hand too: MinGW's fesetenv does not put back all of the SSE unit's control register.
        asm volatile("fldcw %0" : : "m"(savedX87Control_));
        _mm_setcsr(savedMxcsr_);
#endif
    }
    HostileFloatingPoint(const HostileFloatingPoint&) = delete;
    HostileFloatingPoint& operator=(const HostileFloatingPoint&) = delete;

    // Whether the thread computes in the hostile state: what the tests check their premise with.
    static bool InForce()
    {
        bool hostile = std::fegetround() == FE_TOWARDZERO;
#if defined(__x86_64__)
        std::uint16_t control = 0;
        asm volatile("fnstcw %0" : "=m"(control));
        hostile = hostile && (control & kPrecisionMask) == kPrecision53 && (_mm_getcsr() & kFlushToZero) != 0;
#elif defined(__aarch64__)
        std::uint64_t fpcr = 0;
        asm volatile("mrs %0, fpcr" : "=r"(fpcr));
        hostile = hostile && (fpcr & kFlushToZero) != 0;
#elif defined(__arm__) && defined(__ARM_FP)
        std::uint32_t fpscr = 0;
        asm volatile("vmrs %0, fpscr" : "=r"(fpscr));
        hostile = hostile && (fpscr & kFlushToZero) != 0;
#endif
        return hostile;
    }

    // Whether the thread computes in the default state.
    static bool DefaultInForce()
    {
        bool standard = std::fegetround() == FE_TONEAREST;
#if defined(__x86_64__)
        std::uint16_t control = 0;
        asm volatile("fnstcw %0" : "=m"(control));
        standard = standard && (control & kPrecisionMask) == kPrecision64 &&
                   (_mm_getcsr() & (kFlushToZero | kDenormalsAreZero)) == 0;
#elif defined(__aarch64__)
        std::uint64_t fpcr = 0;
        asm volatile("mrs %0, fpcr" : "=r"(fpcr));
        standard = standard && (fpcr & kFlushToZero) == 0;
#elif defined(__arm__) && defined(__ARM_FP)
        std::uint32_t fpscr = 0;
        asm volatile("vmrs %0, fpscr" : "=r"(fpscr));
        standard = standard && (fpscr & kFlushToZero) == 0;
#endif
        return standard;
    }

private:
#if defined(__x86_64__)
    static constexpr unsigned kFlushToZero = 0x8000;      // MXCSR
    static constexpr unsigned kDenormalsAreZero = 0x0040; // MXCSR
    static constexpr std::uint16_t kPrecisionMask = 0x0300;
    static constexpr std::uint16_t kPrecision53 = 0x0200;
    static constexpr std::uint16_t kPrecision64 = 0x0300;
#elif defined(__aarch64__)
    static constexpr std::uint64_t kFlushToZero = std::uint64_t{1} << 24; // FPCR.FZ
#elif defined(__arm__) && defined(__ARM_FP)
    static constexpr std::uint32_t kFlushToZero = std::uint32_t{1} << 24; // FPSCR.FZ
#endif
    std::fenv_t saved_;
#if defined(__x86_64__)
    std::uint16_t savedX87Control_ = 0;
    unsigned savedMxcsr_ = 0;
#endif
};
