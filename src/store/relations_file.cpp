#include "store/relations_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/error.h"
#include "core/relation_text.h"
#include "core/short_bytes.h"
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
  bool noteHasTab = false;  // a fourth tab, in the note
};

// Whether trim(text) is empty. A field mostly starts with a letter, and
// then its first byte tells.
bool isBlank(std::string_view text) {
  for (char c : text)
    if (!isSpace(c)) return false;
  return true;
}

// The columns of a line whose first four tabs are at these places (npos
// where it has fewer). Inlined into the loop over a piece's lines, where it
// runs once a line.
[[gnu::always_inline]] inline LineKind splitAtTabs(
    std::string_view line, size_t firstTab, size_t secondTab, size_t thirdTab,
    size_t fourthTab, LineColumns& columns) {
  constexpr size_t npos = std::string_view::npos;
  if (secondTab == npos)
    return isBlank(line) ? LineKind::blank : LineKind::malformed;
  const char* data = line.data();
  columns.subject = {data, firstTab};
  columns.verb = {data + firstTab + 1, secondTab - firstTab - 1};
  size_t objectEnd = thirdTab == npos ? line.size() : thirdTab;
  columns.object = {data + secondTab + 1, objectEnd - secondTab - 1};
  // A field that is blank makes the line malformed, unless the whole line
  // is blank (tabs are blanks too).
  if (isBlank(columns.subject) || isBlank(columns.verb) ||
      isBlank(columns.object))
    return isBlank(line) ? LineKind::blank : LineKind::malformed;
  columns.hasNote = thirdTab != npos;
  if (columns.hasNote) {
    columns.rest = line.substr(thirdTab + 1);
    columns.noteHasTab = fourthTab != npos;
  }
  return LineKind::relation;
}

LineKind splitRelationLine(std::string_view line, LineColumns& columns) {
  constexpr size_t npos = std::string_view::npos;
  size_t tabs[4];
  size_t from = 0;
  for (size_t& tab : tabs) {
    tab = from == npos ? npos : line.find('\t', from);
    from = tab == npos ? npos : tab + 1;
  }
  return splitAtTabs(line, tabs[0], tabs[1], tabs[2], tabs[3], columns);
}

void fillRelation(Relation& relation, const LineColumns& columns,
                  RecentAtoms& recent) {
  relation.subject = recent.subject(columns.subject);
  relation.verb = recent.verb(columns.verb);
  relation.object = columns.object;
  if (columns.hasNote) {
    if (!columns.noteHasTab) {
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

LineProblem malformedLine(size_t lineNumber, std::string_view line) {
  return {lineNumber,
          "line " + std::to_string(lineNumber) + ": " + std::string(line)};
}

#if !defined(__SSE2__)
// 0x80 in every byte of `word` below 14, 0 in the others: tab, line feed
// and carriage return are among them, and the other control bytes below 14
// seldom stand in a text. One test instead of one for each of the three.
uint64_t bytesBelow14(uint64_t word) {
  constexpr uint64_t kLow = 0x7f7f7f7f7f7f7f7fULL;
  // A byte's low seven bits plus 0x72 reach 0x80 from 14 on, and never
  // carry into the next byte.
  return ~(((word & kLow) + 0x7272727272727272ULL) | word | kLow);
}
#endif

// Calls onLine(line, tabs) for each line of a piece that ends just after a
// "\n" or at the end of the file, split as LineReader splits, with the
// places of the line's first four tabs (npos where it has fewer). The empty
// rest after its last break belongs to the next piece; at the end of the file
// it is blank and counts for nothing. One pass finds the breaks and the tabs,
// many bytes at a time.
template <typename OnLine>
void forEachLineOfPiece(std::string_view text, OnLine&& onLine) {
  constexpr size_t npos = std::string_view::npos;
  const char* data = text.data();
  size_t size = text.size();
  size_t start = 0;
  while (start < size) {
    size_t tabs[4] = {npos, npos, npos, npos};
    size_t found = 0;
    size_t end = npos;
    // Returns whether the byte at `at` ends the line.
    auto look = [&](size_t at) {
      char c = data[at];
      if (c == '\t') {
        if (found < 4) tabs[found++] = at - start;
        return false;
      }
      if (c != '\n' && c != '\r') return false;
      end = at;
      return true;
    };
    size_t at = start;
#if defined(__SSE2__)
    // Sixteen bytes at a time: one mask of the tabs and one of the breaks,
    // and the line ends at the first break.
    const __m128i tab = _mm_set1_epi8('\t'), lineFeed = _mm_set1_epi8('\n'),
                  carriageReturn = _mm_set1_epi8('\r');
    auto noteTabs = [&](unsigned bits, size_t from) {
      for (; bits != 0 && found < 4; bits &= bits - 1)
        tabs[found++] = from + static_cast<size_t>(std::countr_zero(bits));
    };
    for (; at + 16 <= size; at += 16) {
      __m128i block =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      unsigned breaks = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed),
                       _mm_cmpeq_epi8(block, carriageReturn))));
      unsigned tabBits =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, tab)));
      if (breaks != 0) {
        unsigned first = static_cast<unsigned>(std::countr_zero(breaks));
        noteTabs(tabBits & ((1u << first) - 1), at - start);
        end = at + first;
        break;
      }
      noteTabs(tabBits, at - start);
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
      for (; end == npos && at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        uint64_t hits = bytesBelow14(word);
        for (; hits != 0; hits &= hits - 1)
          if (look(at + static_cast<size_t>(std::countr_zero(hits) >> 3)))
            break;
      }
    }
#endif
    for (; end == npos && at < size; ++at) look(at);
    if (end == npos) {
      onLine(text.substr(start), tabs);
      return;
    }
    onLine(text.substr(start, end - start), tabs);
    start = end + 1;
    if (data[end] == '\r' && start < size && data[start] == '\n') ++start;
  }
}

// a == b and compareBytes(a, b) for the short fields of a line, eight bytes
// at a time in line: a call to the library for each field, three of them a
// line, costs more than the comparison.
[[gnu::always_inline]] inline bool sameBytes(std::string_view a,
                                             std::string_view b) {
  return a.size() == b.size() && sameShortBytes(a.data(), b.data(), a.size());
}

[[gnu::always_inline]] inline int compareFields(std::string_view a,
                                                std::string_view b) {
  if constexpr (std::endian::native != std::endian::little)
    return compareBytes(a, b);
  size_t common = std::min(a.size(), b.size());
  size_t at = 0;
  // Byte-swapped, the first byte is the most significant.
  auto differ = [](uint64_t x, uint64_t y) {
    return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  };
  for (; at + 8 <= common; at += 8) {
    uint64_t x = load64(a.data() + at), y = load64(b.data() + at);
    if (x != y) return differ(x, y);
  }
  // The rest in one load that overlaps bytes already found equal.
  if (at < common && common >= 8) {
    uint64_t x = load64(a.data() + common - 8),
             y = load64(b.data() + common - 8);
    if (x != y) return differ(x, y);
    at = common;
  }
  for (; at < common; ++at)
    if (a[at] != b[at])
      return static_cast<unsigned char>(a[at]) <
                     static_cast<unsigned char>(b[at])
                 ? -1
                 : 1;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

Atom RecentAtoms::subject(std::string_view text) {
  if (lastSubject_ != text) lastSubject_ = text;
  return lastSubject_;
}

Atom RecentAtoms::verb(std::string_view text) {
  // A verb is never empty.
  size_t place = (text.size() * 7 + static_cast<unsigned char>(text.front()) +
                  3 * static_cast<unsigned char>(text.back())) %
                 kVerbs;
  if (!sameBytes(verbTexts_[place], text)) {
    verbs_[place] = text;
    verbTexts_[place] = verbs_[place].view();
  }
  return verbs_[place];
}

namespace {

// The relations of a stretch of lines, filled a few dozen lines at a time:
// their ids and notes are looked up in the atom table together, so that one
// line's wait for memory overlaps the others'. The views it is given must
// stay valid until flush().
class RelationBatch {
 public:
  RelationBatch(std::vector<Relation>& relations, RecentAtoms& recent)
      : relations_(relations), recent_(recent) {}

  void add(const LineColumns& columns) {
    size_t at = relations_.size();
    Relation& relation = relations_.emplace_back();
    std::string_view previousVerb = lastVerbText_;
    bool sameVerb = sameBytes(columns.verb, previousVerb);
    if (!sameVerb) {
      lastVerbText_ = columns.verb;
      lastVerb_ = recent_.verb(columns.verb);
    }
    relation.verb = lastVerb_;
    // A sorted file mostly repeats the subject of the line before: that
    // line's atom is copied once it is known.
    bool same = haveLastSubject_ && sameBytes(columns.subject, lastSubject_);
    if (ascending_ && haveLastSubject_) {
      // The line's fields against the last relation's, while both are in
      // hand: a saved file's order is found out on the way.
      int c = same ? 0 : compareFields(lastSubject_, columns.subject);
      if (c == 0)
        c = sameVerb ? compareFields(lastObject_, columns.object)
                     : compareFields(previousVerb, columns.verb);
      ascending_ = c < 0;
    }
    lastObject_ = columns.object;
    sameSubject_[at - batchStart_] = same;
    if (!same) want(columns.subject, at, &Relation::subject);
    lastSubject_ = columns.subject;
    haveLastSubject_ = true;
    want(columns.object, at, &Relation::object);
    if (columns.hasNote) {
      if (!columns.noteHasTab) {
        notes_[noted_] = trim(columns.rest);
        notedAt_[noted_] = at;
        ++noted_;
      } else {
        // The pieces from the fourth on, joined with spaces: a tab inside a
        // hand-written note reads back as a space.
        std::string note(columns.rest);
        std::replace(note.begin(), note.end(), '\t', ' ');
        relation.note = trim(note);
      }
    }
    if (relations_.size() - batchStart_ == kLines) flush();
  }

  void flush() {
    std::span<Atom> atoms(atoms_.data(), wanted_);
    Atom::makeMany(std::span<const std::string_view>(texts_.data(), wanted_),
                   atoms);
    for (size_t k = 0; k < wanted_; ++k)
      relations_[targets_[k].relation].*targets_[k].field = atoms[k];
    // Apart from the ids: nearly every note is its own.
    std::span<Atom> noteAtoms(atoms_.data(), noted_);
    Atom::makeMany(std::span<const std::string_view>(notes_.data(), noted_),
                   noteAtoms, AtomUse::seldom);
    for (size_t k = 0; k < noted_; ++k)
      relations_[notedAt_[k]].note = noteAtoms[k];
    noted_ = 0;
    for (size_t at = batchStart_; at < relations_.size(); ++at)
      if (sameSubject_[at - batchStart_])
        relations_[at].subject = relations_[at - 1].subject;
    wanted_ = 0;
    batchStart_ = relations_.size();
  }

  // Whether every relation added so far comes after the one before it in
  // saved order (see store/relation_order.h).
  bool ascending() const { return ascending_; }

 private:
  // Enough that the steps of makeMany, which start and end some strings
  // apart, mostly overlap, for the notes too: a fifth of the lines or fewer
  // have one.
  static constexpr size_t kLines = 512;
  // Up to two ids a line, subject and object; notes have arrays of their
  // own.
  static constexpr size_t kTexts = 2 * kLines;
  struct Target {
    size_t relation;
    Atom Relation::*field;
  };

  void want(std::string_view text, size_t relation, Atom Relation::*field) {
    texts_[wanted_] = text;
    targets_[wanted_] = {relation, field};
    ++wanted_;
  }

  std::vector<Relation>& relations_;
  RecentAtoms& recent_;
  size_t batchStart_ = relations_.size();
  std::string_view lastSubject_;
  bool haveLastSubject_ = false;
  // A verb is never empty, so the empty view matches no line.
  std::string_view lastVerbText_;
  Atom lastVerb_;
  // The last relation's object, for the order.
  std::string_view lastObject_;
  bool ascending_ = true;
  size_t wanted_ = 0;
  std::array<std::string_view, kTexts> texts_;
  std::array<Target, kTexts> targets_;
  std::array<Atom, kTexts> atoms_;
  size_t noted_ = 0;
  std::array<std::string_view, kLines> notes_;
  std::array<size_t, kLines> notedAt_;
  std::array<bool, kLines> sameSubject_{};
};

// A stretch of relations.tsv from just after a "\n" to just after a later
// one (or the end), parsed by one thread into lists of its own.
struct Piece {
  uint64_t start = 0, end = 0;
  size_t lines = 0;
  std::vector<Relation> relations;
  std::vector<std::pair<size_t, std::string>> malformed;  // line, text
  bool ascending = true;  // the relations, each after the one before
  // Every line is what a save writes for its relation, and there is no
  // other line.
  bool exact = true;
  bool parsed = false;
};

std::string_view readPiece(const platform::RandomAccessFile& file,
                           const Piece& piece, platform::ReadBuffer& buffer) {
  size_t length = static_cast<size_t>(piece.end - piece.start);
  char* data = buffer.prepare(length);
  size_t got = file.readAt(piece.start, data, length);
  buffer.setSize(got);
  return buffer.text();
}

void parsePiece(std::string_view text, Piece& piece, RecentAtoms& recent) {
  // Enough for lines of 32 bytes, shorter than most, so the list seldom
  // grows while it is filled.
  piece.relations.reserve(text.size() / 32 + 16);
  RelationBatch batch(piece.relations, recent);
  const char* textEnd = text.data() + text.size();
  forEachLineOfPiece(text, [&](std::string_view line, const size_t* tabs) {
    ++piece.lines;
    LineColumns columns;
    switch (splitAtTabs(line, tabs[0], tabs[1], tabs[2], tabs[3], columns)) {
      case LineKind::blank:
        piece.exact = false;
        break;
      case LineKind::malformed:
        piece.malformed.emplace_back(piece.lines, line);
        piece.exact = false;
        break;
      case LineKind::relation: {
        // Subject, verb and object are kept as they stand; a note is
        // trimmed and loses its tabs, and a save ends each line with "\n".
        const char* after = line.data() + line.size();
        bool exact = after != textEnd && *after == '\n';
        if (columns.hasNote)
          exact = exact && !columns.noteHasTab && !columns.rest.empty() &&
                  !isSpace(columns.rest.front()) &&
                  !isSpace(columns.rest.back());
        piece.exact = piece.exact && exact;
        batch.add(columns);
        break;
      }
    }
  });
  batch.flush();
  piece.ascending = batch.ascending();
}

// Takes the parsed pieces, in file order, into one list.
class PieceJoiner {
 public:
  PieceJoiner(std::vector<Piece>& pieces, uint64_t fileSize)
      : pieces_(pieces), fileSize_(fileSize) {}

  // Piece k is parsed: it and every parsed piece after it that now follows
  // a joined one are taken, so only the pieces in hand are held apart.
  // Returns the first piece not yet joined.
  size_t parsed(size_t k) {
    pieces_[k].parsed = true;
    while (next_ < pieces_.size() && pieces_[next_].parsed) take(next_++);
    return next_;
  }

  // `settled`: whether a later change of the file is bound to change its
  // stamp; lines are only ever copied from such a file.
  ParsedRelations finish(const platform::FileStamp& stamp, bool settled) {
    if (parsed_.inSavedOrder && settled)
      parsed_.savedLines.stamp = stamp;
    else
      parsed_.savedLines = SavedLines();
    return std::move(parsed_);
  }

 private:
  void take(size_t k) {
    Piece& piece = pieces_[k];
    for (auto& [line, text] : piece.malformed)
      parsed_.malformedLines.push_back(
          malformedLine(linesBefore_ + line, text));
    linesBefore_ += piece.lines;
    bytesBefore_ += piece.end - piece.start;
    std::vector<Relation>& all = parsed_.relations;
    // The order across the seam: the last relation so far against the
    // piece's first, which no thread saw together.
    if (parsed_.inSavedOrder && !piece.relations.empty())
      parsed_.inSavedOrder =
          piece.ascending &&
          (all.empty() ||
           compareRelations(all.back(), piece.relations.front()) < 0);
    if (piece.exact && !piece.relations.empty())
      parsed_.savedLines.stretches.push_back(
          {piece.start, piece.end, all.size(), piece.relations.size(),
           piece.relations.front(), piece.relations.back()});
    size_t needed = all.size() + piece.relations.size();
    if (needed > all.capacity()) {
      // Sized once from what the lines so far hold, with room to spare:
      // growing a list of a million relations would, for a moment, hold it
      // twice. The part never written is never touched.
      double perByte = static_cast<double>(needed) /
                       static_cast<double>(std::max<uint64_t>(bytesBefore_, 1));
      size_t estimate = static_cast<size_t>(
          perByte * 1.25 * static_cast<double>(fileSize_) + 16);
      all.reserve(std::max(estimate, needed + needed / 2));
    }
    all.insert(all.end(), piece.relations.begin(), piece.relations.end());
    std::vector<Relation>().swap(piece.relations);
    piece.malformed.clear();
  }

  std::vector<Piece>& pieces_;
  uint64_t fileSize_;
  size_t next_ = 0;
  size_t linesBefore_ = 0;
  uint64_t bytesBefore_ = 0;
  ParsedRelations parsed_;
};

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
    case LineKind::relation: {
      std::vector<Relation>& all = parsed_.relations;
      fillRelation(all.emplace_back(), columns, recent_);
      if (parsed_.inSavedOrder && all.size() > 1)
        parsed_.inSavedOrder =
            compareRelations(all[all.size() - 2], all.back()) < 0;
      return;
    }
  }
}

ParsedRelations readRelationsFile(const std::string& path) {
  return readRelationsFile(path, 1, 0);
}

namespace {

// Files are stamped by a clock that moves in ticks, two seconds on some
// file systems: a write of the same size in the tick of the one before
// leaves the stamp as it was. Only a file last written some ticks before
// it was read has a stamp that any later write must change.
constexpr std::chrono::seconds kSettled{3};

bool settledStamp(const platform::FileStamp& stamp) {
  int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  // A time ahead of the clock settles nothing either.
  return now - stamp.modified >= std::chrono::nanoseconds(kSettled).count();
}

}  // namespace

struct RelationsPieces::State {
  State(const std::string& path, unsigned threads, size_t pieceBytes)
      : file(path),
        stamp(file.stamp()),
        settled(settledStamp(stamp)),
        size(file.size()),
        threads(std::max(threads, 1u)),
        pieceBytes(pieceBytes),
        joiner(pieces, size) {}

  // Where the line that holds byte `at` ends: just after its "\n", or the
  // end of the file.
  uint64_t lineEndAfter(uint64_t at, platform::ReadBuffer& buffer) const {
    char* data = buffer.prepare(4096);
    while (at < size) {
      size_t got = file.readAt(at, data, 4096);
      const char* found =
          static_cast<const char*>(std::memchr(data, '\n', got));
      if (found != nullptr) return at + static_cast<uint64_t>(found - data) + 1;
      if (got == 0) break;
      at += got;
    }
    return size;
  }

  void parse(size_t k, unsigned worker) {
    // A piece starts after the first "\n" at or after the byte before its
    // share, the first one at the start of the file, and ends where the
    // next one starts. A line longer than a share leaves the pieces it
    // covers empty.
    Piece& piece = pieces[k];
    platform::ReadBuffer& buffer = buffers[worker];
    piece.start =
        k == 0 ? 0 : lineEndAfter(k * uint64_t{pieceBytes} - 1, buffer);
    piece.end = k + 1 == pieces.size()
                    ? size
                    : lineEndAfter((k + 1) * uint64_t{pieceBytes} - 1, buffer);
    piece.end = std::max(piece.end, piece.start);
    parsePiece(readPiece(file, piece, buffer), piece, recent[worker]);
  }

  platform::RandomAccessFile file;
  platform::FileStamp stamp;  // taken before the first read
  bool settled;
  uint64_t size;
  unsigned threads;
  size_t pieceBytes;
  std::vector<Piece> pieces;
  std::vector<platform::ReadBuffer> buffers;
  std::vector<RecentAtoms> recent;
  std::function<void()> progress;

  std::mutex mutex;
  PieceJoiner joiner;
  size_t handedOut = 0;  // pieces given to a thread
  size_t joined = 0;     // the first piece not yet joined
  size_t ahead = 0;
  size_t failedPiece = 0;
  std::exception_ptr failure;
};

RelationsPieces::RelationsPieces(const std::string& path, unsigned threads,
                                 size_t pieceBytes)
    : state_(std::make_unique<State>(path, threads, pieceBytes)) {
  State& s = *state_;
  unsigned worth = s.threads;
  if (s.pieceBytes == 0) {
    // A small file is not worth the threads. Every thread holds the piece
    // it parses while the entities load beside it: small pieces keep that
    // little.
    constexpr uint64_t kLeast = 64 << 10, kMost = 256 << 10;
    worth = static_cast<unsigned>(
        std::clamp<uint64_t>((s.size + kLeast - 1) / kLeast, 1, s.threads));
    s.pieceBytes = static_cast<size_t>(
        std::clamp<uint64_t>(s.size / (4 * uint64_t{worth}), kLeast, kMost));
  }
  size_t count =
      static_cast<size_t>((s.size + s.pieceBytes - 1) / s.pieceBytes);
  s.pieces.resize(std::max<size_t>(count, 1));
  s.buffers.resize(s.threads);
  s.recent.resize(s.threads);
  s.ahead = 2 * size_t{worth};
  worth_ = worth;
}

RelationsPieces::~RelationsPieces() = default;

void RelationsPieces::onProgress(std::function<void()> progress) {
  state_->progress = std::move(progress);
}

RelationsPieces::Turn RelationsPieces::ready() {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.failure || s.handedOut == s.pieces.size()) return Turn::none;
  return s.handedOut < s.joined + s.ahead ? Turn::took : Turn::later;
}

RelationsPieces::Turn RelationsPieces::parseNext(unsigned worker) {
  State& s = *state_;
  size_t k = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.failure || s.handedOut == s.pieces.size()) return Turn::none;
    if (s.handedOut >= s.joined + s.ahead) return Turn::later;
    k = s.handedOut++;
  }
  std::exception_ptr failure;
  try {
    s.parse(k, worker);
  } catch (...) {
    failure = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (failure) {
      // The pieces after it are no longer joined, nor handed out.
      if (!s.failure || k < s.failedPiece) {
        s.failure = failure;
        s.failedPiece = k;
      }
    } else if (!s.failure) {
      s.joined = s.joiner.parsed(k);
    }
  }
  if (s.progress) s.progress();
  return Turn::took;
}

ParsedRelations RelationsPieces::finish() {
  if (state_->failure) std::rethrow_exception(state_->failure);
  return state_->joiner.finish(state_->stamp, state_->settled);
}

ParsedRelations readRelationsFile(const std::string& path, unsigned threads,
                                  size_t pieceBytes) {
  RelationsPieces pieces(path, std::max(threads, 1u), pieceBytes);
  WorkerPool pool(pieces.threadsWorth());
  std::mutex mutex;
  std::condition_variable moved;
  pieces.onProgress([&] {
    std::lock_guard<std::mutex> lock(mutex);
    moved.notify_all();
  });
  pool.run(pool.size(), [&](size_t, unsigned worker) {
    while (true) {
      RelationsPieces::Turn turn = pieces.parseNext(worker);
      if (turn == RelationsPieces::Turn::none) return;
      if (turn == RelationsPieces::Turn::later) {
        std::unique_lock<std::mutex> lock(mutex);
        moved.wait(lock, [&] {
          return pieces.ready() != RelationsPieces::Turn::later;
        });
      }
    }
  });
  return pieces.finish();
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

std::vector<LineSource> lineSources(const std::vector<Relation>& relations,
                                    const SavedLines& saved,
                                    const RelationsChange& changed) {
  const std::vector<SavedStretch>& stretches = saved.stretches;
  // A stretch is spoiled by a relation of its own that went, and by one put
  // in whose triple falls within its range: that one may have taken the
  // place of one of its relations with the same triple.
  std::vector<bool> spoiled(stretches.size(), false);
  auto byFirst = [](size_t position, const SavedStretch& stretch) {
    return position < stretch.first;
  };
  auto spoil = [&](const std::vector<size_t>& positions) {
    for (size_t position : positions) {
      auto after = std::upper_bound(stretches.begin(), stretches.end(),
                                    position, byFirst);
      if (after == stretches.begin()) continue;
      const SavedStretch& stretch = *std::prev(after);
      if (position < stretch.first + stretch.count)
        spoiled[static_cast<size_t>(std::prev(after) - stretches.begin())] =
            true;
    }
  };
  spoil(changed.gone);
  spoil(changed.renoted);
  for (const Relation& relation : changed.added) {
    auto holder = std::partition_point(
        stretches.begin(), stretches.end(), [&](const SavedStretch& stretch) {
          return compareRelations(stretch.lastRelation, relation) < 0;
        });
    if (holder != stretches.end() &&
        compareRelations(holder->firstRelation, relation) <= 0)
      spoiled[static_cast<size_t>(holder - stretches.begin())] = true;
  }
  // Every relation of an unspoiled stretch is in the list, in order, so when
  // its first and last stand `count` apart nothing came in between them.
  std::vector<LineSource> sources;
  size_t next = 0;
  // With nothing put in, every kept relation stands where it was loaded,
  // moved up by the gone ones before it, so a spoiled stretch's kept lines
  // are found by counting. Its first or last line, when kept, shows the
  // count is right.
  auto withHoles = [&](const SavedStretch& stretch, LineSource& copy) {
    auto linesOf = [&](const std::vector<size_t>& positions,
                       std::vector<size_t>& lines) {
      const auto begin =
          std::lower_bound(positions.begin(), positions.end(), stretch.first);
      for (auto from = begin;
           from != positions.end() && *from < stretch.first + stretch.count;
           ++from)
        lines.push_back(*from - stretch.first);
      return static_cast<size_t>(begin - positions.begin());
    };
    const size_t goneBefore = linesOf(changed.gone, copy.leftOut);
    linesOf(changed.renoted, copy.formatted);
    const size_t kept = stretch.count - copy.leftOut.size();
    const bool firstKept = copy.leftOut.empty() || copy.leftOut.front() != 0;
    const bool lastKept =
        copy.leftOut.empty() || copy.leftOut.back() != stretch.count - 1;
    const size_t at = stretch.first - goneBefore;
    if (kept == 0 || (!firstKept && !lastKept) || at < next ||
        kept > relations.size() - at)
      return false;
    if (firstKept && !sameTriple(relations[at], stretch.firstRelation))
      return false;
    if (lastKept && !sameTriple(relations[at + kept - 1], stretch.lastRelation))
      return false;
    copy.copied = true;
    copy.first = at;
    copy.last = at + kept;
    copy.start = stretch.start;
    copy.end = stretch.end;
    return true;
  };
  for (size_t k = 0; k < stretches.size(); ++k) {
    const SavedStretch& stretch = stretches[k];
    if (spoiled[k]) {
      LineSource copy;
      if (!changed.added.empty() || !withHoles(stretch, copy)) continue;
      if (next < copy.first) sources.push_back({false, next, copy.first});
      next = copy.last;
      sources.push_back(std::move(copy));
      continue;
    }
    const Relation& first = stretch.firstRelation;
    size_t at =
        triplePosition(relations, first.subject, first.verb, first.object);
    if (at < next || stretch.count > relations.size() - at ||
        !(relations[at] == first) ||
        !(relations[at + stretch.count - 1] == stretch.lastRelation))
      continue;
    if (next < at) sources.push_back({false, next, at});
    LineSource copy;
    copy.copied = true;
    copy.first = at;
    copy.last = at + stretch.count;
    copy.start = stretch.start;
    copy.end = stretch.end;
    sources.push_back(copy);
    next = copy.last;
  }
  if (next < relations.size())
    sources.push_back({false, next, relations.size()});
  return sources;
}

RelationsSave planRelationsSave(Store& store, const RelationsChange* changed) {
  RelationsSave save;
  if (changed != nullptr && !store.savedLines.stretches.empty()) {
    // The file the load read, if it still is what it was then.
    try {
      auto saved = std::make_shared<platform::RandomAccessFile>(
          platform::joinPath(store.dir, "relations.tsv"));
      if (saved->stamp() == store.savedLines.stamp) save.saved = saved;
    } catch (const IoError&) {
    }
  }
  if (save.saved)
    save.sources = lineSources(store.relations, store.savedLines, *changed);
  else
    save.sources = {{false, 0, store.relations.size()}};
  store.savedLines = SavedLines();
  return save;
}

void writeRelationsSave(const std::vector<Relation>& relations,
                        const RelationsSave& save,
                        const platform::AppendBytes& append, unsigned threads) {
  writeRelationLines(relations, save.sources, save.saved.get(), append,
                     threads);
}

void saveRelations(Store& store, FileChange& change, RelationsOrder order,
                   const RelationsChange* changed) {
  if (order != RelationsOrder::saved)
    store.relations = normalizeRelations(std::move(store.relations));
  store.relationsInSavedOrder = true;
  RelationsSave save = planRelationsSave(store, changed);
  change.writeInPieces(platform::joinPath(store.dir, "relations.tsv"),
                       [&](const platform::AppendBytes& append) {
                         writeRelationsSave(store.relations, save, append,
                                            loadingThreads());
                       });
}

void saveRelations(Store& store, RelationsOrder order,
                   const RelationsChange* changed) {
  FileChange change;
  saveRelations(store, change, order, changed);
  change.commit();
}

void requireNoMalformedLines(const Store& store) {
  if (!store.malformedLines.empty())
    fail("relations.tsv has malformed lines (run lint): " +
         store.malformedLines.front().message);
}

void requireNoDroppedNote(const std::vector<Relation>& relations) {
  if (const Relation* r = findDroppedNote(relations))
    fail("relations.tsv holds " + relationText(*r) +
         " twice with different notes (keep one, run lint)");
}

bool requireWellFormedRelations(const Store& store) {
  requireNoMalformedLines(store);
  // The load saw the order while it had each line in hand.
  if (store.relationsInSavedOrder || inSavedOrder(store.relations)) return true;
  requireNoDroppedNote(store.relations);
  return false;
}

void requireStorableRelationId(std::string_view id) {
  if (id.find_first_of("\t\r\n") != std::string_view::npos)
    fail("unsafe entity id: " + std::string(id));
}

}  // namespace vetkar
