# What an installation holds beside the programs and the framework's
# libraries, and the Debian packages made from it:
#   earth      (Runtime)      programs, map, desktop entry, icons, metadata, man pages
#   earth-dev  (Development)  headers, static libraries, the CMake package
include(CMakePackageConfigHelpers)

# The application's id: the desktop entry's, the icons' and the metadata's name.
set(EARTH_APP_ID org.earthglobe.Earth)
set(EARTH_HOMEPAGE https://earthglobe.org/)
set(EARTH_MAINTAINER "Earth maintainers <maintainers@earthglobe.org>")
set(dist ${PROJECT_SOURCE_DIR}/dist)

# The map, where the desktop entry starts the program.
install(FILES ${PROJECT_SOURCE_DIR}/data/earth.tga
  DESTINATION ${CMAKE_INSTALL_DATADIR}/earth COMPONENT Runtime)

# The desktop entry names the map's folder, known only at install time: the
# prefix may be given then (cmake --install --prefix, CPack's /usr). The id is
# filled in now and the folder by InstallDesktopEntry.cmake.
set(EARTH_MAP_DIR "@EARTH_MAP_DIR@")
configure_file(${dist}/earth.desktop.in ${CMAKE_BINARY_DIR}/dist/earth.desktop.in @ONLY)
install(CODE "
  set(EARTH_DESKTOP_TEMPLATE \"${CMAKE_BINARY_DIR}/dist/earth.desktop.in\")
  set(EARTH_DESKTOP_NAME \"${EARTH_APP_ID}.desktop\")
  set(EARTH_DATADIR \"${CMAKE_INSTALL_DATADIR}\")" COMPONENT Runtime)
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake COMPONENT Runtime)

# Icons in the hicolor theme, made by dist/make-icons.
foreach(size 48 256)
  install(FILES ${dist}/icons/earth-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${EARTH_APP_ID}.png COMPONENT Runtime)
endforeach()

# AppStream metadata.
configure_file(${dist}/earth.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/${EARTH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${EARTH_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Runtime)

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
# earth::files, earth::sdl, earth::globe, earth::canvas and earth::color.
set(EARTH_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/earth)
install(EXPORT earthTargets NAMESPACE earth:: FILE earthTargets.cmake
  DESTINATION ${EARTH_INSTALL_CMAKEDIR} COMPONENT Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/earthConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/earthConfig.cmake INSTALL_DESTINATION ${EARTH_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/earthConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/earthConfig.cmake ${CMAKE_BINARY_DIR}/cmake/earthConfigVersion.cmake
  DESTINATION ${EARTH_INSTALL_CMAKEDIR} COMPONENT Development)

# cpack -G DEB: earth and earth-dev, installing into /usr. The programs'
# Depends come from their shared libraries (dpkg-shlibdeps); earth-dev needs
# SDL's headers for sdl/CScreen.h.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME earth)
set(CPACK_PACKAGE_VENDOR "Earth maintainers")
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
window, drawn in software through SDL 2, with a world map to show and two
command-line tools: tga-convert, which turns any TGA image into 32-bit true
colour, and earth-frame, which renders one frame of the globe to a TGA file.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME earth-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS libsdl2-dev)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "framework of the Earth globe viewer (static libraries)
The small framework the Earth globe viewer stands on, as static libraries,
headers and a CMake package (find_package(earth)): a checked binary file
stream, a TGA reader and writer, a screen with a software frame buffer and
drawing primitives over SDL 2, an input state, and the globe projection.")
include(CPack)
