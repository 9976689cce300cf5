# bash completion for vetkar                                 -*- shell-script -*-
#
# Completes command words, options, directories after --dir, entity ids where
# a command takes an id and verb names where it takes a verb. Ids and verbs
# are read straight from the data directory named by --dir on the line or by
# VETKAR_DIR: ids are the stems of entities/*.md, verbs the names and inverse
# names of the "- verb:" lines of schema.md. Nothing here runs vetkar, and
# the id lookup globs only the names that start with the word being typed,
# so it stays quick on a memory of 100,000 entities.

_vetkar_commands="init context new label alias unalias body link unlink rel who find path show list rm merge prefs lint git-setup sync merge-driver help"

# Removes shell quoting from a word as typed (enough for paths: quotes,
# backslash escapes and a leading ~/) without evaluating it.
_vetkar_dequote() {
  local word=$1
  case $word in
    \'*\') word=${word:1:${#word}-2} ;;
    \"*\") word=${word:1:${#word}-2} ;;
    *) word=${word//\\/} ;;
  esac
  [[ $word == "~/"* ]] && word=$HOME/${word:2}
  printf -v _vetkar_word '%s' "$word"
}

# Appends to COMPREPLY the ids of the entities in data directory $1 whose
# file names start with $2.
_vetkar_add_ids() {
  [[ -n $1 && -d $1/entities ]] || return
  local restore
  restore=$(shopt -p nullglob failglob)
  shopt -s nullglob
  shopt -u failglob
  local -a files=("$1/entities/$2"*.md)
  eval "$restore"
  files=("${files[@]##*/}")
  COMPREPLY+=("${files[@]%.md}")
}

# Trims leading and trailing whitespace from $1 into _vetkar_word.
_vetkar_trim() {
  local text=$1
  text=${text#"${text%%[![:space:]]*}"}
  _vetkar_word=${text%"${text##*[![:space:]]}"}
}

_vetkar_is_slug() {
  [[ $1 =~ ^[a-z0-9]+(-[a-z0-9]+)*$ ]]
}

# Sets _vetkar_names to the verb names and inverse names ($2 = verb) or the
# type names ($2 = type) declared in data directory $1's schema.md. A line
# counts only in the shape vetkar itself reads: for a verb, the name, then the
# inverse, symmetric, from and to cells in this order.
_vetkar_schema_names() {
  _vetkar_names=()
  local schema=$1/schema.md line cell name inverse symmetric
  [[ -n $1 && -f $schema && -r $schema ]] || return
  local -a cells pieces
  while IFS= read -r line || [[ -n $line ]]; do
    _vetkar_trim "$line"
    line=$_vetkar_word
    case $2:$line in
      "type:- type:"*)
        IFS='|' read -r -a cells <<<"${line#- type:}"
        _vetkar_trim "${cells[0]-}"
        _vetkar_is_slug "$_vetkar_word" && _vetkar_names+=("$_vetkar_word")
        ;;
      "verb:- verb:"*)
        IFS='|' read -r -a cells <<<"${line#- verb:}"
        ((${#cells[@]} >= 5)) || continue
        pieces=()
        for cell in "${cells[@]:0:5}"; do
          _vetkar_trim "$cell"
          pieces+=("$_vetkar_word")
        done
        [[ ${pieces[1]} == inverse:* && ${pieces[2]} == symmetric:* &&
          ${pieces[3]} == from:* && ${pieces[4]} == to:* ]] || continue
        name=${pieces[0]}
        _vetkar_trim "${pieces[1]#inverse:}"
        inverse=$_vetkar_word
        _vetkar_trim "${pieces[2]#symmetric:}"
        symmetric=$_vetkar_word
        [[ $symmetric == yes || $symmetric == no ]] || continue
        _vetkar_is_slug "$name" || continue
        [[ $inverse == - ]] || _vetkar_is_slug "$inverse" || continue
        _vetkar_names+=("$name")
        # A symmetric verb has no inverse name, whatever the line says.
        [[ $symmetric == no && $inverse != - ]] && _vetkar_names+=("$inverse")
        ;;
    esac
  done <"$schema"
}

# Appends to COMPREPLY the words of the list $1 that start with $2.
_vetkar_add_words() {
  local -a words
  mapfile -t words < <(compgen -W "$1" -- "$2")
  COMPREPLY+=("${words[@]}")
}

_vetkar_add_schema_names() {
  _vetkar_schema_names "$1" "$2"
  _vetkar_add_words "${_vetkar_names[*]}" "$3"
}

_vetkar_add_directories() {
  compopt -o filenames 2>/dev/null
  local -a directories
  mapfile -t directories < <(compgen -d -- "$1")
  COMPREPLY+=("${directories[@]}")
}

_vetkar() {
  COMPREPLY=()
  local cur=${COMP_WORDS[COMP_CWORD]}
  local dir=${VETKAR_DIR-} word _vetkar_word
  local -a args=() _vetkar_names=()
  local i position=-1 count=${#COMP_WORDS[@]}

  # Mirror the front end: --dir PATH and --dir=PATH may stand anywhere, the
  # last one wins, and neither counts as an argument. bash splits --dir=PATH
  # into "--dir", "=" and "PATH".
  for ((i = 1; i < count; i++)); do
    word=${COMP_WORDS[i]}
    if ((i == COMP_CWORD)); then
      position=${#args[@]}
      args+=("$cur")
      continue
    fi
    if [[ $word == --dir ]]; then
      if [[ ${COMP_WORDS[i + 1]-} == = ]]; then
        if ((COMP_CWORD == i + 1)); then
          _vetkar_add_directories ""
          return
        fi
        if ((COMP_CWORD == i + 2)); then
          _vetkar_add_directories "$cur"
          return
        fi
        _vetkar_dequote "${COMP_WORDS[i + 2]-}"
        dir=$_vetkar_word
        ((i += 2))
        continue
      fi
      if ((COMP_CWORD == i + 1)); then
        _vetkar_add_directories "$cur"
        return
      fi
      _vetkar_dequote "${COMP_WORDS[i + 1]-}"
      dir=$_vetkar_word
      ((i++))
      continue
    fi
    if [[ $word == --dir=* ]]; then
      _vetkar_dequote "${word#--dir=}"
      dir=$_vetkar_word
      continue
    fi
    args+=("$word")
  done
  if [[ $cur == --dir=* ]]; then
    _vetkar_dequote "${cur#--dir=}"
    local -a directories
    mapfile -t directories < <(compgen -d -- "$_vetkar_word")
    COMPREPLY=("${directories[@]/#/--dir=}")
    compopt -o filenames 2>/dev/null
    return
  fi
  ((position >= 0)) || return

  if ((position == 0)); then
    if [[ $cur == -* ]]; then
      _vetkar_add_words "--dir --help --version" "$cur"
    else
      _vetkar_add_words "$_vetkar_commands" "$cur"
    fi
    return
  fi

  local command=${args[0]}
  if [[ $cur == -* ]]; then
    case $command in
      rm) _vetkar_add_words "--cascade --dir" "$cur" ;;
      list) _vetkar_add_words "--all --dir" "$cur" ;;
      lint) _vetkar_add_words "--clean --suggest --dir" "$cur" ;;
      sync) _vetkar_add_words "--message --dir" "$cur" ;;
      *) _vetkar_add_words "--dir" "$cur" ;;
    esac
    return
  fi

  case $command:$position in
    label:1 | alias:1 | unalias:1 | body:1 | rel:1 | show:1 | merge:[12] | path:[12] | unlink:[13] | who:2 | link:1)
      _vetkar_add_ids "$dir" "$cur"
      ;;
    unlink:2 | who:1)
      _vetkar_add_schema_names "$dir" verb "$cur"
      ;;
    new:2)
      _vetkar_add_schema_names "$dir" type "$cur"
      ;;
    help:1)
      _vetkar_add_words "$_vetkar_commands" "$cur"
      ;;
    merge-driver:1)
      _vetkar_add_words "relations entity" "$cur"
      ;;
    link:2)
      # The verb is optional: the second word is a verb or the object.
      _vetkar_add_schema_names "$dir" verb "$cur"
      _vetkar_add_ids "$dir" "$cur"
      ;;
    link:3)
      # An object only when the second word was a verb; otherwise the note.
      _vetkar_schema_names "$dir" verb
      for word in "${_vetkar_names[@]}"; do
        if [[ $word == "${args[2]}" ]]; then
          _vetkar_add_ids "$dir" "$cur"
          break
        fi
      done
      ;;
    rm:*)
      # One id, and --cascade before or after it.
      local ids=0 cascade=0
      for ((i = 1; i < ${#args[@]}; i++)); do
        ((i == position)) && continue
        if [[ ${args[i]} == --cascade ]]; then cascade=1; else ((ids++)); fi
      done
      ((ids == 0)) && _vetkar_add_ids "$dir" "$cur"
      ((ids > 0 && cascade == 0)) && _vetkar_add_words "--cascade" "$cur"
      ;;
    list:*)
      # One type, and --all before or after it.
      local types=0 all=0
      for ((i = 1; i < ${#args[@]}; i++)); do
        ((i == position)) && continue
        if [[ ${args[i]} == --all ]]; then all=1; else ((types++)); fi
      done
      ((types == 0)) && _vetkar_add_schema_names "$dir" type "$cur"
      ((all == 0)) && _vetkar_add_words "--all" "$cur"
      ;;
    lint:*)
      local -a unused=()
      for word in --clean --suggest; do
        [[ " ${args[*]} " == *" $word "* ]] || unused+=("$word")
      done
      _vetkar_add_words "${unused[*]}" "$cur"
      ;;
  esac
}

complete -F _vetkar vetkar
