#include "store/entity_file.h"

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
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normalized += text[i];
  }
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

Entity parseEntity(std::string_view text, std::string_view stem) {
  std::string normalized = withoutCarriageReturns(text);
  std::vector<std::string_view> lines = split(normalized, '\n');

  if (trim(lines[0]) != "---") fail("missing front-matter");
  size_t closing = 1;
  while (closing < lines.size() && trim(lines[closing]) != "---") ++closing;
  if (closing == lines.size()) fail("unterminated front-matter");

  Entity entity;
  for (size_t i = 1; i < closing; ++i) {
    std::string_view line = lines[i];
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (trim(line).empty()) continue;
      fail("bad front-matter line: " + std::string(line));
    }
    std::string key = lowerAscii(trim(line.substr(0, colon)));
    std::string_view value = trim(line.substr(colon + 1));
    if (key == "id") {
      entity.id = value;
    } else if (key == "type") {
      entity.type = value;
    } else if (key == "label") {
      entity.label = value;
    } else if (key == "created") {
      entity.created = value;
    } else if (key == "redirect") {
      entity.redirect = value;
    } else if (key == "aliases") {
      entity.aliases.clear();
      for (std::string_view piece : split(value, ',')) {
        piece = trim(piece);
        if (!piece.empty()) entity.aliases.emplace_back(piece);
      }
    }
  }
  if (entity.id.empty()) fail("front-matter has no id");
  if (entity.type.empty()) fail("front-matter has no type");
  if (entity.label.empty()) entity.label = entity.id;

  // The body is everything after the closing line, less its outer breaks.
  std::string_view body;
  if (closing + 1 < lines.size()) {
    size_t start =
        static_cast<size_t>(lines[closing + 1].data() - normalized.data());
    body = std::string_view(normalized).substr(start);
  }
  entity.body = withoutOuterBreaks(body);
  entity.file = stem;
  return entity;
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
  std::vector<std::string> files{"entities/" + entity->file + ".md"};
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
  if (entity.file == entity.id) return;
  // A link there is in the way even when it leads to the entity's own file:
  // nothing is written through one.
  platform::EntryKind kind = platform::entryKind(own);
  if (kind == platform::EntryKind::link ||
      (kind != platform::EntryKind::missing &&
       !platform::sameFile(own, loadedEntityPath(store, entity))))
    fail("entities/" + entity.id + ".md is in the way: " + entity.id +
         " was read from entities/" + entity.file + ".md");
}

void saveEntity(Store& store, const Entity& entity, FileChange& change) {
  requireSavableEntity(store, entity);
  Entity saved = entity;
  std::string readFrom;
  if (saved.file != saved.id) {
    readFrom = loadedEntityPath(store, saved);
    saved.file = saved.id;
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
                            entity.file + ".md");
}

}  // namespace vetkar
