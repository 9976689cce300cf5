#include "store/relations_file.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/error.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "core/worker_pool.h"
#include "platform/platform.h"
#include "store/file_change.h"
#include "store/relation_order.h"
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

}  // namespace

Atom RecentAtoms::subject(std::string_view text) {
  if (lastSubject_ != text) lastSubject_ = text;
  return lastSubject_;
}

Atom RecentAtoms::verb(std::string_view text) {
  for (Atom verb : verbs_)
    if (verb == text) return verb;
  Atom verb = text;
  if (verbs_.size() < kVerbs) verbs_.push_back(verb);
  return verb;
}

namespace {

void fillRelation(Relation& relation, const LineColumns& columns,
                  RecentAtoms& recent) {
  relation.subject = recent.subject(columns.subject);
  relation.verb = recent.verb(columns.verb);
  relation.object = columns.object;
  if (columns.hasNote) {
    if (columns.rest.find('\t') == std::string_view::npos) {
      relation.note = trim(columns.rest);
    } else {
      // The pieces from the fourth on, joined with spaces: a tab inside a
      // hand-written note reads back as a space.
      std::string note(columns.rest);
      std::replace(note.begin(), note.end(), '\t', ' ');
      relation.note = trim(note);
    }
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

// Calls onLine for each line of a piece that ends just after a "\n" or at
// the end of the file. The empty rest after its last break belongs to the
// next piece; at the end of the file it is blank and counts for nothing.
template <typename OnLine>
void forEachLineOfPiece(std::string_view text, OnLine&& onLine) {
  LineReader reader(text);
  std::string_view line;
  while (reader.next(line) && line.data() != text.data() + text.size())
    onLine(line);
}

// A stretch of relations.tsv from just after a "\n" to just after a later
// one (or the end), parsed by one thread.
struct Piece {
  uint64_t start = 0, end = 0;
  size_t lines = 0;
  size_t first = 0;  // where its relations go in the list
  size_t relations = 0;
  std::vector<std::pair<size_t, std::string>> malformed;  // line, text
};

std::string_view readPiece(const platform::RandomAccessFile& file,
                           const Piece& piece, platform::ReadBuffer& buffer) {
  size_t length = static_cast<size_t>(piece.end - piece.start);
  char* data = buffer.prepare(length);
  size_t got = file.readAt(piece.start, data, length);
  buffer.setSize(got);
  return buffer.text();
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
      fillRelation(parsed_.relations.emplace_back(), columns, recent_);
      return;
  }
}

ParsedRelations readRelationsFile(const std::string& path) {
  return readRelationsFile(path, 1, 0);
}

ParsedRelations readRelationsFile(const std::string& path, unsigned threads,
                                  size_t pieceBytes) {
  if (threads <= 1) {
    RelationsParser parser;
    parser.reserve(countLineBreaks(path) + 1);
    platform::readFileInBlocks(
        path, [&](std::string_view block) { parser.feed(block); });
    return parser.finish();
  }

  // Each thread takes pieces of about `pieceBytes`, cut after a "\n", and
  // reads them where they lie in the file: first to count their lines, so
  // that every piece knows where its relations go, then to parse them into
  // their place. Only the pieces in hand are held, never the whole file.
  platform::RandomAccessFile file(path);
  uint64_t size = file.size();
  if (pieceBytes == 0) {
    // A small file is not worth the threads. Every thread holds the piece
    // it parses while the entities load beside it: small pieces keep that
    // little.
    constexpr uint64_t kLeast = 64 << 10, kMost = 256 << 10;
    threads = static_cast<unsigned>(
        std::min<uint64_t>(threads, (size + kLeast - 1) / kLeast));
    pieceBytes = static_cast<size_t>(std::clamp<uint64_t>(
        size / (4 * uint64_t{std::max(threads, 1u)}), kLeast, kMost));
  }
  if (threads <= 1) return readRelationsFile(path, 1, 0);
  size_t count = static_cast<size_t>((size + pieceBytes - 1) / pieceBytes);
  std::vector<Piece> pieces(std::max<size_t>(count, 1));
  WorkerPool pool(threads);
  std::vector<platform::ReadBuffer> buffers(threads);
  std::vector<RecentAtoms> recent(threads);
  pool.run(pieces.size(), [&](size_t k, unsigned worker) {
    // A piece starts after the first "\n" at or after the byte before its
    // share; the first one at the start of the file.
    if (k == 0) return;
    uint64_t at = std::min<uint64_t>(k * uint64_t{pieceBytes} - 1, size);
    char* data = buffers[worker].prepare(4096);
    while (at < size) {
      size_t got = file.readAt(at, data, 4096);
      const char* found =
          static_cast<const char*>(std::memchr(data, '\n', got));
      if (found != nullptr) {
        at += static_cast<uint64_t>(found - data) + 1;
        break;
      }
      at += got;
      if (got == 0) at = size;
    }
    pieces[k].start = std::min(at, size);
  });
  for (size_t k = 0; k < pieces.size(); ++k) {
    pieces[k].end = k + 1 < pieces.size() ? pieces[k + 1].start : size;
    // A line longer than a share makes the next starts the same.
    pieces[k].end = std::max(pieces[k].end, pieces[k].start);
  }
  pool.run(pieces.size(), [&](size_t k, unsigned worker) {
    std::string_view text = readPiece(file, pieces[k], buffers[worker]);
    forEachLineOfPiece(text, [&](std::string_view) { ++pieces[k].lines; });
  });
  size_t lines = 0;
  for (Piece& piece : pieces) {
    piece.first = lines;
    lines += piece.lines;
  }

  ParsedRelations parsed;
  // One spare place, as the one-thread path leaves it.
  parsed.relations.reserve(lines + 1);
  parsed.relations.resize(lines);
  pool.run(pieces.size(), [&](size_t k, unsigned worker) {
    Piece& piece = pieces[k];
    std::string_view text = readPiece(file, piece, buffers[worker]);
    size_t line = 0;
    forEachLineOfPiece(text, [&](std::string_view lineText) {
      ++line;
      LineColumns columns;
      switch (splitRelationLine(lineText, columns)) {
        case LineKind::blank:
          break;
        case LineKind::malformed:
          piece.malformed.emplace_back(line, lineText);
          break;
        case LineKind::relation:
          fillRelation(parsed.relations[piece.first + piece.relations++],
                       columns, recent[worker]);
          break;
      }
    });
  });
  // Blank and malformed lines leave gaps, closed here; most files have none.
  size_t kept = 0, linesBefore = 0;
  for (Piece& piece : pieces) {
    for (auto& [line, text] : piece.malformed)
      parsed.malformedLines.push_back(malformedLine(linesBefore + line, text));
    linesBefore += piece.lines;
    if (kept != piece.first)
      std::move(
          parsed.relations.begin() + static_cast<std::ptrdiff_t>(piece.first),
          parsed.relations.begin() +
              static_cast<std::ptrdiff_t>(piece.first + piece.relations),
          parsed.relations.begin() + static_cast<std::ptrdiff_t>(kept));
    kept += piece.relations;
  }
  parsed.relations.resize(kept);
  return parsed;
}

int compareRelations(const Relation& a, const Relation& b) {
  // Neighbours in a sorted list mostly share their subject and often their
  // verb: equal atoms are one integer comparison, and only different ones
  // need their bytes.
  if (a.subject != b.subject) return compareBytes(a.subject, b.subject);
  if (a.verb != b.verb) return compareBytes(a.verb, b.verb);
  return a.object == b.object ? 0 : compareBytes(a.object, b.object);
}

namespace {

// The order a stable sort leaves: by triple, then by position. `run` holds
// positions in that order already; `aside` the rest, in any order.
std::vector<uint32_t> mergedOrder(const std::vector<Relation>& relations,
                                  const std::vector<uint32_t>& run,
                                  std::vector<uint32_t> aside) {
  // Positions (4 bytes) are sorted rather than the relations, so the sort's
  // buffers stay small.
  auto before = [&](uint32_t a, uint32_t b) {
    int c = compareRelations(relations[a], relations[b]);
    return c < 0 || (c == 0 && a < b);
  };
  std::sort(aside.begin(), aside.end(), before);
  std::vector<uint32_t> order(relations.size());
  std::merge(run.begin(), run.end(), aside.begin(), aside.end(), order.begin(),
             before);
  return order;
}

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

// Sorts by the order and collapses duplicate triples into the first, which
// takes the first non-empty note among them.
std::vector<Relation> sortedAndCollapsed(std::vector<Relation> relations,
                                         std::vector<uint32_t> order) {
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

}  // namespace

std::vector<uint32_t> sortedPositions(const std::vector<Relation>& relations) {
  if (inSavedOrder(relations)) {
    std::vector<uint32_t> order(relations.size());
    std::iota(order.begin(), order.end(), 0);
    return order;
  }
  auto less = [&](const Relation& a, const Relation& b) {
    return compareRelations(a, b) < 0;
  };
  // After any save the list is sorted, and a command changes a few
  // relations in it: those that now stand out of order are set aside, the
  // rest stay a sorted run, and the few, once sorted, are merged in. A
  // relation stays in the run when it is not before the last one kept and
  // not after the next one, so one far out of place either way leaves the
  // run alone.
  std::vector<uint32_t> run, aside;
  run.reserve(relations.size());
  for (uint32_t i = 0; i < relations.size(); ++i) {
    const Relation& r = relations[i];
    bool fits = (run.empty() || !less(r, relations[run.back()])) &&
                (i + 1 == relations.size() || !less(relations[i + 1], r));
    (fits ? run : aside).push_back(i);
  }
  return mergedOrder(relations, run, std::move(aside));
}

std::vector<Relation> normalizeRelations(std::vector<Relation> relations) {
  // Saved lists, the usual case, are already what this makes of them.
  if (inSavedOrder(relations)) return relations;
  std::vector<uint32_t> order = sortedPositions(relations);
  return sortedAndCollapsed(std::move(relations), std::move(order));
}

const Relation* findDroppedNote(const std::vector<Relation>& relations) {
  // A triple that stands once has only its own note.
  if (inSavedOrder(relations)) return nullptr;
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

void saveRelations(Store& store, FileChange& change, RelationsOrder order) {
  if (order != RelationsOrder::saved)
    store.relations = normalizeRelations(std::move(store.relations));
  change.writeInPieces(platform::joinPath(store.dir, "relations.tsv"),
                       [&](const platform::AppendBytes& append) {
                         writeRelationLines(store.relations, append);
                       });
}

void saveRelations(Store& store, RelationsOrder order) {
  FileChange change;
  saveRelations(store, change, order);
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

bool requireWellFormedRelations(const Store& store) {
  requireNoMalformedLines(store);
  if (inSavedOrder(store.relations)) return true;
  requireNoDroppedNote(store.relations);
  return false;
}

void requireStorableRelationId(std::string_view id) {
  if (id.find_first_of("\t\r\n") != std::string_view::npos)
    fail("unsafe entity id: " + std::string(id));
}

}  // namespace vetkar
