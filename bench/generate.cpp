// Writes a synthetic data directory shaped like a memory that agents have
// grown for a long time, so vetkar can be timed at the sizes it is built for.
//
//   vetkar_bench_generate [--entities N] [--relations M] [--seed S]
//                         [--part-of-chain L] [--info FILE] DIR
//
// --part-of-chain writes another shape instead (see writeChain).
//
// DIR must not exist yet (or be empty). Every file is written in the form
// vetkar itself writes: the default schema.md, entities/<id>.md in canonical
// front-matter, relations.tsv sorted by subject, verb and object without
// duplicate triples. The data loads without errors and holds no part-of or
// supersedes cycle.
//
// The shape: a part-of forest with some redundant edges to farther
// ancestors, supersedes chains, preferences scoped by applies-to, persons
// owning things, power-law degrees (a few hubs hold very many relations),
// notes on about a fifth of the relations, merge tombstones (some in
// chains), a few entities that share a name, a few with no relations, and
// relates-to relations that repeat a pair a typed verb already links.
//
// The ids the benchmark runner needs (the busiest entity, two far-apart
// entities, a common and a rare word, entities to merge and remove, ...) go
// to FILE as JSON, by default DIR.json beside the directory.
//
// The same arguments always give the same bytes: random numbers come from
// std::mt19937_64 with a fixed seed, turned into ranges by this file rather
// than by the library's distributions, whose output differs between
// standard libraries.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The schema that `vetkar init` writes.
constexpr std::string_view kDefaultSchema =
    "# Schema\n"
    "\n"
    "Free markdown is allowed; only the `- type:` and `- verb:` lines are "
    "read.\n"
    "\n"
    "## Types\n"
    "- type: person | A human\n"
    "- type: machine | A computer\n"
    "- type: project | A code repository or project; aliases hold its git "
    "URLs\n"
    "- type: preference | A rule or habit; scope given by applies-to\n"
    "- type: concept | Anything else worth remembering\n"
    "\n"
    "## Verbs\n"
    "- verb: relates-to | inverse: - | symmetric: yes | from: any | to: any | "
    "Generic association\n"
    "- verb: part-of | inverse: contains | symmetric: no | from: any | to: any "
    "| Subject is a component of object\n"
    "- verb: applies-to | inverse: scope-of | symmetric: no | from: preference "
    "| to: any | Preference applies to object (none = everywhere)\n"
    "- verb: supersedes | inverse: superseded-by | symmetric: no | from: any | "
    "to: any | Subject replaces object\n"
    "- verb: contradicts | inverse: contradicted-by | symmetric: no | from: "
    "any | to: any | Subject contradicts object; subject is the newer "
    "statement\n"
    "- verb: depends-on | inverse: required-by | symmetric: no | from: any | "
    "to: any | Subject needs object\n"
    "- verb: uses | inverse: used-by | symmetric: no | from: any | to: any | "
    "Subject uses object\n"
    "- verb: owns | inverse: owned-by | symmetric: no | from: person | to: any "
    "| Subject owns object\n";

// Verbs by index; relations.tsv stores these names.
enum Verb : uint8_t {
  kRelatesTo,
  kPartOf,
  kAppliesTo,
  kSupersedes,
  kContradicts,
  kDependsOn,
  kUses,
  kOwns,
  kVerbCount
};
constexpr const char* kVerbNames[kVerbCount] = {
    "relates-to",  "part-of",    "applies-to", "supersedes",
    "contradicts", "depends-on", "uses",       "owns"};

// Frequent words first: the word list is drawn from with a power law, so the
// first words turn up everywhere and the invented words at the end are rare.
// None of them contains "xylq", which marks the one rare word (kRareWord).
constexpr const char* kCommonWords[] = {
    "service",  "config",    "data",     "test",        "build",
    "cache",    "user",      "api",      "server",      "client",
    "file",     "model",     "memory",   "agent",       "index",
    "query",    "review",    "deploy",   "release",     "error",
    "log",      "schema",    "token",    "session",     "script",
    "network",  "storage",   "queue",    "worker",      "job",
    "report",   "metric",    "alert",    "backup",      "plugin",
    "module",   "package",   "version",  "branch",      "commit",
    "merge",    "issue",     "ticket",   "design",      "draft",
    "note",     "meeting",   "budget",   "invoice",     "contract",
    "customer", "partner",   "team",     "project",     "roadmap",
    "goal",     "risk",      "policy",   "access",      "account",
    "password", "key",       "secret",   "certificate", "domain",
    "email",    "calendar",  "document", "image",       "video",
    "audio",    "search",    "filter",   "parser",      "compiler",
    "runtime",  "library",   "driver",   "kernel",      "shell",
    "editor",   "terminal",  "browser",  "mobile",      "desktop",
    "cloud",    "cluster",   "node",     "container",   "pipeline",
    "stage",    "gateway",   "proxy",    "router",      "firewall",
    "monitor",  "dashboard", "widget",   "layout",      "theme",
    "font",     "color",     "icon",     "button",      "form",
    "table",    "chart",     "graph",    "tree",        "list",
    "map",      "stream",    "event",    "signal",      "timer",
    "clock",    "date",      "format",   "encoding",    "language",
    "locale",   "payment",   "order",    "cart",        "product",
    "price",    "discount",  "shipping", "warehouse",   "supplier",
    "vendor",   "license",   "audit",    "compliance",  "privacy",
    "consent",  "profile",   "avatar",   "message",     "thread",
    "channel",  "feed",      "comment",  "rating",      "vote",
    "poll",     "survey",    "course",   "lesson",      "exam",
    "garden",   "kitchen",   "recipe",   "travel",      "flight",
    "hotel",    "weather",   "river",    "mountain",    "forest",
    "harbor",   "bridge",    "engine",   "wheel",       "battery",
    "sensor",   "camera",    "printer",
};

constexpr const char* kFirstNames[] = {
    "alice", "bob",    "carol",   "dave",  "erin",   "frank", "grace",  "heidi",
    "ivan",  "judy",   "mallory", "niaj",  "olivia", "peggy", "rupert", "sybil",
    "trent", "victor", "walter",  "wendy", "amir",   "bea",   "chen",   "dana",
    "eli",   "fatima", "gus",     "hana",  "igor",   "jonas", "kira",   "lena",
    "mateo", "nora",   "omar",    "priya", "ravi",   "sara",  "tomas",  "uma",
    "vera",  "yuki",   "zara",    "anton", "brigit", "cyrus", "dmitri", "elena",
    "farid", "greta",  "hugo",    "ines",  "jamal",  "katja", "liam",   "mina",
    "nils",  "odette", "pavel",   "rosa",
};

constexpr const char* kLastNames[] = {
    "smith",    "jones",    "garcia",  "miller",   "davis",    "lopez",
    "wilson",   "moore",    "taylor",  "thomas",   "martin",   "lee",
    "walker",   "hall",     "allen",   "young",    "king",     "wright",
    "scott",    "green",    "baker",   "adams",    "nelson",   "hill",
    "campbell", "mitchell", "roberts", "carter",   "phillips", "evans",
    "turner",   "torres",   "parker",  "collins",  "edwards",  "stewart",
    "morris",   "murphy",   "cook",    "rogers",   "morgan",   "peterson",
    "cooper",   "reed",     "bailey",  "bell",     "gomez",    "kelly",
    "howard",   "ward",     "cox",     "diaz",     "richards", "wood",
    "watson",   "brooks",   "bennett", "gray",     "james",    "reyes",
    "hughes",   "price",    "myers",   "long",     "foster",   "sanders",
    "ross",     "morales",  "powell",  "sullivan", "russell",  "ortiz",
    "jenkins",  "perry",    "butler",  "barnes",   "fisher",   "henderson",
};

constexpr const char* kMachineKinds[] = {"laptop", "desktop", "server", "box",
                                         "vm",     "pi",      "tower",  "mini"};
constexpr const char* kProjectKinds[] = {"app", "service", "lib", "tool",
                                         "api", "cli",     "web", "bot"};

// Occurs in exactly one entity body, so `find` has a word that matches once.
constexpr std::string_view kRareWord = "xylqorath";
// One of the common words, found in about a fifth of the entities: a search
// an agent might make, with a long answer. (The very first words of the list
// are in nearly every entity.)
constexpr std::string_view kCommonWord = "memory";

// Ids the runner creates; the generator never hands them out.
constexpr const char* kReservedIds[] = {"bench-new-entity"};

constexpr const char* kRemoteHost = "git.example.com";
constexpr const char* kRemoteOwner = "acme";

class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  // A whole number in [0, n); 0 when n is 0.
  size_t below(size_t n) {
    return n == 0 ? 0 : static_cast<size_t>(engine_() % n);
  }
  // A number in [0, 1).
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }
  template <typename T>
  void shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i)
      std::swap(items[i - 1], items[below(i)]);
  }

 private:
  std::mt19937_64 engine_;
};

// Draws ranks 0..n-1, rank r with weight 1 / (r + 1)^exponent.
class PowerLaw {
 public:
  PowerLaw(size_t n, double exponent) {
    cumulative_.reserve(n);
    double total = 0;
    for (size_t r = 0; r < n; ++r) {
      total += std::pow(static_cast<double>(r + 1), -exponent);
      cumulative_.push_back(total);
    }
  }
  size_t draw(Random& random) const {
    if (cumulative_.empty()) return 0;
    double x = random.unit() * cumulative_.back();
    size_t r = static_cast<size_t>(
        std::upper_bound(cumulative_.begin(), cumulative_.end(), x) -
        cumulative_.begin());
    return std::min(r, cumulative_.size() - 1);
  }

 private:
  std::vector<double> cumulative_;
};

struct Entity {
  std::string id;
  std::string type;
  std::string label;
  std::vector<std::string> aliases;
  std::string created;
  std::string redirect;
  std::string body;
};

struct Relation {
  uint32_t subject;
  uint32_t object;
  Verb verb;
  std::string note;
};

// What lint --suggest groups names by: lower-cased, without blanks, "-", "."
// and "_".
std::string nameKey(std::string_view text) {
  std::string key;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '-' || c == '.' || c == '_') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

std::string capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] -= 'a' - 'A';
  return text;
}

std::string joined(const std::vector<std::string>& parts,
                   std::string_view glue) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += glue;
    text += parts[i];
  }
  return text;
}

// The words of the memory: the common list, then invented words made of
// syllables that never contain "x" or "q".
std::vector<std::string> makeVocabulary(Random& random, size_t invented) {
  std::vector<std::string> words(std::begin(kCommonWords),
                                 std::end(kCommonWords));
  std::unordered_set<std::string> seen(words.begin(), words.end());
  const std::string consonants = "bdfghklmnprstvz";
  const std::string vowels = "aeiou";
  while (words.size() < std::size(kCommonWords) + invented) {
    std::string word;
    size_t syllables = 2 + random.below(2);
    for (size_t s = 0; s < syllables; ++s) {
      word += consonants[random.below(consonants.size())];
      word += vowels[random.below(vowels.size())];
    }
    if (random.chance(0.4)) word += consonants[random.below(consonants.size())];
    if (seen.insert(word).second) words.push_back(word);
  }
  return words;
}

class Generator {
 public:
  Generator(size_t entityCount, size_t relationCount, uint64_t seed)
      : entityTarget_(entityCount),
        relationTarget_(relationCount),
        seed_(seed),
        random_(seed),
        words_(makeVocabulary(random_, 5000)),
        wordLaw_(words_.size(), 1.0) {
    for (const char* id : kReservedIds) ids_.insert(id);
  }

  void generate();
  void write(const fs::path& dir) const;
  std::string infoJson() const;

 private:
  // --- text -------------------------------------------------------------
  const std::string& word() { return words_[wordLaw_.draw(random_)]; }
  std::vector<std::string> words(size_t count) {
    std::vector<std::string> chosen;
    while (chosen.size() < count) {
      const std::string& w = word();
      if (std::find(chosen.begin(), chosen.end(), w) == chosen.end())
        chosen.push_back(w);
    }
    return chosen;
  }
  std::string sentence(size_t minWords, size_t maxWords) {
    std::vector<std::string> parts =
        words(minWords + random_.below(maxWords - minWords + 1));
    return capitalized(joined(parts, " ")) + ".";
  }
  std::string paragraph(size_t minLines, size_t maxLines) {
    size_t lines = minLines + random_.below(maxLines - minLines + 1);
    std::vector<std::string> parts;
    for (size_t i = 0; i < lines; ++i) {
      std::string line = sentence(5, 12);
      if (random_.chance(0.3)) line = "- " + line;
      parts.push_back(line);
    }
    return joined(parts, "\n");
  }
  std::string date() {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
    int year = 2022 + static_cast<int>(random_.below(4));
    int month = 1 + static_cast<int>(random_.below(12));
    int day = 1 + static_cast<int>(random_.below(kDays[month - 1]));
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
  }

  // --- entities ---------------------------------------------------------
  // Claims the id and the name keys of the label and aliases; false when
  // any of them is taken (by an id, or by another entity's name).
  bool claim(const std::string& id, const std::string& label,
             const std::vector<std::string>& aliases, bool shareNames = false);
  uint32_t add(Entity entity);
  void makePersons(size_t count);
  void makeMachines(size_t count);
  void makeProjects(size_t count);
  void makePreferences(size_t count);
  void makeConcepts(size_t count);
  void makeDuplicates(size_t count);
  void makeTombstones(size_t count);

  // --- relations --------------------------------------------------------
  // Adds the relation unless it is a self relation or its triple exists;
  // relates-to is turned so the smaller id is the subject.
  bool relate(uint32_t subject, Verb verb, uint32_t object);
  uint32_t endpoint();  // a live entity, with a power law over popularity
  void makeForest();
  void makeSupersedes();
  void makeContradicts();
  void makeAppliesTo();
  void makeOwns();
  void makeBulk(size_t target);
  void makeRedundantRelatesTo(size_t count);
  void makeFarPair();
  void chooseTargets();
  std::vector<uint32_t> degrees() const;
  std::vector<int> distancesFrom(uint32_t start) const;

  size_t entityTarget_;
  size_t relationTarget_;
  uint64_t seed_;
  Random random_;
  std::vector<std::string> words_;
  PowerLaw wordLaw_;

  std::vector<Entity> entities_;
  std::unordered_set<std::string> ids_;
  std::unordered_set<std::string> nameKeys_;
  std::vector<uint32_t> persons_, machines_, projects_, preferences_, concepts_;
  // Live entities that take part in random relations, by popularity.
  std::vector<uint32_t> popular_;
  std::unique_ptr<PowerLaw> popularLaw_;
  // Concepts that get no relation at all, and preferences that apply
  // everywhere because nothing scopes them.
  std::unordered_set<uint32_t> quiet_;
  // Entities kept out of the forest and the supersedes chains, so that
  // merging a duplicate pair cannot close a cycle.
  std::unordered_set<uint32_t> mergeable_;
  std::vector<std::pair<uint32_t, uint32_t>> duplicatePairs_;  // (newer, older)
  std::vector<uint32_t> tails_;  // the far pair's private chains

  std::vector<Relation> relations_;
  std::unordered_set<uint64_t> triples_;

  // Results for the runner.
  uint32_t hub_ = 0, farA_ = 0, farB_ = 0, mergeFrom_ = 0, mergeInto_ = 0,
           rmTarget_ = 0, linkSubject_ = 0, linkObject_ = 0, editTarget_ = 0;
  Verb hubVerb_ = kUses;
  int farDistance_ = -1;
  Relation unlink_{0, 0, kUses, {}};
  size_t redundantPartOf_ = 0, redundantRelatesTo_ = 0, tombstones_ = 0,
         rareHolder_ = 0;
  std::string contextPerson_, contextMachine_, contextProject_;
};

bool Generator::claim(const std::string& id, const std::string& label,
                      const std::vector<std::string>& aliases,
                      bool shareNames) {
  if (ids_.count(id) != 0) return false;
  std::vector<std::string> keys;
  keys.push_back(nameKey(label));
  for (const std::string& alias : aliases) keys.push_back(nameKey(alias));
  if (!shareNames) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (nameKeys_.count(keys[i]) != 0) return false;
      for (size_t j = 0; j < i; ++j)
        if (keys[j] == keys[i]) return false;
    }
  }
  ids_.insert(id);
  for (const std::string& key : keys) nameKeys_.insert(key);
  return true;
}

uint32_t Generator::add(Entity entity) {
  entities_.push_back(std::move(entity));
  return static_cast<uint32_t>(entities_.size() - 1);
}

void Generator::makePersons(size_t count) {
  for (size_t made = 0, tries = 0; made < count; ++tries) {
    std::string first = kFirstNames[random_.below(std::size(kFirstNames))];
    std::string last = kLastNames[random_.below(std::size(kLastNames))];
    std::string id = first + "-" + last;
    std::string label = capitalized(first) + " " + capitalized(last);
    std::string email = first + "." + last;
    if (tries > count * 4) {  // the name list is used up: number them
      std::string n = std::to_string(tries);
      id += "-" + n;
      label += " " + n;
      email += n;
    }
    email += "@example.com";
    std::vector<std::string> aliases{email};
    if (!claim(id, label, aliases)) continue;
    Entity e{id, "person", label, aliases, date(), "", ""};
    if (random_.chance(0.7)) e.body = paragraph(1, 3);
    persons_.push_back(add(std::move(e)));
    ++made;
  }
}

void Generator::makeMachines(size_t count) {
  for (size_t made = 0, tries = 0; made < count; ++tries) {
    std::string name = word();
    std::string kind = kMachineKinds[random_.below(std::size(kMachineKinds))];
    if (tries > count * 4) name += std::to_string(tries);
    std::string id = name + "-" + kind;
    std::string label = capitalized(name) + " " + kind;
    if (!claim(id, label, {})) continue;
    Entity e{id, "machine", label, {}, date(), "", ""};
    e.body = "- os: linux\n- arch: amd64\n- hostname: " + id;
    machines_.push_back(add(std::move(e)));
    ++made;
  }
}

void Generator::makeProjects(size_t count) {
  for (size_t made = 0, tries = 0; made < count; ++tries) {
    std::vector<std::string> parts = words(1 + random_.below(2));
    parts.push_back(kProjectKinds[random_.below(std::size(kProjectKinds))]);
    if (tries > count * 4) parts.push_back(std::to_string(tries));
    std::string id = joined(parts, "-");
    std::string label = capitalized(joined(parts, " "));
    std::vector<std::string> aliases{std::string(kRemoteOwner) + "/" + id,
                                     std::string("git@") + kRemoteHost + ":" +
                                         kRemoteOwner + "/" + id + ".git"};
    if (!claim(id, label, aliases)) continue;
    Entity e{id, "project", label, aliases, date(), "", ""};
    e.body =
        "Repository of the " + joined(parts, " ") + ".\n" + paragraph(0, 2);
    while (!e.body.empty() && e.body.back() == '\n') e.body.pop_back();
    projects_.push_back(add(std::move(e)));
    ++made;
  }
}

void Generator::makePreferences(size_t count) {
  static constexpr const char* kOpenings[] = {"prefer", "always", "never",
                                              "use",    "avoid",  "keep"};
  static constexpr const char* kLinks[] = {"over", "for",    "in",
                                           "with", "before", "after"};
  for (size_t made = 0, tries = 0; made < count; ++tries) {
    std::vector<std::string> parts{
        kOpenings[random_.below(std::size(kOpenings))]};
    std::vector<std::string> topic = words(2);
    parts.push_back(topic[0]);
    parts.push_back(kLinks[random_.below(std::size(kLinks))]);
    parts.push_back(topic[1]);
    if (tries > count * 4) parts.push_back(std::to_string(tries));
    std::string id = joined(parts, "-");
    std::string label = capitalized(joined(parts, " "));
    if (!claim(id, label, {})) continue;
    Entity e{id, "preference", label, {}, date(), "", ""};
    e.body = capitalized(joined(parts, " ")) + " when working on " + word() +
             ".\n" + paragraph(0, 2);
    while (!e.body.empty() && e.body.back() == '\n') e.body.pop_back();
    preferences_.push_back(add(std::move(e)));
    ++made;
  }
}

void Generator::makeConcepts(size_t count) {
  for (size_t made = 0, tries = 0; made < count; ++tries) {
    size_t roll = random_.below(100);
    size_t length = roll < 10 ? 1 : roll < 65 ? 2 : roll < 95 ? 3 : 4;
    std::vector<std::string> parts = words(length);
    if (tries > count * 4) parts.push_back(std::to_string(tries));
    std::string id = joined(parts, "-");
    std::string label = capitalized(joined(parts, " "));
    std::vector<std::string> aliases;
    size_t aliasRoll = random_.below(100);
    size_t aliasCount = aliasRoll < 50 ? 0 : aliasRoll < 85 ? 1 : 2;
    for (size_t a = 0; a < aliasCount; ++a)
      aliases.push_back(joined(words(2 + random_.below(2)), " "));
    if (!claim(id, label, aliases)) continue;
    Entity e{id, "concept", label, aliases, date(), "", paragraph(1, 4)};
    concepts_.push_back(add(std::move(e)));
    ++made;
  }
}

// A second entity for something the memory already holds, under a name
// that only differs in case and punctuation: what lint --suggest calls a
// duplicate and merge folds together.
void Generator::makeDuplicates(size_t count) {
  for (size_t made = 0, tries = 0; made < count && tries < count * 20;
       ++tries) {
    uint32_t older = random_.pick(concepts_);
    if (mergeable_.count(older) != 0) continue;
    std::string id = entities_[older].id + "-" + word();
    std::string label = entities_[older].label;
    std::replace(label.begin(), label.end(), ' ', '-');
    for (char& c : label)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!claim(id, label, {}, true)) continue;
    Entity e{id, "concept", label, {}, date(), "", paragraph(1, 2)};
    uint32_t newer = add(std::move(e));
    concepts_.push_back(newer);
    mergeable_.insert(older);
    mergeable_.insert(newer);
    duplicatePairs_.emplace_back(newer, older);
    ++made;
  }
}

// Entities merged away earlier: they keep their label and created date,
// lose their aliases, and redirect to the entity they were merged into or,
// for a fifth of them, to an older tombstone (a chain left by a later merge
// of the target).
void Generator::makeTombstones(size_t count) {
  std::vector<uint32_t> made;
  // Chains stay short of the ten redirects that id resolution follows.
  std::vector<uint32_t> chainable;
  std::unordered_map<uint32_t, int> depth;
  std::vector<uint32_t> targets = concepts_;
  targets.insert(targets.end(), projects_.begin(), projects_.end());
  for (size_t tries = 0; made.size() < count && tries < count * 20; ++tries) {
    std::vector<std::string> parts = words(2 + random_.below(2));
    parts.push_back("old");
    std::string id = joined(parts, "-");
    if (ids_.count(id) != 0) continue;
    ids_.insert(id);
    std::string redirect;
    std::string type;
    int chain = 1;
    if (!chainable.empty() && random_.chance(0.2)) {
      uint32_t older = random_.pick(chainable);
      redirect = entities_[older].id;
      type = entities_[older].type;
      chain = depth[older] + 1;
    } else {
      const Entity& target = entities_[random_.pick(targets)];
      redirect = target.id;
      type = target.type;
    }
    Entity e{id,     type,     capitalized(joined(parts, " ")), {},
             date(), redirect, "Merged into " + redirect + "."};
    uint32_t tombstone = add(std::move(e));
    made.push_back(tombstone);
    depth[tombstone] = chain;
    if (chain < 4) chainable.push_back(tombstone);
  }
  tombstones_ = made.size();
}

bool Generator::relate(uint32_t subject, Verb verb, uint32_t object) {
  if (subject == object) return false;
  if (verb == kRelatesTo && entities_[object].id < entities_[subject].id)
    std::swap(subject, object);
  uint64_t key = (static_cast<uint64_t>(subject) * entities_.size() + object) *
                     kVerbCount +
                 verb;
  if (!triples_.insert(key).second) return false;
  Relation relation{subject, object, verb, {}};
  if (random_.chance(0.2)) relation.note = sentence(3, 8);
  relations_.push_back(std::move(relation));
  return true;
}

uint32_t Generator::endpoint() {
  if (random_.chance(0.5)) return random_.pick(popular_);
  return popular_[popularLaw_->draw(random_)];
}

// Every part-of edge goes from a node to one placed before it, so the forest
// has no cycle; a few nodes also get an edge to a farther ancestor, which
// lint --clean drops as implied.
void Generator::makeForest() {
  std::vector<uint32_t> nodes;
  for (const auto* group : {&concepts_, &projects_, &machines_}) {
    for (uint32_t e : *group)
      if (quiet_.count(e) == 0 && mergeable_.count(e) == 0) nodes.push_back(e);
  }
  random_.shuffle(nodes);
  std::vector<int64_t> parent(entities_.size(), -1);
  size_t bigRoots = std::max<size_t>(1, nodes.size() / 100);
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (!random_.chance(0.75)) continue;
    size_t p = random_.chance(0.5) ? random_.below(std::min(i, bigRoots))
                                   : random_.below(i);
    parent[nodes[i]] = nodes[p];
    relate(nodes[i], kPartOf, nodes[p]);
  }
  for (uint32_t node : nodes) {
    if (parent[node] < 0 || parent[parent[node]] < 0 || !random_.chance(0.04))
      continue;
    std::vector<uint32_t> ancestors;
    for (int64_t a = parent[parent[node]]; a >= 0; a = parent[a])
      ancestors.push_back(static_cast<uint32_t>(a));
    if (relate(node, kPartOf, random_.pick(ancestors))) ++redundantPartOf_;
  }
}

// Chains of two to four statements, each newer one superseding the one
// before it; an entity is in one chain at most, so there is no cycle.
void Generator::makeSupersedes() {
  std::vector<uint32_t> pools[2];
  for (uint32_t e : preferences_)
    if (quiet_.count(e) == 0) pools[0].push_back(e);
  for (uint32_t e : concepts_)
    if (quiet_.count(e) == 0 && mergeable_.count(e) == 0) pools[1].push_back(e);
  size_t next[2] = {0, 0};
  for (std::vector<uint32_t>& pool : pools) random_.shuffle(pool);
  size_t chains = std::max<size_t>(2, entityTarget_ / 300);
  for (size_t c = 0; c < chains; ++c) {
    // Mostly preferences: a rule that replaced an older rule.
    size_t which = random_.chance(0.6) ? 0 : 1;
    const std::vector<uint32_t>& pool = pools[which];
    size_t length = 2 + random_.below(3);
    if (next[which] + length > pool.size()) continue;
    for (size_t k = 1; k < length; ++k)
      relate(pool[next[which] + k], kSupersedes, pool[next[which] + k - 1]);
    next[which] += length;
  }
}

void Generator::makeContradicts() {
  size_t count = std::max<size_t>(2, entityTarget_ / 300);
  for (size_t made = 0, tries = 0; made < count && tries < count * 10;
       ++tries) {
    const std::vector<uint32_t>& group =
        random_.chance(0.6) ? preferences_ : concepts_;
    uint32_t a = random_.pick(group), b = random_.pick(group);
    if (quiet_.count(a) || quiet_.count(b)) continue;
    if (relate(a, kContradicts, b)) ++made;
  }
}

// Most preferences apply to one to three things; the first person, machine
// and project in each list are the busiest, and the runner's context.
void Generator::makeAppliesTo() {
  PowerLaw personLaw(persons_.size(), 1.0), machineLaw(machines_.size(), 1.0),
      projectLaw(projects_.size(), 1.0);
  for (uint32_t preference : preferences_) {
    if (quiet_.count(preference) != 0) continue;
    size_t targets = 1 + random_.below(3);
    for (size_t t = 0; t < targets; ++t) {
      size_t roll = random_.below(100);
      uint32_t target = roll < 25   ? persons_[personLaw.draw(random_)]
                        : roll < 45 ? machines_[machineLaw.draw(random_)]
                        : roll < 70 ? projects_[projectLaw.draw(random_)]
                                    : endpoint();
      if (quiet_.count(target) == 0) relate(preference, kAppliesTo, target);
    }
  }
}

void Generator::makeOwns() {
  for (uint32_t person : persons_) {
    size_t count = random_.below(16);
    for (size_t k = 0; k < count; ++k) {
      size_t roll = random_.below(100);
      uint32_t target = roll < 50   ? random_.pick(machines_)
                        : roll < 80 ? random_.pick(projects_)
                                    : endpoint();
      relate(person, kOwns, target);
    }
  }
}

void Generator::makeBulk(size_t target) {
  size_t misses = 0;
  while (relations_.size() < target && misses < target * 4 + 1000) {
    size_t roll = random_.below(100);
    Verb verb = roll < 35 ? kRelatesTo : roll < 70 ? kUses : kDependsOn;
    // The popular side is mostly the object: many things use a few.
    uint32_t subject = random_.pick(popular_);
    uint32_t object = endpoint();
    if (random_.chance(0.3)) std::swap(subject, object);
    if (!relate(subject, verb, object)) ++misses;
  }
}

// A generic relates-to beside a typed relation of the same pair, which
// lint --clean drops (carrying its note over).
void Generator::makeRedundantRelatesTo(size_t count) {
  size_t available = relations_.size();
  for (size_t tries = 0; redundantRelatesTo_ < count && tries < count * 20;
       ++tries) {
    const Relation& typed = relations_[random_.below(available)];
    if (typed.verb != kUses && typed.verb != kDependsOn) continue;
    uint32_t subject = typed.subject, object = typed.object;
    if (relate(subject, kRelatesTo, object)) ++redundantRelatesTo_;
  }
}

std::vector<uint32_t> Generator::degrees() const {
  std::vector<uint32_t> degree(entities_.size(), 0);
  for (const Relation& r : relations_) {
    ++degree[r.subject];
    ++degree[r.object];
  }
  return degree;
}

std::vector<int> Generator::distancesFrom(uint32_t start) const {
  std::vector<std::vector<uint32_t>> neighbours(entities_.size());
  for (const Relation& r : relations_) {
    neighbours[r.subject].push_back(r.object);
    neighbours[r.object].push_back(r.subject);
  }
  std::vector<int> distance(entities_.size(), -1);
  std::deque<uint32_t> queue{start};
  distance[start] = 0;
  while (!queue.empty()) {
    uint32_t node = queue.front();
    queue.pop_front();
    for (uint32_t next : neighbours[node]) {
      if (distance[next] >= 0) continue;
      distance[next] = distance[node] + 1;
      queue.push_back(next);
    }
  }
  return distance;
}

// Two entities at the ends of private depends-on chains hung off the main
// graph, about nine hops apart: path with a limit of 6 searches nearly the
// whole graph and finds nothing, with a limit of 12 it finds the chain.
void Generator::makeFarPair() {
  constexpr size_t kTail = 3;
  constexpr int kCoreDistance = 3;
  uint32_t x = random_.pick(popular_);
  std::vector<int> distance = distancesFrom(x);
  std::vector<uint32_t> candidates;
  int farthest = 0;
  for (uint32_t e : popular_) farthest = std::max(farthest, distance[e]);
  int wanted = std::min(kCoreDistance, farthest);
  for (uint32_t e : popular_)
    if (distance[e] == wanted) candidates.push_back(e);
  uint32_t y = candidates.empty() ? x : random_.pick(candidates);
  auto chain = [&](uint32_t anchor, size_t first) {
    uint32_t previous = anchor;
    for (size_t k = 0; k < kTail; ++k) {
      uint32_t node = tails_[first + kTail - 1 - k];
      relate(node, kDependsOn, previous);
      previous = node;
    }
    return previous;
  };
  farA_ = chain(x, 0);
  farB_ = chain(y, kTail);
  farDistance_ = distancesFrom(farA_)[farB_];
}

void Generator::chooseTargets() {
  std::vector<uint32_t> degree = degrees();

  hub_ = 0;
  for (uint32_t e = 0; e < entities_.size(); ++e)
    if (degree[e] > degree[hub_]) hub_ = e;
  std::vector<size_t> hubIncoming(kVerbCount, 0);
  for (const Relation& r : relations_)
    if (r.object == hub_) ++hubIncoming[r.verb];
  hubVerb_ = static_cast<Verb>(
      std::max_element(hubIncoming.begin(), hubIncoming.end()) -
      hubIncoming.begin());

  // Which entities must not be merged or removed: part-of and supersedes
  // ends (a merge could close a cycle), applies-to targets (removing one may
  // widen a preference) and redirect targets (rm refuses them).
  std::vector<bool> acyclicEnd(entities_.size(), false),
      scoped(entities_.size(), false), redirected(entities_.size(), false);
  for (const Relation& r : relations_) {
    if (r.verb == kPartOf || r.verb == kSupersedes)
      acyclicEnd[r.subject] = acyclicEnd[r.object] = true;
    if (r.verb == kAppliesTo) scoped[r.object] = true;
  }
  std::unordered_map<std::string, uint32_t> byId;
  for (uint32_t e = 0; e < entities_.size(); ++e) byId[entities_[e].id] = e;
  for (const Entity& e : entities_)
    if (!e.redirect.empty()) redirected[byId[e.redirect]] = true;

  mergeFrom_ = mergeInto_ = hub_;
  for (auto [newer, older] : duplicatePairs_) {
    if (!acyclicEnd[newer] && !acyclicEnd[older]) {
      mergeFrom_ = newer;
      mergeInto_ = older;
      break;
    }
  }

  // rm --cascade: a concept with a few dozen relations that nothing blocks.
  uint32_t wantedDegree = static_cast<uint32_t>(std::max<size_t>(
      4, 6 * relations_.size() / std::max<size_t>(1, entities_.size())));
  rmTarget_ = hub_;
  uint32_t best = UINT32_MAX;
  std::unordered_set<uint32_t> tails(tails_.begin(), tails_.end());
  for (uint32_t e : concepts_) {
    if (scoped[e] || redirected[e] || tails.count(e) || e == mergeFrom_ ||
        e == mergeInto_ || e == hub_ || degree[e] == 0)
      continue;
    uint32_t gap = degree[e] > wantedDegree ? degree[e] - wantedDegree
                                            : wantedDegree - degree[e];
    if (gap < best) {
      best = gap;
      rmTarget_ = e;
    }
  }

  // link: a quiet concept made part of a forest node; it has no part-of
  // relation yet, so no cycle can arise.
  linkSubject_ = concepts_.front();
  for (uint32_t e : concepts_) {
    if (quiet_.count(e) != 0) {
      linkSubject_ = e;
      break;
    }
  }
  linkObject_ = hub_;
  for (const Relation& r : relations_) {
    if (r.verb == kPartOf && r.object != linkSubject_) {
      linkObject_ = r.object;
      break;
    }
  }

  for (const Relation& r : relations_) {
    if (r.verb == kUses && !tails.count(r.subject) && !tails.count(r.object)) {
      unlink_ = r;
      break;
    }
  }

  editTarget_ = concepts_[concepts_.size() / 2];
  if (editTarget_ == rmTarget_ || editTarget_ == mergeFrom_)
    editTarget_ = concepts_[concepts_.size() / 2 + 1];

  contextPerson_ = entities_[persons_.front()].id;
  contextMachine_ = entities_[machines_.front()].id;
  contextProject_ = entities_[projects_.front()].id;
}

void Generator::generate() {
  size_t n = std::max<size_t>(entityTarget_, 100);
  size_t personCount = std::max<size_t>(3, n * 15 / 1000);
  size_t machineCount = std::max<size_t>(3, n / 100);
  size_t projectCount = std::max<size_t>(5, n * 4 / 100);
  size_t preferenceCount = std::max<size_t>(10, n * 8 / 100);
  size_t tombstoneCount = std::max<size_t>(4, n * 2 / 100);
  size_t duplicateCount = std::max<size_t>(2, n / 1000);
  size_t tailCount = 6;
  size_t fixed = personCount + machineCount + projectCount + preferenceCount +
                 tombstoneCount + duplicateCount + tailCount;
  size_t conceptCount = n > fixed + 10 ? n - fixed : 10;

  makePersons(personCount);
  makeMachines(machineCount);
  makeProjects(projectCount);
  makePreferences(preferenceCount);
  makeConcepts(conceptCount + tailCount);
  for (size_t t = 0; t < tailCount; ++t) {
    tails_.push_back(concepts_.back());
    concepts_.pop_back();
  }
  makeDuplicates(duplicateCount);
  makeTombstones(tombstoneCount);

  // The rare word, in the middle of one body.
  rareHolder_ = concepts_[concepts_.size() / 3];
  entities_[rareHolder_].body +=
      "\nSee the " + std::string(kRareWord) + " notes.";

  // A few concepts nothing links (orphans), and a few preferences with no
  // scope (they apply everywhere).
  for (size_t k = 0; k < std::max<size_t>(2, conceptCount / 100); ++k) {
    uint32_t e = random_.pick(concepts_);
    if (mergeable_.count(e) == 0 && e != rareHolder_) quiet_.insert(e);
  }
  for (size_t k = 0; k < std::max<size_t>(1, preferenceCount / 100); ++k)
    quiet_.insert(random_.pick(preferences_));

  for (const auto* group :
       {&persons_, &machines_, &projects_, &preferences_, &concepts_}) {
    for (uint32_t e : *group)
      if (quiet_.count(e) == 0) popular_.push_back(e);
  }
  random_.shuffle(popular_);
  popularLaw_ = std::make_unique<PowerLaw>(popular_.size(), 0.8);

  makeForest();
  makeSupersedes();
  makeContradicts();
  makeAppliesTo();
  makeOwns();

  size_t tailRelations = 2 * 3;
  size_t redundant = std::max<size_t>(2, relationTarget_ / 500);
  size_t bulkTarget = relationTarget_ > tailRelations + redundant
                          ? relationTarget_ - tailRelations - redundant
                          : 0;
  makeBulk(bulkTarget);
  makeRedundantRelatesTo(redundant);
  makeFarPair();
  chooseTargets();

  std::sort(
      relations_.begin(), relations_.end(),
      [this](const Relation& a, const Relation& b) {
        const std::string& as = entities_[a.subject].id;
        const std::string& bs = entities_[b.subject].id;
        if (as != bs) return as < bs;
        int verbs =
            std::string_view(kVerbNames[a.verb]).compare(kVerbNames[b.verb]);
        if (verbs != 0) return verbs < 0;
        return entities_[a.object].id < entities_[b.object].id;
      });
}

void writeText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) {
    std::cerr << "vetkar_bench_generate: cannot write " << path << "\n";
    std::exit(1);
  }
}

void Generator::write(const fs::path& dir) const {
  fs::create_directories(dir / "entities");
  writeText(dir / "schema.md", kDefaultSchema);
  std::string text;
  for (const Entity& e : entities_) {
    text = "---\nid: " + e.id + "\ntype: " + e.type + "\nlabel: " + e.label +
           "\naliases: " + joined(e.aliases, ", ") + "\ncreated: " + e.created +
           "\n";
    if (!e.redirect.empty()) text += "redirect: " + e.redirect + "\n";
    text += "---\n";
    if (!e.body.empty()) text += e.body + "\n";
    writeText(dir / "entities" / (e.id + ".md"), text);
  }
  text.clear();
  for (const Relation& r : relations_) {
    text += entities_[r.subject].id;
    text += '\t';
    text += kVerbNames[r.verb];
    text += '\t';
    text += entities_[r.object].id;
    if (!r.note.empty()) {
      text += '\t';
      text += r.note;
    }
    text += '\n';
  }
  writeText(dir / "relations.tsv", text);
}

std::string jsonString(std::string_view text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    json += c;
  }
  return json + "\"";
}

std::string Generator::infoJson() const {
  std::vector<uint32_t> degree = degrees();
  const Relation& unlink = unlink_;
  auto id = [this](uint32_t e) { return jsonString(entities_[e].id); };
  auto number = [](size_t n) { return std::to_string(n); };
  std::vector<std::pair<std::string, std::string>> fields = {
      {"requestedEntities", number(entityTarget_)},
      {"requestedRelations", number(relationTarget_)},
      {"seed", number(seed_)},
      {"entities", number(entities_.size())},
      {"relations", number(relations_.size())},
      {"tombstones", number(tombstones_)},
      {"redundantPartOf", number(redundantPartOf_)},
      {"redundantRelatesTo", number(redundantRelatesTo_)},
      {"hub", id(hub_)},
      {"hubDegree", number(degree[hub_])},
      {"hubVerb", jsonString(kVerbNames[hubVerb_])},
      {"farA", id(farA_)},
      {"farB", id(farB_)},
      {"farDistance", std::to_string(farDistance_)},
      {"commonWord", jsonString(kCommonWord)},
      {"rareWord", jsonString(kRareWord)},
      {"rareHolder", id(static_cast<uint32_t>(rareHolder_))},
      {"mergeFrom", id(mergeFrom_)},
      {"mergeInto", id(mergeInto_)},
      {"rmTarget", id(rmTarget_)},
      {"rmDegree", number(degree[rmTarget_])},
      {"linkSubject", id(linkSubject_)},
      {"linkObject", id(linkObject_)},
      {"unlinkSubject", id(unlink.subject)},
      {"unlinkVerb", jsonString(kVerbNames[unlink.verb])},
      {"unlinkObject", id(unlink.object)},
      {"editTarget", id(editTarget_)},
      {"newId", jsonString(kReservedIds[0])},
      {"person", jsonString(contextPerson_)},
      {"machine", jsonString(contextMachine_)},
      {"project", jsonString(contextProject_)},
      {"remote", jsonString(std::string("git@") + kRemoteHost + ":" +
                            kRemoteOwner + "/" + contextProject_ + ".git")},
  };
  std::string json = "{\n";
  for (size_t i = 0; i < fields.size(); ++i) {
    json += "  " + jsonString(fields[i].first) + ": " + fields[i].second;
    json += i + 1 < fields.size() ? ",\n" : "\n";
  }
  return json + "}\n";
}

// The shape that once made lint --clean search along a whole chain for
// every link: `chain` concepts in one long part-of chain, each also part of
// a concept of its own beside the chain (a side branch at every link), and
// the rest of `entities` concepts with no relation. Nothing in it is
// implied, so lint --clean finds nothing to remove.
void writeChain(const fs::path& dir, size_t entities, size_t chain,
                const std::string& info) {
  auto id = [](const char* kind, size_t n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07zu", n);
    return std::string(kind) + "-" + digits;
  };
  fs::create_directories(dir / "entities");
  writeText(dir / "schema.md", kDefaultSchema);
  size_t written = 0;
  auto entity = [&](const std::string& name) {
    writeText(dir / "entities" / (name + ".md"),
              "---\nid: " + name + "\ntype: concept\nlabel: " + name +
                  "\naliases: \ncreated: 2024-05-01\n---\n");
    ++written;
  };
  std::string relations;
  for (size_t n = 0; n < chain; ++n) {
    entity(id("link", n));
    entity(id("side", n));
    // Sorted: "link-...1" before "side-...", and a link's two parents in
    // the order of their ids.
    if (n + 1 < chain)
      relations += id("link", n) + "\tpart-of\t" + id("link", n + 1) + "\n";
    relations += id("link", n) + "\tpart-of\t" + id("side", n) + "\n";
  }
  for (size_t n = 0; written < entities; ++n) entity(id("other", n));
  writeText(dir / "relations.tsv", relations);
  size_t lines =
      static_cast<size_t>(std::count(relations.begin(), relations.end(), '\n'));
  std::string json =
      "{\n  \"shape\": \"chain\",\n  \"chain\": " + std::to_string(chain) +
      ",\n  \"requestedEntities\": " + std::to_string(entities) +
      ",\n  \"entities\": " + std::to_string(written) +
      ",\n  \"relations\": " + std::to_string(lines) + "\n}\n";
  writeText(info, json);
  std::cout << json;
}

[[noreturn]] void usage() {
  std::cerr << "usage: vetkar_bench_generate [--entities N] [--relations M] "
               "[--seed S] [--part-of-chain L] [--info FILE] DIR\n";
  std::exit(2);
}

size_t count(const char* text) {
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') usage();
  return static_cast<size_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  size_t entities = 100000, relations = 1000000, chain = 0;
  uint64_t seed = 20240501;
  std::string dir, info;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    bool hasValue = i + 1 < argc;
    if (argument == "--entities" && hasValue) {
      entities = count(argv[++i]);
    } else if (argument == "--relations" && hasValue) {
      relations = count(argv[++i]);
    } else if (argument == "--seed" && hasValue) {
      seed = count(argv[++i]);
    } else if (argument == "--part-of-chain" && hasValue) {
      chain = count(argv[++i]);
    } else if (argument == "--info" && hasValue) {
      info = argv[++i];
    } else if (!argument.empty() && argument[0] != '-' && dir.empty()) {
      dir = argument;
    } else {
      usage();
    }
  }
  if (dir.empty()) usage();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (info.empty()) info = dir + ".json";
  if (fs::exists(dir) && !fs::is_empty(dir)) {
    std::cerr << "vetkar_bench_generate: " << dir
              << " exists and is not empty\n";
    return 1;
  }

  if (chain > 0) {
    writeChain(dir, std::max(entities, 2 * chain), chain, info);
    return 0;
  }
  Generator generator(entities, relations, seed);
  generator.generate();
  generator.write(dir);
  std::string json = generator.infoJson();
  writeText(info, json);
  std::cout << json;
  return 0;
}
