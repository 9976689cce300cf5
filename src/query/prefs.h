#pragma once

// The prefs command: the live preferences whose applies-to scope matches the
// detected context, less those another selected preference supersedes,
// grouped everywhere < machine < person < project.

#include <string>

#include "context/context.h"
#include "core/model.h"

namespace vetkar {

// The report for a context already detected; reads the Store only.
std::string preferencesReport(const Store& store, const Context& context);

// Detects the context in `currentDirectory` and returns preferencesReport.
std::string prefs(Store& store, const std::string& currentDirectory);

}  // namespace vetkar
