# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads
# variant), producing a statically linked vetkar.exe. Tests run under wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No runtime DLLs to ship: libstdc++, libgcc and winpthread go into the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 package installs the loader outside PATH; calling it
# directly also avoids the wrapper's complaint about a missing 32-bit wine.
if(NOT DEFINED VETKAR_WINE)
  if(EXISTS /usr/lib/wine/wine64)
    set(VETKAR_WINE /usr/lib/wine/wine64)
  else()
    set(VETKAR_WINE wine)
  endif()
endif()
set(VETKAR_WINE "${VETKAR_WINE}" CACHE FILEPATH "The wine loader that runs the tests")
set(CMAKE_CROSSCOMPILING_EMULATOR "${VETKAR_WINE}")

# nlohmann-json is headers only, so the build machine's copy serves the
# target too (cmake/mcp.cmake takes it from here).
set(VETKAR_HOST_JSON_INCLUDE /usr/include CACHE PATH "Where the build machine's nlohmann/json.hpp is")

# The target has no GoogleTest package; Debian's libgtest-dev ships the
# sources, which are built for the target along with the tests.
set(VETKAR_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")

# -O2 as in the native build. This GCC 12 warns falsely about "literal" +
# std::string (GCC bug 105329), so that one warning is off.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
