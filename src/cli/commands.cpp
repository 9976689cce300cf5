#include "cli/commands.h"

#include "cli/arguments.h"
#include "cli/help.h"
#include "cli/run.h"
#include "context/context.h"
#include "core/names.h"
#include "core/text.h"
#include "edit/entity_commands.h"
#include "edit/link.h"
#include "edit/merge.h"
#include "edit/rm.h"
#include "lint/lint_run.h"
#include "platform/platform.h"
#include "query/find.h"
#include "query/path.h"
#include "query/prefs.h"
#include "query/rel.h"
#include "store/store.h"
#include "sync/git_setup.h"
#include "sync/merge_driver.h"
#include "sync/sync.h"

namespace vetkar {

namespace {

std::string lint(CommandCall& call) {
  LintArguments options = parseLintArguments(call.arguments, call.row.usage);
  LintRun run = runLint(*call.store, options.clean, options.suggest);
  if (run.report.errors > 0) call.status = 1;
  return formatLintRun(run);
}

}  // namespace

const std::vector<CommandRow>& commandTable() {
  using A = Access;
  static const std::vector<CommandRow> kRows = {
      {"init", "init", "create schema.md (default), entities/, relations.tsv",
       0, A::dataDir,
       [](CommandCall& call) {
         platform::createDirectories(call.dir);
         auto lock = lockDataDir(call.dir, true);
         return initStore(call.dir);
       }},
      {"context", "context", "detected person, machine, project", 0, A::reads,
       [](CommandCall& call) {
         return contextCommand(*call.store, call.currentDirectory);
       }},
      {"new", "new <id> <type> [label]", "create entity", 2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         return newEntity(*call.store, a[1], a[2], joinArguments(a, 3));
       }},
      {"label", "label <id> <new label>", "change label", 2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         return labelEntity(*call.store, a[1], joinArguments(a, 2));
       }},
      {"alias", "alias <id> <alias>", "add alias", 2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         return addAlias(*call.store, a[1], joinArguments(a, 2));
       }},
      {"unalias", "unalias <id> <alias>", "remove alias", 2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         return removeAlias(*call.store, a[1], joinArguments(a, 2));
       }},
      {"link", "link <s> [verb] <o> [note]",
       "add relation (default verb: relates-to)", 2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         if (a.size() == 3)
           return link(*call.store, a[1], std::string(kRelatesTo), a[2], "");
         return link(*call.store, a[1], a[2], a[3], joinArguments(a, 4));
       }},
      {"unlink", "unlink <s> <verb> <o>", "remove relation", 3, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         return unlink(*call.store, a[1], a[2], a[3]);
       }},
      {"rel", "rel <id>", "all relations of an entity", 1, A::reads,
       [](CommandCall& call) { return rel(*call.store, call.arguments[1]); }},
      {"who", "who <verb> <id>", "subjects having <verb> relation to id", 2,
       A::reads,
       [](CommandCall& call) {
         return who(*call.store, call.arguments[1], call.arguments[2]);
       }},
      {"find", "find <text>", "search ids, labels, aliases, bodies, notes", 1,
       A::reads,
       [](CommandCall& call) {
         return find(*call.store, joinArguments(call.arguments, 1));
       }},
      {"path", "path <a> <b> [maxdepth=4]", "shortest undirected path", 2,
       A::reads,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         int64_t maxdepth =
             a.size() > 3 ? parseMaxDepth(a[3]) : kDefaultMaxDepth;
         return path(*call.store, a[1], a[2], maxdepth);
       }},
      {"rm", "rm <id> [--cascade]",
       "delete entity; refuses if it has relations\n"
       "(--cascade removes them too), if it is the only\n"
       "applies-to target of a preference, if tombstones\n"
       "point to it, or for tombstones still referenced",
       1, A::writes,
       [](CommandCall& call) {
         RmArguments parsed = parseRmArguments(call.arguments, call.row.usage);
         return rm(*call.store, parsed.id, parsed.cascade);
       }},
      {"merge", "merge <from> <into>", "merge entity, leave redirect tombstone",
       2, A::writes,
       [](CommandCall& call) {
         return merge(*call.store, call.arguments[1], call.arguments[2]);
       }},
      {"prefs", "prefs", "effective preferences for current context", 0,
       A::reads,
       [](CommandCall& call) {
         return prefs(*call.store, call.currentDirectory);
       }},
      {"lint", "lint [--clean] [--suggest]",
       "check data; exit 1 on errors\n"
       "--clean: apply structural fixes (drop unreferenced\n"
       "tombstones, relates-to duplicated by a typed verb,\n"
       "transitively redundant part-of) and print each change\n"
       "--suggest: read-only numbered candidates (superseded,\n"
       "contradicted, duplicate, orphan) for review",
       0, A::writesWithClean, lint},
      {"git-setup", "git-setup",
       "make the git repository around the data dir merge\n"
       "it with vetkar (drivers, .gitattributes, .gitignore)",
       0, A::writes,
       [](CommandCall& call) {
         return gitSetup(call.store->dir, platform::executablePath());
       }},
      {"sync", "sync [--message <text>]",
       "commit the data dir, pull (merging), push", 0, A::writes,
       [](CommandCall& call) {
         std::string message = parseSyncMessage(call.arguments, call.row.usage);
         if (message.empty()) message = "vetkar sync: " + detectMachine();
         return sync(*call.store, message);
       }},
      // git runs it, not people: help leaves it out, vetkar(1) has it.
      {"merge-driver", "merge-driver <kind> <ancestor> <ours> <theirs> [path]",
       "", 4, A::noDataDir,
       [](CommandCall& call) {
         DriverRun run =
             runMergeDriver({call.arguments.begin() + 1, call.arguments.end()},
                            std::string(call.row.usage));
         if (run.conflicted) call.status = 1;
         return run.output;
       }},
      {"help", "help", "", 0, A::noDataDir,
       [](CommandCall&) { return std::string(helpText()); }},
      {"version", "version", "", 0, A::noDataDir,
       [](CommandCall&) { return std::string(versionText()); }},
  };
  return kRows;
}

const CommandRow* findCommand(std::string_view name) {
  for (const CommandRow& row : commandTable())
    if (row.name == name) return &row;
  return nullptr;
}

bool needsExclusiveLock(const CommandRow& row,
                        const std::vector<std::string>& arguments) {
  switch (row.access) {
    case Access::writes:
      return true;
    case Access::writesWithClean:
      for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i] == "--clean") return true;
      return false;
    case Access::noDataDir:
    case Access::dataDir:
    case Access::reads:
      return false;
  }
  return false;
}

}  // namespace vetkar
