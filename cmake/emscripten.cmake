# Building for the browser with Debian's Emscripten: Emscripten's own settings, and the project's
# for every target. C++ exceptions are thrown and caught by Emscripten's JavaScript support rather
# than WebAssembly's own: the program's event loop is the worker's, and a program that hands its
# thread over to it leaves main() by a JavaScript exception of Emscripten's, which WebAssembly's
# cleanups would take for one of theirs and end main()'s objects on the way. The vector extensions
# become WebAssembly's 128-bit SIMD, which every current browser runs.
#
# The tests, and GoogleTest's listing of them at build time, run under Node. Node 18 and later has
# fetch(), which this Emscripten then tries for the module's own file, and fails.
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_EXECUTABLE} --no-experimental-fetch)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_CXX_FLAGS_INIT "-fexceptions -msimd128")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
