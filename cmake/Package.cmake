# What an installation holds beside the programs and the framework's
# libraries, and the Debian packages made from it:
#   earth      (Runtime)      programs, maps, desktop entry, icons, metadata, man pages
#   earth-dev  (Development)  headers, static libraries, the CMake package
include(CMakePackageConfigHelpers)

# What a publisher sets, here and nowhere else: the application's id (the
# desktop entry's, the icons' and the metadata's name, in reverse-DNS form
# under a domain the publisher controls), the homepage, the screenshot's
# address and the packages' maintainer. The defaults are placeholders on the
# reserved domain example.org (RFC 2606), which belongs to nobody.
set(EARTH_APP_ID org.example.Earth CACHE STRING
  "Application id: the desktop entry's, icons' and metadata's name (reverse DNS)")
set(EARTH_HOMEPAGE https://example.org/earth/ CACHE STRING "The project's homepage")
set(EARTH_SCREENSHOT_URL https://example.org/earth/globe.png CACHE STRING
  "Address of the screenshot the metadata shows")
set(EARTH_LIVE_SCREENSHOT_URL https://example.org/earth/live.png CACHE STRING
  "Address of the screenshot earth-live's metadata shows")
set(EARTH_MAINTAINER "Earth maintainers <earth@example.org>" CACHE STRING
  "The packages' maintainer: name <address>")
# earth-live's id, under earth's.
set(EARTH_LIVE_APP_ID ${EARTH_APP_ID}.Live)
# The metadata's developer: the id's domain part and the maintainer's name.
string(REGEX REPLACE "\\.[^.]*$" "" EARTH_DEVELOPER_ID "${EARTH_APP_ID}")
string(REGEX REPLACE " *<.*$" "" EARTH_DEVELOPER_NAME "${EARTH_MAINTAINER}")
set(dist ${PROJECT_SOURCE_DIR}/dist)

# The release date in the changelog and the metadata: SOURCE_DATE_EPOCH when
# the build is given one (string(TIMESTAMP) reads it), else the last commit's
# time, else that of the sources' CMakeLists.txt.
set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(source_date_epoch STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commit_time
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  else()
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt sources_time "%s" UTC)
    set(ENV{SOURCE_DATE_EPOCH} ${sources_time})
  endif()
endif()
string(TIMESTAMP EARTH_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP EARTH_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${source_date_epoch}")

# earth_install_configured(TEMPLATE FILE COMPONENT): FILE (relative to the
# prefix) made at install time from TEMPLATE, whose configure-time values are
# filled in now and whose folders InstallConfigured.cmake fills in then.
function(earth_install_configured template file component)
  foreach(placeholder EARTH_PREFIX EARTH_PROGRAM EARTH_LIVE_PROGRAM EARTH_MAP_DIR EARTH_PC_LIBDIR EARTH_PC_INCLUDEDIR)
    set(${placeholder} "@${placeholder}@")
  endforeach()
  get_filename_component(name ${file} NAME)
  set(configured ${CMAKE_BINARY_DIR}/dist/${name}.in)
  configure_file(${template} ${configured} @ONLY)
  install(CODE "
    set(EARTH_TEMPLATE \"${configured}\")
    set(EARTH_FILE \"${file}\")
    set(EARTH_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(EARTH_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    set(EARTH_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(EARTH_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")" COMPONENT ${component})
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallConfigured.cmake COMPONENT ${component})
endfunction()

# The maps, in the folder where the desktop entry starts the program: the
# TGA map earth shows, and earth-live's day and night maps (JPEG), which it
# finds in share/earth beside its bin/.
install(FILES ${PROJECT_SOURCE_DIR}/data/earth.tga ${PROJECT_SOURCE_DIR}/data/earth-day.jpg
  ${PROJECT_SOURCE_DIR}/data/earth-night.jpg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/earth COMPONENT Runtime)

# The desktop entry starts the program by its absolute path in the map's
# folder, both known only at install time: the prefix may be given then
# (cmake --install --prefix, CPack's /usr), and its bin/ need not be on PATH.
# earth-live's entry needs no folder: it finds its maps in share/earth
# beside its bin/.
earth_install_configured(${dist}/earth.desktop.in
  ${CMAKE_INSTALL_DATADIR}/applications/${EARTH_APP_ID}.desktop Runtime)
earth_install_configured(${dist}/earth-live.desktop.in
  ${CMAKE_INSTALL_DATADIR}/applications/${EARTH_LIVE_APP_ID}.desktop Runtime)

# Icons in the hicolor theme, made by dist/make-icons, and AppStream
# metadata, for earth and earth-live.
foreach(icon earth earth-live)
  if(icon STREQUAL "earth")
    set(id ${EARTH_APP_ID})
  else()
    set(id ${EARTH_LIVE_APP_ID})
  endif()
  foreach(size 48 256)
    install(FILES ${dist}/icons/${icon}-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${id}.png COMPONENT Runtime)
  endforeach()
  configure_file(${dist}/${icon}.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/${id}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/dist/${id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Runtime)
endforeach()

# Man pages, every docs/man/*.1, compressed as Debian wants them (gzip -9n:
# best compression, no name or time stamp inside).
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
set(compressed_pages)
foreach(page ${man_pages})
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${page} > ${compressed}
    DEPENDS ${page} VERBATIM)
  list(APPEND compressed_pages ${compressed})
endforeach()

# The package's copyright file and changelog, one copy for each package.
configure_file(${dist}/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/dist/changelog > ${CMAKE_BINARY_DIR}/dist/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog VERBATIM)
add_custom_target(earth_install_files ALL DEPENDS ${compressed_pages} ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
set(doc_files ${dist}/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${doc_files} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/earth COMPONENT Runtime)
install(FILES ${doc_files} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/earth-dev COMPONENT Development)

# The framework as a CMake package: find_package(earth CONFIG) gives
# earth::files, earth::images, earth::sdl, earth::globe, earth::canvas,
# earth::color and earth::loop, each library a component with a targets file of its own
# (earth-TARGET-targets.cmake), so that a consumer of some of them needs only
# what those link (earthConfig.cmake.in).
set(EARTH_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/earth)
get_property(framework GLOBAL PROPERTY EARTH_FRAMEWORK_LIBRARIES)
foreach(target IN LISTS framework)
  install(EXPORT earth_${target} NAMESPACE earth:: FILE earth-${target}-targets.cmake
    DESTINATION ${EARTH_INSTALL_CMAKEDIR} COMPONENT Development)
endforeach()
# A depth-first walk of the libraries' links among themselves gives each
# library after the ones it uses, and those that link SDL 2.
function(earth_visit_links target)
  get_property(visited GLOBAL PROPERTY EARTH_LINK_ORDER)
  if(target IN_LIST visited)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  foreach(link IN LISTS links)
    if(link IN_LIST framework)
      earth_visit_links(${link})
    elseif(link STREQUAL "SDL2::SDL2")
      set_property(GLOBAL APPEND PROPERTY EARTH_SDL2_USERS ${target})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY EARTH_LINK_ORDER ${target})
endfunction()
foreach(target IN LISTS framework)
  earth_visit_links(${target})
endforeach()
get_property(link_order GLOBAL PROPERTY EARTH_LINK_ORDER)
get_property(EARTH_SDL2_USERS GLOBAL PROPERTY EARTH_SDL2_USERS)
# The config includes the components in that order, and looks for SDL 2
# before those that link it.
set(EARTH_PACKAGE_COMPONENTS ${link_order})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/earthConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/earthConfig.cmake INSTALL_DESTINATION ${EARTH_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/earthConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/earthConfig.cmake ${CMAKE_BINARY_DIR}/cmake/earthConfigVersion.cmake
  DESTINATION ${EARTH_INSTALL_CMAKEDIR} COMPONENT Development)
# The framework for pkg-config (earth.pc): every library, each before the
# ones it uses, as a static link needs them, and SDL 2 among the public
# requirements when one of them links it, since the libraries are static.
list(REVERSE link_order)
set(EARTH_PC_LIBS)
foreach(target IN LISTS link_order)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(name ${target} OUTPUT_NAME)
    string(APPEND EARTH_PC_LIBS " -l${name}")
  endif()
endforeach()
if(EARTH_SDL2_USERS)
  set(EARTH_PC_REQUIRES "Requires: sdl2")
endif()
earth_install_configured(${PROJECT_SOURCE_DIR}/cmake/earth.pc.in
  ${CMAKE_INSTALL_LIBDIR}/pkgconfig/earth.pc Development)

# cpack -G DEB: earth and earth-dev, installing into /usr. The programs'
# Depends come from their shared libraries (dpkg-shlibdeps); earth-dev needs
# SDL's headers for sdl/CScreen.h.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME earth)
set(CPACK_PACKAGE_VENDOR "${EARTH_DEVELOPER_NAME}")
set(CPACK_PACKAGE_CONTACT "${EARTH_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${EARTH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${EARTH_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME earth)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "turning, shaded globe of the Earth
A desktop program that shows a rotating, shaded globe of the Earth in a
window, drawn in software through SDL 2, with a world map to show;
earth-live, which shows the Earth as the sun lights it now, with city
lights on the night side, in a window or in a picture file; and three
tools: tga-convert, which turns any TGA image into 32-bit true colour,
earth-frame, which renders one frame of the globe to a TGA file, and
tga-view, which shows a TGA image in a window.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME earth-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS libsdl2-dev)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "framework of the Earth globe viewer (static libraries)
The small framework the Earth globe viewer stands on, as static libraries,
headers, a CMake package (find_package(earth)) and a pkg-config file
(earth.pc): a checked binary file stream, a TGA reader and writer, a reader
of TGA, PNG and JPEG pictures and a PNG writer, a screen with a software
frame buffer and drawing primitives over SDL 2, an input state, the globe
projection, and a frame loop timed on a clock.")
include(CPack)
