// The text tool's dragger record: creation and the 32-byte rule, the
// driven flag, getters that copy only when driven, and the order in which
// GraphicMapTextDragger applies the values.
#include <cstring>

#include "draw_fixture.h"
#include "modlx/text_dragger.h"

namespace qv::test {
namespace {

// Each test builds one Arial text graphic reading "Drag" under the fixture's root and attaches a
// dragger record to it as kind data. The setters store values in that record, and the map call
// then applies them to the text itself. Before a call under test the regeneration bit in
// header.flags is cleared by hand, so finding it set afterwards shows that this call set it.
class TextDraggerTest : public DrawTest {
 protected:
  GraphicRecord* NewText() {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
    // EXPECT is used because an ASSERT macro returns void and would not compile in a helper that
    // returns a pointer.
    EXPECT_NE(g, nullptr);
    GraphicSetTextFont(g, "Arial");
    GraphicSetInfoString(g, "Drag");
    GraphicAdd(root_, g);
    return g;
  }
};

TEST_F(TextDraggerTest, RecordIsThirtyTwoZeroBytesOfKindData) {
  GraphicRecord* g = NewText();
  TextDraggerData* r = GraphicTextDataNew(g);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(g->data_length, 32);
  const uint8_t zero[32] = {};
  EXPECT_EQ(std::memcmp(r, zero, 32), 0);
  EXPECT_EQ(GraphicGetTextData(g), r);
  EXPECT_EQ(GraphicSecureTextData(g), 1);
  GraphicTextDataDispose(g);
  EXPECT_EQ(g->data, nullptr);
  EXPECT_EQ(g->data_length, 0);
  EXPECT_EQ(GraphicSecureTextData(g), 1);  // attaches a new one
  EXPECT_NE(GraphicGetTextData(g), nullptr);
  // Kind data of another length is no record: left alone by the secure
  // call, replaced by a new one.
  GraphicTextDataDispose(g);
  // Pointer and length are written together, without the record calls, so the calls below meet a
  // block whose length, 48, is not the record's 32.
  g->data = MODLXNewEx(48);
  g->data_length = 48;
  EXPECT_EQ(GraphicSecureTextData(g), 0);
  EXPECT_EQ(g->data_length, 48);
  EXPECT_EQ(GraphicGetTextData(g), nullptr);
  EXPECT_EQ(GraphicTextIsDraggerDriven(g), 0);
  // A setter answers null when it finds no record, and the graphic itself when it stores the
  // value.
  EXPECT_EQ(GraphicSetTextDraggerHeight(g, 2.0), nullptr);
  ASSERT_NE(GraphicTextDataNew(g), nullptr);
  EXPECT_EQ(g->data_length, 32);
  // Other kinds and null graphics.
  EXPECT_EQ(GraphicTextDataNew(root_), nullptr);
  EXPECT_EQ(GraphicSecureTextData(root_), 0);
  EXPECT_EQ(GraphicTextDataNew(nullptr), nullptr);
  EXPECT_EQ(GraphicMapTextDragger(nullptr), 0);
}

TEST_F(TextDraggerTest, GettersCopyOnlyWhenDriven) {
  GraphicRecord* g = NewText();
  ASSERT_NE(GraphicTextDataNew(g), nullptr);
  // The 7s are markers: had the getter copied the zeroed record, they would read 0.
  double h = 7, a = 7;
  int16_t j = 7;
  EXPECT_EQ(GraphicGetTextDraggerVars(g, &h, &a, &j), 0);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(j, 7);
  EXPECT_EQ(GraphicMapTextDragger(g), 0);
  g->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  // Setting one value makes the whole record driven, so height and angle are now copied too, as
  // the zeros the record began with.
  EXPECT_EQ(GraphicSetTextDraggerFormat(g, 5), g);
  EXPECT_EQ(GraphicTextIsDraggerDriven(g), 1);
  EXPECT_TRUE(g->header.flags & GRAPHIC_NEEDS_REGEN);
  EXPECT_EQ(GraphicGetTextDraggerVars(g, &h, &a, &j), 1);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(j, 5);
  g->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  // The flag setter stores 9 as given and leaves the graphic unmarked. Setting all the values
  // below puts the flag back to 1.
  EXPECT_NE(GraphicSetTextDraggerFlag(g, 9), nullptr);
  EXPECT_EQ(GraphicGetTextDraggerFlag(g), 9);
  EXPECT_FALSE(g->header.flags & GRAPHIC_NEEDS_REGEN);
  EXPECT_EQ(GraphicSetTextDraggerVars(g, 3.0, 0.5, 6), g);
  EXPECT_EQ(GraphicGetTextDraggerFlag(g), 1);
  double got = 0;
  EXPECT_EQ(GraphicGetTextDraggerHeight(g, &got), 1);
  EXPECT_EQ(got, 3.0);
  EXPECT_EQ(GraphicGetTextDraggerAngle(g, &got), 1);
  EXPECT_EQ(got, 0.5);
  EXPECT_EQ(GraphicGetTextDraggerFormat(g, &j), 1);
  EXPECT_EQ(j, 6);
}

TEST_F(TextDraggerTest, MapAppliesHeightThenAngleThenJustification) {
  GraphicRecord* g = NewText();
  VertexRecord* ref = VertexNewEx(1, 1, 0);
  TextSetVWHAEx(g, ref, 4, 1, 0, nullptr, 0);
  VertexDispose(&ref);
  // Creation and the frame call can leave pending bits here; clearing them ties the 0x1000 bit
  // found below to the map call.
  g->text_flags = 0;
  ASSERT_NE(GraphicTextDataNew(g), nullptr);
  // 0x19 is 16 + 9. The map keeps the low four bits, hence justification 9.
  GraphicSetTextDraggerVars(g, 2.5, M_PI / 2, 0x19);
  g->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  EXPECT_EQ(GraphicMapTextDragger(g), 1);
  EXPECT_DOUBLE_EQ(GraphicGetTextHeight(g), 2.5);
  // The frame turned about the reference point (vertex 1 stays).
  double w, h, a;
  ASSERT_EQ(TextGetWHAOR(g, nullptr, &w, &h, &a, nullptr, nullptr), 1);
  EXPECT_NEAR(a, M_PI / 2, 1e-12);
  EXPECT_DOUBLE_EQ(VertexGetX(GraphicVertexAt(g, 0)), 1);
  EXPECT_EQ(g->words.text.justification, 9);
  EXPECT_TRUE(g->text_flags & 0x1000);
  EXPECT_TRUE(g->header.flags & GRAPHIC_NEEDS_REGEN);
  EXPECT_EQ(GraphicTextIsDraggerDriven(g), 1);  // stays driven
}

TEST_F(TextDraggerTest, SameTextDoesNotMarkTheGraphic) {
  GraphicRecord* g = NewText();
  g->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  g->text_flags = 0;
  GraphicSetTextDraggerText(g, "Drag");
  EXPECT_FALSE(g->header.flags & GRAPHIC_NEEDS_REGEN);
  EXPECT_EQ(g->text_flags, 0);
  // Only the case differs, yet this counts as a new text: the graphic is marked and both bits of
  // 0x6000 are raised.
  GraphicSetTextDraggerText(g, "drag");
  EXPECT_TRUE(g->header.flags & GRAPHIC_NEEDS_REGEN);
  EXPECT_EQ(g->text_flags & 0x6000, 0x6000);
  // A null text is stored as an empty string.
  GraphicSetTextDraggerText(g, nullptr);
  EXPECT_STREQ(prGraphicGetInfoBuffer(g), "");
}

}  // namespace
}  // namespace qv::test
