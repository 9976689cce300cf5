#pragma once

#include <string>
#include <vector>

#include "core/model.h"

namespace vetkar {

// One message per relation of part-of, then of supersedes, that lies on a
// cycle of its verb: "<verb> cycle through: <subject> <verb> <object>", in
// list order. Inverse names are not considered.
std::vector<std::string> findCycles(const std::vector<Relation>& relations);

}  // namespace vetkar
