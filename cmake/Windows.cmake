# What the Windows build (MinGW-w64) adds: SDL's WinMain, SDL2.dll beside the
# programs, and two packages of the programs, SDL2.dll and the map: a ZIP to
# unpack and run (cpack -G ZIP), and an installer (cpack -G NSIS, Debian's
# makensis) that puts them under Program Files with a Start-menu entry and an
# uninstaller. earth.exe reads earth.tga from the folder it starts in;
# earth-live.exe finds its maps in its own folder.

# SDL renames main to SDL_main in every program whose main includes SDL.h;
# SDL2main holds the entry point that calls it, and calls into SDL2 itself,
# so it must come before SDL2 on the link line. The programs link it, not
# the sdl library: a test program's main is GoogleTest's, which SDL leaves
# alone, and SDL2main's would stand in its way.
set_property(TARGET SDL2::SDL2main APPEND PROPERTY INTERFACE_LINK_LIBRARIES SDL2::SDL2)
foreach(program earth earth-live tga-view turn shapes)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE SDL2::SDL2main)
  endif()
endforeach()

get_target_property(sdl_dll SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
file(COPY ${sdl_dll} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

if(EARTH_INSTALL)
  # earth-live finds its maps beside it too.
  install(FILES ${sdl_dll} ${PROJECT_SOURCE_DIR}/data/earth.tga
    ${PROJECT_SOURCE_DIR}/data/earth-day.jpg ${PROJECT_SOURCE_DIR}/data/earth-night.jpg
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_NAME earth)
  set(CPACK_PACKAGE_VENDOR earth)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Runtime)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(EARTH_WINDOWS_PACKAGE earth-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_PACKAGE_FILE_NAME ${EARTH_WINDOWS_PACKAGE})
  set(CPACK_ARCHIVE_RUNTIME_FILE_NAME ${EARTH_WINDOWS_PACKAGE})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsPackages.cmake)

  # The installer: the values below reach the NSIS script as written. The
  # programs are 64-bit and go under the 64-bit Program Files; makensis
  # makes a 32-bit installer unless the script names the target, which
  # CPack's template does not, so CPack is given its own template with that
  # line added (a 32-bit installer would not start on a 64-bit-only Wine).
  set(CPACK_VERBATIM_VARIABLES ON)
  file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in nsis_template)
  string(REPLACE "\n  RequestExecutionLevel admin\n" "\n  RequestExecutionLevel admin\n  Target amd64-unicode\n"
    nsis_template "${nsis_template}")
  if(NOT nsis_template MATCHES "Target amd64-unicode")
    message(FATAL_ERROR "CPack's NSIS template has no line to name the installer's target after")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/nsis/NSIS.template.in "${nsis_template}")
  set(CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/nsis)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Earth)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Earth)
  set(CPACK_NSIS_PACKAGE_NAME Earth)
  set(CPACK_NSIS_DISPLAY_NAME Earth)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\earth.exe")
  # The Start-menu entry starts earth.exe in bin\, where the map is: a
  # shortcut's working folder is the output path when it is made.
  set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "  SetOutPath \"$INSTDIR\\bin\"\n  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Earth.lnk\" \"$INSTDIR\\bin\\earth.exe\"")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA "  Delete \"$SMPROGRAMS\\$MUI_TEMP\\Earth.lnk\"")
  include(CPack)
endif()
