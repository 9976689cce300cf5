#pragma once

// The context command: the detected person, machine and project, each with
// the entity it matched.

#include <string>
#include <string_view>

#include "core/model.h"
#include "store/context_detection.h"

namespace vetkar {

// "label: (not detected)\n" for an empty value, else
// "label: value (entity: yes, id)\n" or "label: value (entity: no)\n".
std::string contextLine(std::string_view label, std::string_view value,
                        std::string_view entityId);

// The project as the context command shows it: the repo key, else the
// remote.
const std::string& projectValue(const Context& context);

// The person, machine and project lines of a context.
std::string formatContext(const Context& context);

// The context command: formatContext of the detected context.
std::string contextCommand(Store& store, const std::string& currentDirectory);

}  // namespace vetkar
