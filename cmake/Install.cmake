# Install helpers. The programs and their data go into the Runtime component,
# the framework's headers, static libraries and CMake package into
# Development, so a package of the programs needs no compiler.
include(GNUInstallDirs)

# The framework's headers live under include/earth, so that a consumer
# includes them as the project does ("files/CTGA.h", "sdl/CScreen.h") without
# folders named files/ or sdl/ landing in the system's include directory.
set(EARTH_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/earth)

# The framework is made of static libraries only. Its classes keep open
# fields and the program's process-wide instances, so it has no stable ABI to
# put behind a shared library's SONAME, and its tests replace SDL's and the
# allocator's calls at link time, which a shared library would bypass. The
# static libraries are position-independent, so they link into a consumer's
# own shared libraries as they are. Built inside another project, whose
# BUILD_SHARED_LIBS is that project's business, they simply stay static.
if(BUILD_SHARED_LIBS AND PROJECT_IS_TOP_LEVEL)
  message(FATAL_ERROR "BUILD_SHARED_LIBS=ON is not supported: the earth framework is built as static libraries "
    "only. It has no stable ABI for a shared library (open fields, process-wide instances) and its tests wrap "
    "SDL and allocator calls at link time. Its static libraries are position-independent and link into your "
    "own shared libraries; configure without BUILD_SHARED_LIBS.")
endif()

# earth_framework_library(TARGET HEADERS h...): TARGET's usage requirements
# for the build tree and for an installed copy, and, with EARTH_INSTALL, its
# install rules: the library as libearth_TARGET.a (position-independent),
# exported as earth::TARGET in an export set of its own (a component of the
# CMake package), and the headers listed (relative to the calling folder):
# the headers a user includes, never those of the library's inside. The
# targets are kept, in the order given, in the global property
# EARTH_FRAMEWORK_LIBRARIES, from which the package files are made.
function(earth_framework_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS")
  set_property(GLOBAL APPEND PROPERTY EARTH_FRAMEWORK_LIBRARIES ${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME earth_${target} POSITION_INDEPENDENT_CODE ON)
  endif()
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${EARTH_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} ${scope} cxx_std_17)
  if(NOT EARTH_INSTALL)
    return()
  endif()
  install(TARGETS ${target} EXPORT earth_${target}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(FILES ${arg_HEADERS}
    DESTINATION ${EARTH_INSTALL_INCLUDEDIR}/${folder} COMPONENT Development)
endfunction()

# earth_install_programs(TARGET...): the programs, into bin/.
function(earth_install_programs)
  if(EARTH_INSTALL)
    install(TARGETS ${ARGN} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  endif()
endfunction()
