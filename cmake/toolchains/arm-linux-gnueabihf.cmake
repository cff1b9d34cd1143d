# Linux on 32-bit ARM, hard-float ABI, through Debian's cross compiler
# (g++-arm-linux-gnueabihf).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
# GCC notes every std::vector iterator passed by value that GCC 7.1 passed
# differently: nothing to do for code built with one compiler.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
