# vetkar-mcp, the MCP server over the same library. Its JSON library is used
# by it alone, so the command-line tool builds without it: AUTO builds the
# server when the library is there, ON insists (the test suite does).
set(VETKAR_BUILD_MCP AUTO CACHE STRING
    "Build vetkar-mcp: ON, OFF or AUTO (when nlohmann-json3-dev is found)")

if(VETKAR_HOST_JSON_INCLUDE AND NOT VETKAR_BUILD_MCP STREQUAL "OFF")
  # A cross build takes the headers from the build machine's package, copied
  # alone: putting its include folder on the path would bring that system's
  # C headers in with them.
  if(EXISTS "${VETKAR_HOST_JSON_INCLUDE}/nlohmann/json.hpp")
    file(COPY "${VETKAR_HOST_JSON_INCLUDE}/nlohmann"
         DESTINATION "${CMAKE_BINARY_DIR}/nlohmann-json")
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
                               "${CMAKE_BINARY_DIR}/nlohmann-json")
    set(nlohmann_json_FOUND TRUE)
  elseif(VETKAR_BUILD_MCP STREQUAL "AUTO")
    message(STATUS "vetkar-mcp left out: nlohmann-json3-dev not found")
  else()
    message(FATAL_ERROR "vetkar-mcp needs nlohmann-json3-dev: "
                        "${VETKAR_HOST_JSON_INCLUDE}/nlohmann/json.hpp is missing")
  endif()
elseif(VETKAR_BUILD_MCP STREQUAL "AUTO")
  find_package(nlohmann_json 3.2 QUIET)
  if(NOT nlohmann_json_FOUND)
    message(STATUS "vetkar-mcp left out: nlohmann-json3-dev not found")
  endif()
elseif(VETKAR_BUILD_MCP)
  find_package(nlohmann_json 3.2 REQUIRED)
endif()

if(nlohmann_json_FOUND AND NOT VETKAR_BUILD_MCP STREQUAL "OFF")
  file(GLOB VETKAR_MCP_SOURCES CONFIGURE_DEPENDS src/mcp/*.cpp)
  list(FILTER VETKAR_MCP_SOURCES EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER VETKAR_MCP_SOURCES EXCLUDE REGEX "src/mcp/main\\.cpp$")
  add_library(vetkar_mcp_lib STATIC ${VETKAR_MCP_SOURCES})
  target_link_libraries(vetkar_mcp_lib PUBLIC vetkar_lib nlohmann_json::nlohmann_json)

  add_executable(vetkar-mcp src/mcp/main.cpp)
  target_link_libraries(vetkar-mcp PRIVATE vetkar_mcp_lib)
endif()

