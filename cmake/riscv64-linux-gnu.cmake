# Cross-compiling for 64-bit RISC-V Linux (Debian's riscv64: RV64GC, no vector extension assumed)
# with Debian's cross compiler: see debian-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(DEBIAN_CROSS_TRIPLET riscv64-linux-gnu)
set(DEBIAN_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
