# The Windows build: what differs from the Linux one beyond platform/.
#
# Tests run under wine64 (64-bit programs run natively), in a wine prefix of the build's own
# (scripts/test-windows gives the window's tests a display). Wine's own errors are shown, its
# notes of what it lacks are not: a program wine could not start or load then says why.
find_program(DOTSWEEP_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CMAKE_CROSSCOMPILING AND DOTSWEEP_WINE64 AND NOT EXISTS ${DOTSWEEP_WINE64}-preloader)
  message(WARNING "${DOTSWEEP_WINE64}-preloader is missing (Debian's wine64-preloader): without "
                  "it a program under test fails to start now and then")
endif()
if(CMAKE_CROSSCOMPILING AND DOTSWEEP_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=fixme-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${DOTSWEEP_WINE64})
endif()

# Every program knows paths longer than MAX_PATH.
set(DOTSWEEP_WINDOWS_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/windows/dotsweep.manifest)
function(dotsweep_windows_program target)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/manifest.rc)
endfunction()

enable_language(RC)

# Icons and version information of a program, made at build time: the icon from the SVG
# master (one PNG per size by rsvg-convert, packed by icotool; 256 stays PNG inside the icon,
# as Windows expects of that size) as ICON 1, and a VERSIONINFO with the project's version,
# product name "Dotsweep" and the file description in Japanese (0411) and English (0409),
# both Unicode blocks. No manifest: each program brings its own.
#
#   dotsweep_windows_resources(<target> ICON_SIZES <n>... DESCRIPTION_EN <text> DESCRIPTION_JA <text>)
#
# The .rc is UTF-8 (windres reads it as code page 65001 through its pragma). Programs given
# here are listed for the resources test.
find_program(DOTSWEEP_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(DOTSWEEP_ICOTOOL icotool REQUIRED)
set(DOTSWEEP_ICON_MASTER ${PROJECT_SOURCE_DIR}/frontend/icons/dotsweep.svg)

# One icon file per set of sizes, shared by the programs that ask for the same set; sets
# its name and the target that makes it in the caller's <var>_FILE and <var>_TARGET.
function(dotsweep_windows_icon var)
  list(SORT ARGN COMPARE NATURAL)
  list(JOIN ARGN "-" tag)
  set(folder ${CMAKE_BINARY_DIR}/icons)
  set(ico ${folder}/dotsweep-${tag}.ico)
  set(icon_target dotsweep_icon_${tag})
  if(NOT TARGET ${icon_target})
    set(pngs)
    set(pack)
    foreach(size IN LISTS ARGN)
      if(NOT size MATCHES "^[0-9]+$" OR size LESS 1 OR size GREATER 256)
        message(FATAL_ERROR "dotsweep_windows_icon: no icon of size '${size}'")
      endif()
      set(png ${folder}/dotsweep-${tag}/${size}.png)
      add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/dotsweep-${tag}
        COMMAND ${DOTSWEEP_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${DOTSWEEP_ICON_MASTER}
        DEPENDS ${DOTSWEEP_ICON_MASTER}
        COMMENT "Icon ${size}x${size}"
        VERBATIM)
      list(APPEND pngs ${png})
      if(size EQUAL 256)
        list(APPEND pack --raw=${png})
      else()
        list(APPEND pack ${png})
      endif()
    endforeach()
    add_custom_command(
      OUTPUT ${ico}
      COMMAND ${DOTSWEEP_ICOTOOL} --create --output=${ico} ${pack}
      DEPENDS ${pngs}
      COMMENT "Icon dotsweep-${tag}.ico"
      VERBATIM)
    add_custom_target(${icon_target} DEPENDS ${ico})
  endif()
  set(${var}_FILE ${ico} PARENT_SCOPE)
  set(${var}_TARGET ${icon_target} PARENT_SCOPE)
endfunction()

function(dotsweep_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION_EN;DESCRIPTION_JA" "ICON_SIZES")
  if(NOT arg_ICON_SIZES OR NOT arg_DESCRIPTION_EN OR NOT arg_DESCRIPTION_JA
     OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "dotsweep_windows_resources(${target} ICON_SIZES <n>... "
                        "DESCRIPTION_EN <text> DESCRIPTION_JA <text>)")
  endif()
  foreach(text IN ITEMS "${arg_DESCRIPTION_EN}" "${arg_DESCRIPTION_JA}")
    # Both land in a quoted .rc string and a C++ literal of the test unescaped.
    if(text MATCHES "[\"\\\\]")
      message(FATAL_ERROR "dotsweep_windows_resources: no quote or backslash in '${text}'")
    endif()
  endforeach()
  dotsweep_windows_icon(icon ${arg_ICON_SIZES})

  set(version ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  if(PROJECT_VERSION_TWEAK)
    set(version ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK})
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(strings)
  foreach(lang IN ITEMS JA EN)
    if(lang STREQUAL "JA")
      set(block 041104B0)
    else()
      set(block 040904B0)
    endif()
    string(APPEND strings
      "    BLOCK \"${block}\"\n"
      "    BEGIN\n"
      "      VALUE \"FileDescription\", \"${arg_DESCRIPTION_${lang}}\"\n"
      "      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"\n"
      "      VALUE \"InternalName\", \"${output_name}\"\n"
      "      VALUE \"OriginalFilename\", \"${output_name}.exe\"\n"
      "      VALUE \"ProductName\", \"Dotsweep\"\n"
      "      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"\n"
      "    END\n")
  endforeach()
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  file(CONFIGURE OUTPUT ${rc} @ONLY CONTENT [[
#pragma code_page(65001)
#include <winver.h>

1 ICON "@icon_FILE@"

1 VERSIONINFO
FILEVERSION @version@
PRODUCTVERSION @version@
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE VFT2_UNKNOWN
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
@strings@  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0411, 1200, 0x0409, 1200
  END
END
]])
  target_sources(${target} PRIVATE ${rc})
  # windres reports no dependencies: a new icon must still rebuild the resource.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
                              ${icon_FILE})
  add_dependencies(${target} ${icon_TARGET})

  set_target_properties(${target} PROPERTIES
    DOTSWEEP_ICON_SIZES "${arg_ICON_SIZES}"
    DOTSWEEP_DESCRIPTION_EN "${arg_DESCRIPTION_EN}"
    DOTSWEEP_DESCRIPTION_JA "${arg_DESCRIPTION_JA}")
  set_property(GLOBAL APPEND PROPERTY DOTSWEEP_WINDOWS_PROGRAMS ${target})
endfunction()

# The window's set of icon sizes, also the installer's icon: scripts/package builds
# dotsweep_window_icon.
dotsweep_windows_icon(window_icon 16 24 32 48 256)
add_custom_target(dotsweep_window_icon)
add_dependencies(dotsweep_window_icon ${window_icon_TARGET})
set(DOTSWEEP_WINDOW_ICON ${window_icon_FILE})

# At the end of the configuration, when every program exists: what scripts/package takes
# (package.txt: "version X.Y.Z", "icon PATH", then "TARGET PATH" for each program built) and
# the table of the resources test (resources/programs.inc).
function(dotsweep_windows_program_lists)
  set(list "version ${PROJECT_VERSION}\nicon ${DOTSWEEP_WINDOW_ICON}\n")
  foreach(t IN ITEMS Dotsweep DotsweepSub dotsweep-cli)
    if(TARGET ${t})
      string(APPEND list "${t} $<TARGET_FILE:${t}>\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package.txt CONTENT "${list}")

  get_property(programs GLOBAL PROPERTY DOTSWEEP_WINDOWS_PROGRAMS)
  set(table "")
  foreach(t IN LISTS programs)
    get_target_property(sizes ${t} DOTSWEEP_ICON_SIZES)
    get_target_property(en ${t} DOTSWEEP_DESCRIPTION_EN)
    get_target_property(ja ${t} DOTSWEEP_DESCRIPTION_JA)
    list(JOIN sizes ", " sizes)
    string(APPEND table "{\"$<TARGET_FILE:${t}>\", L\"${en}\", L\"${ja}\", {${sizes}}},\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/resources/programs.inc CONTENT "${table}")
  if(TARGET resources_tests AND programs)
    add_dependencies(resources_tests ${programs})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL dotsweep_windows_program_lists)

dotsweep_windows_program(DotsweepSub)
dotsweep_windows_program(dotsweep-cli)
# The worker is a window program, so no console window flashes up for each drawing of a
# batch; the command-line tool stays a console program.
set_target_properties(DotsweepSub PROPERTIES WIN32_EXECUTABLE ON)
dotsweep_windows_resources(DotsweepSub ICON_SIZES 16 32 48
  DESCRIPTION_EN "Dotsweep worker: removes points from one Jw_cad drawing"
  DESCRIPTION_JA "Dotsweep 変換処理：Jw_cad 図面から点を削除")
dotsweep_windows_resources(dotsweep-cli ICON_SIZES 16 32 48
  DESCRIPTION_EN "Dotsweep command-line tool: removes points from Jw_cad drawings"
  DESCRIPTION_JA "Dotsweep コマンドライン版：Jw_cad 図面から点を削除")

# The preview window of the log's entries (GDI+), which the window links.
include(${PROJECT_SOURCE_DIR}/frontend/win/preview.cmake)

# The window Dotsweep.exe; its manifest is its own (frontend/win/Dotsweep.rc).
add_subdirectory(${PROJECT_SOURCE_DIR}/frontend/win ${CMAKE_BINARY_DIR}/frontend/win)
dotsweep_windows_resources(Dotsweep ICON_SIZES 16 24 32 48 256
  DESCRIPTION_EN "Dotsweep: removes points from Jw_cad drawings"
  DESCRIPTION_JA "JWWファイル内の点データを削除")
