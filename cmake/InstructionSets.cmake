# The instruction sets the hot loops have a copy for on the processor built for, each set's copy of
# a module's loops a source file of its own compiled with that set's flags: the one place that
# knows which sets an architecture has (runtime/InstructionSet.h lists the same). The baseline's
# copy takes the build's flags alone; the sets above it, flags that only their processors run, and
# nothing else in the program is compiled with those.
set(KERNEL_INSTRUCTION_SETS Baseline)
set(KERNEL_FLAGS_Baseline "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    list(APPEND KERNEL_INSTRUCTION_SETS Avx2 Avx512)
    set(KERNEL_FLAGS_Avx2 -march=x86-64-v3)
    set(KERNEL_FLAGS_Avx512 -march=x86-64-v4)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|armv7l|armv7-a)$")
    list(APPEND KERNEL_INSTRUCTION_SETS Neon)
    set(KERNEL_FLAGS_Neon -mfpu=neon)
endif()

# add_kernels(target MODULE module [LIBRARIES libs...] SOURCES set file [set file...]):
# each file is the copy of the module's loops for its set, compiled by itself with that set's
# flags and the target's warnings, and linked into the target; a set this architecture does not
# have is left out. A file defines one object with external linkage, its kernel struct
# k<set><module>Kernels, and gives everything else internal linkage: an inline function compiled
# for AVX-512 that the linker kept for every object's calls would run on processors without it.
# kernel_linkage (tests/CMakeLists.txt) checks each object for that.
function(add_kernels target)
    cmake_parse_arguments(ARG "" "MODULE" "LIBRARIES;SOURCES" ${ARGN})
    set(pairs ${ARG_SOURCES})
    while(pairs)
        list(POP_FRONT pairs set source)
        if(NOT set IN_LIST KERNEL_INSTRUCTION_SETS)
            continue()
        endif()
        set(objects ${target}_kernels_${set})
        add_library(${objects} OBJECT ${source})
        # One object, the file's: no Qt code generators, which would add objects of their own.
        set_target_properties(${objects} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        target_include_directories(${objects} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${objects} PRIVATE ${ARG_LIBRARIES})
        # GCC notes that a function taking or returning a vector wider than the set's registers
        # passes it otherwise than older compilers did. The loops' vectors never cross a call
        # between objects: every function of a kernel file but its kernels has internal linkage,
        # and the kernels take pointers and numbers. The note (which GCC gives whatever a pragma
        # says) would only bury a warning.
        target_compile_options(${objects} PRIVATE ${KERNEL_FLAGS_${set}} ${OWN_CODE_WARNINGS} -Wno-psabi)
        target_link_libraries(${target} PRIVATE ${objects})
        set_property(GLOBAL APPEND PROPERTY KERNEL_OBJECTS "k${set}${ARG_MODULE}Kernels=$<TARGET_OBJECTS:${objects}>")
    endwhile()
endfunction()
