# The Windows release archive: `cpack -G ZIP` in the build directory gives
# vetkar-<version>-windows-amd64.zip with vetkar.exe (and vetkar-mcp.exe when
# it is built), a README written for Windows and the licence side by side.
# (Other systems install through cmake/install.cmake.)

install(TARGETS vetkar RUNTIME DESTINATION .)
# The README speaks of the server only when the zip holds it.
set(mcp_listing "")
set(mcp_section "")
if(TARGET vetkar-mcp)
  install(TARGETS vetkar-mcp RUNTIME DESTINATION .)
  set(mcp_listing "\n  vetkar-mcp.exe  the same memory for MCP clients (see 7.)")
  file(READ doc/windows/README-mcp.txt mcp_section)
endif()
configure_file(doc/windows/README.txt.in README.txt @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS doc/windows/README-mcp.txt)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt LICENSE DESTINATION .)

set(CPACK_PACKAGE_NAME vetkar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "vetkar-${PROJECT_VERSION}-windows-amd64")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
