# Sourced by the build scripts: the folder that CC and CXX build into. build/ with the default
# compilers; with others, a folder named after them (CC=clang-14 CXX=clang++-14: build-clang-14/),
# so that no two compilers share one.
if [[ -n ${CC:-} || -n ${CXX:-} ]]; then
    build_folder=build-$(basename "${CC:-$CXX}")
else
    build_folder=build
fi
