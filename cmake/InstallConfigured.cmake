# Run at install time (cmake --install, CPack): writes one file from its
# template with this installation's folders in it. The prefix is the one in
# force now, which --prefix or CPack may have changed since the build was
# configured; the staging folder DESTDIR decides where the file lands, not
# what it says. Set before this runs: EARTH_TEMPLATE, EARTH_FILE (its path,
# relative to the prefix or absolute) and the folders as GNUInstallDirs gives
# them, EARTH_BINDIR, EARTH_DATADIR, EARTH_LIBDIR and EARTH_INCLUDEDIR.
# The template may name:
#   @EARTH_PREFIX@                           the prefix
#   @EARTH_PROGRAM@                          the program earth, by its absolute path
#   @EARTH_LIVE_PROGRAM@                     the program earth-live, likewise
#   @EARTH_MAP_DIR@                          the folder of the map
#   @EARTH_PC_LIBDIR@, @EARTH_PC_INCLUDEDIR@ the library and header folders,
#                                            as ${prefix}/... where under it

# earth_absolute(VAR DIR): DIR under the prefix, normalised, no trailing /.
function(earth_absolute var dir)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  cmake_path(SET dir NORMALIZE "${dir}")
  cmake_path(ABSOLUTE_PATH dir)
  string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()

# earth_under_prefix(VAR DIR): DIR as a pkg-config file names it.
function(earth_under_prefix var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

earth_absolute(EARTH_PREFIX "${CMAKE_INSTALL_PREFIX}")
earth_absolute(bindir "${EARTH_BINDIR}")
earth_absolute(datadir "${EARTH_DATADIR}")
set(EARTH_PROGRAM "${bindir}/earth")
set(EARTH_LIVE_PROGRAM "${bindir}/earth-live")
set(EARTH_MAP_DIR "${datadir}/earth")
earth_under_prefix(EARTH_PC_LIBDIR "${EARTH_LIBDIR}")
earth_under_prefix(EARTH_PC_INCLUDEDIR "${EARTH_INCLUDEDIR}")

earth_absolute(file "${EARTH_FILE}")
set(file "$ENV{DESTDIR}${file}")
message(STATUS "Installing: ${file}")
configure_file("${EARTH_TEMPLATE}" "${file}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
