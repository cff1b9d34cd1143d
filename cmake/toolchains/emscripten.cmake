# WebAssembly through Debian's emscripten (emcc, with Debian's clang and
# node): emscripten's own toolchain file, from the folder that emcc's link
# leads to (Debian's /usr/share/emscripten), with the processor named for
# what it is (emscripten calls it x86 by default, which would give the x86
# flags to wasm code). Programs built for node run under node;
# --no-experimental-fetch keeps node 18+'s fetch away from emscripten's
# loader, which would otherwise fetch the .wasm file as a URL.
#
# CMake reads this file again for every check it compiles, so it runs no
# program of emscripten's own (each is a Python start).
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
find_program(EARTH_EMCC emcc REQUIRED)
file(REAL_PATH ${EARTH_EMCC} emcc_file)
get_filename_component(EMSCRIPTEN_ROOT_PATH ${emcc_file} DIRECTORY)
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)

# The programs behave as processes: C++ exceptions are caught (emscripten
# leaves catching out by default, and the reader and the map report running
# out of memory by catching std::bad_alloc), memory grows as they allocate,
# and exit() ends the run with its status, its output flushed. Emscripten's
# own SDL 1 headers, on its system include path, must not stand in for the
# SDL 2 a project imports: imported include folders come as plain -I.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1")
set(CMAKE_NO_SYSTEM_FROM_IMPORTED ON)

find_program(EARTH_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${EARTH_NODE} --no-experimental-fetch)
