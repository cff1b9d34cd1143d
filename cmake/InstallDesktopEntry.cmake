# Run at install time (cmake --install, CPack): writes the desktop entry with
# Path= the folder where this installation puts the map, so that the menu
# starts the program beside its earth.tga. The prefix is the one in force now,
# which --prefix or CPack may have changed since the build was configured; the
# staging folder DESTDIR decides where the file lands, not what it says.
# Set before this runs: EARTH_DESKTOP_TEMPLATE, EARTH_DESKTOP_NAME, EARTH_DATADIR.
if(IS_ABSOLUTE "${EARTH_DATADIR}")
  set(datadir "${EARTH_DATADIR}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${EARTH_DATADIR}")
endif()
cmake_path(SET datadir NORMALIZE "${datadir}")
cmake_path(ABSOLUTE_PATH datadir)
string(REGEX REPLACE "/$" "" datadir "${datadir}")

set(EARTH_MAP_DIR "${datadir}/earth")
set(entry "$ENV{DESTDIR}${datadir}/applications/${EARTH_DESKTOP_NAME}")
message(STATUS "Installing: ${entry}")
configure_file("${EARTH_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
