# What the Debian cross toolchains to Linux share, for a toolchain file that
# has set CMAKE_SYSTEM_PROCESSOR, CMAKE_LIBRARY_ARCHITECTURE (the target's
# triple) and qemu (qemu-user's program for the target). The compilers are
# <triple>-gcc and <triple>-g++; the target's libraries (SDL 2, GoogleTest)
# are Debian's packages for that architecture, installed beside the
# machine's own through multiarch (include/<triple>, lib/<triple> under
# /usr) and found for the target only; the build's tools are the machine's
# own. Programs and tests run under qemu-user, with the target's dynamic
# loader and C library both from the machine's multiarch copy (libc6 for
# that architecture): the cross toolchain's own loader, in
# /usr/<triple>/lib, is another build of the C library, and with the
# multiarch libc.so.6 it leaves a forked child looping in fork().
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu})

set(CMAKE_FIND_ROOT_PATH /usr/${CMAKE_LIBRARY_ARCHITECTURE} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig)
