# The Windows build: what differs from the Linux one beyond platform/.
#
# Tests run under wine64 (64-bit programs run natively), in a wine prefix of the build's own,
# without a display: the programs under test open no window.
find_program(DOTSWEEP_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CMAKE_CROSSCOMPILING AND DOTSWEEP_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${DOTSWEEP_WINE64})
endif()

# Every program knows paths longer than MAX_PATH.
set(DOTSWEEP_WINDOWS_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/windows/dotsweep.manifest)
function(dotsweep_windows_program target)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/manifest.rc)
endfunction()

enable_language(RC)
dotsweep_windows_program(DotsweepSub)
dotsweep_windows_program(dotsweep-cli)
# The worker is a window program, so no console window flashes up for each drawing of a
# batch; the command-line tool stays a console program.
set_target_properties(DotsweepSub PROPERTIES WIN32_EXECUTABLE ON)

# The preview window of the log's entries (GDI+), which the window links.
include(${PROJECT_SOURCE_DIR}/frontend/win/preview.cmake)

# The window Dotsweep.exe; its manifest is its own (frontend/win/Dotsweep.rc).
add_subdirectory(${PROJECT_SOURCE_DIR}/frontend/win ${CMAKE_BINARY_DIR}/frontend/win)
