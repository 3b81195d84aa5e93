# CLI11 is header-only: the host's headers, without the host's include folder (whose C
# library headers must not reach the cross compiler).
include(${CMAKE_CURRENT_LIST_DIR}/host-headers.cmake)
dotsweep_host_headers(CLI11::CLI11 CLI)
set(CLI11_FOUND TRUE)
