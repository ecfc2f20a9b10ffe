# Cross-compiling for IBM Z Linux (Debian's s390x: big-endian, z196 and later, no vector facility
# assumed) with Debian's cross compiler: see debian-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DEBIAN_CROSS_TRIPLET s390x-linux-gnu)
set(DEBIAN_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
