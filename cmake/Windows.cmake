# What the Windows build (MinGW-w64) adds: SDL's WinMain, SDL2.dll beside the
# programs, and a ZIP of the programs, SDL2.dll and the map (cpack -G ZIP),
# to unpack and run: earth.exe reads earth.tga from the folder it starts in.

# SDL renames main to SDL_main in every program that includes SDL.h; SDL2main
# holds the entry point that calls it, and calls into SDL2 itself, so it must
# come before SDL2 on the link line.
set_property(TARGET SDL2::SDL2main APPEND PROPERTY INTERFACE_LINK_LIBRARIES SDL2::SDL2)
target_link_libraries(sdl PUBLIC SDL2::SDL2main)

get_target_property(sdl_dll SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
file(COPY ${sdl_dll} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

if(EARTH_INSTALL)
  install(FILES ${sdl_dll} ${PROJECT_SOURCE_DIR}/data/earth.tga
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME earth)
  set(CPACK_PACKAGE_VENDOR earth)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Runtime)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(EARTH_WINDOWS_PACKAGE earth-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_PACKAGE_FILE_NAME ${EARTH_WINDOWS_PACKAGE})
  set(CPACK_ARCHIVE_RUNTIME_FILE_NAME ${EARTH_WINDOWS_PACKAGE})
  include(CPack)
endif()
