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
set(suites EarthFrameOutput TgaConvertOutput ForeignBuild)

if(WIN32)
  # The programs are run from the ZIP package (cpack -G ZIP, unpacked into
  # package/), so the checks show it holds all that they need. Wine's
  # messages are off, and it offers to install no .NET or HTML runtime. It
  # keeps its own C: drive in the build folder, made once before the checks,
  # and another for the window check: Wine's desktop process opens the display
  # of the program that starts it, and lives on with the drive's other users.
  set(unpacked ${CMAKE_BINARY_DIR}/package)
  list(APPEND foreign_environment WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
  list(TRANSFORM foreign_environment REPLACE "^EARTH_FOREIGN_BIN=.*"
    "EARTH_FOREIGN_BIN=${unpacked}/${EARTH_WINDOWS_PACKAGE}/bin")
  add_test(NAME windows_package COMMAND sh -c
    "${CMAKE_CPACK_COMMAND} -G ZIP && rm -rf '${unpacked}' && mkdir '${unpacked}' && cd '${unpacked}' && \
     '${CMAKE_COMMAND}' -E tar xf '${CMAKE_BINARY_DIR}/${EARTH_WINDOWS_PACKAGE}.zip'")
  set_tests_properties(windows_package PROPERTIES FIXTURES_SETUP wine)
  foreach(drive wine wine-window)
    add_test(NAME ${drive}_prefix COMMAND sh -c "wineboot --init && wineserver -w")
    set_tests_properties(${drive}_prefix PROPERTIES
      ENVIRONMENT "${foreign_environment};WINEPREFIX=${CMAKE_BINARY_DIR}/${drive}" FIXTURES_SETUP wine)
  endforeach()
  add_test(NAME foreign_ForeignWindow COMMAND ${EARTH_HOST_BUILD}/bin/foreign-build-test --gtest_filter=ForeignWindow.*)
  set_tests_properties(foreign_ForeignWindow PROPERTIES
    ENVIRONMENT "${foreign_environment};WINEPREFIX=${CMAKE_BINARY_DIR}/wine-window;EARTH_FOREIGN_WINDOW=1"
    LABELS foreign FIXTURES_REQUIRED wine)
  list(APPEND foreign_environment WINEPREFIX=${CMAKE_BINARY_DIR}/wine)
endif()

foreach(suite ${suites})
  add_test(NAME foreign_${suite} COMMAND ${EARTH_HOST_BUILD}/bin/foreign-build-test --gtest_filter=*${suite}.*)
  set_tests_properties(foreign_${suite} PROPERTIES
    ENVIRONMENT "${foreign_environment}" LABELS foreign FIXTURES_REQUIRED wine)
endforeach()
