The Windows counterpart of tests/cli/context.t. The person and the machine
are detected as on every system, with Windows paths for the data
directory. The project needs git for Windows (git.exe on the search path);
the wine environment these tests run in has none, which is the case of a
missing git: no project, and nothing reported. How the Windows build starts
a program and collects its status and output is checked by the platform
unit tests.

  $ . "$TESTDIR/setup.sh"
  $ export HOME="$PWD" GIT_CONFIG_NOSYSTEM=1 GIT_CEILING_DIRECTORIES="$(dirname "$PWD")"
  $ vetkar --dir mem init
  initialized mem

  $ VETKAR_MACHINE='(!)' vetkar --dir mem context
  person: (not detected)
  machine: (not detected)
  project: (not detected)
  

The machine is the first label of the computer's name, as a slug, unless
VETKAR_MACHINE names it.

  $ host=$(uname -n | cut -d. -f1 | tr A-Z a-z | sed -e 's/[^a-z0-9][^a-z0-9]*/-/g' -e 's/^-//' -e 's/-$//')
  $ vetkar --dir mem context | sed -n 2p > got
  $ printf 'machine: %s (entity: no)\n' "$host" | cmp - got && echo host name used
  host name used
  $ export VETKAR_MACHINE="Build Box (7)"
  $ vetkar --dir mem new build-box-7 machine > /dev/null
  $ vetkar --dir mem context | sed -n 2p
  machine: build-box-7 (entity: yes, build-box-7)

The person comes from the .env file in the directory that holds the data
directory, however that directory is spelt: with backslashes, with "." and
"..", or as an absolute path with a drive.

  $ mkdir -p deep/mem sub
  $ vetkar --dir 'deep\mem' init > /dev/null
  $ printf 'MEMORY_PERSON=inside\n' > deep/mem/.env
  $ printf 'export MEMORY_PERSON="Alice Smith"\n' > deep/.env
  $ vetkar --dir 'deep\mem' context | head -1
  person: Alice Smith (entity: no)
  $ vetkar --dir '.\mem\..\deep\\mem\' new alice-smith person > /dev/null
  $ vetkar --dir '.\mem\..\deep\\mem\' context | head -1
  person: Alice Smith (entity: yes, alice-smith)
  $ drive="Z:$(printf '%s' "$PWD" | tr / '\\')"
  $ vetkar --dir "$drive\\deep\\mem" context | head -1
  person: Alice Smith (entity: yes, alice-smith)
  $ cd sub
  $ vetkar --dir '..\deep/mem' context | head -1
  person: Alice Smith (entity: yes, alice-smith)
  $ cd ..

A checkout with an origin remote: without git there is no project.

  $ git init -q repo
  $ git -C repo remote add origin git@github.com:owner/tool.git
  $ vetkar --dir mem new tool project Tool > /dev/null
  $ vetkar --dir mem alias tool owner/tool > /dev/null
  $ cd repo
  $ vetkar --dir ../mem context
  person: (not detected)
  machine: build-box-7 (entity: yes, build-box-7)
  project: (not detected)
  
