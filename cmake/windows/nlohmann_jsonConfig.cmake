# nlohmann/json is header-only: the host's headers, as for CLI11.
include(${CMAKE_CURRENT_LIST_DIR}/host-headers.cmake)
dotsweep_host_headers(nlohmann_json::nlohmann_json nlohmann)
set(nlohmann_json_FOUND TRUE)
