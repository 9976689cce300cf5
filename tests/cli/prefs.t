prefs prints the preferences that apply in the detected context, grouped by
how specific their scope is. A preference's scope is given by its applies-to
relations; one without any applies everywhere.

  $ . "$TESTDIR/setup.sh"
  $ export HOME="$PWD" GIT_CONFIG_NOSYSTEM=1 GIT_CEILING_DIRECTORIES="$(dirname "$PWD")"
  $ export MEMORY_PERSON=alice VETKAR_MACHINE=buildbox
  $ vetkar --dir mem init
  initialized mem
  $ git init -q repo
  $ git -C repo remote add origin https://github.com/owner/tool.git

With no preferences at all, the header and a note; the header shows "-" for
every part of the context without an entity, here all three.

  $ vetkar --dir mem prefs
  Preferences for person=- machine=- project=-. Groups are in precedence order everywhere < machine < person < project; later groups win on conflict.
  
  (no applicable preferences)

A person alice, a project tool known by owner/tool, one preference for
everywhere and one for the project; inside the checkout:

  $ vetkar --dir mem new alice person Alice > /dev/null
  $ vetkar --dir mem new tool project Tool > /dev/null
  $ vetkar --dir mem alias tool owner/tool > /dev/null
  $ vetkar --dir mem new use-spaces preference Use spaces > /dev/null
  $ echo 'Indent with four spaces.' >> mem/entities/use-spaces.md
  $ vetkar --dir mem new tool-tabs preference Tabs in this repository > /dev/null
  $ echo 'This repository indents with tabs.' >> mem/entities/tool-tabs.md
  $ printf 'tool-tabs\tapplies-to\ttool\n' > mem/relations.tsv
  $ cd repo
  $ vetkar --dir ../mem prefs
  Preferences for person=alice machine=- project=tool. Groups are in precedence order everywhere < machine < person < project; later groups win on conflict.
  
  ## everywhere
  
  ### Use spaces (use-spaces)
  Indent with four spaces.
  
  ## project
  
  ### Tabs in this repository (tool-tabs)
  This repository indents with tabs.

Byte for byte, with one line feed at the end:

  $ vetkar --dir ../mem prefs > ../out
  $ printf '%s\n' 'Preferences for person=alice machine=- project=tool. Groups are in precedence order everywhere < machine < person < project; later groups win on conflict.' '' '## everywhere' '' '### Use spaces (use-spaces)' 'Indent with four spaces.' '' '## project' '' '### Tabs in this repository (tool-tabs)' 'This repository indents with tabs.' | cmp - ../out && echo same
  same

Outside the checkout the project preference is left out: a scope that does
not match never falls back to everywhere.

  $ cd ..
  $ vetkar --dir mem prefs | tail -n +2
  
  ## everywhere
  
  ### Use spaces (use-spaces)
  Indent with four spaces.

A fuller memory. Each preference below (bodies empty, so only its "###" line
shows) tests one rule:

- both-places applies to the machine and to the person: listed once, under
person; machine-only applies to the machine;
- elsewhere-only applies to another project, via-tombstone to a tombstone of
tool (detected ids are live, so it never matches), old-pref is itself a
tombstone: none of them is listed;
- tabs-v3 supersedes tabs-v2, which supersedes tool-tabs: only tabs-v3 shows;
- use-spaces (everywhere) supersedes person-style (person): hidden all the
same;
- elsewhere-only is not selected, so its supersedes hides nothing;
- relations under another verb name (an inverse name, contradicts) count for
nothing.

  $ vetkar --dir mem new buildbox machine > /dev/null
  $ vetkar --dir mem new elsewhere project > /dev/null
  $ for p in both-places machine-only elsewhere-only via-tombstone tabs-v2 tabs-v3 person-style; do
  >   vetkar --dir mem new $p preference > /dev/null
  > done
  $ printf -- '---\nid: old-tool\ntype: project\naliases: owner/tool\nredirect: tool\n---\n' > mem/entities/old-tool.md
  $ printf -- '---\nid: old-pref\ntype: preference\nredirect: use-spaces\n---\n' > mem/entities/old-pref.md
  $ cat > mem/relations.tsv <<'EOF'
  > both-places	applies-to	alice
  > both-places	applies-to	buildbox
  > elsewhere-only	applies-to	elsewhere
  > elsewhere-only	supersedes	machine-only
  > machine-only	applies-to	buildbox
  > machine-only	contradicts	both-places
  > person-style	applies-to	alice
  > tabs-v2	applies-to	tool
  > tabs-v2	supersedes	tool-tabs
  > tabs-v3	applies-to	tool
  > tabs-v3	supersedes	tabs-v2
  > tool-tabs	applies-to	tool
  > tool-tabs	superseded-by	tabs-v3
  > use-spaces	supersedes	person-style
  > via-tombstone	applies-to	old-tool
  > EOF
  $ cd repo
  $ vetkar --dir ../mem prefs
  Preferences for person=alice machine=buildbox project=tool. Groups are in precedence order everywhere < machine < person < project; later groups win on conflict.
  
  ## everywhere
  
  ### Use spaces (use-spaces)
  Indent with four spaces.
  
  ## machine
  
  ### machine-only (machine-only)
  
  ## person
  
  ### both-places (both-places)
  
  ## project
  
  ### tabs-v3 (tabs-v3)

When tabs-v3 applies elsewhere it is no longer selected, and the chain
moves down one link. Within a group the ids sort in byte order ("a" before
"a-b"), not by label nor by file name (a-b.md before a.md).

  $ sed -i 's/^tabs-v3\tapplies-to\ttool$/tabs-v3\tapplies-to\telsewhere/' ../mem/relations.tsv
  $ vetkar --dir ../mem new a-b preference Alpha > /dev/null
  $ vetkar --dir ../mem new a preference Zed > /dev/null
  $ printf 'a\tapplies-to\ttool\na-b\tapplies-to\ttool\n' >> ../mem/relations.tsv
  $ vetkar --dir ../mem prefs | sed -n '/## project/,$p'
  ## project
  
  ### Zed (a)
  
  ### Alpha (a-b)
  
  ### tabs-v2 (tabs-v2)

Another person and machine: only what applies everywhere and to the project
is left. A person detected without an entity shows as "-".

  $ MEMORY_PERSON=zoe VETKAR_MACHINE=other vetkar --dir ../mem prefs | sed -n '1p;/^## /p'
  Preferences for person=- machine=- project=tool. Groups are in precedence order everywhere < machine < person < project; later groups win on conflict.
  ## everywhere
  ## project

prefs changes nothing and ignores extra words.

  $ cd ..
  $ find mem -type f | sort | xargs md5sum > before
  $ vetkar --dir mem prefs all of them | head -1
  Preferences for person=alice machine=buildbox project=-. Groups are in precedence order everywhere < machine < person < project; later groups win on conflict.
  $ find mem -type f | sort | xargs md5sum | cmp - before && echo unchanged
  unchanged
