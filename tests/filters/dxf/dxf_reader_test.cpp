// The group reader and the section loop: comments, push-back, the groups
// each section state takes (a table of small files and their results), the
// result code of each flag set, progress and cancellation, over-long lines
// and numbers beyond 32 bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf_reader.h"
#include "dxf_test_support.h"
#include "recording_context.h"

namespace dxf {
// Writes flags_ directly, which lets the result code table try combinations of flags without a
// file that raises each of them.
struct DxfReaderAccess {
  static void SetFlags(DxfReader& r, int16_t flags) { r.flags_ = flags; }
};
}  // namespace dxf

namespace {

using dxftest::Pairs;
using dxftest::ReadText;
using dxftest::RecordingContext;

const std::string kEof = Pairs({"0", "EOF"});
// Wraps a body of alternating codes and values in its SECTION and ENDSEC pairs. An empty body
// gives a section with nothing in it, and no EOF is added, so a case can leave it off to test a
// file that just stops.
std::string Section(const std::string& name, const std::vector<std::string>& body) {
  return Pairs({"0", "SECTION", "2", name}) + Pairs(body) + Pairs({"0", "ENDSEC"});
}

// Nine pairs make the 18 lines, three of them 999 comments. One sits between SECTION and its name,
// where any other group would be refused, so the result of 1 shows that comments never reach the
// section loop.
TEST(DxfGroupReader, CommentsAreInvisibleButCounted) {
  RecordingContext c;
  const std::string text = Pairs({"999", "made by hand", "0", "SECTION", "999", "one", "999", "two", "2", "ENTITIES",
                                  "0", "LINE", "10", "1", "0", "ENDSEC", "0", "EOF"});
  int32_t lines = 0;
  EXPECT_EQ(ReadText(c, text, [&](dxf::DxfReader& r) { lines = r.lines_read(); }), 1);
  EXPECT_EQ(lines, 18);
  ASSERT_EQ(c.entities.size(), 1u);
  // The LINE gives only group 10, so its 1 appears as the first x and the other coordinates stay
  // 0.
  EXPECT_EQ(c.entities[0], "k2 0/BYLAYER/256 seen=0 (1,0,0)(0,0,0)");
}

TEST(DxfGroupReader, PushBackMakesThePairCurrentAgain) {
  RecordingContext c;
  const std::string dir = qvtest::NewTempDir("dxfpush");
  const std::string path = dxftest::WriteFile(dir, "p.dxf", Pairs({"0", "A", "5", "x", "0", "b", "0", "C", "0", "d"}));
  dxf::DxfReader r(&c);
  ASSERT_TRUE(r.Open(path.c_str(), ""));
  ASSERT_EQ(r.ReadDxfGroup(), 1);
  EXPECT_STREQ(r.value(), "A");
  // Passes over 5/x and 0/b, stops at 0/C and pushes that pair back, so the next read returns C
  // again instead of d.
  r.SkipDxfGroupsUntil(0, "c", 1);  // the name ignoring case
  ASSERT_EQ(r.ReadDxfGroup(), 1);
  EXPECT_STREQ(r.value(), "C");
  ASSERT_EQ(r.ReadDxfGroup(), 1);
  EXPECT_STREQ(r.value(), "d");
  EXPECT_EQ(r.ReadDxfGroup(), 0);  // the end in the middle of nothing
  EXPECT_EQ(r.flags(), dxf::kFlagReadFailed);
  // Five pairs are ten lines: neither the pushed-back pair nor the failed read at the end adds to
  // the count.
  EXPECT_EQ(r.lines_read(), 10);
}

// A result of zero or more is the number of entities read. In this table -6 means the input ended
// before EOF or inside a pair, and -7 that a group was not accepted where it stood. Cases that
// differ only in kIgnore show the same text refused and then skipped.
TEST(DxfSectionLoop, EachStateTakesItsGroups) {
  const int16_t kIgnore = dxf::kOptionIgnoreUnknown;
  const std::string line = Pairs({"0", "LINE", "10", "1"});
  struct Case {
    const char* name;
    std::string text;
    int16_t options;
    int32_t result;
  } cases[] = {
      {"only EOF", kEof, 0, 0},
      {"an empty file", "", 0, -6},
      {"lower-case section", Pairs({"0", "section", "2", "ENTITIES", "0", "ENDSEC"}) + kEof, 0, -7},
      {"a stray group between sections", Pairs({"5", "AB"}) + kEof, 0, -7},
      {"a stray group skipped", Pairs({"5", "AB"}) + kEof, kIgnore, 0},
      {"no name after SECTION", Pairs({"0", "SECTION", "5", "x"}) + kEof, 0, -7},
      {"CLASSES skipped to a lower-case endsec",
       Pairs({"0", "SECTION", "2", "CLASSES", "0", "CLASS", "1", "X", "0", "endsec"}) + kEof, 0, 0},
      {"an unknown section", Section("THUMBNAILIMAGE", {"90", "3", "310", "0AFF"}) + kEof, 0, -7},
      {"an unknown section skipped", Section("THUMBNAILIMAGE", {"90", "3", "310", "0AFF"}) + kEof, kIgnore, 0},
      {"three entities", Section("BLOCKS", {}) + Section("ENTITIES", {"0", "LINE", "0", "POINT", "0", "CIRCLE"}) + kEof,
       0, 3},
      {"ENTITIES then the end", Section("ENTITIES", {"0", "LINE", "10", "1"}), 0, -6},
      {"a cut pair", Section("ENTITIES", {"0", "LINE"}) + "10\n", 0, -6},
      {"a stray group in ENTITIES", Section("ENTITIES", {"5", "1", "0", "LINE"}) + kEof, 0, -7},
      {"a stray group in ENTITIES skipped", Section("ENTITIES", {"5", "1", "0", "LINE"}) + kEof, kIgnore, 1},
      {"an unknown entity", Section("ENTITIES", {"0", "WIPEOUT", "10", "1"}) + kEof, 0, -7},
      {"an unknown entity skipped and counted", Section("ENTITIES", {"0", "WIPEOUT", "10", "1", "0", "LINE"}) + kEof,
       kIgnore, 2},
      {"sections in any order", Section("ENTITIES", {"0", "POINT"}) + Section("HEADER", {}) +
                                    Section("TABLES", {}) + kEof,
       0, 1},
      {"a code beyond 32 bits is 0", "99999999999\nEOF\n", 0, 0},
      {"EOF without its line end", "0\nEOF", 0, 0},
      {"a NUL in a value", std::string("0\nEOF\0junk\n", 11), 0, 0},
      {"an unknown group in a LINE", Section("ENTITIES", {"0", "LINE", "330", "1F", "0", "LINE"}) + kEof, 0, -7},
  };
  for (const Case& k : cases) {
    // A fresh context for each case keeps entities and options from carrying over into the next.
    RecordingContext c;
    c.options = k.options;
    EXPECT_EQ(ReadText(c, k.text), k.result) << k.name;
  }
}

// When several flags are set, one code wins. The rows fix the order -10, -2, -9, -3, -4, -6, -7:
// for example, cancelled with open failed and memory gives -10, and without the cancel the same
// set gives -2. Memory trouble gives -9 whether the reader or the context reports it.
TEST(DxfSectionLoop, ResultCodeOfEachFlagSet) {
  struct Case {
    int16_t flags;
    int16_t context;
    int32_t code;
  } cases[] = {
      {0, 0, 0},
      {dxf::kFlagEof, 0, 0},
      {static_cast<int16_t>(dxf::kFlagCancelled | dxf::kFlagOpenFailed | dxf::kFlagMemory), 0, -10},
      {static_cast<int16_t>(dxf::kFlagOpenFailed | dxf::kFlagMemory), dxf::kContextNoDrawing, -2},
      {dxf::kFlagMemory, dxf::kContextNoDrawing, -9},
      {0, static_cast<int16_t>(dxf::kContextOutOfMemory | dxf::kContextNoDrawing), -9},
      {dxf::kFlagReadFailed, static_cast<int16_t>(dxf::kContextNoDrawing | dxf::kContextNoRoot), -3},
      {dxf::kFlagReadFailed, dxf::kContextNoRoot, -4},
      {static_cast<int16_t>(dxf::kFlagReadFailed | dxf::kFlagFormat), 0, -6},
      {static_cast<int16_t>(dxf::kFlagFormat | dxf::kFlagRefused), 0, -7},
      {dxf::kFlagRefused, 0, -7},
      {0, 0x10, 0},  // a conversion bit without a code of its own
  };
  for (const Case& k : cases) {
    RecordingContext c;
    c.failure = k.context;
    // No file is opened, so the code depends only on the flags and the context's failure bits.
    dxf::DxfReader r(&c);
    dxf::DxfReaderAccess::SetFlags(r, k.flags);
    EXPECT_EQ(r.DxfResultCode(), k.code) << std::hex << k.flags << " " << k.context;
  }
}

TEST(DxfSectionLoop, ProgressIsSteppedPerObjectAndCancelStops) {
  // Of the seven pairs here, the five with code 0 are stepped; 2/ENTITIES and 10/1 are not.
  const std::string text = Section("ENTITIES", {"0", "LINE", "10", "1", "0", "POINT"}) + kEof;
  RecordingContext c;
  EXPECT_EQ(ReadText(c, text), 2);
  const auto begins = c.Logged("begin");
  ASSERT_EQ(begins.size(), 2u);
  const std::string length = std::to_string(text.size());
  EXPECT_EQ(begins[0], "begin " + length + " Beginning");
  EXPECT_EQ(begins[1], "begin " + length + " Importing");
  EXPECT_EQ(c.steps, 5);  // SECTION, LINE, POINT, ENDSEC, EOF: a pushed-back pair is not stepped again
  EXPECT_EQ(c.last_position, static_cast<int32_t>(text.size()));
  EXPECT_EQ(c.Logged("end").size(), 1u);

  RecordingContext cancel;
  // Stopping this early delivers no entity, yet progress must still be ended exactly once.
  cancel.cancel_at_step = 1;
  EXPECT_EQ(ReadText(cancel, text), -10);
  EXPECT_TRUE(cancel.entities.empty());
  EXPECT_EQ(cancel.Logged("end").size(), 1u);
}

// Were the 45 bytes beyond the first 255 taken as a new line, codes and values would swap places
// from there on. The 14 lines and the height of 2 read after the long text show that the pairing
// holds.
TEST(DxfGroupReader, ALongLineIsOneLineWithItsFirst255Bytes) {
  RecordingContext c;
  const std::string long_text(300, 'w');
  const std::string text = Section("ENTITIES", {"0", "TEXT", "1", long_text, "40", "2"}) + kEof;
  int32_t lines = 0;
  EXPECT_EQ(ReadText(c, text, [&](dxf::DxfReader& r) { lines = r.lines_read(); }), 1);
  EXPECT_EQ(lines, 14);
  ASSERT_EQ(c.entities.size(), 1u);
  // The brackets pin the length, since a 256th w would push the closing one away.
  EXPECT_NE(c.entities[0].find("[" + std::string(255, 'w') + "]"), std::string::npos);
  EXPECT_NE(c.entities[0].find(" h=2 "), std::string::npos);
}

}  // namespace
