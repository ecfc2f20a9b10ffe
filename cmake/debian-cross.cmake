# What the toolchain files beside this one share: cross-compiling for Linux on Debian with its cross
# compiler for one architecture, named by its GNU triplet (DEBIAN_CROSS_TRIPLET, which each file
# sets before including this one), and running what was built under user-mode QEMU
# (DEBIAN_CROSS_QEMU), as the tests and GoogleTest's listing of them at build time do.
#
# The target's libraries come from Debian's packages for that architecture, installed beside the
# build machine's own under /usr/lib/<triplet> (dpkg's multiarch), where the target's C library
# installs that way too. Where it cannot (s390x, whose C library lags behind the build machine's,
# and riscv64, which Debian 12 does not build), scripts/test-arch.sh unpacks or builds the few
# libraries the tests need into a folder of the build tree laid out as the target's /
# (DEBIAN_CROSS_ROOT), and the programs run on the cross compiler's own C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${DEBIAN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${DEBIAN_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${DEBIAN_CROSS_TRIPLET})

# Qt's code generators (moc, rcc) are the build machine's.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

# The folder of libraries beside the system's, if any: the compiler checks made in projects of
# their own (try_compile) see it too.
set(DEBIAN_CROSS_ROOT "" CACHE PATH "A folder laid out as the target's /, with the target's libraries that dpkg cannot install here")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEBIAN_CROSS_ROOT)

if(EXISTS /usr/lib/${DEBIAN_CROSS_TRIPLET}/libc.so.6)
    # The multiarch C library, which the target's dynamic loader finds by itself. (Pointing QEMU's
    # -L at the cross compiler's copy of the C library would mix the two versions, and threaded
    # programs then crash or hang when they start a thread.)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DEBIAN_CROSS_QEMU})
else()
    # The cross compiler's own C library and dynamic loader.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DEBIAN_CROSS_QEMU} -L /usr/${DEBIAN_CROSS_TRIPLET})
endif()

if(DEBIAN_CROSS_ROOT)
    # Headers, libraries and CMake packages from that folder alone: the build machine's own are
    # for another architecture. Programs stay the build machine's.
    set(CMAKE_FIND_ROOT_PATH ${DEBIAN_CROSS_ROOT})
    set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
    set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
    set(cross_libraries ${DEBIAN_CROSS_ROOT}/usr/lib/${DEBIAN_CROSS_TRIPLET})
    # The linker finds the libraries those libraries need there, and so does the loader under QEMU.
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${cross_libraries}")
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E LD_LIBRARY_PATH=${cross_libraries})
endif()
