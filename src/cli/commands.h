#pragma once

// The command table: for every command its name, how it is typed, what help
// says about it, what it needs before it runs, and the handler that runs it.
// Dispatch, help, usage errors and the MCP tools all read it from here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace vetkar {

// What a command needs before its handler runs, and which lock it holds.
enum class Access {
  // Works on its arguments alone: asks for no data directory.
  noDataDir,
  // Needs the data directory but loads no Store; the handler takes the lock
  // itself, around whatever it touches.
  dataDir,
  // The loaded Store under the shared lock.
  reads,
  // The loaded Store under the exclusive lock.
  writes,
  // The loaded Store; the exclusive lock only when "--clean" is among the
  // arguments, the shared one otherwise.
  writesWithClean,
};

struct CommandRow;

struct CommandCall {
  const CommandRow& row;
  const std::vector<std::string>& arguments;  // [0] is the command word
  const std::string& dir;                     // the data directory as given
  const std::string& currentDirectory;
  Store* store;  // the loaded Store for reads and writes rows, else null
  int& status;   // the exit status, 0 unless the handler sets it
  // All of standard input for a row that reads it, else empty.
  std::string_view input = {};
};

struct CommandRow {
  std::string_view name;
  // The text after "usage: vetkar "; also the left column of the help text.
  std::string_view usage;
  // The right column of the help text, "\n" between its lines. A row with
  // none is left out of the list (help and version have their own line).
  std::string_view summary;
  // What `vetkar help <name>` says below the usage: what the command does
  // and what its arguments mean, "\n" between lines of at most 76 columns.
  std::string_view details;
  // How many arguments after the command word requireArgs asks for, before
  // the handler runs.
  size_t needed;
  Access access;
  std::string (*handler)(CommandCall& call);
  // The exit status as that help states it, when it is not the usual
  // kFailureExitStatus.
  std::string_view exitStatus = {};
  // Whether the handler takes standard input (CommandCall::input). It is
  // read before the data directory is locked, so a slow writer of the input
  // never keeps other runs waiting.
  bool readsInput = false;
};

// The usual exit status: what a command's help says unless its row says
// otherwise.
inline constexpr std::string_view kFailureExitStatus =
    "0 on success; 1 on failure (the message goes to standard error)";

// Every command, in the order help lists them.
const std::vector<CommandRow>& commandTable();

// The row named exactly `name`, or null.
const CommandRow* findCommand(std::string_view name);

// The names of the rows closest to `word` that are one or two edits away (a
// byte inserted, removed, changed, or two neighbours swapped), fewer edits
// than `word` has bytes, in table order; none when no row is that close.
std::vector<std::string_view> similarCommands(std::string_view word);

// Whether a run of `row` with `arguments` (the command word first) may
// change files, so holds the exclusive lock.
bool needsExclusiveLock(const CommandRow& row,
                        const std::vector<std::string>& arguments);

}  // namespace vetkar
