# Cross-compiling for 64-bit ARM Linux on Debian: its cross compiler, and the arm64 packages of the
# libraries (Qt, GoogleTest, Google Benchmark, MPFR), which install beside the build machine's own
# under /usr/lib/aarch64-linux-gnu. Qt's code generators (moc) are the build machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

# The tests, and GoogleTest's listing of them at build time, run under user-mode QEMU. It needs no
# -L: the arm64 C library it loads is the multiarch one, which the dynamic loader finds by itself.
# (Pointing -L at the cross compiler's own copy of the C library mixes the two, and Qt then hangs
# when it starts a thread.)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
