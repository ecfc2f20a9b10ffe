#pragma once

#include <type_traits>

// A value's bits read as another type of the same size, as std::bit_cast reads them: through the
// compiler's builtin behind it, which GCC and clang have also where the C++ library has no
// std::bit_cast yet (Emscripten's).
template <class To, class From>
constexpr To BitCast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}
