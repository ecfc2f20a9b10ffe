# Cross-compiling for 32-bit ARM Linux with hardware floating point (Debian's armhf: ARMv7 with
# VFPv3-D16 and no Advanced SIMD guaranteed; the 32-bit Raspberry Pi OS on a Raspberry Pi 2 or
# later, not on the ARMv6 ones) with Debian's cross compiler: see debian-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(DEBIAN_CROSS_TRIPLET arm-linux-gnueabihf)
set(DEBIAN_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
