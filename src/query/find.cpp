#include "query/find.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/chunks.h"
#include "core/error.h"
#include "core/text.h"
#include "query/piece_text.h"

namespace vetkar {

namespace {

// What matched in one entity, in the order id, label, aliases, body.
std::vector<std::string> entityMatches(const Entity& entity,
                                       const CaselessFinder& query) {
  std::vector<std::string> lines;
  if (query.foundIn(entity.id)) lines.push_back("id");
  if (query.foundIn(entity.label)) lines.push_back("label");
  for (const std::string& alias : entity.aliases) {
    if (query.foundIn(alias)) lines.push_back("alias: " + alias);
  }
  // Only the first matching body line is shown: a body can be long, and one
  // line is enough to tell why the entity was found. Most bodies hold no
  // match at all, which one search of the whole body tells.
  if (!query.foundIn(entity.body)) return lines;
  LineReader reader(entity.body);
  std::string_view line;
  while (reader.next(line)) {
    if (query.foundIn(line)) {
      lines.push_back("body: " + std::string(trim(line)));
      break;
    }
  }
  return lines;
}

}  // namespace

std::vector<FindMatch> findMatches(const Store& store,
                                   const std::string& text) {
  std::string_view trimmed = trim(text);
  if (trimmed.empty()) fail("empty search text");
  CaselessFinder query(trimmed);

  // Every entity body and every note is read, tens of megabytes at the bench
  // size, so the search is shared out in runs over the entities' positions
  // and the relations; joining the runs' matches in run order keeps the
  // order of one pass.
  const EntityMap& entities = store.entities;
  constexpr size_t kPositionsPerRun = 1024;
  constexpr size_t kRelationsPerRun = 16384;
  const size_t entityRuns = pieceCount(entities.positions(), kPositionsPerRun);
  const size_t relationRuns =
      pieceCount(store.relations.size(), kRelationsPerRun);
  std::vector<std::vector<FindMatch>> found(entityRuns + relationRuns);
  forEachPiece(
      sharedPool(), entityRuns + relationRuns, 1,
      [&](size_t run, size_t, size_t) {
        std::vector<FindMatch>& matches = found[run];
        if (run < entityRuns) {
          size_t end =
              std::min(entities.positions(), (run + 1) * kPositionsPerRun);
          for (size_t p = run * kPositionsPerRun; p < end; ++p) {
            const Entity* entity = entities.atPosition(p);
            if (entity == nullptr) continue;
            std::vector<std::string> lines = entityMatches(*entity, query);
            if (!lines.empty())
              matches.push_back({entity, nullptr, std::move(lines)});
          }
          return;
        }
        size_t begin = (run - entityRuns) * kRelationsPerRun;
        size_t end = std::min(store.relations.size(), begin + kRelationsPerRun);
        for (size_t i = begin; i < end; ++i) {
          const Relation& relation = store.relations[i];
          std::string_view note = relation.note;
          if (note.empty() || !query.foundIn(note)) continue;
          matches.push_back(
              {nullptr, &relation, {"note: " + std::string(note)}});
        }
      });

  return joinPieces(found);
}

namespace {

// The text of blocks [first, last) into `out`, a count of its bytes or its
// place in the text; every block but the first follows a line break.
template <typename Out>
void writeMatches(const std::vector<FindMatch>& matches, size_t first,
                  size_t last, Out& out) {
  for (size_t i = first; i < last; ++i) {
    const FindMatch& match = matches[i];
    if (i > 0) out += '\n';
    if (match.entity != nullptr) {
      const Entity& entity = *match.entity;
      out += "entity ";
      out += entity.id;
      out += " [";
      out += entity.type;
      out += "] ";
      out += entity.label;
    } else {
      // As relationText has it.
      const Relation& relation = *match.relation;
      out += "relation ";
      out += relation.subject;
      out += ' ';
      out += relation.verb;
      out += ' ';
      out += relation.object;
    }
    for (const std::string& matched : match.matched) {
      out += "\n  matched ";
      out += matched;
    }
  }
}

}  // namespace

std::string formatFindMatches(const std::vector<FindMatch>& matches) {
  if (matches.empty()) return "no matches";
  // Tens of thousands of blocks for a common word.
  constexpr size_t kBlocksPerRun = 2048;
  return textOfRuns(matches.size(), kBlocksPerRun,
                    [&](auto& out, size_t first, size_t last) {
                      writeMatches(matches, first, last, out);
                    });
}

std::string find(const Store& store, const std::string& text) {
  return formatFindMatches(findMatches(store, text));
}

}  // namespace vetkar
