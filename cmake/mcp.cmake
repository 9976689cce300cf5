# vetkar-mcp, the MCP server over the same library. Its JSON library is used
# by it alone, so the command-line tool builds without it.
option(VETKAR_BUILD_MCP "Build vetkar-mcp (needs nlohmann-json3-dev)" ON)

if(VETKAR_BUILD_MCP)
  find_package(nlohmann_json 3.2 REQUIRED)
  file(GLOB VETKAR_MCP_SOURCES CONFIGURE_DEPENDS src/mcp/*.cpp)
  list(FILTER VETKAR_MCP_SOURCES EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER VETKAR_MCP_SOURCES EXCLUDE REGEX "src/mcp/main\\.cpp$")
  add_library(vetkar_mcp_lib STATIC ${VETKAR_MCP_SOURCES})
  target_link_libraries(vetkar_mcp_lib PUBLIC vetkar_lib nlohmann_json::nlohmann_json)

  add_executable(vetkar-mcp src/mcp/main.cpp)
  target_link_libraries(vetkar-mcp PRIVATE vetkar_mcp_lib)
endif()

