/*
 * Looks up fuzz targets by exact name in a fixed table and ends the process when a check fails.
 */
#include "targets.h"

#include <cstdio>
#include <cstdlib>

namespace vetkar::fuzz {

const Target* findTarget(std::string_view name) {
  // Static, because callers keep a pointer into this table after the return.
  static const Target targets[] = {
      {"schema", schemaTarget},
      {"entity", entityTarget},
      {"relations", relationsTarget},
      {"command", commandTarget},
#ifdef VETKAR_FUZZ_MCP
      {"mcp", mcpTarget},
#endif
  };
  for (const Target& target : targets)
    if (target.name == name) return &target;
  return nullptr;
}

void broken(std::string_view what) {
  // A string_view need not end in a null, so the precision, which must be an int, bounds the read.
  std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(what.size()),
               what.data());
  std::abort();
}

}  // namespace vetkar::fuzz
