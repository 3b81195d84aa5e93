# The browser build's text tables: tables/make_tables.cpp, built for this machine with its
# own compiler (the toolchain of this build makes WebAssembly), writes them from the Linux
# converters. It runs under a neutral locale, so the builder's language never shows.
include(ExternalProject)
set(DOTSWEEP_TABLES_HOST ${CMAKE_BINARY_DIR}/text-tables-host)
ExternalProject_Add(text_tables_maker
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/tables
  BINARY_DIR ${DOTSWEEP_TABLES_HOST}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${DOTSWEEP_TABLES_HOST}/make-text-tables)
set(DOTSWEEP_TABLES_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/text_tables.cpp)
add_custom_command(
  OUTPUT ${DOTSWEEP_TABLES_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${DOTSWEEP_TABLES_HOST}/make-text-tables
          ${DOTSWEEP_TABLES_SOURCE}
  DEPENDS text_tables_maker ${DOTSWEEP_TABLES_HOST}/make-text-tables
  COMMENT "Code page 932 and casing tables from the Linux converters"
  VERBATIM)
target_sources(platform PRIVATE ${DOTSWEEP_TABLES_SOURCE})
