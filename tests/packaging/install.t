cmake --install puts the binary, the manual pages and the completions under
the prefix given, where each tool looks for them.

  $ . "$TESTDIR/../cli/setup.sh"
  $ export HOME=$PWD/home LC_ALL=C MANWIDTH=80
  $ mkdir home
  $ cmake --install "$VETKAR_BUILD_DIR" --prefix "$PWD/usr" > install.log 2>&1 || cat install.log
  $ find usr -type f | grep -v vetkar-mcp | sort
  usr/bin/vetkar
  usr/share/bash-completion/completions/vetkar
  usr/share/doc/vetkar/changelog.gz
  usr/share/doc/vetkar/copyright
  usr/share/fish/vendor_completions.d/vetkar.fish
  usr/share/man/man1/vetkar.1.gz
  usr/share/man/man5/vetkar.5.gz
  usr/share/zsh/site-functions/_vetkar

The MCP server and its manual page go beside the tool when it is built
(VETKAR_BUILD_MCP).

  $ for file in usr/bin/vetkar-mcp usr/share/man/man1/vetkar-mcp.1.gz; do
  >   test "$(test -f "$file" && echo 1 || echo 0)" = "$VETKAR_MCP_BUILT" || echo "$file?"
  > done

The installed binary is the tool.

  $ VETKAR=$PWD/usr/bin/vetkar
  $ vetkar --version
  vetkar 0.1.4
  $ vetkar --dir mem init
  initialized mem

Each shell finds its completion there by itself: bash-completion's loader
through XDG_DATA_DIRS, zsh's compinit on fpath, fish through XDG_DATA_DIRS
once the command is on PATH.

  $ XDG_DATA_DIRS=$PWD/usr/share bash --norc -c '
  >   . /usr/share/bash-completion/bash_completion
  >   _completion_loader vetkar
  >   complete -p vetkar'
  complete -F _vetkar vetkar
  $ zsh -f -c 'fpath=(usr/share/zsh/site-functions $fpath)
  >   autoload -Uz compinit && compinit -u -D && print -r -- $_comps[vetkar]'
  _vetkar
  $ PATH=$PWD/usr/bin:$PATH XDG_DATA_DIRS=$PWD/usr/share fish -c 'complete -C "vetkar --dir mem who own"'
  owned-by
  owns

The manual pages render without a warning, with the sections a reader looks
for, and name the tool for whatis and apropos.

  $ man --warnings -l usr/share/man/man1/vetkar.1.gz > vetkar.1.txt
  $ grep -E '^[A-Z][A-Z ]+$' vetkar.1.txt
  NAME
  SYNOPSIS
  DESCRIPTION
  COMMANDS
  OPTIONS
  ENVIRONMENT
  FILES
  EXIT STATUS
  EXAMPLES
  SEE ALSO
  $ man --warnings -l usr/share/man/man5/vetkar.5.gz > vetkar.5.txt
  $ grep -E '^[A-Z][A-Z ]+$' vetkar.5.txt
  NAME
  SYNOPSIS
  DESCRIPTION
  SCHEMA
  ENTITY FILES
  TOMBSTONES
  RELATIONS FILE
  WRITING SAFELY
  SEE ALSO
  $ lexgrog usr/share/man/man1/vetkar.1.gz usr/share/man/man5/vetkar.5.gz
  usr/share/man/man1/vetkar.1.gz: "vetkar - file-based knowledge-graph memory for LLM agents"
  usr/share/man/man5/vetkar.5.gz: "vetkar - the data directory of vetkar: schema.md, entity files and relations.tsv"

vetkar(1) has an entry for every command of the help text, and every
environment variable the tool reads. It also has merge-driver, which git
runs and help leaves out.

  $ vetkar --help | sed -n '/^commands:/,$s/^  \([a-z][a-z-]*\) .*/\1/p' > commands
  $ wc -l < commands
  21
  $ sed -n '/^COMMANDS/,/^OPTIONS/s/^       \([a-z][a-z-]*\)\( .*\)*$/\1/p' vetkar.1.txt | grep -vx merge-driver | diff commands -
  $ for name in VETKAR_DIR MEMORY_PERSON VETKAR_MACHINE; do
  >   sed -n '/^ENVIRONMENT/,/^FILES/p' vetkar.1.txt | grep -qx "       $name" || echo "missing $name"
  > done

vetkar(5) shows the default schema exactly as init writes it.

  $ awk '/^ +# Schema$/ { indent = index($0, "#") }
  >      indent && /^$/ { blank = blank "\n"; next }
  >      indent && substr($0, 1, indent - 1) ~ /^ +$/ {
  >        printf "%s%s\n", blank, substr($0, indent); blank = ""; next }
  >      indent { exit }' vetkar.5.txt > schema.shown
  $ cmp schema.shown mem/schema.md

The session in vetkar(1)'s EXAMPLES runs as shown, in a checkout whose
origin is the project's alias (the page's home directory is /home/alice).

  $ awk '/^EXAMPLES$/ { on = 1; next } /^[A-Z]/ { on = 0 }
  >      on && /^           / { printf "%s%s\n", blank, substr($0, 12); blank = ""; block = 1; next }
  >      on && /^$/ { if (block) blank = blank "\n"; next }
  >      { block = 0; blank = "" }' vetkar.1.txt > session
  $ grep -c '^\$ ' session
  12
  $ git init -q checkout && git -C checkout remote add origin git@example.com:alice/notes-app.git
  $ (cd checkout && while IFS= read -r line; do
  >   case $line in
  >     '$ '*) printf '%s\n' "$line"; eval "${line#\$ }" > ../out 2>&1; sed "s|$HOME|/home/alice|g" ../out ;;
  >   esac
  > done < ../session) > transcript
  $ diff session transcript
