# Run by CTest as kernel_linkage: cmake -DNM=nm -P CheckKernelObjects.cmake -- STRUCT=OBJECT...
#
# Each OBJECT holds one module's loops compiled for one instruction set (add_kernels in
# InstructionSets.cmake). Of an inline function or a template that two objects both define, the
# linker keeps one copy for every caller: were it the AVX-512 object's, a processor without AVX-512
# would stop at it, in any set's loop or anywhere else in the program. So each object must define
# nothing with vague linkage (weak, COMDAT, unique symbols), nothing else with external linkage
# than its kernel struct STRUCT, and no static initialiser, which would run its set's code at start.
# A function the compiler did not inline where it was meant to, or a library function brought into
# the loops, shows here before it shows on a processor without the set.
set(failures "")
math(EXPR last "${CMAKE_ARGC} - 1")
set(pairs "")
set(after_dashes FALSE)
foreach(i RANGE 1 ${last})
    if(after_dashes)
        list(APPEND pairs "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_dashes TRUE)
    endif()
endforeach()
if(NOT pairs)
    message(FATAL_ERROR "no kernel objects to check")
endif()

foreach(pair IN LISTS pairs)
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} struct)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${pair}" ${from} -1 object)
    execute_process(COMMAND "${NM}" "${object}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result
                    ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${NM} ${object}: ${errors}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    set(defines_struct FALSE)
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z?-]) (.+)$")
            continue()
        endif()
        set(type "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        if(name STREQUAL "DW.ref.__gxx_personality_v0" OR name STREQUAL "__odr_asan.${struct}")
            # Data, no code: the address of the C++ library's exception personality, which
            # position-independent objects with handlers keep once for all; and AddressSanitizer's
            # byte beside the kernel struct, by which it tells a global defined twice.
            continue()
        elseif(type MATCHES "^[VvWwui]$")
            string(APPEND failures "\n  ${object}: ${name} has vague linkage (${type})")
        elseif(type MATCHES "^[A-TX-Z]$" AND NOT type STREQUAL "U")
            if(name STREQUAL struct)
                set(defines_struct TRUE)
            else()
                string(APPEND failures "\n  ${object}: ${name} has external linkage (${type})")
            endif()
        elseif(name MATCHES "^_GLOBAL__sub_I_")
            string(APPEND failures "\n  ${object}: ${name} initialises it statically")
        endif()
    endforeach()
    if(NOT defines_struct)
        string(APPEND failures "\n  ${object}: does not define ${struct}")
    endif()
endforeach()

list(LENGTH pairs count)
if(failures)
    message(FATAL_ERROR "kernel objects defining more than their kernel structs:${failures}")
endif()
message(STATUS "${count} kernel objects, each defining its kernel struct alone")
