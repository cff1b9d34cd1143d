# A cross build's checks against this machine's own build, EARTH_HOST_BUILD
# (the release build's folder, which has built foreign-build-test): the same
# files from earth-frame and tga-convert, and on Windows `earth` in a window.
# The foreign programs run through CMAKE_CROSSCOMPILING_EMULATOR (qemu-user,
# Wine, node for the web build's earth-frame.js and tga-convert.js), which
# the toolchain file names.
set(EARTH_HOST_BUILD "" CACHE PATH "This machine's own build, whose programs a cross build is checked against")
if(NOT CMAKE_CROSSCOMPILING OR NOT EARTH_HOST_BUILD)
  return()
endif()

enable_testing()
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " runner)
set(foreign_environment
  EARTH_FOREIGN_BIN=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  "EARTH_FOREIGN_RUNNER=${runner}"
  EARTH_FOREIGN_SUFFIX=${CMAKE_EXECUTABLE_SUFFIX})
set(suites EarthFrameOutput TgaConvertOutput EarthLiveOutput ForeignBuild)

if(WIN32)
  # The programs are run from the ZIP package (cpack -G ZIP, unpacked into
  # package/), so the checks show it holds all that they need. Wine's
  # messages are off, it offers to install no .NET or HTML runtime, and it
  # makes no menu entries for this machine's desktop from Windows shortcuts.
  # It keeps its own C: drive in the build folder, made afresh before the
  # checks, and others for the window check and the installer's: Wine's
  # desktop process opens the display of the program that starts it, and
  # lives on with the drive's other users.
  set(unpacked ${CMAKE_BINARY_DIR}/package)
  list(TRANSFORM foreign_environment REPLACE "^EARTH_FOREIGN_BIN=.*"
    "EARTH_FOREIGN_BIN=${unpacked}/${EARTH_WINDOWS_PACKAGE}/bin")
  # (Wine separates its overrides with a semicolon, escaped in this list.)
  list(APPEND foreign_environment WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d")
  add_test(NAME windows_package COMMAND sh -c
    "${CMAKE_CPACK_COMMAND} -G ZIP && rm -rf '${unpacked}' && mkdir '${unpacked}' && cd '${unpacked}' && \
     '${CMAKE_COMMAND}' -E tar xf '${CMAKE_BINARY_DIR}/${EARTH_WINDOWS_PACKAGE}.zip'")
  set_tests_properties(windows_package PROPERTIES FIXTURES_SETUP wine)
  # The drives are made by the loader the checks run under, and its own
  # server (wineserver64 beside it) is waited for.
  get_filename_component(wine_folder "${runner}" DIRECTORY)
  list(APPEND foreign_environment EARTH_WINESERVER=${wine_folder}/wineserver64)
  foreach(drive wine wine-window wine-installer)
    add_test(NAME ${drive}_prefix COMMAND sh -c
      "rm -rf \"$WINEPREFIX\" && '${runner}' wineboot --init && '${wine_folder}/wineserver64' -w")
    set_tests_properties(${drive}_prefix PROPERTIES
      ENVIRONMENT "${foreign_environment};WINEPREFIX=${CMAKE_BINARY_DIR}/${drive}" FIXTURES_SETUP wine)
  endforeach()
  add_test(NAME foreign_ForeignWindow COMMAND ${EARTH_HOST_BUILD}/bin/foreign-build-test --gtest_filter=ForeignWindow.*)
  set_tests_properties(foreign_ForeignWindow PROPERTIES
    ENVIRONMENT "${foreign_environment};WINEPREFIX=${CMAKE_BINARY_DIR}/wine-window;EARTH_FOREIGN_WINDOW=1"
    LABELS foreign FIXTURES_REQUIRED wine)

  # What setup installs for Windows on a machine that had the foreign
  # architectures first: no Wine but the 64-bit one.
  add_test(NAME setup_wine_alone COMMAND ${PROJECT_SOURCE_DIR}/tests/cross/check-setup-wine)
  set_tests_properties(setup_wine_alone PROPERTIES LABELS foreign)

  # The installer (cpack -G NSIS), installed, started and uninstalled on its
  # own drive.
  add_test(NAME windows_installer COMMAND ${CMAKE_CPACK_COMMAND} -G NSIS)
  set_tests_properties(windows_installer PROPERTIES FIXTURES_SETUP wine)
  add_test(NAME foreign_ForeignInstaller COMMAND ${EARTH_HOST_BUILD}/bin/foreign-build-test --gtest_filter=ForeignInstaller.*)
  set_tests_properties(foreign_ForeignInstaller PROPERTIES
    ENVIRONMENT "${foreign_environment};WINEPREFIX=${CMAKE_BINARY_DIR}/wine-installer;\
EARTH_FOREIGN_INSTALLER=${CMAKE_BINARY_DIR}/${EARTH_WINDOWS_PACKAGE}.exe"
    LABELS foreign FIXTURES_REQUIRED wine)
  list(APPEND foreign_environment WINEPREFIX=${CMAKE_BINARY_DIR}/wine)
endif()

foreach(suite ${suites})
  add_test(NAME foreign_${suite} COMMAND ${EARTH_HOST_BUILD}/bin/foreign-build-test --gtest_filter=*${suite}.*)
  set_tests_properties(foreign_${suite} PROPERTIES
    ENVIRONMENT "${foreign_environment}" LABELS foreign FIXTURES_REQUIRED wine)
endforeach()
