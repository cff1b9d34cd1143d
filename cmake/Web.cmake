# What the web build (emscripten, cmake/toolchains/emscripten.cmake) adds:
#   - earth-frame, tga-convert and earth-live as node programs on the
#     machine's own files (run as `node --no-experimental-fetch
#     earth-frame.js ...`), checked
#     against this machine's build by cmake/ForeignChecks.cmake;
#   - earth-live as the page earth-live.html (web/live.html.in), the globe
#     filling the page or the box an embedding page gives it;
#   - earth, turn, tga-view and shapes as pages (earth.html, ...), each with
#     its .js and .wasm, the files it reads packed into the .wasm (below). The
#     page (web/page.html.in) shows the canvas and, when the program ends with
#     a failure, its one line;
#   - the site (the pages and their files) as the install and as a ZIP
#     (cpack), for any static host;
#   - with EARTH_HOST_BUILD, the pages' checks in Chromium headless.
foreach(program earth-frame tga-convert earth-live)
  target_link_options(${program} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1)
endforeach()

# Each page's program with the files it reads packed into its .wasm, its
# title and the line under it that says what it shows, and the arguments the
# page gives it when its address has no query:
#   earth, turn  the bundled map, as earth.tga in the current folder;
#   tga-view     data/sprite.tga as sprite.tga, the file it is given;
#   shapes       data/sprite.tga where the scene reads it, at its path in the
#                source tree.
# turn and shapes are examples: built unless the examples are left out.
set(map ${PROJECT_SOURCE_DIR}/data/earth.tga)
set(sprite ${PROJECT_SOURCE_DIR}/data/sprite.tga)
set(EARTH_WEB_PAGES earth tga-view)
set(earth_page_source ${map})
set(earth_page_path /earth.tga)
set(earth_page_title "Earth")
set(earth_page_about "A shaded globe of the Earth, turning by one column of its world map a frame.")
set(tga-view_page_source ${sprite})
set(tga-view_page_path /sprite.tga)
set(tga-view_page_arguments "'sprite.tga'")
set(tga-view_page_title "TGA view")
set(tga-view_page_about "A TGA picture at its own size, over a grey checkerboard where it is transparent.")
if(TARGET turn)
  list(APPEND EARTH_WEB_PAGES turn shapes)
  set(turn_page_source ${map})
  set(turn_page_path /earth.tga)
  set(turn_page_title "Turn the Earth")
  set(turn_page_about "The turning globe: drag it with the mouse or a finger, or turn it with the arrow keys; space pauses it.")
  set(shapes_page_source ${sprite})
  set(shapes_page_path ${sprite})
  set(shapes_page_title "Shapes")
  set(shapes_page_about "An animated scene drawn on the framework's canvas: a sun, a bouncing ball, a pinwheel, a picture and a caption.")
endif()
foreach(program ${EARTH_WEB_PAGES})
  set(source ${${program}_page_source})
  target_link_options(${program} PRIVATE -sENVIRONMENT=web --embed-file ${source}@${${program}_page_path})
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${source})
  set(EARTH_PAGE_PROGRAM ${program})
  set(EARTH_PAGE_ARGUMENTS "${${program}_page_arguments}")
  set(EARTH_PAGE_TITLE "${${program}_page_title}")
  set(EARTH_PAGE_ABOUT "${${program}_page_about}")
  configure_file(${PROJECT_SOURCE_DIR}/web/page.html.in ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program}.html @ONLY)
endforeach()

# earth-live.html: earth-live again, for the page (earth-live-page.js and
# .wasm; the earth-live above is the node program), with the day and night
# maps packed where it looks for them, the current folder. The page
# (web/live.html.in) gives it the query's options and its whole box.
add_executable(earth-live-page ${PROJECT_SOURCE_DIR}/programs/earth-live.cpp)
target_link_libraries(earth-live-page PRIVATE live_window program_run earth_warnings)
target_compile_definitions(earth-live-page PRIVATE EARTH_VERSION="${PROJECT_VERSION}")
set(live_maps ${PROJECT_SOURCE_DIR}/data/earth-day.jpg ${PROJECT_SOURCE_DIR}/data/earth-night.jpg)
target_link_options(earth-live-page PRIVATE -sENVIRONMENT=web
  "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/data/earth-day.jpg@/earth-day.jpg"
  "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/data/earth-night.jpg@/earth-night.jpg")
set_property(TARGET earth-live-page APPEND PROPERTY LINK_DEPENDS ${live_maps})
configure_file(${PROJECT_SOURCE_DIR}/web/live.html.in ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/earth-live.html COPYONLY)

if(EARTH_INSTALL)
  # The install takes the pages the web build preset builds; `all` would also
  # build the programs that have no page.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
  foreach(program ${EARTH_WEB_PAGES})
    install(FILES
      ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program}.html
      ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program}.js
      ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program}.wasm
      DESTINATION . COMPONENT Site)
  endforeach()
  install(FILES
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/earth-live.html
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/earth-live-page.js
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/earth-live-page.wasm
    DESTINATION . COMPONENT Site)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME earth)
  set(CPACK_PACKAGE_VENDOR earth)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Site)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(EARTH_WEB_PACKAGE earth-${PROJECT_VERSION}-web)
  set(CPACK_PACKAGE_FILE_NAME ${EARTH_WEB_PACKAGE})
  set(CPACK_ARCHIVE_SITE_FILE_NAME ${EARTH_WEB_PACKAGE})
  include(CPack)
endif()

# The pages in Chromium headless against this machine's earth-frame and
# earth-live (tests/web/pages.mjs): from the build's bin/ served as a sub-folder, from
# it served at the root, and from the ZIP unpacked and served.
if(NOT EARTH_HOST_BUILD)
  return()
endif()
enable_testing()
find_program(EARTH_NODE node REQUIRED)
set(page_checks ${EARTH_NODE} --experimental-websocket ${PROJECT_SOURCE_DIR}/tests/web/pages.mjs)
set(page_environment EARTH_FRAME=${EARTH_HOST_BUILD}/bin/earth-frame EARTH_LIVE=${EARTH_HOST_BUILD}/bin/earth-live
  EARTH_MAP=${map} EARTH_PICTURE=${sprite})
file(RELATIVE_PATH bin_folder ${CMAKE_BINARY_DIR} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

set(checks earth-frames tga-view-draws page-layout live-phone live-embedded)
if(TARGET turn)
  list(APPEND checks turn-drag shapes-draws)
  add_test(NAME web_missing-map COMMAND ${page_checks} missing-map)
  set_tests_properties(web_missing-map PROPERTIES LABELS web
    ENVIRONMENT "${page_environment};EARTH_SITE=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endif()
foreach(check ${checks})
  add_test(NAME web_${check} COMMAND ${page_checks} ${check})
  set_tests_properties(web_${check} PROPERTIES LABELS web
    ENVIRONMENT "${page_environment};EARTH_SITE=${CMAKE_BINARY_DIR};EARTH_SITE_PATH=/${bin_folder}/")
endforeach()

if(EARTH_INSTALL)
  set(unpacked ${CMAKE_BINARY_DIR}/site)
  add_test(NAME web_site_package COMMAND sh -c
    "${CMAKE_CPACK_COMMAND} -G ZIP && rm -rf '${unpacked}' && mkdir '${unpacked}' && cd '${unpacked}' && \
     '${CMAKE_COMMAND}' -E tar xf '${CMAKE_BINARY_DIR}/${EARTH_WEB_PACKAGE}.zip'")
  set_tests_properties(web_site_package PROPERTIES LABELS web FIXTURES_SETUP site)
  set(site_checks earth-frames tga-view-draws page-layout live-phone)
  if(TARGET turn)
    list(APPEND site_checks shapes-draws)
  endif()
  foreach(check ${site_checks})
    add_test(NAME web_site_${check} COMMAND ${page_checks} ${check})
    set_tests_properties(web_site_${check} PROPERTIES LABELS web FIXTURES_REQUIRED site
      ENVIRONMENT "${page_environment};EARTH_SITE=${unpacked};EARTH_SITE_PATH=/${EARTH_WEB_PACKAGE}/")
  endforeach()
endif()
