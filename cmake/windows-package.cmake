# The Windows release archive: `cpack -G ZIP` in the build directory gives
# vetkar-<version>-windows-amd64.zip with vetkar.exe, vetkar-mcp.exe, the
# README and the licence side by side. (Other systems install through cmake/install.cmake.)

install(TARGETS vetkar RUNTIME DESTINATION .)
if(TARGET vetkar-mcp)
  install(TARGETS vetkar-mcp RUNTIME DESTINATION .)
endif()
install(FILES README.md LICENSE DESTINATION .)

set(CPACK_PACKAGE_NAME vetkar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "vetkar-${PROJECT_VERSION}-windows-amd64")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
