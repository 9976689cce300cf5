#include "query/find.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/chunks.h"
#include "core/error.h"
#include "core/text.h"
#include "query/piece_text.h"

namespace vetkar {

namespace {

// What matched in one entity, in the order id, label, aliases, body: each
// as found(kind, text), the line being kind followed by text. Returns
// whether anything did.
template <typename Found>
bool forEachEntityMatch(const Entity& entity, const CaselessFinder& query,
                        Found&& found) {
  bool any = false;
  if (query.foundIn(entity.id)) found("id", {}), any = true;
  if (query.foundIn(entity.label)) found("label", {}), any = true;
  for (const std::string& alias : entity.aliases) {
    if (query.foundIn(alias)) found("alias: ", alias), any = true;
  }
  // Only the first matching body line is shown: a body can be long, and one
  // line is enough to tell why the entity was found. Most bodies hold no
  // match at all, which one search of the whole body tells.
  if (!query.foundIn(entity.body)) return any;
  LineReader reader(entity.body);
  std::string_view line;
  while (reader.next(line)) {
    if (query.foundIn(line)) {
      found("body: ", trim(line));
      return true;
    }
  }
  return any;
}

// The search runs over the entities' positions, then over the relations.
constexpr size_t kPositionsPerRun = 1024;
constexpr size_t kRelationsPerRun = 16384;

// How far ahead of the entity in hand its neighbours' memory is asked for:
// the entities sit in blocks allocated one by one and their texts anywhere
// on the heap, so a pass that waited for each in turn would spend most of
// its time waiting. First the entity itself, then, once it has come, the
// texts it points to.
constexpr size_t kEntityAhead = 16;
constexpr size_t kTextsAhead = 6;
// The same for notes: an atom's place in the table, then its bytes.
constexpr size_t kPlaceAhead = 48;
constexpr size_t kNoteAhead = 16;

void prefetchLines(const void* at, size_t bytes) {
  const char* first = static_cast<const char*>(at);
  for (size_t offset = 0; offset < bytes; offset += 64)
    __builtin_prefetch(first + offset);
}

void prefetchTexts(const Entity& entity) {
  __builtin_prefetch(entity.id.data());
  __builtin_prefetch(entity.label.data());
  // A body is seldom longer than a few lines.
  prefetchLines(entity.body.data(), std::min<size_t>(entity.body.size(), 256));
}

// Calls visit(entity) for every entity of positions [first, last), in
// order, with the memory of those after it on the way.
template <typename Visit>
void searchPositions(const EntityMap& entities, size_t first, size_t last,
                     Visit&& visit) {
  const Entity* run[kPositionsPerRun];
  size_t count = 0;
  for (size_t p = first; p < last; ++p) {
    const Entity* entity = entities.atPosition(p);
    if (entity != nullptr) run[count++] = entity;
  }
  for (size_t i = 0; i < count; ++i) {
    if (i + kEntityAhead < count)
      prefetchLines(run[i + kEntityAhead], sizeof(Entity));
    if (i + kTextsAhead < count) prefetchTexts(*run[i + kTextsAhead]);
    visit(*run[i]);
  }
}

// Calls visit(relation, note) for every relation of [first, last) whose
// note holds the search text, in order.
template <typename Visit>
void searchNotes(const std::vector<Relation>& relations, size_t first,
                 size_t last, const CaselessFinder& query, Visit&& visit) {
  for (size_t i = first; i < last; ++i) {
    if (i + kPlaceAhead < last) relations[i + kPlaceAhead].note.prefetchPlace();
    if (i + kNoteAhead < last) relations[i + kNoteAhead].note.prefetch();
    const Relation& relation = relations[i];
    if (relation.note.empty()) continue;
    std::string_view note = relation.note;
    if (query.foundIn(note)) visit(relation, note);
  }
}

// The number of search runs, entity runs first.
struct SearchRuns {
  size_t entityRuns, relationRuns;
  size_t total() const { return entityRuns + relationRuns; }
};

SearchRuns searchRuns(const Store& store) {
  return {pieceCount(store.entities.positions(), kPositionsPerRun),
          pieceCount(store.relations.size(), kRelationsPerRun)};
}

CaselessFinder searchText(const std::string& text) {
  std::string_view trimmed = trim(text);
  if (trimmed.empty()) fail("empty search text");
  return CaselessFinder(trimmed);
}

// Every entity body and every note is read, hundreds of megabytes at the
// bench size, so the search is shared out in runs over the entities'
// positions and the relations; joining the runs' results in run order keeps
// the order of one pass. Calls onEntity(run, entity) and onNote(run,
// relation, note) for each entity and relation of search run `run`.
template <typename OnEntity, typename OnNote>
void search(const Store& store, const CaselessFinder& query,
            const SearchRuns& runs, OnEntity&& onEntity, OnNote&& onNote) {
  const EntityMap& entities = store.entities;
  forEachPiece(sharedPool(), runs.total(), 1, [&](size_t run, size_t, size_t) {
    if (run < runs.entityRuns) {
      size_t first = run * kPositionsPerRun;
      size_t last = std::min(entities.positions(), first + kPositionsPerRun);
      searchPositions(entities, first, last,
                      [&](const Entity& entity) { onEntity(run, entity); });
      return;
    }
    size_t first = (run - runs.entityRuns) * kRelationsPerRun;
    size_t last = std::min(store.relations.size(), first + kRelationsPerRun);
    searchNotes(store.relations, first, last, query,
                [&](const Relation& relation, std::string_view note) {
                  onNote(run, relation, note);
                });
  });
}

}  // namespace

std::vector<FindMatch> findMatches(const Store& store,
                                   const std::string& text) {
  const CaselessFinder query = searchText(text);
  const SearchRuns runs = searchRuns(store);
  std::vector<std::vector<FindMatch>> found(runs.total());
  search(
      store, query, runs,
      [&](size_t run, const Entity& entity) {
        std::vector<std::string> lines;
        forEachEntityMatch(entity, query,
                           [&](std::string_view kind, std::string_view text) {
                             std::string line(kind);
                             line += text;
                             lines.push_back(std::move(line));
                           });
        if (!lines.empty())
          found[run].push_back({&entity, nullptr, std::move(lines)});
      },
      [&](size_t run, const Relation& relation, std::string_view note) {
        found[run].push_back(
            {nullptr, &relation, {"note: " + std::string(note)}});
      });
  return joinPieces(found);
}

namespace {

// The first line of a block.
template <typename Out>
void writeEntityHeading(const Entity& entity, Out& out) {
  out += "entity ";
  out += entity.id;
  out += " [";
  out += entity.type;
  out += "] ";
  out += entity.label;
}

// As relationText has it.
template <typename Out>
void writeRelationHeading(const Relation& relation, Out& out) {
  out += "relation ";
  out += relation.subject;
  out += ' ';
  out += relation.verb;
  out += ' ';
  out += relation.object;
}

template <typename Out>
void writeMatched(std::string_view kind, std::string_view text, Out& out) {
  out += "\n  matched ";
  out += kind;
  out += text;
}

// Appends to a std::string, for a run's text made in one pass.
struct StringOut {
  std::string& text;
  StringOut& operator+=(std::string_view more) {
    text += more;
    return *this;
  }
  StringOut& operator+=(char c) {
    text += c;
    return *this;
  }
};

// The text of blocks [first, last) into `out`, a count of its bytes or its
// place in the text; every block but the first follows a line break.
template <typename Out>
void writeMatches(const std::vector<FindMatch>& matches, size_t first,
                  size_t last, Out& out) {
  for (size_t i = first; i < last; ++i) {
    const FindMatch& match = matches[i];
    if (i > 0) out += '\n';
    if (match.entity != nullptr)
      writeEntityHeading(*match.entity, out);
    else
      writeRelationHeading(*match.relation, out);
    for (const std::string& matched : match.matched)
      writeMatched({}, matched, out);
  }
}

// The runs' texts one after another, but for the line break the first one
// starts with, copied on the pool's threads into a text made once at its
// size; each run's text is let go once it is in.
std::string joinRunTexts(std::vector<std::string>& texts) {
  std::vector<size_t> place(texts.size() + 1, 0);
  for (size_t run = 0; run < texts.size(); ++run)
    place[run + 1] = place[run] + texts[run].size();
  if (place.back() == 0) return "no matches";
  std::string text(place.back() - 1, '\0');
  forEachPiece(sharedPool(), texts.size(), 1, [&](size_t run, size_t, size_t) {
    std::string& piece = texts[run];
    if (piece.empty()) return;
    // Only the text's first byte, a line break, is left out.
    if (place[run] == 0)
      std::memcpy(text.data(), piece.data() + 1, piece.size() - 1);
    else
      std::memcpy(text.data() + place[run] - 1, piece.data(), piece.size());
    std::string().swap(piece);
  });
  return text;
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

// The blocks are written as they are found, each run into a text of its
// own: a common word matches half a million entities, and a list of their
// matches, a few strings each, would cost more to make and let go than the
// text itself.
std::string find(const Store& store, const std::string& text) {
  const CaselessFinder query = searchText(text);
  const SearchRuns runs = searchRuns(store);
  std::vector<std::string> texts(runs.total());
  search(
      store, query, runs,
      [&](size_t run, const Entity& entity) {
        StringOut out{texts[run]};
        bool heading = false;
        forEachEntityMatch(entity, query,
                           [&](std::string_view kind, std::string_view text) {
                             if (!heading) {
                               out += '\n';
                               writeEntityHeading(entity, out);
                               heading = true;
                             }
                             writeMatched(kind, text, out);
                           });
      },
      [&](size_t run, const Relation& relation, std::string_view note) {
        StringOut out{texts[run]};
        out += '\n';
        writeRelationHeading(relation, out);
        writeMatched("note: ", note, out);
      });
  return joinRunTexts(texts);
}

}  // namespace vetkar
