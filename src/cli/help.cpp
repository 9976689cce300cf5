#include "cli/help.h"

namespace vetkar {

std::string_view helpText() {
  return R"(vetkar - file-based knowledge-graph memory for LLM agents

usage: vetkar [--dir <path>] <command> [args]
  data dir: --dir <path> or env VETKAR_DIR (required)

commands:
  init                          create schema.md (default), entities/, relations.tsv
  context                       detected person, machine, project
  new <id> <type> [label]       create entity
  label <id> <new label>        change label
  alias <id> <alias>            add alias
  unalias <id> <alias>          remove alias
  link <s> [verb] <o> [note]    add relation (default verb: relates-to)
  unlink <s> <verb> <o>         remove relation
  rel <id>                      all relations of an entity
  who <verb> <id>               subjects having <verb> relation to id
  find <text>                   search ids, labels, aliases, bodies, notes
  path <a> <b> [maxdepth=4]     shortest undirected path
  rm <id> [--cascade]           delete entity; refuses if it has relations
                                (--cascade removes them too), if it is the only
                                applies-to target of a preference, if tombstones
                                point to it, or for tombstones still referenced
  merge <from> <into>           merge entity, leave redirect tombstone
  prefs                         effective preferences for current context
  lint [--clean] [--suggest]    check data; exit 1 on errors
                                --clean: apply structural fixes (drop unreferenced
                                tombstones, relates-to duplicated by a typed verb,
                                transitively redundant part-of) and print each change
                                --suggest: read-only numbered candidates (superseded,
                                contradicted, duplicate, orphan) for review
  --help, --version
)";
}

std::string_view versionText() { return "vetkar 0.1.4"; }

}  // namespace vetkar
