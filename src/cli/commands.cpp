/*
 * Holds the table that ties each command word to its help, its argument count, its access to the
 * data and its handler, along with the lookups made over that table. A handler gets a CommandCall,
 * picks its words out of call.arguments, where element 0 is the command word, calls the code that
 * does the work and returns the text to print; a few also set call.status. Handlers that index the
 * arguments directly do not check the size, so the row's count has to be enforced before they run.
 * needsExclusiveLock reads the row's access to tell whether the data directory must be locked for
 * writing.
 */
#include "cli/commands.h"

#include <algorithm>

#include "cli/arguments.h"
#include "cli/help.h"
#include "cli/run.h"
#include "context/context.h"
#include "core/names.h"
#include "core/text.h"
#include "edit/body.h"
#include "edit/entity_commands.h"
#include "edit/link.h"
#include "edit/merge.h"
#include "edit/rm.h"
#include "lint/lint_run.h"
#include "platform/platform.h"
#include "query/find.h"
#include "query/list.h"
#include "query/path.h"
#include "query/prefs.h"
#include "query/rel.h"
#include "query/show.h"
#include "store/store.h"
#include "sync/git_setup.h"
#include "sync/merge_driver.h"
#include "sync/sync.h"

namespace vetkar {

namespace {

// Errors set the exit status instead of raising, so the full report is still returned; warnings
// leave the status alone. The row's usage goes to the parser so that a refusal quotes the table's
// own wording.
std::string lint(CommandCall& call) {
  LintArguments options = parseLintArguments(call.arguments, call.row.usage);
  LintRun run = runLint(*call.store, options.clean, options.suggest);
  if (run.report.errors > 0) call.status = 1;
  return formatLintRun(run);
}

}  // namespace

// Built once, on the first call, and const from then on, so pointers to its rows, such as those
// findCommand returns, stay valid while the program runs. Row order shows in the results:
// similarCommands lists names that tie in the order they have here.
const std::vector<CommandRow>& commandTable() {
  using A = Access;
  // Each row gives the name, the usage line, a short summary, the full help, the least number of
  // arguments after the command word, the access and the handler; a text on the exit status may
  // follow. The number must cover the highest position that the handler reads unchecked: new reads
  // a[1] and a[2], so it asks for 2.
  static const std::vector<CommandRow> kRows = {
      {"init", "init", "create schema.md (default), entities/, relations.tsv",
       "Creates the data directory with any missing parents, its entities/\n"
       "folder, the default schema.md and an empty relations.tsv, and prints\n"
       "\"initialized\" and the directory. An existing relations.tsv is kept.\n"
       "Refuses when schema.md exists already. Further arguments are ignored.",
       0, A::dataDir,
       [](CommandCall& call) {
         // The directory is created first so that there is something to lock, and the lock is
         // taken before initStore runs. This handler locks for itself because needsExclusiveLock
         // answers false for the dataDir access. The lock is a local variable, so it lives until
         // initStore has returned.
         platform::createDirectories(call.dir);
         auto lock = lockDataDir(call.dir, true);
         return initStore(call.dir);
       }},
      {"context", "context", "detected person, machine, project",
       "Prints the detected person (MEMORY_PERSON, or the .env file beside\n"
       "the data directory), machine (VETKAR_MACHINE, or the host name) and\n"
       "project (the git remote \"origin\" of the current directory), one\n"
       "line each, with the entity that each one matches. Further arguments\n"
       "are ignored.",
       0, A::reads,
       [](CommandCall& call) {
         return contextCommand(*call.store, call.currentDirectory);
       }},
      {"new", "new <id> <type> [label]", "create entity",
       "Creates an entity of a type that the schema declares and prints\n"
       "\"created <id> (<type>)\". <id> is a kebab-case slug that no entity\n"
       "has yet; [label] is every further argument, joined with spaces (by\n"
       "default the id).",
       2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         // The words from position 3 on form the label: "new ada person Ada L" passes "Ada L".
         // With only an id and a type, an empty string is passed, which stands for the default
         // label.
         return newEntity(*call.store, a[1], a[2], joinArguments(a, 3));
       }},
      {"label", "label <id> <new label>", "change label",
       "Replaces the label of the entity <id> resolves to with every further\n"
       "argument, joined with spaces, and prints the new label.",
       2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         // Joining from position 2 lets a label of several words go unquoted: "label x New Name"
         // passes "New Name".
         return labelEntity(*call.store, a[1], joinArguments(a, 2));
       }},
      {"alias", "alias <id> <alias>", "add alias",
       "Adds an alias, every further argument joined with spaces, to the\n"
       "entity <id> resolves to, and prints its aliases. An alias that it\n"
       "has already, in any ASCII case, changes nothing.",
       2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         return addAlias(*call.store, a[1], joinArguments(a, 2));
       }},
      {"unalias", "unalias <id> <alias>", "remove alias",
       "Removes an alias (in any ASCII case) from the entity <id>, taken as\n"
       "it is, not resolved, and prints the aliases left.",
       2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         // The words are joined exactly as for alias, so an alias of several words can be removed
         // by typing it the way it was added.
         return removeAlias(*call.store, a[1], joinArguments(a, 2));
       }},
      {"body",
       "body <id>",
       "replace entity body with standard input",
       "Replaces the body of the entity <id> resolves to, the Markdown text\n"
       "after its front-matter, with standard input, and prints \"body of\n"
       "<id> saved\". Line breaks are saved as line feeds, without the empty\n"
       "lines at the start and the end; an empty input empties the body.",
       1,
       A::writes,
       [](CommandCall& call) {
         // No other handler in this table reads call.input. The empty braces after the handler
         // hold the place of the exit status text, so that the last field, which no other row
         // sets, can be given.
         return bodyChangeText(
             setBody(*call.store, call.arguments[1], call.input));
       },
       {},
       true},
      {"link", "link <s> [verb] <o> [note]",
       "add relation (default verb: relates-to)",
       "Adds the relation <s> [verb] <o> and prints it as stored. [verb] is a\n"
       "verb or an inverse name from the schema; with only two arguments it\n"
       "is relates-to. [note] is every argument after <o>, joined with\n"
       "spaces; it replaces the note of a relation that exists already.\n"
       "Refuses a relation of an entity to itself and a cycle of part-of or\n"
       "supersedes; warns when the types do not fit the verb.",
       2, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         // Exactly two arguments are the subject and the object. From three on, the second one is
         // taken as the verb, so a note needs the verb written out: "link a b hello" reads b as
         // the verb and hello as the object.
         if (a.size() == 3)
           return relationChangeText(
               link(*call.store, a[1], std::string(kRelatesTo), a[2], ""));
         // The note starts at position 4: "link a owns b since May" passes "since May", and "link
         // a owns b" passes an empty note.
         return relationChangeText(
             link(*call.store, a[1], a[2], a[3], joinArguments(a, 4)));
       }},
      {"unlink", "unlink <s> <verb> <o>", "remove relation",
       "Removes the relation <s> <verb> <o>, named as for link, and prints it\n"
       "as it was stored. Further arguments are ignored.",
       3, A::writes,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         // There is no default verb here as there is for link, so all three positions are read and
         // the row asks for 3.
         return relationChangeText(unlink(*call.store, a[1], a[2], a[3]));
       }},
      {"rel", "rel <id>", "all relations of an entity",
       "Prints every relation of the entity <id> resolves to, one per line,\n"
       "sorted and read from its side (under the inverse name where the verb\n"
       "has one), a note after \"  # \"; or \"no relations for <id>\".",
       1, A::reads,
       [](CommandCall& call) { return rel(*call.store, call.arguments[1]); }},
      {"who", "who <verb> <id>", "subjects having <verb> relation to id",
       "Prints the entities that have the relation <verb> to the entity <id>\n"
       "resolves to, one \"id (label)\" line each, sorted; or \"none\". Given\n"
       "an inverse name, it asks the other way round.",
       2, A::reads,
       [](CommandCall& call) {
         return who(*call.store, call.arguments[1], call.arguments[2]);
       }},
      {"find", "find <text>", "search ids, labels, aliases, bodies, notes",
       "Searches ids, labels, aliases, bodies and relation notes for <text>,\n"
       "every argument joined with spaces, ignoring ASCII case, and prints a\n"
       "block for each entity and relation that matches; or \"no matches\".",
       1, A::reads,
       [](CommandCall& call) {
         // Joined from position 1, so "find blue car" looks for the one text "blue car", not for
         // two separate words.
         return find(*call.store, joinArguments(call.arguments, 1));
       }},
      {"path", "path <a> <b> [maxdepth=4]", "shortest undirected path",
       "Prints a shortest chain of relations between <a> and <b>, walking\n"
       "relations in either direction, one hop per line, then \"(<n> hops)\";\n"
       "or that there is none within [maxdepth] hops, an integer (4 when it\n"
       "is left out).",
       2, A::reads,
       [](CommandCall& call) {
         const std::vector<std::string>& a = call.arguments;
         // A size above 3 means that a depth was given: "path a b 6" has four elements and allows
         // 6 hops. parseMaxDepth accepts zero and negative numbers as well, so those values reach
         // path too.
         int64_t maxdepth =
             a.size() > 3 ? parseMaxDepth(a[3]) : kDefaultMaxDepth;
         return path(*call.store, a[1], a[2], maxdepth);
       }},
      {"show", "show <id>", "print entity file",
       "Prints the file of the entity <id> resolves to, in its canonical\n"
       "form: the front-matter between two \"---\" lines, then the body. A\n"
       "tombstone's id shows the entity it was merged into.",
       1, A::reads,
       [](CommandCall& call) { return show(*call.store, call.arguments[1]); }},
      {"list", "list [type] [--all]", "list entities: id [type] label",
       "Prints every entity, one \"id [type] label\" line each, in byte order\n"
       "of the ids; or \"no entities\". [type] keeps only the entities of "
       "that\n"
       "type. --all, anywhere after the command, adds the tombstones that\n"
       "merge left, as \"id -> target\".",
       0, A::reads,
       [](CommandCall& call) {
         // The row's count of 0 lets a bare "list" through; the upper limit of one type is left to
         // the parser.
         ListOptions options =
             parseListArguments(call.arguments, call.row.usage);
         return listText(listedEntities(*call.store, options));
       }},
      {"rm", "rm <id> [--cascade]",
       "delete entity; refuses if it has relations\n"
       "(--cascade removes them too), if it is the only\n"
       "applies-to target of a preference, if tombstones\n"
       "point to it, or for tombstones still referenced",
       "Deletes the file of the entity <id>, taken as it is (a tombstone's\n"
       "id removes the tombstone). Refuses while the entity has relations\n"
       "(--cascade, before or after the id, removes them too), while\n"
       "tombstones point to it, while it is the only applies-to target of a\n"
       "preference, and while it is a tombstone that something still names.",
       1, A::writes,
       [](CommandCall& call) {
         // The row's count of 1 is already met by "rm --cascade", which names no entity, so it is
         // the parser that refuses it.
         RmArguments parsed = parseRmArguments(call.arguments, call.row.usage);
         return rm(*call.store, parsed.id, parsed.cascade);
       }},
      {"merge", "merge <from> <into>", "merge entity, leave redirect tombstone",
       "Folds <from> into <into>: every relation that names <from> then names\n"
       "<into>, the aliases of <from> go to <into>, and <from> is left as a\n"
       "tombstone that redirects to <into>. Refuses a merge that would make a\n"
       "cycle of part-of or supersedes. Further arguments are ignored.",
       2, A::writes,
       [](CommandCall& call) {
         return merge(*call.store, call.arguments[1], call.arguments[2]);
       }},
      {"prefs", "prefs", "effective preferences for current context",
       "Prints the preferences that apply in the detected context (see\n"
       "vetkar help context), grouped by scope from everywhere to project, a\n"
       "preference that another one supersedes left out. Further arguments\n"
       "are ignored.",
       0, A::reads,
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
       "Checks the data and prints one line per error, then per warning,\n"
       "then \"<n> errors, <m> warnings\". --clean first drops tombstones\n"
       "that nothing names, relates-to relations that a typed verb\n"
       "duplicates and part-of relations that others imply, printing each\n"
       "change. --suggest adds numbered candidates for review and changes\n"
       "nothing.",
       0, A::writesWithClean, lint,
       "0 when it found no error; 1 when it found an error or failed"},
      {"git-setup", "git-setup",
       "make the git repository around the data dir merge\n"
       "it with vetkar (drivers, .gitattributes, .gitignore)",
       "Makes the git repository that holds the data directory merge it with\n"
       "vetkar: writes the data directory's .gitattributes (the merge drivers\n"
       "for relations.tsv and the entity files, and a whitespace rule that\n"
       "keeps git diff --check quiet about the \"aliases: \" line) and its\n"
       ".gitignore, keeping lines of your own, and registers the drivers in\n"
       "the repository's config. Running it again changes nothing. Run it\n"
       "once in each clone.",
       0, A::writes,
       [](CommandCall& call) {
         // The path of the running program is passed along for the merge drivers that get
         // registered, since git has to start vetkar by itself later.
         return gitSetup(call.store->dir, platform::executablePath());
       }},
      {"sync", "sync [--message <text>]",
       "commit the data dir, pull (merging), push",
       "Under the data directory's lock, commits its changes (its files only)\n"
       "with the message \"vetkar sync: <machine>\" or <text>, merges the\n"
       "branch's upstream (the merge drivers resolve what they can) and\n"
       "pushes, merging again when the push is refused. Never forces a push.\n"
       "A conflict the drivers cannot resolve is aborted, the local commit\n"
       "kept and the files named. Needs a branch with an upstream.",
       0, A::writes,
       [](CommandCall& call) {
         // Parsed before sync is called, so a wrong argument is refused before anything is
         // committed. An empty result means that --message was absent, and only then is the
         // default message built from the machine's name.
         std::string message = parseSyncMessage(call.arguments, call.row.usage);
         if (message.empty()) message = "vetkar sync: " + detectMachine();
         return sync(*call.store, message);
       }},
      // git runs it, not people: help leaves it out, vetkar(1) has it.
      {"merge-driver", "merge-driver <kind> <ancestor> <ours> <theirs> [path]",
       "",
       "What git runs to merge a data file (%O %A %B %P): the merged text\n"
       "replaces <ours>. <kind> is relations (a set of relations keyed by\n"
       "subject, verb and object) or entity (the front matter field by\n"
       "field, the aliases as a set, the body by git merge-file). A file\n"
       "with lines vetkar cannot read is merged as text instead. git-setup\n"
       "registers it.",
       4, A::noDataDir,
       [](CommandCall& call) {
         // The command word is cut off, so the kind comes first in the list that runMergeDriver
         // gets. Taking begin() + 1 relies on the arguments holding at least the command word.
         DriverRun run =
             runMergeDriver({call.arguments.begin() + 1, call.arguments.end()},
                            std::string(call.row.usage));
         // The output is returned either way. Git takes a non-zero exit status from a merge driver
         // to mean that conflicts are left in the file.
         if (run.conflicted) call.status = 1;
         return run.output;
       },
       "0 for a clean merge; 1 when conflicts are left, or on failure"},
      {"help", "help [command]", "",
       "Without a command, prints the list of commands. With one, prints\n"
       "that command's usage, what it does and its exit status, as\n"
       "vetkar <command> --help does.",
       0, A::noDataDir,
       [](CommandCall& call) {
         const CommandRow* row = nullptr;
         // When the first word is not "help" itself, what follows is not taken as a command name.
         // The row then stays null, as it does for a bare "help" or an unknown name, and the
         // general list is printed. The size is tested first so that both elements exist when they
         // are read.
         if (call.arguments.size() > 1 && call.arguments[0] == "help")
           row = findCommand(call.arguments[1]);
         return row ? commandHelpText(*row) : std::string(helpText());
       },
       "0"},
      {"version", "version", "", "Prints \"vetkar\" and the version.", 0,
       A::noDataDir, [](CommandCall&) { return std::string(versionText()); },
       "0"},
  };
  return kRows;
}

// Compares the whole name, case included, and returns nullptr when no row has it, so a caller must
// check the result unless the name is known to be in the table. The pointer leads into the static
// table and is not the caller's to free.
const CommandRow* findCommand(std::string_view name) {
  for (const CommandRow& row : commandTable())
    if (row.name == name) return &row;
  return nullptr;
}

namespace {

// Edits that turn `a` into `b`: a byte inserted, removed or changed, or two
// neighbouring bytes swapped (the optimal string alignment distance).
size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i bytes of `a` and the first j bytes of `b`. The
  // extra row and column stand for the empty prefix, where the distance is simply the length of
  // the other one, and the answer ends up in the last cell.
  std::vector<std::vector<size_t>> d(a.size() + 1,
                                     std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t changed = a[i - 1] == b[j - 1] ? 0 : 1;
      // In order: remove the last byte of `a`, insert the last byte of `b`, or keep or change the
      // byte that both prefixes end with.
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      // The last two bytes are the same pair crosswise, so one swap can replace two changes. For
      // "lsit" and "list" this applies at i = 3, j = 3: d[1][1] + 1 is 1, where the three edits
      // above give 2. The tests on i and j keep the indexes from falling below zero.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

// Walks the table once and keeps only the names nearest to `word`, with `best` as a limit that
// shrinks on the way. For "lin" it starts at 2; link, one edit away, lowers it to 1, lint ties and
// is added, and list, two edits away, is skipped. The result is link and lint.
std::vector<std::string_view> similarCommands(std::string_view word) {
  // Fewer edits than the word has bytes: one edit makes any name of one
  // byte out of "x", which says nothing about what was meant.
  size_t best = std::min<size_t>(2, word.size() - (word.empty() ? 0 : 1));
  std::vector<std::string_view> names;
  for (const CommandRow& row : commandTable()) {
    size_t distance = editDistance(word, row.name);
    // An exact match is no suggestion. For a word of one byte or none the limit starts at 0, so
    // every row is skipped and the result is empty.
    if (distance == 0 || distance > best) continue;
    // A closer name throws out the farther ones gathered so far; a name at the same distance
    // leaves them and is added.
    if (distance < best) names.clear();
    best = distance;
    names.push_back(row.name);
  }
  return names;
}

// Decides from the row's access and, for lint alone, from the raw words: "lint --suggest --clean"
// needs the lock, while "lint --suggest" only reads.
bool needsExclusiveLock(const CommandRow& row,
                        const std::vector<std::string>& arguments) {
  switch (row.access) {
    case Access::writes:
      return true;
    case Access::writesWithClean:
      // This must recognise every spelling that makes parseLintArguments set `clean`. If another
      // one were added there and not here, lint would change data without the exclusive lock.
      for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i] == "--clean") return true;
      return false;
    case Access::noDataDir:
    case Access::dataDir:
    case Access::reads:
      return false;
  }
  // Reached only if the access holds none of the listed values. Without a default label, the
  // compiler can warn when a new Access value is not handled above.
  return false;
}

}  // namespace vetkar
