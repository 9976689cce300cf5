#include "store/relations_file.h"

#include <algorithm>

#include "core/error.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/store.h"

namespace vetkar {

ParsedRelations parseRelations(std::string_view text) {
  ParsedRelations parsed;
  parsed.relations.reserve(static_cast<size_t>(
      std::count(text.begin(), text.end(), '\n') + 1));
  LineReader reader(text);
  std::string_view line;
  size_t lineNumber = 0;
  while (reader.next(line)) {
    ++lineNumber;
    if (trim(line).empty()) continue;
    size_t firstTab = line.find('\t');
    size_t secondTab = firstTab == std::string_view::npos
                           ? firstTab
                           : line.find('\t', firstTab + 1);
    if (secondTab == std::string_view::npos) {
      parsed.malformedLines.push_back("line " + std::to_string(lineNumber) +
                                      ": " + std::string(line));
      continue;
    }
    size_t thirdTab = line.find('\t', secondTab + 1);
    std::string_view subject = line.substr(0, firstTab);
    std::string_view verb = line.substr(firstTab + 1, secondTab - firstTab - 1);
    std::string_view object =
        thirdTab == std::string_view::npos
            ? line.substr(secondTab + 1)
            : line.substr(secondTab + 1, thirdTab - secondTab - 1);
    if (trim(subject).empty() || trim(verb).empty() || trim(object).empty()) {
      parsed.malformedLines.push_back("line " + std::to_string(lineNumber) +
                                      ": " + std::string(line));
      continue;
    }
    Relation relation{std::string(subject), std::string(verb),
                      std::string(object), {}};
    if (thirdTab != std::string_view::npos) {
      // The pieces from the fourth on, joined with spaces: a tab inside a
      // hand-written note reads back as a space.
      std::string note(line.substr(thirdTab + 1));
      std::replace(note.begin(), note.end(), '\t', ' ');
      relation.note = trim(note);
    }
    parsed.relations.push_back(std::move(relation));
  }
  return parsed;
}

int compareRelations(const Relation& a, const Relation& b) {
  if (int c = a.subject.compare(b.subject); c != 0) return c;
  if (int c = a.verb.compare(b.verb); c != 0) return c;
  return a.object.compare(b.object);
}

std::vector<Relation> normalizeRelations(std::vector<Relation> relations) {
  auto less = [](const Relation& a, const Relation& b) {
    return compareRelations(a, b) < 0;
  };
  // After any save the list is sorted, and commands mostly append: sort only
  // the unsorted tail and merge it in, which is the same stable order.
  auto tail = std::is_sorted_until(relations.begin(), relations.end(), less);
  if (tail != relations.end()) {
    std::stable_sort(tail, relations.end(), less);
    std::inplace_merge(relations.begin(), tail, relations.end(), less);
  }
  std::vector<Relation> retained;
  retained.reserve(relations.size());
  for (Relation& relation : relations) {
    if (!retained.empty() && sameTriple(retained.back(), relation)) {
      if (retained.back().note.empty()) retained.back().note = std::move(relation.note);
      continue;
    }
    retained.push_back(std::move(relation));
  }
  return retained;
}

std::string formatRelations(const std::vector<Relation>& relations) {
  size_t size = 0;
  for (const Relation& r : relations)
    size += r.subject.size() + r.verb.size() + r.object.size() + r.note.size() + 4;
  std::string text;
  text.reserve(size);
  for (const Relation& r : relations) {
    text += r.subject;
    text += '\t';
    text += r.verb;
    text += '\t';
    text += r.object;
    if (!r.note.empty()) {
      text += '\t';
      text += r.note;
    }
    text += '\n';
  }
  return text;
}

void saveRelations(Store& store) {
  store.relations = normalizeRelations(std::move(store.relations));
  writeFileAtomic(platform::joinPath(store.dir, "relations.tsv"),
                  formatRelations(store.relations));
}

void requireWellFormedRelations(const Store& store) {
  if (!store.malformedLines.empty())
    fail("relations.tsv has malformed lines (run lint): " +
         store.malformedLines.front());
}

void requireStorableRelationId(std::string_view id) {
  if (id.find_first_of("\t\r\n") != std::string_view::npos)
    fail("unsafe entity id: " + std::string(id));
}

}  // namespace vetkar
