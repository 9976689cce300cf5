Shell completion: each script runs in its own shell and offers the command
words, the options, directories after --dir, the entity ids of the data
directory where a command takes an id and the schema's verbs where it takes
a verb.

  $ . "$TESTDIR/../cli/setup.sh"
  $ completions=$VETKAR_SOURCE_DIR/completions
  $ export HOME=$PWD/home LC_ALL=C
  $ mkdir home

A memory with four entities and a symmetric verb of its own, and a verb line
that vetkar does not read (its cells are out of order), so it is not offered.

  $ vetkar --dir mem init
  initialized mem
  $ for id in alice alex bob notes-app; do
  >   printf -- '---\nid: %s\ntype: person\n---\n' "$id" > "mem/entities/$id.md"
  > done
  $ cat >> mem/schema.md <<'EOF'
  > - verb: knows | inverse: known-by | symmetric: yes | from: person | to: person
  > - verb: likes | symmetric: no | inverse: liked-by | from: any | to: any
  > EOF
  $ mkdir -p other/entities "my mem/entities"
  $ touch other/entities/zed.md "my mem/entities/spaced.md"

The three scripts parse.

  $ bash -n "$completions/vetkar.bash"
  $ zsh -n "$completions/_vetkar"
  $ fish -n "$completions/vetkar.fish"

bash: the completion function reads COMP_WORDS and COMP_CWORD, the last word
being the one under the cursor. bash splits --dir=PATH into three words.

  $ . "$completions/vetkar.bash"
  $ complete -p vetkar
  complete -F _vetkar vetkar
  $ comp() {
  >   COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMPREPLY=()
  >   _vetkar
  >   ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort
  >   true
  > }

Command words, and the options that may stand before them:

  $ comp vetkar ''
  alias
  body
  context
  find
  git-setup
  help
  init
  label
  link
  lint
  list
  merge
  merge-driver
  new
  path
  prefs
  rel
  rm
  show
  sync
  unalias
  unlink
  who
  $ comp vetkar l
  label
  link
  lint
  list
  $ comp vetkar -
  --dir
  --help
  --version

Directories after --dir, in both forms:

  $ comp vetkar --dir ''
  home
  mem
  my mem
  other
  $ comp vetkar --dir = m
  mem
  my mem

Entity ids come from the data directory named on the line, wherever --dir
stands and however it is written; the last --dir wins, as in vetkar itself.
Without one, VETKAR_DIR names it.

  $ comp vetkar --dir mem rel a
  alex
  alice
  $ comp vetkar merge alice --dir = mem ''
  alex
  alice
  bob
  notes-app
  $ comp vetkar --dir other --dir mem path alice n
  notes-app
  $ comp vetkar --dir "'my mem'" label ''
  spaced
  $ VETKAR_DIR=other comp vetkar rel ''
  zed
  $ comp vetkar rel ''

Verbs and inverse names, but no inverse for a symmetric verb:

  $ comp vetkar --dir mem who ''
  applies-to
  contains
  contradicted-by
  contradicts
  depends-on
  knows
  owned-by
  owns
  part-of
  relates-to
  required-by
  scope-of
  superseded-by
  supersedes
  used-by
  uses
  $ comp vetkar --dir mem unlink alice s
  scope-of
  superseded-by
  supersedes

link's verb is optional: its second word is a verb or the object, and its
third an object only after a verb (otherwise it is the note).

  $ comp vetkar --dir mem link alice o
  owned-by
  owns
  $ comp vetkar --dir mem link alice b
  bob
  $ comp vetkar --dir mem link alice owns ''
  alex
  alice
  bob
  notes-app
  $ comp vetkar --dir mem link alice bob ''

The other arguments: types for new, --cascade for rm, the options of lint
that are not given yet, and nothing for free text.

  $ comp vetkar --dir mem new carol ''
  concept
  machine
  person
  preference
  project
  $ comp vetkar --dir mem rm b
  bob
  $ comp vetkar --dir mem rm bob ''
  --cascade
  $ comp vetkar --dir mem rm --cascade a
  alex
  alice
  $ comp vetkar --dir mem sync -
  --dir
  --message
  $ comp vetkar merge-driver ''
  entity
  relations
  $ comp vetkar --dir mem lint ''
  --clean
  --suggest
  $ comp vetkar --dir mem lint --suggest ''
  --clean
  $ comp vetkar --dir mem find ''

show and body take an id; list a type and --all, each once, in any order;
help a command word.

  $ comp vetkar --dir mem show a
  alex
  alice
  $ comp vetkar --dir mem body n
  notes-app
  $ comp vetkar --dir mem list ''
  --all
  concept
  machine
  person
  preference
  project
  $ comp vetkar --dir mem list --all p
  person
  preference
  project
  $ comp vetkar --dir mem list person ''
  --all
  $ comp vetkar --dir mem list -
  --all
  --dir
  $ comp vetkar help s
  show
  sync

zsh: a real interactive zsh with the completion system, driven through a
pseudo-terminal; each line is followed by the candidates Tab offers.

  $ zcomp() { timeout 120 zsh -f "$TESTDIR/zsh-complete.zsh" "$completions" "$@"; }
  $ zcomp 'vetkar l' 'vetkar --dir ' 'vetkar --dir=m'
  == [vetkar l]
  label
  link
  lint
  list
  == [vetkar --dir ]
  home
  mem
  my\ mem
  other
  == [vetkar --dir=m]
  mem
  my\ mem
  $ zcomp 'vetkar --dir mem rel a' 'vetkar merge alice --dir=mem b' "vetkar --dir 'my mem' label "
  == [vetkar --dir mem rel a]
  alex
  alice
  == [vetkar merge alice --dir=mem b]
  bob
  == [vetkar --dir 'my mem' label ]
  spaced
  $ VETKAR_DIR=other zcomp 'vetkar rel '
  == [vetkar rel ]
  zed
  $ zcomp 'vetkar --dir mem who c' 'vetkar --dir mem link alice o' 'vetkar --dir mem link alice owns n' 'vetkar --dir mem link alice bob '
  == [vetkar --dir mem who c]
  contains
  contradicted-by
  contradicts
  == [vetkar --dir mem link alice o]
  owned-by
  owns
  == [vetkar --dir mem link alice owns n]
  notes-app
  == [vetkar --dir mem link alice bob ]
  $ zcomp 'vetkar --dir mem new x p' 'vetkar --dir mem rm bob ' 'vetkar --dir mem lint --clean '
  == [vetkar --dir mem new x p]
  person
  preference
  project
  == [vetkar --dir mem rm bob ]
  --cascade
  == [vetkar --dir mem lint --clean ]
  --suggest
  $ zcomp 'vetkar --dir mem show a' 'vetkar --dir mem body n' 'vetkar --dir mem list ' 'vetkar --dir mem list --all p' 'vetkar --dir mem list person ' 'vetkar help s'
  == [vetkar --dir mem show a]
  alex
  alice
  == [vetkar --dir mem body n]
  notes-app
  == [vetkar --dir mem list ]
  --all
  concept
  machine
  person
  preference
  project
  == [vetkar --dir mem list --all p]
  person
  preference
  project
  == [vetkar --dir mem list person ]
  --all
  == [vetkar help s]
  show
  sync

fish: `complete -C` prints what Tab would offer for a command line
(directories carry a description after a tab, cut off here).

  $ fcomp() {
  >   LINE=$1 fish -N -c "source '$completions/vetkar.fish'; complete -C \"\$LINE\"" | cut -f1
  > }
  $ fcomp 'vetkar l'
  label
  link
  lint
  list
  $ fcomp 'vetkar --dir '
  home/
  mem/
  my mem/
  other/
  $ fcomp 'vetkar --dir=o'
  --dir=other/
  $ fcomp 'vetkar --dir mem rel a'
  alex
  alice
  $ fcomp 'vetkar merge alice --dir=mem b'
  bob
  $ fcomp "vetkar --dir 'my mem' label "
  spaced
  $ VETKAR_DIR=other fcomp 'vetkar rel '
  zed
  $ fcomp 'vetkar --dir mem who c'
  contains
  contradicted-by
  contradicts
  $ fcomp 'vetkar --dir mem link alice o'
  owned-by
  owns
  $ fcomp 'vetkar --dir mem link alice owns n'
  notes-app
  $ fcomp 'vetkar --dir mem link alice bob '
  $ fcomp 'vetkar --dir mem new x p'
  person
  preference
  project
  $ fcomp 'vetkar --dir mem rm bob '
  --cascade
  $ fcomp 'vetkar --dir mem lint --clean '
  --suggest
  $ fcomp 'vetkar --dir mem show a'
  alex
  alice
  $ fcomp 'vetkar --dir mem body n'
  notes-app
  $ fcomp 'vetkar --dir mem list ' | sort
  --all
  concept
  machine
  person
  preference
  project
  $ fcomp 'vetkar --dir mem list --all p'
  person
  preference
  project
  $ fcomp 'vetkar --dir mem list person '
  --all
  $ fcomp 'vetkar help s'
  show
  sync

A memory of 100,000 entities: every shell lists all ids with nothing typed
yet, and only the matching ones after a prefix, without starting a program
or opening a file for each entity (a script that did would take minutes
here). strace counts the programs that each completion starts and shows
any entity file that it opens.

Creating that many files is quicker in memory, where there is a tmpfs.

  $ big=$(mktemp -d /dev/shm/vetkar-test.XXXXXX 2>/dev/null || mktemp -d)
  $ mkdir "$big/entities" && cp mem/schema.md "$big/"
  $ (cd "$big/entities" && seq -f 'e%.0f.md' 100000 | xargs touch)
  $ frugally() {
  >   strace --seccomp-bpf -f -qq -z -o trace -e trace=execve,open,openat "$@" > candidates
  >   local programs=$(grep -c 'execve(' trace)
  >   ((programs <= 20)) || echo "$programs programs started"
  >   grep -m1 -E 'open(at)?\(.*/entities/e[0-9]' trace
  >   grep -c '^e[0-9]' candidates
  > }
  $ frugally bash -c ". '$completions/vetkar.bash'; $(declare -f comp); comp vetkar --dir '$big' rel ''"
  100000
  $ frugally timeout 120 zsh -f "$TESTDIR/zsh-complete.zsh" "$completions" "vetkar --dir $big rel "
  100000
  $ frugally fish -N -c "source '$completions/vetkar.fish'; complete -C 'vetkar --dir $big rel '"
  100000
  $ comp vetkar --dir "$big" rel e9999 | wc -l
  11
  $ zcomp "vetkar --dir $big rel e9999" | grep -c '^e'
  11
  $ fcomp "vetkar --dir $big rel e9999" | wc -l
  11
  $ rm -rf "$big"
