# Installation and packaging: the binary, the manual pages and the shell
# completions under the GNU directory layout, and a Debian package built by
# CPack from the same install rules, so `cmake --install` and the .deb put
# the same files in the same places.

include(GNUInstallDirs)

install(TARGETS vetkar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The MCP server, when it is built, goes beside the tool it serves.
if(TARGET vetkar-mcp)
  install(TARGETS vetkar-mcp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# --- manual pages -----------------------------------------------------------
# The pages are written in scdoc under doc/ and turned into roff at build
# time. A build without scdoc still builds and installs the tool, and says
# loudly that the pages are left out; the packaging tests insist on them, and
# tests/install-deps.sh installs scdoc, so the test suite never passes
# without them.
find_program(SCDOC_EXECUTABLE scdoc)
find_program(GZIP_EXECUTABLE gzip)
set(VETKAR_MAN_PAGES vetkar.1 vetkar.5)
if(TARGET vetkar-mcp)
  list(APPEND VETKAR_MAN_PAGES vetkar-mcp.1)
endif()
if(SCDOC_EXECUTABLE)
  set(VETKAR_MAN_OUTPUTS)
  foreach(page IN LISTS VETKAR_MAN_PAGES)
    # The pages name the version the project is built as, never one
    # written by hand.
    set(source ${CMAKE_CURRENT_BINARY_DIR}/doc/${page}.scd)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.scd.in ${source}
                   @ONLY)
    set(roff ${CMAKE_CURRENT_BINARY_DIR}/doc/${page})
    add_custom_command(
      OUTPUT ${roff}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/doc
      COMMAND ${SCDOC_EXECUTABLE} < ${source} > ${roff}
      DEPENDS ${source}
      COMMENT "Generating manual page ${page}"
      VERBATIM)
    # Debian ships manual pages compressed; man reads both forms.
    set(installed ${roff})
    if(GZIP_EXECUTABLE)
      set(installed ${roff}.gz)
      add_custom_command(
        OUTPUT ${installed}
        COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${roff} > ${installed}
        DEPENDS ${roff}
        VERBATIM)
    endif()
    list(APPEND VETKAR_MAN_OUTPUTS ${installed})
    string(REGEX REPLACE "^.*\\." "" section ${page})
    install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${VETKAR_MAN_OUTPUTS})
else()
  message(WARNING
    "scdoc not found: the manual pages vetkar(1) and vetkar(5) will not be "
    "built or installed. Install scdoc (Debian package scdoc) and re-run "
    "cmake to get them.")
endif()

# --- shell completions ------------------------------------------------------
# Each file goes where its shell looks without any setup. bash-completion
# names its directory in its pkg-config file; it is installed relative to our
# prefix when it lies under bash-completion's own, so `--prefix` moves it
# too.
set(bash_completion_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(BASH_COMPLETION QUIET bash-completion)
  if(BASH_COMPLETION_FOUND)
    pkg_get_variable(bash_completion_prefix bash-completion prefix)
    pkg_get_variable(bash_completions_dir bash-completion completionsdir)
    string(LENGTH "${bash_completion_prefix}/" prefix_length)
    string(SUBSTRING "${bash_completions_dir}" 0 ${prefix_length} head)
    if(head STREQUAL "${bash_completion_prefix}/")
      string(SUBSTRING "${bash_completions_dir}" ${prefix_length} -1
             bash_completion_dir)
    elseif(bash_completions_dir)
      set(bash_completion_dir ${bash_completions_dir})
    endif()
  endif()
endif()
set(VETKAR_BASH_COMPLETION_DIR ${bash_completion_dir} CACHE STRING
    "Where the bash completion is installed (relative to the prefix or absolute)")
# zsh has no pkg-config file. Debian's zsh looks in
# /usr/share/zsh/vendor-completions for the completions of packages and in
# /usr/local/share/zsh/site-functions for local ones, and most other systems'
# zsh in <prefix>/share/zsh/site-functions; so the default, left empty, is
# decided when installing: vendor-completions under /usr (the Debian package,
# or --prefix /usr), site-functions under any other prefix.
set(VETKAR_ZSH_COMPLETION_DESTINATION "" CACHE STRING
    "Where the zsh completion _vetkar is installed (empty: by the prefix, see cmake/install.cmake)")
set(VETKAR_FISH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d CACHE STRING
    "Where the fish completion vetkar.fish is installed")

install(FILES completions/vetkar.bash DESTINATION ${VETKAR_BASH_COMPLETION_DIR}
        RENAME vetkar)
if(VETKAR_ZSH_COMPLETION_DESTINATION)
  install(FILES completions/_vetkar DESTINATION ${VETKAR_ZSH_COMPLETION_DESTINATION})
else()
  install(CODE [[
    set(vetkar_zsh_completion_dir share/zsh/site-functions)
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
      set(vetkar_zsh_completion_dir share/zsh/vendor-completions)
    endif()]])
  install(FILES completions/_vetkar DESTINATION "\${vetkar_zsh_completion_dir}")
endif()
install(FILES completions/vetkar.fish DESTINATION ${VETKAR_FISH_COMPLETION_DIR})

# --- licence and changelog ---------------------------------------------------
# Where Debian looks for a package's licence and changes, and a plain place
# elsewhere. The changelog is written in Debian's changelog format, which
# dpkg-parsechangelog and lintian read, and shipped compressed as Debian
# ships it; without gzip it is left out (the packaging tests insist on it).
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
if(GZIP_EXECUTABLE)
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(
    OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/doc
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog > ${changelog}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog
    VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${changelog})
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# --- Debian package ---------------------------------------------------------
set(VETKAR_PACKAGE_MAINTAINER "vetkar maintainers <maintainers@vetkar.invalid>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_NAME vetkar)
set(CPACK_PACKAGE_VENDOR "vetkar")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VETKAR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file-based knowledge-graph memory for LLM agents")
# One line of the package's long description per list entry, as dpkg shows
# it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "vetkar keeps a knowledge graph in plain text files - schema.md, one"
  "Markdown file per entity and a sorted relations.tsv - as long-term memory"
  "for language-model agents and the people who work with them. Agents call"
  "it to record entities and relations, query them, find the preferences that"
  "apply in the current context and check the data for consistency; people"
  "read, edit and version the same files by hand.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VETKAR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Project detection asks git for the current checkout's remote; without git
# the project is simply not detected.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS git)
include(CPack)

# --- tests ------------------------------------------------------------------
# The transcripts drive the shells, the install rules and dpkg, so they run
# where those exist: on Unix, and the package test on a system with dpkg.
if(VETKAR_BUILD_TESTS AND UNIX)
  find_program(DPKG_DEB_EXECUTABLE dpkg-deb)
  file(GLOB VETKAR_PACKAGING_TRANSCRIPTS CONFIGURE_DEPENDS tests/packaging/*.t)
  foreach(transcript IN LISTS VETKAR_PACKAGING_TRANSCRIPTS)
    get_filename_component(name "${transcript}" NAME_WE)
    if(name MATCHES "^deb" AND NOT DPKG_DEB_EXECUTABLE)
      message(STATUS "dpkg-deb not found: the Debian package test ${name}.t is left out")
      continue()
    endif()
    add_test(NAME packaging.${name}
             COMMAND ${CRAM_EXECUTABLE} --shell=/bin/bash "${transcript}")
    set_tests_properties(packaging.${name} PROPERTIES
      SKIP_REGULAR_EXPRESSION "# Ran 1 tests, 1 skipped"
      ENVIRONMENT "VETKAR=$<TARGET_FILE:vetkar>;VETKAR_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR};VETKAR_BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR};VETKAR_MCP_BUILT=$<TARGET_EXISTS:vetkar-mcp>")
  endforeach()
  # They run the install rules over the build tree, which writes the build's
  # install manifest; one at a time.
  foreach(name IN ITEMS install deb deb-installed)
    if(TEST packaging.${name})
      set_tests_properties(packaging.${name} PROPERTIES RESOURCE_LOCK install-rules)
    endif()
  endforeach()
endif()
