#include "store/entity_file.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/file_change.h"
#include "store/store.h"

namespace vetkar {

namespace {

std::string withoutCarriageReturns(std::string_view text) {
  std::string normalized;
  normalized.reserve(text.size());
  size_t from = 0;
  for (size_t i = text.find("\r\n"); i != std::string_view::npos;
       i = text.find("\r\n", from)) {
    normalized.append(text, from, i - from);
    from = i + 1;  // the "\n" starts the next stretch
  }
  normalized.append(text, from);
  return normalized;
}

std::string_view withoutOuterBreaks(std::string_view body) {
  while (!body.empty() && (body.front() == '\n' || body.front() == '\r'))
    body.remove_prefix(1);
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
    body.remove_suffix(1);
  return body;
}

}  // namespace

std::string bodyAsRead(std::string_view body) {
  return std::string(withoutOuterBreaks(withoutCarriageReturns(body)));
}

namespace {

// The line starting at `at` (without its "\n") and where the next one
// starts, text.size() + 1 past the last line.
std::string_view lineAt(std::string_view text, size_t at, size_t& next) {
  size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  next = end + 1;
  return text.substr(at, end - at);
}

// trim, for the pieces of a front-matter line: nearly all have nothing to
// trim but the one space that follows the colon, and their ends tell so
// without a call.
inline std::string_view trimmed(std::string_view text) {
  size_t from = !text.empty() && text.front() == ' ' ? 1 : 0;
  if (from < text.size() && !isSpace(text[from]) && !isSpace(text.back()))
    return text.substr(from);
  return trim(text);
}

enum class Field { id, type, label, created, redirect, aliases, other };

// The field a front-matter key names, in any case; told apart by length
// first, since every line asks.
Field fieldOf(std::string_view key) {
  // Files written by vetkar spell the keys in lower case: one comparison of
  // a known length before the one that ignores case.
  auto is = [&](std::string_view name, Field field) {
    return key == name || equalIgnoringAsciiCase(key, name) ? field
                                                            : Field::other;
  };
  switch (key.size()) {
    case 2:
      return is("id", Field::id);
    case 4:
      return is("type", Field::type);
    case 5:
      return is("label", Field::label);
    case 7:
      return lowerAsciiByte(key[0]) == 'c' ? is("created", Field::created)
                                           : is("aliases", Field::aliases);
    case 8:
      return is("redirect", Field::redirect);
    default:
      return Field::other;
  }
}

// The handful of types and the thousand or so dates of a directory come
// back file after file: each thread remembers the atom last made for each
// of a few thousand small hashes, so most are found without taking the lock
// of the table's shard, which every thread would take for the same type.
// The slots outnumber the dates of a few years, which would otherwise push
// each other out.
Atom repeatedAtom(std::string_view text) {
  constexpr unsigned kSlotBits = 12;
  // Nothing to destroy as a thread ends: the Windows build's emulated
  // thread storage frees a thread_local object's memory before running its
  // destructor.
  static_assert(std::is_trivially_destructible_v<Atom>);
  thread_local Atom remembered[size_t{1} << kSlotBits];
  // A date or a type is read whole in one or two words.
  uint64_t hash = text.size();
  if (text.size() >= 8) {
    uint64_t first = 0, last = 0;
    std::memcpy(&first, text.data(), 8);
    std::memcpy(&last, text.data() + text.size() - 8, 8);
    hash ^= first * 0x9E3779B97F4A7C15ULL;
    hash ^= std::rotl(last, 29);
  } else {
    for (char c : text) hash = hash * 31 + static_cast<unsigned char>(c);
  }
  hash *= 0x9E3779B97F4A7C15ULL;
  Atom& atom = remembered[hash >> (64 - kSlotBits)];
  if (atom.view() != text) atom = Atom(text);
  return atom;
}

Entity parseNormalized(std::string_view text, std::string_view stem) {
  size_t next = 0;
  if (trimmed(lineAt(text, 0, next)) != "---") fail("missing front-matter");
  // One pass finds the closing line and reads the fields before it; a bad
  // line is only told once the closing line is known to exist.
  Entity entity;
  std::string_view badLine;
  bool bad = false;
  size_t afterClosing = 0;
  for (size_t at = next;; at = next) {
    if (at > text.size()) fail("unterminated front-matter");
    std::string_view line = lineAt(text, at, next);
    if (trimmed(line) == "---") {
      afterClosing = next;
      break;
    }
    if (bad) continue;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (trim(line).empty()) continue;
      bad = true;
      badLine = line;
      continue;
    }
    std::string_view key = trimmed(line.substr(0, colon));
    std::string_view value = trimmed(line.substr(colon + 1));
    switch (fieldOf(key)) {
      case Field::id:
        entity.id = value;
        break;
      case Field::type:
        entity.type = repeatedAtom(value);
        break;
      case Field::label:
        entity.label = value;
        break;
      case Field::created:
        entity.created = repeatedAtom(value);
        break;
      case Field::redirect:
        entity.redirect = value;
        break;
      case Field::aliases:
        entity.aliases.clear();
        while (true) {
          size_t comma = value.find(',');
          std::string_view piece = trim(value.substr(0, comma));
          if (!piece.empty()) entity.aliases.emplace_back(piece);
          if (comma == std::string_view::npos) break;
          value.remove_prefix(comma + 1);
        }
        break;
      case Field::other:
        break;
    }
  }
  if (bad) fail("bad front-matter line: " + std::string(badLine));
  if (entity.id.empty()) fail("front-matter has no id");
  if (entity.type.empty()) fail("front-matter has no type");
  if (entity.label.empty()) entity.label = entity.id;

  // The body is everything after the closing line, less its outer breaks.
  if (afterClosing < text.size())
    entity.body = withoutOuterBreaks(text.substr(afterClosing));
  // Kept only when it is not the id, which it nearly always is.
  if (stem == entity.id)
    entity.fileIsId = true;
  else
    entity.file = stem;
  return entity;
}

}  // namespace

Entity parseEntity(std::string_view text, std::string_view stem) {
  // Most files hold no carriage return at all, and are read where they lie.
  if (text.find('\r') == std::string_view::npos)
    return parseNormalized(text, stem);
  return parseNormalized(withoutCarriageReturns(text), stem);
}

std::string formatEntity(const Entity& entity) {
  std::string text = "---\nid: " + entity.id + "\ntype: " + entity.type +
                     "\nlabel: " + entity.label +
                     "\naliases: " + join(entity.aliases, ", ") +
                     "\ncreated: " + entity.created + "\n";
  if (!entity.redirect.empty()) text += "redirect: " + entity.redirect + "\n";
  text += "---\n";
  if (!entity.body.empty()) text += entity.body + "\n";
  return text;
}

std::string entityPath(const Store& store, std::string_view id) {
  return platform::joinPath(platform::joinPath(store.dir, "entities"),
                            std::string(id) + ".md");
}

bool isSafeEntityId(std::string_view id) {
  return !id.empty() && id != "." && id != ".." &&
         id.find_first_of(std::string_view("/\\\0", 3)) ==
             std::string_view::npos;
}

void requireSafeEntityId(std::string_view id) {
  if (!isSafeEntityId(id)) fail("unsafe entity id: " + std::string(id));
}

void requireSingleEntityFile(const Store& store, std::string_view id) {
  auto found = store.duplicateFiles.find(std::string(id));
  const Entity* entity = store.entities.find(id);
  if (found == store.duplicateFiles.end() || entity == nullptr) return;
  std::string kept = loadedEntityPath(store, *entity);
  std::vector<std::string> files{"entities/" + std::string(fileStem(*entity)) +
                                 ".md"};
  for (const std::string& stem : found->second) {
    // Another name of the very file (a hard link) holds no other copy.
    if (!platform::sameFile(
            platform::joinPath(platform::parentPath(kept), stem + ".md"), kept))
      files.push_back("entities/" + stem + ".md");
  }
  if (files.size() == 1) return;
  fail("refusing to change " + std::string(id) + ": " +
       std::to_string(files.size()) + " files hold its id (" +
       join(files, ", ") + "); keep one of them first");
}

void requireSavableEntity(const Store& store, const Entity& entity) {
  requireSafeEntityId(entity.id);
  std::string own = entityPath(store, entity.id);
  // The longest name written is the temporary file beside it.
  if (!platform::fileNameFits(platform::parentPath(own),
                              entity.id + ".md.tmp")) {
    std::string shown = entity.id.substr(0, 40);
    // Never half a character.
    while (shown.size() < entity.id.size() && !shown.empty() &&
           (static_cast<unsigned char>(entity.id[shown.size()]) & 0xC0) == 0x80)
      shown.pop_back();
    fail("id too long to be a file name (" + std::to_string(entity.id.size()) +
         " bytes): " + shown + "...");
  }
  requireSingleEntityFile(store, entity.id);
  if (fileStem(entity) == entity.id) return;
  // A link there is in the way even when it leads to the entity's own file:
  // nothing is written through one.
  platform::EntryKind kind = platform::entryKind(own);
  if (kind == platform::EntryKind::link ||
      (kind != platform::EntryKind::missing &&
       !platform::sameFile(own, loadedEntityPath(store, entity))))
    fail("entities/" + entity.id + ".md is in the way: " + entity.id +
         " was read from entities/" + std::string(fileStem(entity)) + ".md");
}

void saveEntity(Store& store, const Entity& entity, FileChange& change) {
  requireSavableEntity(store, entity);
  Entity saved = entity;
  std::string readFrom;
  if (fileStem(saved) != saved.id) {
    readFrom = loadedEntityPath(store, saved);
    saved.file = Atom();
    saved.fileIsId = true;
  }
  std::string own = entityPath(store, saved.id);
  change.write(own, formatEntity(saved));
  // The file it was read from would still hold the old text under the same
  // id, and whichever file sorts first wins the next load: the entity moves
  // to its own name, so the change is the one that is read back. Where
  // names ignore case, that name may lead to the very file written.
  if (!readFrom.empty() &&
      platform::entryKind(readFrom) == platform::EntryKind::regular)
    change.remove(readFrom, own);
  store.entities.put(std::move(saved));
}

void saveEntity(Store& store, const Entity& entity) {
  FileChange change;
  saveEntity(store, entity, change);
  change.commit();
}

std::string loadedEntityPath(const Store& store, const Entity& entity) {
  return platform::joinPath(platform::joinPath(store.dir, "entities"),
                            std::string(fileStem(entity)) + ".md");
}

}  // namespace vetkar
