#pragma once

// The prefs command: the live preferences whose applies-to scope matches the
// detected context, less those another selected preference supersedes,
// grouped everywhere < machine < person < project.

#include <string>
#include <utility>
#include <vector>

#include "core/model.h"
#include "core/names.h"
#include "store/context_detection.h"

namespace vetkar {

// The preferences prefs shows: the non-empty scope groups in precedence
// order, each with its preferences (pointing into the Store) by id.
struct PreferenceGroups {
  Context context;
  std::vector<std::pair<ScopeGroup, std::vector<const Entity*>>> groups;
};

// The selection for a context already detected, and its text;
// preferencesReport is the two together.
PreferenceGroups selectPreferences(const Store& store, const Context& context);
std::string formatPreferences(const PreferenceGroups& selection);

// The report for a context already detected; reads the Store only.
std::string preferencesReport(const Store& store, const Context& context);

// Detects the context in `currentDirectory` and returns preferencesReport.
std::string prefs(Store& store, const std::string& currentDirectory);

}  // namespace vetkar
