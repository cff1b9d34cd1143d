# Install helpers. The programs and their data go into the Runtime component,
# the framework's headers, static libraries and CMake package into
# Development, so a package of the programs needs no compiler.
include(GNUInstallDirs)

# The framework's headers live under include/earth, so that a consumer
# includes them as the project does ("files/CTGA.h", "sdl/CScreen.h") without
# folders named files/ or sdl/ landing in the system's include directory.
set(EARTH_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/earth)

# earth_framework_library(TARGET HEADERS h...): TARGET's usage requirements
# for the build tree and for an installed copy, and, with EARTH_INSTALL, its
# install rules: the library as libearth_TARGET.a, exported as earth::TARGET,
# and the headers listed (relative to the calling folder).
function(earth_framework_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME earth_${target})
  endif()
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${EARTH_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} ${scope} cxx_std_17)
  if(NOT EARTH_INSTALL)
    return()
  endif()
  install(TARGETS ${target} EXPORT earthTargets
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
