context shows who works, on which machine and in which project, and which
entity each of them is. The person comes from MEMORY_PERSON or the .env file
beside the data directory, the machine from VETKAR_MACHINE or the host name,
the project from the origin remote of the current directory's checkout.

  $ . "$TESTDIR/setup.sh"
  $ export HOME="$PWD" GIT_CONFIG_NOSYSTEM=1 GIT_CEILING_DIRECTORIES="$(dirname "$PWD")"
  $ vetkar --dir mem init
  initialized mem

With nothing to find, every line says so (a machine name without letters or
digits leaves nothing). The text ends in a line feed of its own, so an empty
line follows.

  $ VETKAR_MACHINE='(!)' vetkar --dir mem context
  person: (not detected)
  machine: (not detected)
  project: (not detected)
  

The machine is the first label of the host name, as a slug; an empty
VETKAR_MACHINE counts as unset.

  $ host=$(uname -n | cut -d. -f1 | tr A-Z a-z | sed -e 's/[^a-z0-9][^a-z0-9]*/-/g' -e 's/^-//' -e 's/-$//')
  $ vetkar --dir mem context | sed -n 2p > got
  $ VETKAR_MACHINE= vetkar --dir mem context | sed -n 2p >> got
  $ printf 'machine: %s (entity: no)\n' "$host" "$host" | cmp - got && echo host name used
  host name used

VETKAR_MACHINE wins, shown in slug form, and matches a machine by that id.

  $ export VETKAR_MACHINE="Build Box (7)"
  $ vetkar --dir mem context | sed -n 2p
  machine: build-box-7 (entity: no)
  $ vetkar --dir mem new build-box-7 machine > /dev/null
  $ vetkar --dir mem context | sed -n 2p
  machine: build-box-7 (entity: yes, build-box-7)

The person: the first MEMORY_PERSON line of .env in the directory that holds
the data directory, "export " and quotes taken off. It is shown as found and
matched by its slug against ids, or as typed, in any case, against aliases.

  $ printf '# who works here\nexport MEMORY_PERSON="Alice Smith"\nMEMORY_PERSON=bob\n' > .env
  $ vetkar --dir mem context | head -1
  person: Alice Smith (entity: no)
  $ vetkar --dir mem new alice-smith person Alice > /dev/null
  $ vetkar --dir mem context | head -1
  person: Alice Smith (entity: yes, alice-smith)
  $ vetkar --dir mem alias alice-smith Ally
  aliases of alice-smith: Ally
  $ printf 'MEMORY_PERSON=  aLLY  \n' > .env
  $ vetkar --dir mem context | head -1
  person: aLLY (entity: yes, alice-smith)

MEMORY_PERSON wins over the file; set but empty, it counts as unset.

  $ MEMORY_PERSON=carol vetkar --dir mem context | head -1
  person: carol (entity: no)
  $ MEMORY_PERSON= vetkar --dir mem context | head -1
  person: aLLY (entity: yes, alice-smith)

Only that one file is read: not one inside the data directory, not one in
the current directory. The data directory's path is resolved first, so
"mem/../mem/" and a path from a subdirectory find the same file.

  $ mkdir -p deep sub
  $ vetkar --dir deep/mem init > /dev/null
  $ printf 'MEMORY_PERSON=inside\n' > deep/mem/.env
  $ vetkar --dir deep/mem context | head -1
  person: (not detected)
  $ printf 'MEMORY_PERSON=beside\n' > deep/.env
  $ vetkar --dir deep/mem context | head -1
  person: beside (entity: no)
  $ vetkar --dir ./mem/../deep//mem/ context | head -1
  person: beside (entity: no)
  $ cd sub
  $ vetkar --dir ../mem context | head -1
  person: aLLY (entity: yes, alice-smith)
  $ cd ..

That file lies outside the data directory, in the user's own project, so a
link there is followed, as any program reading it would.

  $ mv deep/.env shared.env
  $ ln -s ../shared.env deep/.env
  $ vetkar --dir deep/mem context | head -1
  person: beside (entity: no)

The project. A fresh checkout has no origin yet; then the remote is shown as
owner/repository. A project is never matched by its id, only by an alias.

  $ git init -q repo
  $ cd repo
  $ vetkar --dir ../mem context | tail -2
  project: (not detected)
  
  $ git remote add origin git@GitHub.com:Owner/Tool.git
  $ vetkar --dir ../mem new tool project Tool
  created tool (project)
  $ vetkar --dir ../mem context | tail -2
  project: owner/tool (entity: no)
  

An alias holding the whole URL matches a remote spelled with an upper-case
host and a trailing ".git".

  $ vetkar --dir ../mem alias tool git@github.com:owner/tool
  aliases of tool: git@github.com:owner/tool
  $ vetkar --dir ../mem context
  person: aLLY (entity: yes, alice-smith)
  machine: build-box-7 (entity: yes, build-box-7)
  project: owner/tool (entity: yes, tool)
  

Another URL of the same repository, with ".git/" at its end, no longer
matches that alias; an alias holding only owner/repository matches any URL
ending in that pair.

  $ git remote set-url origin https://GITHUB.com/owner/tool.git/
  $ vetkar --dir ../mem context | sed -n 3p
  project: owner/tool (entity: no)
  $ vetkar --dir ../mem new mirror project > /dev/null
  $ vetkar --dir ../mem alias mirror owner/tool > /dev/null
  $ vetkar --dir ../mem context | sed -n 3p
  project: owner/tool (entity: yes, mirror)

When two projects match, the first in file-name order wins: mirror.md sorts
before tool.md, and tool is found once mirror lets go.

  $ vetkar --dir ../mem alias tool OWNER/TOOL/ > /dev/null
  $ vetkar --dir ../mem context | sed -n 3p
  project: owner/tool (entity: yes, mirror)
  $ vetkar --dir ../mem unalias mirror owner/tool > /dev/null
  $ vetkar --dir ../mem context | sed -n 3p
  project: owner/tool (entity: yes, tool)

A tombstone and an entity of another type are passed over, even when they
come first. The same holds for persons and machines.

  $ printf -- '---\nid: a-old-tool\ntype: project\naliases: owner/tool\nredirect: mirror\n---\n' > ../mem/entities/a-old-tool.md
  $ printf -- '---\nid: a-notes\ntype: concept\naliases: owner/tool\n---\n' > ../mem/entities/a-notes.md
  $ printf -- '---\nid: a-ally\ntype: person\naliases: ally\nredirect: alice-smith\n---\n' > ../mem/entities/a-ally.md
  $ printf -- '---\nid: build-box-7\ntype: machine\nredirect: tool\n---\n' > ../mem/entities/build-box-7.md
  $ vetkar --dir ../mem context
  person: aLLY (entity: yes, alice-smith)
  machine: build-box-7 (entity: no)
  project: owner/tool (entity: yes, tool)
  

A remote without an owner part is shown whole.

  $ git remote set-url origin tool
  $ vetkar --dir ../mem context | sed -n 3p
  project: tool (entity: no)

Without git on the search path, or outside a checkout, there is no project;
nothing is reported.

  $ PATH=/nonexistent vetkar --dir ../mem context | sed -n 3p
  project: (not detected)
  $ cd ..
  $ vetkar --dir mem context
  person: aLLY (entity: yes, alice-smith)
  machine: build-box-7 (entity: no)
  project: (not detected)
  

context writes nothing and ignores extra words.

  $ find mem -type f | sort | xargs md5sum > before
  $ vetkar --dir mem context extra words | head -1
  person: aLLY (entity: yes, alice-smith)
  $ md5sum --quiet -c before
  $ find mem -type f | sort | xargs md5sum | cmp - before
