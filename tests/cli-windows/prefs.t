The Windows counterpart of tests/cli/prefs.t: the same selection by person,
machine and everywhere. Without git for Windows no project is detected
(see context.t here), so project preferences never apply.

  $ . "$TESTDIR/setup.sh"
  $ export HOME="$PWD" GIT_CONFIG_NOSYSTEM=1 GIT_CEILING_DIRECTORIES="$(dirname "$PWD")"
  $ export MEMORY_PERSON=alice VETKAR_MACHINE=buildbox
  $ vetkar --dir mem init
  initialized mem
  $ vetkar --dir mem prefs
  Preferences for person=- machine=- project=-. Groups are in precedence order everywhere < machine < person < project; later groups win on conflict.
  
  (no applicable preferences)

  $ vetkar --dir mem new alice person Alice > /dev/null
  $ vetkar --dir mem new buildbox machine > /dev/null
  $ vetkar --dir mem new tool project Tool > /dev/null
  $ vetkar --dir mem alias tool owner/tool > /dev/null
  $ vetkar --dir mem new use-spaces preference Use spaces > /dev/null
  $ echo 'Indent with four spaces.' >> mem/entities/use-spaces.md
  $ for p in both-places machine-only person-style tool-tabs; do
  >   vetkar --dir mem new $p preference > /dev/null
  > done
  $ cat > mem/relations.tsv <<'EOF'
  > both-places	applies-to	alice
  > both-places	applies-to	buildbox
  > machine-only	applies-to	buildbox
  > person-style	applies-to	alice
  > tool-tabs	applies-to	tool
  > use-spaces	supersedes	person-style
  > EOF
  $ git init -q repo
  $ git -C repo remote add origin https://github.com/owner/tool.git
  $ cd repo
  $ vetkar --dir ../mem prefs > ../out
  $ cat ../out
  Preferences for person=alice machine=buildbox project=-. Groups are in precedence order everywhere < machine < person < project; later groups win on conflict.
  
  ## everywhere
  
  ### Use spaces (use-spaces)
  Indent with four spaces.
  
  ## machine
  
  ### machine-only (machine-only)
  
  ## person
  
  ### both-places (both-places)
  $ tr -dc '\r' < ../out | wc -c
  0
