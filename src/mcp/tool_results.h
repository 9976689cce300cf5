#pragma once

// What each tool returns: the command's text, exactly as the command line
// prints it, and the same answer as a structured record taken from the
// handler's own result, with the JSON Schema that record follows.

#include <string>
#include <vector>

#include "core/model.h"
#include "mcp/json_rpc.h"

namespace vetkar::mcp {

struct ToolOutput {
  std::string text;
  Json structured;  // an object
};

// The query tools.
ToolOutput contextOutput(Store& store, const std::string& currentDirectory);
ToolOutput relOutput(const Store& store, const std::string& id);
ToolOutput whoOutput(const Store& store, const std::string& verb,
                     const std::string& id);
ToolOutput findOutput(const Store& store, const std::string& text);
// `words` as the command line has them: path, a, b and maybe maxdepth.
ToolOutput pathOutput(const Store& store,
                      const std::vector<std::string>& words);
ToolOutput prefsOutput(Store& store, const std::string& currentDirectory);
ToolOutput lintOutput(Store& store, bool clean, bool suggest);
ToolOutput showOutput(const Store& store, const std::string& id);

// The editing tools, given the command's text and the Store after it.
ToolOutput entityOutput(const std::string& text, const Store& store,
                        const std::string& id);
// link and unlink, run here so that the record is the handler's own.
ToolOutput linkOutput(Store& store, const std::string& subject,
                      const std::string& verb, const std::string& object,
                      const std::string& note);
ToolOutput unlinkOutput(Store& store, const std::string& subject,
                        const std::string& verb, const std::string& object);
ToolOutput removalOutput(const std::string& text, const std::string& id,
                         size_t relationsRemoved);
ToolOutput mergeOutput(const std::string& text, const Store& store,
                       const std::string& from);
ToolOutput setBodyOutput(Store& store, const std::string& id,
                         const std::string& body);

// The output schemas, without the warnings every result carries.
Json contextSchema();
Json relSchema();
Json whoSchema();
Json findSchema();
Json pathSchema();
Json prefsSchema();
Json lintSchema();
Json showSchema();
Json entitySchema();
Json relationSchema();
Json removalSchema();
Json mergeSchema();
// The batch result's schema, warnings included.
Json batchSchema();

// `schema` with the "warnings" list (the Store's, as the command line
// prints them) added to its properties.
Json withWarnings(Json schema);

}  // namespace vetkar::mcp
