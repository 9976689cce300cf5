#pragma once

// Fuzz targets: each takes one input, runs part of vetkar on it and checks
// what must hold for any input. A broken promise aborts, so libFuzzer (and
// the replay runner, for the kept corpus and reproducers) reports it like a
// crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vetkar::fuzz {

// parseSchema: never raises; what it returns is well formed.
void schemaTarget(std::string_view input);
// parseEntity: raises only VetkarError; what it returns reads back the same
// after formatEntity.
void entityTarget(std::string_view input);
// parseRelations: never raises; what it returns reads back the same after
// formatRelations, and normalizing is idempotent.
void relationsTarget(std::string_view input);
// A whole command over a data directory built from the input (format in
// command_target.cpp): raises nothing but VetkarError and IoError, a refusal
// changes no file, a read-only command changes none, and the directory
// still loads afterwards.
void commandTarget(std::string_view input);
// vetkar-mcp's line handling over a fresh data directory, one message a line
// (only in builds with vetkar-mcp): raises nothing, and every reply is one
// line holding a JSON-RPC response or a batch of them.
void mcpTarget(std::string_view input);

struct Target {
  std::string_view name;
  void (*run)(std::string_view input);
};
// The targets above by name, or nullptr.
const Target* findTarget(std::string_view name);

// Prints the broken promise to standard error and aborts.
[[noreturn]] void broken(std::string_view what);

}  // namespace vetkar::fuzz
