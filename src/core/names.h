#pragma once

// The verbs and types that commands give a meaning of their own, beyond what
// schema.md says of them. A schema may leave any of them out; the commands
// then find nothing of that name.

#include <array>
#include <cstddef>
#include <string_view>

namespace vetkar {

// Verbs.
inline constexpr std::string_view kRelatesTo = "relates-to";
inline constexpr std::string_view kPartOf = "part-of";
inline constexpr std::string_view kSupersedes = "supersedes";
inline constexpr std::string_view kAppliesTo = "applies-to";
inline constexpr std::string_view kContradicts = "contradicts";

// The verbs whose relations must never form a cycle, in the order their
// cycles are reported.
inline constexpr std::array<std::string_view, 2> kAcyclicVerbs = {kPartOf,
                                                                  kSupersedes};

inline bool isAcyclicVerb(std::string_view verb) {
  for (std::string_view acyclic : kAcyclicVerbs)
    if (verb == acyclic) return true;
  return false;
}

// Types.
inline constexpr std::string_view kPreferenceType = "preference";
inline constexpr std::string_view kPersonType = "person";
inline constexpr std::string_view kMachineType = "machine";
inline constexpr std::string_view kProjectType = "project";
// In a verb's from or to: every type fits.
inline constexpr std::string_view kAnyType = "any";

// Where a preference applies, in precedence order: a later group wins over
// an earlier one on conflict.
enum class ScopeGroup { kEverywhere, kMachine, kPerson, kProject };
inline constexpr size_t kScopeGroupCount = 4;

inline constexpr std::string_view scopeGroupName(ScopeGroup group) {
  constexpr std::string_view names[kScopeGroupCount] = {"everywhere", "machine",
                                                        "person", "project"};
  return names[static_cast<size_t>(group)];
}

}  // namespace vetkar
