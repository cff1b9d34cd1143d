# WebAssembly through Debian's emscripten (emcc, with Debian's clang and
# node): emscripten's own toolchain file, found through em-config, with the
# processor named for what it is (emscripten calls it x86 by default, which
# would give the x86 flags to wasm code). Programs built for node run under
# node; --no-experimental-fetch keeps node 18+'s fetch away from emscripten's
# loader, which would otherwise fetch the .wasm file as a URL.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

find_program(EARTH_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${EARTH_NODE} --no-experimental-fetch)
