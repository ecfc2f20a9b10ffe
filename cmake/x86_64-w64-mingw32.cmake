# Cross-compiling for 64-bit Windows on Debian: MinGW-w64's GCC with the posix thread model, whose
# library has std::thread and std::jthread (the win32 model has neither), and its resource
# compiler for the program's icon, version and manifest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime's AVX copies are written for unaligned memory. Debian's MinGW GCC emits only
# unaligned vector moves anyway, but another GCC may align stack variables to 32 or 64 bytes,
# which Windows' 16-byte-aligned stacks do not give: have the assembler turn every aligned vector
# move into an unaligned one, as fast on aligned data.
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
# Linked statically, the C++ library and winpthreads included, so that the program and the tests
# need nothing beside Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests, and GoogleTest's listing of them at build time, run under Wine (its 64-bit loader;
# /usr/bin/wine is a wrapper that picks it for 64-bit programs too, but costs a process more),
# through a script that starts a program again where Wine ended it before it ran.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh)
