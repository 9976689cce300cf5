cpack -G DEB builds a Debian package of the same files that cmake --install
puts in place, under /usr. Unpacked into a temporary root, its binary runs
and its manual pages render.

  $ . "$TESTDIR/../cli/setup.sh"
  $ export LC_ALL=C MANWIDTH=80
  $ cpack -G DEB --config "$VETKAR_BUILD_DIR/CPackConfig.cmake" -B "$PWD/pkg" > cpack.log 2>&1 || cat cpack.log
  $ deb=$(echo pkg/vetkar_0.1.4_*.deb)
  $ test "$deb" = "pkg/vetkar_0.1.4_$(dpkg --print-architecture).deb"

The control fields: a section, a maintainer, a description, and dependencies
on the libraries the binary links, as dpkg-shlibdeps found them (their
versions depend on the build machine).

  $ for field in Package Version Section Priority Maintainer Suggests; do
  >   printf '%s: %s\n' "$field" "$(dpkg-deb -f "$deb" "$field")"
  > done
  Package: vetkar
  Version: 0.1.4
  Section: utils
  Priority: optional
  Maintainer: vetkar maintainers <maintainers@vetkar.invalid>
  Suggests: git
  $ dpkg-deb -f "$deb" Description
  file-based knowledge-graph memory for LLM agents
   vetkar keeps a knowledge graph in plain text files - schema.md, one
   Markdown file per entity and a sorted relations.tsv - as long-term memory
   for language-model agents and the people who work with them. Agents call
   it to record entities and relations, query them, find the preferences that
   apply in the current context and check the data for consistency; people
   read, edit and version the same files by hand.
  $ dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -x -e libc6 -e 'libstdc++6'
  libc6
  libstdc++6

The files, owned by root, with the binary stripped (and vetkar-mcp with its
manual page beside it when it is built). The zsh completion goes where
Debian's zsh looks for the completions of packages.

  $ dpkg-deb -c "$deb" | awk '$1 !~ /^d/ && $6 !~ /vetkar-mcp/ { print $1, $2, $6 }'
  -rwxr-xr-x root/root ./usr/bin/vetkar
  -rw-r--r-- root/root ./usr/share/bash-completion/completions/vetkar
  -rw-r--r-- root/root ./usr/share/doc/vetkar/changelog.gz
  -rw-r--r-- root/root ./usr/share/doc/vetkar/copyright
  -rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/vetkar.fish
  -rw-r--r-- root/root ./usr/share/man/man1/vetkar.1.gz
  -rw-r--r-- root/root ./usr/share/man/man5/vetkar.5.gz
  -rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_vetkar
  $ dpkg-deb -x "$deb" root
  $ for file in usr/bin/vetkar-mcp usr/share/man/man1/vetkar-mcp.1.gz; do
  >   test "$(test -f "root/$file" && echo 1 || echo 0)" = "$VETKAR_MCP_BUILT" || echo "$file?"
  > done

lintian, Debian's package checker, finds no error and no warning. The
changelog's latest entry is this version.

  $ lintian --fail-on error,warning "$deb" 2>&1 | grep -vx 'running with root privileges is not recommended!'; echo "lintian: ${PIPESTATUS[0]}"
  lintian: 0
  $ zcat root/usr/share/doc/vetkar/changelog.gz > changelog
  $ dpkg-parsechangelog -l changelog -S Version
  0.1.4
  $ file -b root/usr/bin/vetkar | grep -o -e ', stripped' -e 'not stripped'
  , stripped

The installed binary works, and man reads the installed pages.

  $ VETKAR=$PWD/root/usr/bin/vetkar
  $ vetkar --version
  vetkar 0.1.4
  $ vetkar --dir mem init
  initialized mem
  $ vetkar --help | head -1
  vetkar - file-based knowledge-graph memory for LLM agents
  $ man --warnings -l root/usr/share/man/man1/vetkar.1.gz > vetkar.1.txt
  $ head -5 vetkar.1.txt
  vetkar(1)                        User Commands                       vetkar(1)
  
  NAME
         vetkar - file-based knowledge-graph memory for LLM agents
  
  $ for page in man1/vetkar.1.gz man5/vetkar.5.gz; do
  >   footer=$(man -l root/usr/share/man/$page | tail -n 1 | awk '{ print $1, $2 }')
  >   test "$footer" = "$(vetkar --version)" || echo "$page names $footer"
  > done
  $ man --warnings -l root/usr/share/man/man5/vetkar.5.gz | sed -n '/^NAME/,/^SYNOPSIS/p'
  NAME
         vetkar - the data directory of vetkar: schema.md, entity files and re-
         lations.tsv
  
  SYNOPSIS
  $ page=root/usr/share/man/man1/vetkar-mcp.1.gz
  $ [ "$VETKAR_MCP_BUILT" = 1 ] || { page=vetkar-mcp.1; sed 's/@PROJECT_VERSION@/0/' "$VETKAR_SOURCE_DIR/doc/$page.scd.in" | scdoc > $page; }
  $ man --warnings -l $page | sed -n '/^NAME/,/^SYNOPSIS/p' | sed -n 2p
         vetkar-mcp - the vetkar memory as tools over the Model Context Protocol

The licence and the completion files are those of the source tree:

  $ cmp root/usr/share/doc/vetkar/copyright "$VETKAR_SOURCE_DIR/LICENSE"

  $ cmp root/usr/share/bash-completion/completions/vetkar "$VETKAR_SOURCE_DIR/completions/vetkar.bash"
  $ cmp root/usr/share/zsh/vendor-completions/_vetkar "$VETKAR_SOURCE_DIR/completions/_vetkar"
  $ cmp root/usr/share/fish/vendor_completions.d/vetkar.fish "$VETKAR_SOURCE_DIR/completions/vetkar.fish"
