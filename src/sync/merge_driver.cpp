/*
 * Picks the relation merge or the entity merge by the first argument and runs it on three texts
 * read into memory. Either merge may decline by returning nothing, and then git merges the files
 * line by line. Both ways the result ends up in the ours file. Entity bodies come back here
 * through a callback that sends them through temporary files.
 */
#include "sync/merge_driver.h"

#include <optional>

#include "core/error.h"
#include "platform/platform.h"
#include "store/store.h"
#include "sync/entity_merge.h"
#include "sync/git.h"
#include "sync/relations_merge.h"

namespace vetkar {

namespace {

// The bodies go through git merge-file in files beside git's own copy of
// ours, named so that a clean-up of "*.tmp" catches any left behind.
MergedText mergeBodiesAsText(const std::string& beside,
                             std::string_view ancestor, std::string_view ours,
                             std::string_view theirs) {
  // A body gets a closing line break so that its last line is a whole one, while an empty body
  // stays an empty file instead of one blank line.
  auto withBreak = [](std::string_view body) {
    return body.empty() ? std::string() : std::string(body) + "\n";
  };
  const std::string oursPath = beside + ".ours.tmp";
  const std::string basePath = beside + ".base.tmp";
  const std::string theirsPath = beside + ".theirs.tmp";
  auto removeAll = [&] {
    for (const std::string* path : {&oursPath, &basePath, &theirsPath})
      platform::removeFileQuietly(*path);
  };
  try {
    writeFileAtomic(oursPath, withBreak(ours));
    writeFileAtomic(basePath, withBreak(ancestor));
    writeFileAtomic(theirsPath, withBreak(theirs));
    MergedText merged;
    // The merge leaves its result in oursPath, so that file has to be read back before removeAll
    // deletes it.
    merged.conflicted = mergeFileAsText(oursPath, basePath, theirsPath);
    merged.text = platform::readFile(oursPath);
    removeAll();
    return merged;
  } catch (...) {
    removeAll();
    throw;
  }
}

}  // namespace

DriverRun runMergeDriver(const std::vector<std::string>& arguments,
                         const std::string& usage) {
  const std::string& kind = arguments[0];
  if (kind != "relations" && kind != "entity") fail("usage: vetkar " + usage);
  const std::string& ancestorPath = arguments[1];
  const std::string& oursPath = arguments[2];
  const std::string& theirsPath = arguments[3];
  std::string shown = arguments.size() > 4  ? arguments[4]
                      : kind == "relations" ? "relations.tsv"
                                            : "the entity file";

  // All three texts are in memory before anything is written, so a failed read leaves ours
  // untouched.
  std::string ancestor = platform::readFile(ancestorPath);
  std::string ours = platform::readFile(oursPath);
  std::string theirs = platform::readFile(theirsPath);
  std::optional<MergedText> merged;
  if (kind == "relations") {
    merged = mergeRelations(ancestor, ours, theirs);
  } else {
    // The stem only fills the entity's `file`, which is never written.
    std::string stem = shown.substr(shown.find_last_of("/\\") + 1);
    merged = mergeEntities(
        ancestor, ours, theirs, stem,
        [&](std::string_view a, std::string_view o, std::string_view t) {
          return mergeBodiesAsText(oursPath, a, o, t);
        });
  }

  DriverRun run;
  if (merged) {
    writeFileAtomic(oursPath, merged->text);
    run.conflicted = merged->conflicted;
    run.output = "merged " + shown + (run.conflicted ? " with conflicts" : "");
    return run;
  }
  // Only temporary files can have been written so far, so git still finds the three texts as they
  // came.
  run.conflicted = mergeFileAsText(oursPath, ancestorPath, theirsPath);
  run.output = "merged " + shown +
               " line by line (a side has lines vetkar cannot read)" +
               (run.conflicted ? " with conflicts" : "");
  return run;
}

}  // namespace vetkar
