# The hardening a distribution applies to what it ships, on by default in
# every build: the stack protector and stack-clash probes, _FORTIFY_SOURCE in
# optimised builds, control-flow protection where the target has it,
# position-independent executables, and relocations made read-only and bound
# at start-up. None of them changes what the code computes, so the globe's
# frames stay the same.
#
# Flags a packager passes (CFLAGS, CXXFLAGS and LDFLAGS become
# CMAKE_<LANG>_FLAGS and CMAKE_*_LINKER_FLAGS) come first and are not fought:
# a matter they already settle, in either direction, gets nothing from here.
option(EARTH_HARDENING "Compile and link with the hardening flags a distribution uses" ON)

if(NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
include(CheckPIESupported)
check_pie_supported()

# The flags below are those of GCC and Clang for ELF targets with glibc.
if(NOT EARTH_HARDENING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(CheckCXXCompilerFlag)
set(packager_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
set(packager_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS}")

if(NOT packager_flags MATCHES "-f(no-)?stack-protector")
  add_compile_options(-fstack-protector-strong)
endif()

if(NOT packager_flags MATCHES "-f(no-)?stack-clash-protection")
  check_cxx_compiler_flag(-fstack-clash-protection EARTH_HAS_STACK_CLASH_PROTECTION)
  if(EARTH_HAS_STACK_CLASH_PROTECTION)
    add_compile_options(-fstack-clash-protection)
  endif()
endif()

# Level 3 where the compiler has __builtin_dynamic_object_size (GCC 12,
# Clang 9); the C library treats it as 2 where it does not. The compiler's
# own default, if any, is replaced rather than redefined.
if(NOT packager_flags MATCHES "_FORTIFY_SOURCE")
  if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
     OR (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 9))
    set(fortify_level 3)
  else()
    set(fortify_level 2)
  endif()
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify_level}>")
endif()

# Intel CET: the checker reports it only when every linked object carries
# the notes, which the system's own libraries do not yet; added all the same.
if(NOT packager_flags MATCHES "-f(no-)?cf-protection")
  check_cxx_compiler_flag(-fcf-protection EARTH_HAS_CF_PROTECTION)
  if(EARTH_HAS_CF_PROTECTION)
    add_compile_options(-fcf-protection)
  endif()
endif()

if(NOT packager_link_flags MATCHES "(no)?relro")
  add_link_options(LINKER:-z,relro)
endif()
if(NOT packager_link_flags MATCHES "-z[ ,]*(now|lazy)")
  add_link_options(LINKER:-z,now)
endif()
