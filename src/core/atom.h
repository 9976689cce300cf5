#pragma once

// An interned byte string: four bytes that stand for an id, a verb or a note
// anywhere in the process. A million relations name the same hundred
// thousand ids; held as atoms, each id's bytes are kept once, two atoms
// compare equal in one integer comparison, and a relation is 16 bytes.
//
// The table behind atoms is process-wide and only grows: a view of an atom
// stays valid until the process ends. Any thread may make atoms at any time.
//
// An atom's number depends on which thread made its string first, so it
// differs between runs. Nothing that is printed, no order and no tie-break
// may depend on it: order atoms by their bytes (operator<), and use index()
// only to find an atom's place in an array.

#include <atomic>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vetkar {

class Atom;

// How a string made into an atom will be looked up: often (an id, named by
// many relations) or seldom after it is made (a note, nearly always its
// own). The bytes of each kind are kept apart, so that the often used ones
// lie close together in memory and a run of lookups of them touches fewer
// pages. The atoms are the same either way.
enum class AtomUse { often, seldom };

namespace atom_table {
// Atom number n's bytes are found at blocks[n >> kBlockBits][n & kBlockMask]:
// blocks are added as atoms are made and never move.
inline constexpr unsigned kBlockBits = 16;
inline constexpr uint32_t kBlockMask = (uint32_t{1} << kBlockBits) - 1;
extern std::atomic<const char**> blocks[size_t{1} << (32 - kBlockBits)];
}  // namespace atom_table

template <typename T>
concept AtomComparable = std::convertible_to<const T&, std::string_view> &&
    !std::same_as<std::remove_cvref_t<T>, Atom>;

class Atom {
 public:
  // The empty string, which is never looked up.
  constexpr Atom() = default;
  Atom(std::string_view text) : id_(text.empty() ? 0 : intern(text)) {}
  Atom(const std::string& text) : Atom(std::string_view(text)) {}
  Atom(const char* text) : Atom(std::string_view(text)) {}

  std::string_view view() const {
    if (id_ == 0) return {};
    const char* bytes = bytesOf(id_);
    return {bytes, sizeOf(bytes)};
  }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  bool empty() const { return id_ == 0; }
  size_t size() const { return id_ == 0 ? 0 : sizeOf(bytesOf(id_)); }

  // atoms[i] = Atom(texts[i]) for every i, with the same atoms as one at a
  // time; the two spans are as long. Looked up together, the strings' places
  // in the table are fetched from memory at once rather than one wait after
  // another, which is most of the time a lookup takes in a large table.
  static void makeMany(std::span<const std::string_view> texts,
                       std::span<Atom> atoms, AtomUse use = AtomUse::often);

  // Hints for a pass over many atoms whose bytes are in no cache: asking
  // for those of the atoms some way ahead lets their memory arrive while the
  // ones in hand are used. First, well ahead, the place of the bytes; then,
  // nearer, once that place has arrived, the bytes with the size stored
  // before them. Only ever hints: a fetch of the wrong memory never faults,
  // and the results are the same without them.
  void prefetchPlace() const {
    if (id_ == 0) return;
    using namespace atom_table;
    __builtin_prefetch(
        blocks[id_ >> kBlockBits].load(std::memory_order_acquire) +
        (id_ & kBlockMask));
  }
  void prefetch() const {
    if (id_ == 0) return;
    __builtin_prefetch(bytesOf(id_) - 8);
  }

  // A hash of the bytes, the same in every run.
  size_t hash() const;
  // Dense: below count(), and 0 for the empty string.
  uint32_t index() const { return id_; }
  // One more than the highest index() of any atom made so far.
  static size_t count();

  friend bool operator==(Atom a, Atom b) { return a.id_ == b.id_; }
  friend std::strong_ordering operator<=>(Atom a, Atom b) {
    if (a.id_ == b.id_) return std::strong_ordering::equal;
    return a.view().compare(b.view()) <=> 0;
  }
  template <AtomComparable T>
  friend bool operator==(Atom a, const T& b) {
    return a.view() == std::string_view(b);
  }
  template <AtomComparable T>
  friend std::strong_ordering operator<=>(Atom a, const T& b) {
    return a.view().compare(std::string_view(b)) <=> 0;
  }

 private:
  // The bytes are preceded by their size and their hash, four bytes each.
  static uint32_t sizeOf(const char* bytes) {
    uint32_t size;
    std::memcpy(&size, bytes - 8, sizeof size);
    return size;
  }
  static const char* bytesOf(uint32_t id) {
    using namespace atom_table;
    return blocks[id >> kBlockBits].load(
        std::memory_order_acquire)[id & kBlockMask];
  }
  static uint32_t intern(std::string_view text);

  uint32_t id_ = 0;
};

// Messages are built by joining strings with atoms.
inline std::string operator+(std::string text, Atom atom) {
  text += atom.view();
  return text;
}
inline std::string operator+(Atom atom, std::string_view text) {
  std::string joined(atom.view());
  joined += text;
  return joined;
}

}  // namespace vetkar

template <>
struct std::hash<vetkar::Atom> {
  size_t operator()(vetkar::Atom atom) const { return atom.hash(); }
};
