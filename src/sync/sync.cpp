#include "sync/sync.h"

#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "platform/platform.h"
#include "sync/conflict.h"
#include "sync/git.h"

namespace vetkar {

namespace {

// The data files, as named in messages, that hold conflict markers.
std::vector<std::string> filesWithConflictMarkers(const std::string& dir) {
  std::vector<std::string> names = {"schema.md", "relations.tsv"};
  std::string entities = platform::joinPath(dir, "entities");
  if (platform::isDirectory(entities))
    for (const platform::DirEntry& entry : platform::listDirectory(entities))
      if (entry.kind == platform::EntryKind::regular &&
          endsWith(entry.name, ".md"))
        names.push_back("entities/" + entry.name);
  std::vector<std::string> marked;
  for (const std::string& name : names) {
    std::string path = platform::joinPath(dir, name);
    // A link is never followed: what it names is outside the memory.
    if (platform::entryKind(path) == platform::EntryKind::regular &&
        hasConflictMarkers(platform::readFile(path)))
      marked.push_back(name);
  }
  return marked;
}

bool succeeds(const std::string& dir, const std::vector<std::string>& args) {
  return runGit(dir, args).status == 0;
}

struct Upstream {
  std::string remote;  // the remote's name
  std::string ref;     // the branch on the remote, refs/heads/...
  std::string shown;   // remote/branch
};

Upstream upstreamOf(const std::string& dir) {
  GitResult branch = runGit(dir, {"symbolic-ref", "-q", "--short", "HEAD"});
  if (branch.status != 0)
    fail("HEAD is detached: sync needs a branch with an upstream");
  std::string name(trim(branch.output));
  Upstream upstream;
  upstream.remote = std::string(
      trim(runGit(dir, {"config", "branch." + name + ".remote"}).output));
  upstream.ref = std::string(
      trim(runGit(dir, {"config", "branch." + name + ".merge"}).output));
  if (upstream.remote.empty() || upstream.ref.empty())
    fail("branch " + name +
         " has no upstream to sync with: set one with git push -u <remote> " +
         name + ", or git branch --set-upstream-to=<remote>/<branch>");
  std::string_view branchName = upstream.ref;
  if (startsWith(branchName, "refs/heads/")) branchName.remove_prefix(11);
  upstream.shown = upstream.remote + "/" + std::string(branchName);
  return upstream;
}

// Whether the upstream holds commits that HEAD does not. An upstream branch
// the remote does not have yet holds none.
bool upstreamAhead(const std::string& dir) {
  if (!succeeds(dir, {"rev-parse", "-q", "--verify", "@{upstream}"}))
    return false;
  return !succeeds(dir, {"merge-base", "--is-ancestor", "@{upstream}", "HEAD"});
}

// Merges the upstream into HEAD, or fails with the merge undone.
void mergeUpstream(const std::string& dir, const Upstream& upstream) {
  GitResult merge = runGit(dir, {"merge", "--no-edit", "-q", "@{upstream}"});
  if (merge.status == 0) {
    // The drivers never leave a marker behind a clean merge; should git's
    // own text merge of some file do so, nothing of it is shared.
    std::vector<std::string> marked = filesWithConflictMarkers(dir);
    if (marked.empty()) return;
    gitOutput(dir, {"reset", "-q", "--keep", "ORIG_HEAD"});
    fail("merging " + upstream.shown + " left conflict markers in " +
         join(marked, ", ") + "; undone, the local commit is kept");
  }
  if (!succeeds(dir, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}))
    fail("git merge: " + std::string(trim(merge.errors)));
  std::string conflicted =
      gitOutput(dir, {"diff", "--name-only", "--diff-filter=U"});
  std::vector<std::string> files;
  for (std::string_view line : splitLines(conflicted))
    if (!line.empty()) files.emplace_back(line);
  gitOutput(dir, {"merge", "--abort"});
  fail("cannot merge " + upstream.shown +
       ": the merge drivers cannot resolve " + join(files, ", ") +
       " (merge aborted, the local commit is kept; merge by hand with git "
       "pull)");
}

}  // namespace

std::string sync(const Store& store, const std::string& message) {
  const std::string& dir = store.dir;
  GitResult inside = runGit(dir, {"rev-parse", "--is-inside-work-tree"});
  if (inside.status != 0 || trim(inside.output) != "true")
    fail("not inside a git work tree: " + dir +
         " (run git init, then vetkar git-setup)");
  if (succeeds(dir, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}))
    fail(
        "the repository is in the middle of a merge: finish or abort it "
        "first");
  Upstream upstream = upstreamOf(dir);
  std::vector<std::string> marked = filesWithConflictMarkers(dir);
  if (!marked.empty())
    fail("conflict markers in " + join(marked, ", ") + ": resolve them first");

  std::vector<std::string> lines;
  // "." is the data directory: only its files are staged and committed,
  // whatever else the work tree or the index holds.
  gitOutput(dir, {"add", "-A", "--", "."});
  if (succeeds(dir, {"diff", "--cached", "--quiet", "--", "."})) {
    lines.push_back("nothing to commit");
  } else {
    gitOutput(dir, {"commit", "-q", "-m", message, "--", "."});
    lines.push_back("committed: " + message);
  }

  for (int attempt = 1; attempt <= kSyncAttempts; ++attempt) {
    gitOutput(dir, {"fetch", "-q", upstream.remote});
    if (upstreamAhead(dir)) {
      mergeUpstream(dir, upstream);
      lines.push_back("merged " + upstream.shown);
    }
    bool current =
        succeeds(dir, {"rev-parse", "-q", "--verify", "@{upstream}"}) &&
        gitOutput(dir, {"rev-parse", "HEAD"}) ==
            gitOutput(dir, {"rev-parse", "@{upstream}"});
    if (current) {
      lines.push_back(upstream.shown + " is up to date");
      return join(lines, "\n");
    }
    GitResult push =
        runGit(dir, {"push", "-q", upstream.remote, "HEAD:" + upstream.ref});
    if (push.status == 0) {
      lines.push_back("pushed to " + upstream.shown);
      return join(lines, "\n");
    }
    // Refused because the remote moved on: take that in and try again.
    // Refused for any other reason: say why.
    gitOutput(dir, {"fetch", "-q", upstream.remote});
    if (!upstreamAhead(dir))
      fail("git push: " + std::string(trim(push.errors)));
  }
  fail(upstream.shown + " moved on during each of " +
       std::to_string(kSyncAttempts) +
       " attempts to push; the local commit is kept: run sync again");
}

}  // namespace vetkar
