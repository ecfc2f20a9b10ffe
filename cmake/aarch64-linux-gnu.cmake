# Cross-compiling for 64-bit ARM Linux (Debian's arm64: the 64-bit Raspberry Pi OS) with Debian's
# cross compiler: see debian-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DEBIAN_CROSS_TRIPLET aarch64-linux-gnu)
set(DEBIAN_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
