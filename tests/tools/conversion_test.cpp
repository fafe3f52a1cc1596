// The frame's classes compiled into the test: the value conversions, string
// lines, field walks of a dragger without fields, the default tree of a
// tool without descriptor, and previous-dragger forwarding.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dragger.h"
#include "frame.h"
#include "toolhost.h"

namespace tooltest {
namespace {

using qv::tools::CDragger;
using qv::tools::GetStringLine;

// Exposes the frame's text conversions and makes the readiness answer settable, so that the base
// dragger can be tested without a real tool. The conversion tests reset a Probe with a drawing
// before converting. Other tests follow the default tree, the field ids and the link to a previous
// dragger through reset, sleep and byebye. The definitions at the end give the frame an empty tool
// list, so draggers here are constructed directly.
struct Probe : CDragger {
  int32_t ready = 1;
  int32_t IsReady() override { return ready; }
  int32_t Old(const char* t, int32_t old) { return TextToInt(t, old); }
  double OldD(const char* t, double old) { return TextToDouble(t, old); }
};

TEST(StringLine, Table) {
  struct Row {
    const char* text;
    // n counts from 0, from the last line when from_end is set. Size includes the terminator, so
    // "abcdef" with size 4 gives "abc".
    int n, from_end, size;
    int ok;
    const char* want;
  };
  const Row rows[] = {
      {"Insert\nLine\nSingle\n&Single", 0, 1, 256, 1, "&Single"},
      {"Insert\nLine\nSingle\n&Single", 1, 1, 256, 1, "Single"},
      {"Insert\nLine\nSingle\n&Single", 3, 1, 256, 1, "Insert"},
      {"Insert\nLine\nSingle\n&Single", 4, 1, 256, 0, ""},
      {"NoNewline", 0, 1, 256, 1, "NoNewline"},
      {"Insert a single line, point-to-point\nLine\n\n", 0, 0, 256, 1, "Insert a single line, point-to-point"},
      {"Insert a single line, point-to-point\nLine\n\n", 1, 0, 256, 1, "Line"},
      {"Insert a single line, point-to-point\nLine\n\n", 3, 0, 256, 1, ""},
      {"Insert a single line, point-to-point\nLine\n\n", 4, 0, 256, 0, ""},
      {"abcdef", 0, 0, 4, 1, "abc"},
  };
  for (const Row& r : rows) {
    char b[256] = "?";
    EXPECT_EQ(GetStringLine(b, r.text, r.size, r.n, r.from_end), r.ok) << r.text << " " << r.n;
    if (r.ok) {
      EXPECT_STREQ(b, r.want) << r.text << " " << r.n;
    }
  }
  // A size of 0 or less must leave the buffer alone, which the check for "xy" confirms before the
  // null arguments are tried.
  char b[4] = "xy";
  EXPECT_EQ(GetStringLine(b, "a", 0, 0, 0), 0);
  EXPECT_EQ(GetStringLine(b, "a", -1, 0, 0), 0);
  EXPECT_STREQ(b, "xy");
  EXPECT_EQ(GetStringLine(nullptr, "a", 4, 0, 0), 0);
  EXPECT_EQ(GetStringLine(b, nullptr, 4, 0, 0), 0);
}

class FrameTest : public testing::Test {
 protected:
  qv::toolhost::ToolHost host;
};

TEST_F(FrameTest, Conversions) {
  Probe p;
  p.reset(host.drawing);
  EXPECT_EQ(p.Old("32699.9", 7), 32699);
  // Fractions are cut off, so 32699.9 still fits, but -32700 is out of range and returns the old
  // value 7.
  EXPECT_EQ(p.Old("-32700", 7), 7);
  EXPECT_EQ(p.OldD("1e39", 2.5), 2.5);
  // The limit for doubles lies between 1e38, which is accepted, and 1e39, which returns the old
  // value.
  EXPECT_EQ(p.OldD("1e38", 2.5), 1e38);
  CString s;
  p.IntToText(-5, &s);
  EXPECT_STREQ(s, "-5");
  p.DoubleToText(2.5, &s);
  EXPECT_STREQ(s, "2.5");
  EXPECT_EQ(p.TextToLength("not a number"), 0);
  p.LengthToText(5, &s);
  // The expected text comes from the engine's own formatter, so the check follows the drawing's
  // number format.
  char want[256] = "";
  DrawingStdNumericToText(host.drawing, 5, want, 256, 0);
  EXPECT_STREQ(s, want);
}

TEST(ConversionSeparator, CommaIsTheDecimalSeparatorWhenSet) {
  qv::toolhost::HostOptions options;
  options.decimal = ',';
  {
    // This host must be gone before the next is built, because its destructor puts the separator
    // back.
    qv::toolhost::ToolHost host(options);
    Probe p;
    p.reset(host.drawing);
    EXPECT_EQ(p.OldD("12,5", 0), 12.5);
    EXPECT_EQ(p.Old("32699,9", 0), 32699);
    EXPECT_EQ(p.OldD("1,5e400", 1), 1);  // out of range: the old value
    // Text without a number gives 0, not the old value 3; the old value is only for numbers out of
    // range.
    EXPECT_EQ(p.Old(",,,", 3), 0);
    CString s;
    p.DoubleToText(2.5, &s);
    EXPECT_STREQ(s, "2,5");
  }
  // The host put the full stop back.
  qv::toolhost::ToolHost host;
  Probe p;
  p.reset(host.drawing);
  EXPECT_EQ(p.OldD("12.5", 0), 12.5);
}

TEST_F(FrameTest, ResetResultsOfTheBase) {
  Probe p;
  EXPECT_EQ(p.reset(nullptr), 1);
  p.ready = 0;
  EXPECT_EQ(p.reset(nullptr), 0x4000);
  EXPECT_EQ(p.reset(host.drawing), 0x4000);
  p.ready = 1;
  // The refused resets above leave nothing behind: once ready, the same dragger accepts the
  // drawing.
  EXPECT_EQ(p.reset(host.drawing), 4);
  EXPECT_EQ(p.byebye(), nullptr);
}

TEST_F(FrameTest, WithoutDescriptorTheTreeIsSavedOnceAndRestored) {
  GraphicRecord* before = DrawingGetDefaultTree(host.drawing);
  {
    Probe p;
    p.reset(host.drawing);
    EXPECT_EQ(DrawingGetDefaultTree(host.drawing), nullptr);
    // The default tree is already null here. If this reset saved it again, the destructor would
    // restore null instead of the original tree.
    p.reset(host.drawing);
    EXPECT_EQ(DrawingGetDefaultTree(host.drawing), nullptr);
  }
  EXPECT_EQ(DrawingGetDefaultTree(host.drawing), before);
}

TEST_F(FrameTest, FieldsOfADraggerWithoutFields) {
  Probe p;
  p.yourfirstIDis(500);
  // The first id was set to 500, but with no fields there is no id to report, so the answer is 0.
  EXPECT_EQ(p.getfirstID(), 0);
  CString s;
  EXPECT_EQ(p.getfirstchangedcontents(&s), 0);
}

TEST_F(FrameTest, PreviousDraggerGetsForwardedCalls) {
  Probe prev, next;
  prev.yourfirstIDis(400);
  next.yourfirstIDis(500);
  next.SetPrevDragger(&prev);
  // Field 400 lies below this dragger's first id of 500, so the change goes to the previous
  // dragger.
  EXPECT_EQ(next.OnEditFieldChange(400, "1"), 1);  // the previous' ApplyFieldText
  next.sleep();
  EXPECT_EQ(prev.reset(nullptr), 1);  // asleep
  next.wakeup(nullptr);
  // On leaving, the previous dragger is handed back; a Probe without one returns null.
  EXPECT_EQ(next.byebye(), &prev);
}

TEST_F(FrameTest, StyleTreeOfAMissingStyleIsNull) {
  EXPECT_EQ(CDragger::GetPropertyStyleTree(host.drawing, "No Such Style", 11, 0), nullptr);
  // Asked after the tree lookup, so it also shows that the lookup did not create the style.
  EXPECT_EQ(PropertyStyleGetID(host.drawing, "No Such Style"), 0);
}

}  // namespace
}  // namespace tooltest

// The frame's plug-in side, for the classes compiled into this program.
namespace qv::tools {
// The null table goes with a count of 0; raising the count without supplying a table would let a
// walk over it read through null.
const ToolTableEntry* const kPluginTools = nullptr;
const int32_t kPluginToolCount = 0;
CDragger* PluginCreateDragger(int32_t) { return nullptr; }
int32_t PluginIsSelector(int32_t) { return 0; }
GraphicRecord* PluginFindLocalTree(DrawingRecord*, int32_t) { return nullptr; }
}  // namespace qv::tools
