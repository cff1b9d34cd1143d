# Read by cpack for each Windows package it makes: the ZIP holds one folder
# named after the package, while the installer puts bin\ straight into the
# folder the user chose.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
