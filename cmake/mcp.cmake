# vetkar-mcp, the MCP server over the same library. Its JSON library is used
# by it alone, so the command-line tool builds without it: AUTO builds the
# server when the library is there, ON insists (the test suite does).
set(VETKAR_BUILD_MCP AUTO CACHE STRING
    "Build vetkar-mcp: ON, OFF or AUTO (when nlohmann-json3-dev is found)")

if(VETKAR_BUILD_MCP STREQUAL "AUTO")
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

