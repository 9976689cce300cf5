#include "store/relations_file.h"

#include <algorithm>
#include <numeric>

#include "core/error.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "core/worker_pool.h"
#include "platform/platform.h"
#include "store/file_change.h"
#include "store/store.h"

namespace vetkar {

ParsedRelations parseRelations(std::string_view text) {
  RelationsParser parser;
  parser.reserve(
      static_cast<size_t>(std::count(text.begin(), text.end(), '\n') + 1));
  parser.feed(text);
  return parser.finish();
}

void RelationsParser::feed(std::string_view block) {
  lines_.feed(block, [this](std::string_view line) { parseLine(line); });
}

ParsedRelations RelationsParser::finish() {
  lines_.finish([this](std::string_view line) { parseLine(line); });
  return std::move(parsed_);
}

namespace {

enum class LineKind { blank, malformed, relation };

// A line's columns, as views into it.
struct LineColumns {
  std::string_view subject, verb, object;
  std::string_view rest;  // after the third tab: the note, tabs and all
  bool hasNote = false;
};

LineKind splitRelationLine(std::string_view line, LineColumns& columns) {
  if (trim(line).empty()) return LineKind::blank;
  size_t firstTab = line.find('\t');
  size_t secondTab = firstTab == std::string_view::npos
                         ? firstTab
                         : line.find('\t', firstTab + 1);
  if (secondTab == std::string_view::npos) return LineKind::malformed;
  size_t thirdTab = line.find('\t', secondTab + 1);
  columns.subject = line.substr(0, firstTab);
  columns.verb = line.substr(firstTab + 1, secondTab - firstTab - 1);
  columns.object = thirdTab == std::string_view::npos
                       ? line.substr(secondTab + 1)
                       : line.substr(secondTab + 1, thirdTab - secondTab - 1);
  if (trim(columns.subject).empty() || trim(columns.verb).empty() ||
      trim(columns.object).empty())
    return LineKind::malformed;
  columns.hasNote = thirdTab != std::string_view::npos;
  if (columns.hasNote) columns.rest = line.substr(thirdTab + 1);
  return LineKind::relation;
}

void appendRelation(std::vector<Relation>& relations,
                    const LineColumns& columns) {
  Relation& relation = relations.emplace_back();
  relation.subject = columns.subject;
  relation.verb = columns.verb;
  relation.object = columns.object;
  if (columns.hasNote) {
    // The pieces from the fourth on, joined with spaces: a tab inside a
    // hand-written note reads back as a space.
    std::string note(columns.rest);
    std::replace(note.begin(), note.end(), '\t', ' ');
    relation.note = trim(note);
  }
}

std::string malformedLine(size_t lineNumber, std::string_view line) {
  return "line " + std::to_string(lineNumber) + ": " + std::string(line);
}

// Every line ends at a "\n" or a "\r", so counting both bounds the number
// of relations, and the list is allocated once. (A CRLF file asks for twice
// the room it needs; the part never written is never touched.)
size_t countLineBreaks(const std::string& path) {
  size_t breaks = 0;
  platform::readFileInBlocks(path, [&](std::string_view block) {
    breaks += static_cast<size_t>(std::count(block.begin(), block.end(), '\n') +
                                  std::count(block.begin(), block.end(), '\r'));
  });
  return breaks;
}

// The lines of one piece of a window. A piece ends just after a "\n", so
// that no break is cut in two, except the last of the file, which ends
// where the file does. The empty rest after a piece's last break is left
// to the next piece.
struct ParsedPiece {
  std::vector<Relation> relations;
  std::vector<std::pair<size_t, std::string_view>> malformed;  // line, text
  size_t lines = 0;
};

void parsePiece(std::string_view text, ParsedPiece& piece) {
  size_t breaks =
      static_cast<size_t>(std::count(text.begin(), text.end(), '\n') +
                          std::count(text.begin(), text.end(), '\r'));
  piece.relations.reserve(breaks + 1);
  LineReader reader(text);
  std::string_view line;
  while (reader.next(line)) {
    if (line.data() == text.data() + text.size()) break;
    ++piece.lines;
    LineColumns columns;
    switch (splitRelationLine(line, columns)) {
      case LineKind::blank:
        break;
      case LineKind::malformed:
        piece.malformed.emplace_back(piece.lines, line);
        break;
      case LineKind::relation:
        appendRelation(piece.relations, columns);
        break;
    }
  }
}

}  // namespace

void RelationsParser::parseLine(std::string_view line) {
  ++lineNumber_;
  LineColumns columns;
  switch (splitRelationLine(line, columns)) {
    case LineKind::blank:
      return;
    case LineKind::malformed:
      parsed_.malformedLines.push_back(malformedLine(lineNumber_, line));
      return;
    case LineKind::relation:
      appendRelation(parsed_.relations, columns);
      return;
  }
}

ParsedRelations readRelationsFile(const std::string& path) {
  return readRelationsFile(path, 1, 0);
}

ParsedRelations readRelationsFile(const std::string& path, unsigned threads,
                                  size_t windowBytes) {
  size_t breaks = countLineBreaks(path);
  if (threads <= 1) {
    RelationsParser parser;
    parser.reserve(breaks + 1);
    platform::readFileInBlocks(
        path, [&](std::string_view block) { parser.feed(block); });
    return parser.finish();
  }

  ParsedRelations parsed;
  parsed.relations.reserve(breaks + 1);
  WorkerPool pool(threads);
  // A few pieces for each thread, so that one slow piece holds few up.
  size_t pieceCount = 4 * static_cast<size_t>(threads);
  std::vector<ParsedPiece> pieces;
  size_t linesBefore = 0;
  auto parseWindow = [&](std::string_view text) {
    std::vector<std::string_view> texts;
    size_t step = std::max<size_t>(text.size() / pieceCount, 1);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = start + step >= text.size() ? std::string_view::npos
                                               : text.find('\n', start + step);
      end = end == std::string_view::npos ? text.size() : end + 1;
      texts.push_back(text.substr(start, end - start));
      start = end;
    }
    pieces.assign(texts.size(), ParsedPiece{});
    pool.run(texts.size(), [&](size_t index, unsigned) {
      parsePiece(texts[index], pieces[index]);
    });
    for (ParsedPiece& piece : pieces) {
      for (auto& [line, lineText] : piece.malformed)
        parsed.malformedLines.push_back(
            malformedLine(linesBefore + line, lineText));
      for (Relation& relation : piece.relations)
        parsed.relations.push_back(std::move(relation));
      linesBefore += piece.lines;
    }
    pieces.clear();
  };

  // The window is cut after its last "\n"; the rest waits for the next one.
  std::string window;
  window.reserve(windowBytes + 65536);
  platform::readFileInBlocks(path, [&](std::string_view block) {
    window.append(block);
    if (window.size() < windowBytes) return;
    size_t cut = window.rfind('\n');
    if (cut == std::string::npos) return;  // one long line: read on
    parseWindow(std::string_view(window).substr(0, cut + 1));
    window.erase(0, cut + 1);
  });
  parseWindow(window);
  return parsed;
}

int compareRelations(const Relation& a, const Relation& b) {
  if (int c = compareBytes(a.subject, b.subject); c != 0) return c;
  if (int c = compareBytes(a.verb, b.verb); c != 0) return c;
  return compareBytes(a.object, b.object);
}

std::vector<uint32_t> sortedPositions(const std::vector<Relation>& relations) {
  std::vector<uint32_t> order(relations.size());
  std::iota(order.begin(), order.end(), 0);
  auto less = [&](const Relation& a, const Relation& b) {
    return compareRelations(a, b) < 0;
  };
  // After any save the list is sorted, and commands mostly append: sort only
  // the unsorted tail and merge it in, which is the same stable order.
  size_t sorted = static_cast<size_t>(
      std::is_sorted_until(relations.begin(), relations.end(), less) -
      relations.begin());
  if (sorted == relations.size()) return order;
  // Positions (4 bytes) are sorted rather than the relations (128 bytes
  // each), so the sort's buffers stay small.
  auto before = [&](uint32_t a, uint32_t b) {
    return less(relations[a], relations[b]);
  };
  auto tail = order.begin() + static_cast<std::ptrdiff_t>(sorted);
  std::stable_sort(tail, order.end(), before);
  std::inplace_merge(order.begin(), tail, order.end(), before);
  return order;
}

namespace {

// Puts relations[order[k]] at position k for every k, moving each relation
// once along the cycles of the permutation. Consumes the order.
void permute(std::vector<Relation>& relations, std::vector<uint32_t>& order) {
  for (size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    Relation held = std::move(relations[start]);
    size_t k = start;
    while (true) {
      size_t from = order[k];
      order[k] = static_cast<uint32_t>(k);
      if (from == start) {
        relations[k] = std::move(held);
        break;
      }
      relations[k] = std::move(relations[from]);
      k = from;
    }
  }
}

}  // namespace

std::vector<Relation> normalizeRelations(std::vector<Relation> relations) {
  std::vector<uint32_t> order = sortedPositions(relations);
  permute(relations, order);
  size_t kept = 0;
  for (size_t i = 0; i < relations.size(); ++i) {
    Relation& relation = relations[i];
    if (kept > 0 && sameTriple(relations[kept - 1], relation)) {
      Relation& first = relations[kept - 1];
      if (first.note.empty()) first.note = std::move(relation.note);
      continue;
    }
    if (kept != i) relations[kept] = std::move(relation);
    ++kept;
  }
  relations.erase(relations.begin() + static_cast<std::ptrdiff_t>(kept),
                  relations.end());
  return relations;
}

const Relation* findDroppedNote(const std::vector<Relation>& relations) {
  // `keeper` is the relation of the current run of one triple whose note
  // stays: the first with a note, else the first.
  const Relation* keeper = nullptr;
  auto dropped = [&keeper](const Relation& r, bool sameTriple) {
    if (!sameTriple || keeper->note.empty()) {
      keeper = &r;
      return false;
    }
    return !r.note.empty() && r.note != keeper->note;
  };
  // A saved file is sorted, and there identical triples are neighbours: one
  // comparison with the one before tells both.
  bool sorted = true;
  for (size_t i = 0; i < relations.size(); ++i) {
    int order = i == 0 ? 1 : compareRelations(relations[i - 1], relations[i]);
    if (order > 0 && i > 0) {
      sorted = false;
      break;
    }
    if (dropped(relations[i], order == 0)) return &relations[i];
  }
  if (sorted) return nullptr;
  std::vector<uint32_t> order = sortedPositions(relations);
  keeper = nullptr;
  for (size_t k = 0; k < order.size(); ++k) {
    const Relation& r = relations[order[k]];
    if (dropped(r, k > 0 && sameTriple(relations[order[k - 1]], r))) return &r;
  }
  return nullptr;
}

void writeRelationLines(const std::vector<Relation>& relations,
                        const platform::AppendBytes& append) {
  constexpr size_t kBlock = 1 << 20;
  std::string block;
  block.reserve(kBlock + 4096);
  for (const Relation& r : relations) {
    block += r.subject;
    block += '\t';
    block += r.verb;
    block += '\t';
    block += r.object;
    if (!r.note.empty()) {
      block += '\t';
      block += r.note;
    }
    block += '\n';
    if (block.size() >= kBlock) {
      append(block);
      block.clear();
    }
  }
  if (!block.empty()) append(block);
}

std::string formatRelations(const std::vector<Relation>& relations) {
  std::string text;
  writeRelationLines(relations, [&](std::string_view block) { text += block; });
  return text;
}

void saveRelations(Store& store, FileChange& change) {
  store.relations = normalizeRelations(std::move(store.relations));
  change.writeInPieces(platform::joinPath(store.dir, "relations.tsv"),
                       [&](const platform::AppendBytes& append) {
                         writeRelationLines(store.relations, append);
                       });
}

void saveRelations(Store& store) {
  FileChange change;
  saveRelations(store, change);
  change.commit();
}

void requireNoMalformedLines(const Store& store) {
  if (!store.malformedLines.empty())
    fail("relations.tsv has malformed lines (run lint): " +
         store.malformedLines.front());
}

void requireNoDroppedNote(const std::vector<Relation>& relations) {
  if (const Relation* r = findDroppedNote(relations))
    fail("relations.tsv holds " + relationText(*r) +
         " twice with different notes (keep one, run lint)");
}

void requireWellFormedRelations(const Store& store) {
  requireNoMalformedLines(store);
  requireNoDroppedNote(store.relations);
}

void requireStorableRelationId(std::string_view id) {
  if (id.find_first_of("\t\r\n") != std::string_view::npos)
    fail("unsafe entity id: " + std::string(id));
}

}  // namespace vetkar
