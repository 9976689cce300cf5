/*
 * Checks how relations pass between tab-separated text and lists, and how a list is sorted and its
 * twins merged. Text goes through the parser whole or in blocks, and finish() then gives the
 * relations together with the malformed lines. Expected lists are written out by hand for small
 * inputs, while generated ones are compared with a plain std::stable_sort and a simple merge. The
 * generators use fixed seeds, and each comparison carries its round or cut, so a failure can be
 * traced to its input.
 */
#include "store/relations_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vetkar {
namespace {

using Relations = std::vector<Relation>;

TEST(RelationsFile, ParsesFieldsAsReadAndRecordsMalformedLines) {
  ParsedRelations parsed = parseRelations(
      "a\tuses\tb\n"               // 1
      " \t \n"                     // 2: blank, skipped
      "a\tuses\tc\t\n"             // 3: trailing tab, empty note
      "\tuses\tc\n"                // 4: empty subject
      "x \towns\ty\t  a\tb  \r\n"  // 5
      "only\ttwo\r"                // 6
      "s\t \to\n"                  // 7: blank verb
      " \t\t \t\n"                 // 8: blank, tabs and all
      " \tuses\tz\n"               // 9: blank subject
      "p\tq\tr");                  // 10: no final break
  EXPECT_EQ(parsed.relations, (Relations{{"a", "uses", "b", ""},
                                         {"a", "uses", "c", ""},
                                         {"x ", "owns", "y", "a b"},
                                         {"p", "q", "r", ""}}));
  EXPECT_EQ(parsed.malformedLines,
            (std::vector<LineProblem>{{4, "line 4: \tuses\tc"},
                                      {6, "line 6: only\ttwo"},
                                      {7, "line 7: s\t \to"},
                                      {9, "line 9:  \tuses\tz"}}));
}

TEST(RelationsFile, ParserFedInBlocksGivesWhatTheWholeTextGives) {
  // The text mixes CR LF, lone CR, an empty line and an unfinished last line. The first line is
  // eight bytes long, so a cut at 9 falls between its CR and LF; taken as two breaks, they would
  // move the malformed line from 2 to 3.
  std::string text =
      "a\tuses\tb\r\n\tuses\tc\r\nx\towns\ty\t n\tm \r\ronly\ttwo\n"
      "p\tq\tr";
  ParsedRelations whole = parseRelations(text);
  // The whole parse is checked by itself first, since the loop only compares against it and would
  // pass if both were wrong in the same way.
  ASSERT_EQ(whole.relations.size(), 3u);
  ASSERT_EQ(whole.malformedLines,
            (std::vector<LineProblem>{{2, "line 2: \tuses\tc"},
                                      {5, "line 5: only\ttwo"}}));
  // The cuts at 0 and at text.size() make one of the two blocks empty, which must change nothing.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    RelationsParser parser;
    parser.feed(std::string_view(text).substr(0, cut));
    parser.feed(std::string_view(text).substr(cut));
    ParsedRelations parsed = parser.finish();
    EXPECT_EQ(parsed.relations, whole.relations) << "cut at " << cut;
    EXPECT_EQ(parsed.malformedLines, whole.malformedLines) << "cut at " << cut;
  }
}

TEST(RelationsFile, LinesWrittenInBlocksReadBack) {
  Relations relations;
  // The list is not in sorted order: subject-10 comes after subject-9 although its bytes are
  // smaller. Reading back an equal list therefore also shows that writing and parsing keep the
  // order they are given.
  for (int i = 0; i < 40000; ++i)
    relations.push_back({"subject-" + std::to_string(i), "uses",
                         "object-" + std::to_string(i % 7),
                         i % 3 == 0 ? "note " + std::to_string(i) : ""});
  std::vector<std::string> blocks;
  // The block is only a view, so its bytes are copied to outlast the callback.
  writeRelationLines(
      relations, [&](std::string_view block) { blocks.emplace_back(block); });
  EXPECT_GT(blocks.size(), 1u);  // more than a megabyte
  RelationsParser parser;
  for (const std::string& block : blocks) {
    EXPECT_EQ(block.back(), '\n');  // blocks end at a line's end
    parser.feed(block);
  }
  EXPECT_EQ(parser.finish().relations, relations);
}

// Against a stable sort of the relations themselves and a plain collapse,
// on lists with a sorted head and an unsorted tail, many duplicates and
// notes on some of them.
TEST(RelationsFile, NormalizeAgreesWithAPlainStableSort) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    Relations input;
    size_t size = random() % 60;
    // Four subjects, two verbs and three objects make 24 triples for up to 59 relations, so twins
    // are common. A note holds its position, which shows whose note was kept.
    for (size_t i = 0; i < size; ++i)
      input.push_back({std::string(1, static_cast<char>('a' + random() % 4)),
                       random() % 2 ? "uses" : "owns",
                       std::string(1, static_cast<char>('a' + random() % 3)),
                       random() % 3 ? "" : "n" + std::to_string(i)});
    // The sorted head can be anything from nothing to the whole list; the + 1 also keeps the
    // modulus above zero when the list is empty.
    size_t head = random() % (size + 1);
    auto less = [](const Relation& a, const Relation& b) {
      return compareRelations(a, b) < 0;
    };
    std::stable_sort(input.begin(), input.begin() + head, less);

    Relations expected = input;
    std::stable_sort(expected.begin(), expected.end(), less);
    Relations collapsed;
    for (Relation& r : expected) {
      // The stable sort has put twins next to each other in input order, so the first note that is
      // not empty wins: "", "n4", "n9" become one relation with "n4".
      if (!collapsed.empty() && sameTriple(collapsed.back(), r)) {
        if (collapsed.back().note.empty()) collapsed.back().note = r.note;
      } else {
        collapsed.push_back(r);
      }
    }
    EXPECT_EQ(normalizeRelations(input), collapsed) << "round " << round;
  }
}

// The same against lists that were sorted and then had a few relations
// changed anywhere, as a merge or a hand edit leaves them: moved earlier or
// later, far or near, onto a neighbour's triple.
TEST(RelationsFile,
     NormalizeOfASortedListWithAFewChangesAgreesWithAStableSort) {
  std::mt19937 random(13);
  auto less = [](const Relation& a, const Relation& b) {
    return compareRelations(a, b) < 0;
  };
  auto letter = [&](int count) {
    return std::string(1, static_cast<char>('a' + random() % count));
  };
  for (int round = 0; round < 300; ++round) {
    Relations input;
    // At least one relation is needed, because the changes below pick positions modulo size.
    size_t size = 1 + random() % 40;
    for (size_t i = 0; i < size; ++i)
      input.push_back({letter(6) + letter(3), random() % 2 ? "uses" : "owns",
                       letter(3), random() % 3 ? "" : "n" + std::to_string(i)});
    std::stable_sort(input.begin(), input.end(), less);
    size_t changes = 1 + random() % 3;
    for (size_t k = 0; k < changes; ++k) {
      Relation& changed = input[random() % size];
      // A new subject may start with 'g', beyond the 'a' to 'f' of the generated ones, and so move
      // past all of them. The other branch copies a whole relation, note included, over another
      // and so makes a twin.
      if (random() % 2)
        changed.subject = letter(7) + letter(3);
      else
        changed = input[random() % size];
    }
    Relations expected = input;
    std::stable_sort(expected.begin(), expected.end(), less);
    // Each entry is an index into the unsorted input, listed in sorted order. Twins are not merged
    // here, so the result must be as long as the input.
    std::vector<uint32_t> positions = sortedPositions(input);
    Relations sorted;
    for (uint32_t p : positions) sorted.push_back(input[p]);
    EXPECT_EQ(sorted, expected) << "round " << round;
  }
}

// findDroppedNote names a relation exactly when normalizing loses a note,
// and the note it names is one that does not survive.
TEST(RelationsFile, FindDroppedNoteFindsEveryNoteNormalizingLoses) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    // With three triples and three notes, twins often carry the same note. Merging "n1" with "n1"
    // loses nothing, as an equal relation survives; merging "n1" with "n2" loses the second.
    Relations input;
    size_t size = random() % 12;
    for (size_t i = 0; i < size; ++i)
      input.push_back({std::string(1, static_cast<char>('a' + random() % 3)),
                       "uses", "b",
                       random() % 2 ? "" : "n" + std::to_string(random() % 3)});
    if (random() % 2)
      std::stable_sort(input.begin(), input.end(),
                       [](const Relation& a, const Relation& b) {
                         return compareRelations(a, b) < 0;
                       });
    Relations kept = normalizeRelations(input);
    bool loses = false;
    for (const Relation& r : input)
      if (!r.note.empty() &&
          std::find(kept.begin(), kept.end(), r) == kept.end())
        loses = true;
    const Relation* dropped = findDroppedNote(input);
    EXPECT_EQ(dropped != nullptr, loses) << "round " << round;
    if (dropped != nullptr) {
      EXPECT_EQ(std::find(kept.begin(), kept.end(), *dropped), kept.end());
    }
  }
}

// The three twins carry "", "first" and "second": the empty note gives way to "first", and
// "second" is dropped.
TEST(RelationsFile, NormalizeSortsStablyAndMergesNotes) {
  Relations input = {{"b", "uses", "a", ""},
                     {"a", "uses", "b", ""},
                     {"a", "uses", "b", "first"},
                     {"a", "owns", "b", "x"},
                     {"a", "uses", "b", "second"}};
  EXPECT_EQ(normalizeRelations(input), (Relations{{"a", "owns", "b", "x"},
                                                  {"a", "uses", "b", "first"},
                                                  {"b", "uses", "a", ""}}));
}

// The first three relations are sorted and the "d" after "e" starts the tail. The tail holds a
// twin whose note must lose to the earlier "kept", and a relation that belongs before the whole
// prefix.
TEST(RelationsFile, NormalizeOfSortedPrefixWithTailMatchesFullStableSort) {
  Relations input = {{"a", "v", "1", ""},      {"c", "v", "1", "kept"},
                     {"e", "v", "1", ""},      {"d", "v", "1", ""},
                     {"c", "v", "1", "later"}, {"a", "v", "0", ""}};
  EXPECT_EQ(normalizeRelations(input), (Relations{{"a", "v", "0", ""},
                                                  {"a", "v", "1", ""},
                                                  {"c", "v", "1", "kept"},
                                                  {"d", "v", "1", ""},
                                                  {"e", "v", "1", ""}}));
}

// A relation without a note ends after its object with no trailing tab, although the parser
// accepts one there.
TEST(RelationsFile, FormatWritesNoteColumnOnlyWhenSet) {
  EXPECT_EQ(formatRelations({{"a", "uses", "b", ""}, {"a", "uses", "c", "n"}}),
            "a\tuses\tb\na\tuses\tc\tn\n");
  EXPECT_EQ(formatRelations({}), "");
}

}  // namespace
}  // namespace vetkar
