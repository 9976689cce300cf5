/*
 * Turns a detected context into person, machine and project lines, each ending in its own newline
 * so that they join by plain concatenation.
 */
#include "context/context.h"

namespace vetkar {

std::string contextLine(std::string_view label, std::string_view value,
                        std::string_view entityId) {
  std::string line(label);
  // A missing value decides alone: an entity id passed with it is dropped, not shown.
  if (value.empty()) return line + ": (not detected)\n";
  line += ": ";
  line += value;
  line += " (entity: ";
  if (entityId.empty()) {
    line += "no";
  } else {
    line += "yes, ";
    line += entityId;
  }
  return line + ")\n";
}

std::string formatContext(const Context& context) {
  const std::string& project = projectValue(context);
  return contextLine("person", context.person, context.personId) +
         contextLine("machine", context.machine, context.machineId) +
         contextLine("project", project, context.projectId);
}

// The result refers into `context`, so it must not outlive that object.
const std::string& projectValue(const Context& context) {
  return context.repoKey.empty() ? context.remote : context.repoKey;
}

std::string contextCommand(Store& store, const std::string& currentDirectory) {
  return formatContext(detectContext(store, currentDirectory));
}

}  // namespace vetkar
