#pragma once

// relations.tsv: one relation per line, subject TAB verb TAB object and an
// optional TAB note. Written sorted by (subject, verb, object) without
// duplicate triples.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/file_change.h"
#include "store/relation_lines.h"

namespace vetkar {

struct ParsedRelations {
  std::vector<Relation> relations;
  std::vector<LineProblem> malformedLines;  // "line <n>: <line>"
  // Whether `relations` is in saved order (see store/relation_order.h):
  // each line's triple after the one before, no triple twice. Malformed and
  // blank lines are not relations and do not count.
  bool inSavedOrder = true;
  // Only from readRelationsFile and RelationsPieces, and only in saved
  // order.
  SavedLines savedLines;
};

// The atoms of the lines one thread parses. A sorted file mostly repeats
// the subject of the line before, and a directory has a handful of verbs:
// remembering those saves most lookups in the table shared by every thread.
class RecentAtoms {
 public:
  Atom subject(std::string_view text);
  Atom verb(std::string_view text);

 private:
  // Verbs by their length and their first and last bytes, which tell a
  // directory's verbs apart; a verb whose place another holds takes it.
  static constexpr size_t kVerbs = 64;
  Atom lastSubject_;
  std::array<Atom, kVerbs> verbs_;
  // Their bytes, which never move: compared without a lookup of each atom.
  std::array<std::string_view, kVerbs> verbTexts_;
};

// Never fails: unreadable lines become messages.
ParsedRelations parseRelations(std::string_view text);

// parseRelations for a text that arrives in blocks, which is never held
// whole. Feeding the blocks of a text gives what parseRelations gives for
// the text.
class RelationsParser {
 public:
  // Makes room for this many relations at once: growing a list of a million
  // relations would, for a moment, hold it twice.
  void reserve(size_t relations) { parsed_.relations.reserve(relations); }
  void feed(std::string_view block);
  ParsedRelations finish();

 private:
  void parseLine(std::string_view line);
  BlockLineReader lines_;
  RecentAtoms recent_;
  ParsedRelations parsed_;
  size_t lineNumber_ = 0;
};

// Reads and parses relations.tsv at `path` a block at a time. Raises IoError
// when it cannot be read.
ParsedRelations readRelationsFile(const std::string& path);
// The same with `threads` threads sharing out pieces of about `pieceBytes`
// (0: a size that suits the file, and one thread for a small file); the
// result is the same for any number and any size.
ParsedRelations readRelationsFile(const std::string& path, unsigned threads,
                                  size_t pieceBytes);

// relations.tsv shared out among threads in pieces cut after a "\n": each
// piece is read where it lies in the file, parsed into lists of its own and
// joined in file order as soon as the pieces before it are, so only the
// pieces in hand are held, never the whole file. The threads that take
// pieces may do other work between two of them. What finish() gives is
// what readRelationsFile gives, for any threads and any order of turns.
class RelationsPieces {
 public:
  // Opens the file (IoError when it cannot be). Up to `threads` threads,
  // numbered from 0, take pieces of about `pieceBytes` (0: a size that
  // suits the file).
  RelationsPieces(const std::string& path, unsigned threads, size_t pieceBytes);
  ~RelationsPieces();
  RelationsPieces(const RelationsPieces&) = delete;
  RelationsPieces& operator=(const RelationsPieces&) = delete;

  // How many of the threads the file is worth: a small one is not worth
  // them all.
  unsigned threadsWorth() const { return worth_; }

  enum class Turn {
    took,   // a piece was (or, from ready(), is there to be) taken
    later,  // every piece left is too far ahead of the first not joined
    none,   // no piece is left to take, or one failed
  };
  // Takes the next piece on thread `worker`. A thread held up on one piece
  // must not leave the others to parse the whole file into lists that wait
  // for it: at most twice the threads it is worth are parsed beyond the
  // first one not yet joined.
  Turn parseNext(unsigned worker);
  // What parseNext would answer now, without taking a piece.
  Turn ready();
  // Called, on the thread that took the piece, after each piece is parsed
  // or fails: a thread that heard `later` may look again.
  void onProgress(std::function<void()> progress);
  // The relations, once no piece is in hand; raises the failure of the
  // first piece that failed.
  ParsedRelations finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
  unsigned worth_ = 1;
};

// Orders by subject, verb, object in byte order; the note is not compared.
// Returns <0, 0 or >0.
int compareRelations(const Relation& a, const Relation& b);

// The positions of the relations in the order a stable sort by triple leaves
// them: of identical triples, the first in the list comes first.
std::vector<uint32_t> sortedPositions(const std::vector<Relation>& relations);

// Sorts stably and collapses duplicate triples into the first, which takes
// the first non-empty note among them. Works inside the list it is given.
std::vector<Relation> normalizeRelations(std::vector<Relation> relations);

// A relation whose note normalizeRelations would drop: one whose triple
// stands earlier in the list with another non-empty note, or nullptr. Git's
// line merge can leave such a pair behind.
const Relation* findDroppedNote(const std::vector<Relation>& relations);

// What a command knows of the Store's relations when it saves them: that
// they are still in saved order (see store/relation_order.h) saves the pass
// that would find it out.
enum class RelationsOrder { unknown, saved };

// What a command did to the relations as they were loaded: the positions,
// ascending, of those it removed or altered, and the relations it put in
// (moved, added or altered ones as they now are). Every other relation of
// the loaded list is in the list it saves, as it was.
struct RelationsChange {
  std::vector<size_t> gone;
  std::vector<Relation> added;
  // The positions, ascending, of relations that kept their places and
  // their triples, and only took another note: none of them is gone.
  std::vector<size_t> renoted;
};

// Normalizes the Store's relations and writes relations.tsv atomically.
// With what the command changed, the lines of relations it kept are copied
// from the file the load read, where they stand as a save writes them and
// the file is still as it was read.
void saveRelations(Store& store, RelationsOrder order = RelationsOrder::unknown,
                   const RelationsChange* changed = nullptr);
// The same as one part of a larger change, made when `change` is committed.
void saveRelations(Store& store, FileChange& change,
                   RelationsOrder order = RelationsOrder::unknown,
                   const RelationsChange* changed = nullptr);

// Where the lines of a save of the Store's relations come from, and the
// file the load read, opened, when some are copied from it (null when
// none is): shared, so that a write on another thread can hold it.
struct RelationsSave {
  std::vector<LineSource> sources;
  std::shared_ptr<const platform::RandomAccessFile> saved;
};
// For the Store's relations, in saved order by now: with what the command
// changed, the lines of relations it kept are copied from the file the load
// read, where they stand as a save writes them and the file is still as it
// was read; otherwise every line is formatted. That file is about to be
// replaced, so the Store forgets its lines.
RelationsSave planRelationsSave(Store& store, const RelationsChange* changed);
// The lines of `relations` as `save` plans them, on `threads` threads.
void writeRelationsSave(const std::vector<Relation>& relations,
                        const RelationsSave& save,
                        const platform::AppendBytes& append, unsigned threads);

// Where the lines of `relations` (in saved order) come from: the stretches
// of `saved` whose relations are all still there, untouched by `changed`
// and nothing put in between them, are copied; the rest is formatted. When
// nothing was put in, a stretch that lost relations or whose notes changed
// is copied too, but for those lines.
std::vector<LineSource> lineSources(const std::vector<Relation>& relations,
                                    const SavedLines& saved,
                                    const RelationsChange& changed);

// Raises "relations.tsv has malformed lines (run lint): " + the first one.
void requireNoMalformedLines(const Store& store);
// Raises "relations.tsv holds <s> <verb> <o> twice with different notes
// (keep one, run lint)" when findDroppedNote finds a relation: saving would
// drop one of the notes without a word.
void requireNoDroppedNote(const std::vector<Relation>& relations);
// Both of the above. Every command that rewrites relations.tsv calls it
// before changing anything. Returns whether the relations are in saved
// order, which the check finds out on the way.
bool requireWellFormedRelations(const Store& store);

// Raises "unsafe entity id: " + id when the id holds a tab or a line break:
// relations.tsv cannot store it, and the line would read back as other
// columns. A hand-edited entity file can carry such an id, so every command
// that writes an id into a relation checks it first.
void requireStorableRelationId(std::string_view id);

}  // namespace vetkar
