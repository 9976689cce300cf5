#!/usr/bin/env zsh
# Usage: zsh-complete.zsh FUNCTION_DIR|- LINE...
# For each LINE, prints the candidates that zsh's completion system offers
# when Tab is pressed at its end, one per line and sorted, under a line
# "== [LINE]". The completion functions of FUNCTION_DIR come first on fpath;
# with "-", fpath is left as the system's zsh sets it, so only completions
# installed where that zsh looks are found. The shell reads the system's
# start-up files and a .zshrc that starts the completion system, as the one
# zsh suggests to a new user does.
# Completion only runs inside the line editor, so this drives a real
# interactive zsh through a pseudo-terminal and records every match that
# reaches compadd.
emulate -L zsh
zmodload zsh/zpty || exit 1
local function_dir=$1
[[ $function_dir == - ]] || function_dir=${function_dir:A}
shift
local work=$(mktemp -d) 
trap 'zpty -d shell 2>/dev/null; rm -rf $work' EXIT

if [[ $function_dir == - ]]; then
  print -r -- 'autoload -Uz compinit && compinit' >$work/.zshrc
else
  # -u: a checkout may be writable by a group, which compinit would
  # otherwise stop to ask about.
  print -r -- "fpath=(${(q)function_dir} \$fpath)" >$work/.zshrc
  print -r -- 'autoload -Uz compinit && compinit -u' >>$work/.zshrc
fi

cat >$work/setup.zsh <<SETUP
PS1='__zle__' RPS1='' PS2=''
unsetopt autolist listambiguous beep
# Matches added with -O, -A or -D are internal lookups, not candidates.
compadd() {
  if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then
    builtin compadd "\$@"
    return
  fi
  local -a hits
  builtin compadd -O hits "\$@"
  (( \$#hits )) && print -rl -- \$hits >>${(q)work}/hits
  builtin compadd "\$@"
}
SETUP

export ZDOTDIR=$work
zpty -b shell zsh -i
local line chunk
# Wait for the set-up to finish: typing ahead of a starting shell loses keys.
zpty -w shell "source ${(q)work}/setup.zsh; print -r -- __rea''dy__"
# Keys typed before the line editor has the terminal again can be lost, so
# every wait also waits for the next prompt, which the editor prints once it
# has the terminal.
zpty -r -m shell chunk '*__ready__*__zle__*' || exit 1
for line in "$@"; do
  : >$work/hits
  # Tab, then ^U to empty the line, then a marker whose output (not its
  # echo, which is quoted differently) tells that the completion is done.
  zpty -w -n shell "$line"$'\t'$'\C-u'
  zpty -w shell "print -r -- __do''ne__"
  zpty -r -m shell chunk '*__done__*__zle__*' || exit 1
  print -r -- "== [$line]"
  sort -u $work/hits
done
