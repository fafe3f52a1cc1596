// The style accessors: the getter and setter rules over every attribute on
// governed and ungoverned graphics, the text-height clamp, the font check,
// the brush origin offset, info strings, and the small accessors of the
// graphic record.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphic_style_fixture.h"
#include "modlx/matrix.h"
#include "ole/bstr.h"

namespace style_test {
namespace {

// One attribute under the getter/setter rule, seen through doubles.
struct Attribute {
  // Also the suffix of the generated test's name, and the key by which one test leaves out
  // TextHeight.
  const char* name;
  // Setter and getter go through double so that one table can hold every type; the integer and
  // float types used here all convert to double without loss.
  void (*set)(GraphicRecord*, double);
  double (*get)(GraphicRecord*);
  // Differs from other_value and from marker in each row, so a test can tell from the result which
  // of the three was stored or read.
  double template_value;
  double other_value;
  // The stored value that means "follow the template": -1, 255 or 3 for the integer attributes and
  // FLT_MAX for the floating ones.
  double marker;
};

// The name is pasted onto GraphicSet and GraphicGet, so a row needs both functions. The lambdas
// capture nothing, which lets them convert to the plain function pointers of Attribute.
#define ATTR(NAME, T, A, B, M)                                                             \
  Attribute {                                                                              \
    #NAME, [](GraphicRecord* g, double v) { GraphicSet##NAME(g, static_cast<T>(v)); },   \
        [](GraphicRecord* g) { return static_cast<double>(GraphicGet##NAME(g)); }, A, B, M \
  }

// The fractions are sums of powers of two, such as 0.75 and 0.125, so they come back exactly even
// when stored as float.
const Attribute kAttributes[] = {
    ATTR(PenColor, int32_t, 5, 7, -1),
    ATTR(PenStyle, int16_t, 1, 2, -1),
    ATTR(PenScale, double, 2.5, 3.5, FLT_MAX),
    ATTR(PenWidth, double, 0.5, 0.75, FLT_MAX),
    ATTR(ScaleSystem, uint8_t, 1, 2, 255),
    ATTR(BrushColor, int32_t, 9, 11, -1),
    ATTR(BrushStyle, int16_t, 1, 3, -1),
    ATTR(BrushScale, double, 4.0, 6.0, FLT_MAX),
    ATTR(BrushAngle, double, 0.25, 0.5, FLT_MAX),
    ATTR(HatchCross, int32_t, 1, 2, 3),
    ATTR(BrushWinding, int32_t, 2, 1, 3),
    ATTR(BrushOriginByEntity, int32_t, 1, 2, 3),
    ATTR(TextStyle, int16_t, 4, 8, -1),
    ATTR(TextFormat, int16_t, 2, 3, -1),
    ATTR(TextHeight, double, 0.5, 2.0, FLT_MAX),
    ATTR(TextMode, int16_t, 1, 2, -1),
    ATTR(TextGlyphSlant, double, 0.125, 0.25, FLT_MAX),
    ATTR(Layer, int16_t, 2, 3, -1),
    ATTR(PenAlignment, int32_t, 1, 2, 3),
};

// Each attribute gets its own fixture, so a value set on the template in one test can't reach
// another.
class AccessorTest : public StyleTest, public ::testing::WithParamInterface<Attribute> {};

TEST_P(AccessorTest, UngovernedGraphicsStoreEveryValue) {
  const Attribute& a = GetParam();
  EXPECT_EQ(GraphicGetStyleTree(free_), 0);
  // Both values are stored in turn, because a single one could match what the graphic held from
  // the start.
  a.set(free_, a.other_value);
  EXPECT_DOUBLE_EQ(a.get(free_), a.other_value);
  a.set(free_, a.template_value);
  EXPECT_DOUBLE_EQ(a.get(free_), a.template_value);
  // The template itself is not governed by its own tree.
  a.set(templ_, a.other_value);
  EXPECT_DOUBLE_EQ(a.get(templ_), a.other_value);
}

TEST_P(AccessorTest, GovernedGraphicsStoreOnlyTheTemplatesValue) {
  const Attribute& a = GetParam();
  ASSERT_EQ(GraphicGetStyleTree(governed_), tree_id_);
  a.set(templ_, a.template_value);
  // A different value is stored as the marker and read from the template.
  a.set(governed_, a.other_value);
  // For PenColor the template holds 5 and the graphic is given 7: it stores -1 and its getter
  // answers 5. Raw suspends the tree rule, which is how the stored marker becomes visible.
  EXPECT_DOUBLE_EQ(Raw(governed_, a.get), a.marker);
  EXPECT_DOUBLE_EQ(a.get(governed_), a.template_value);
  // The template's value itself is stored.
  a.set(governed_, a.template_value);
  EXPECT_DOUBLE_EQ(Raw(governed_, a.get), a.template_value);
  // The marker follows the template as it changes.
  a.set(governed_, a.marker);
  a.set(templ_, a.other_value);
  EXPECT_DOUBLE_EQ(a.get(governed_), a.other_value);
}

// Storing the value a graphic's shared record already holds leaves its
// records and the record tables untouched; a float that differs only in
// its sign bit is another value.
TEST_P(AccessorTest, TheHeldValueAgainTouchesNoRecordASignedZeroIsAnotherValue) {
  const Attribute& a = GetParam();
  // The numbers of the three shared records; an unchanged number means the graphic still refers to
  // the same record.
  auto slots = [&] { return std::vector<uint16_t>{free_->pen, free_->brush, free_->text_attributes}; };
  // The table hashes serve as change stamps, which also catch a record that was added or altered
  // without the graphic's numbers moving.
  auto changes = [] {
    return std::vector<uint32_t>{TableGetHash(CurrentPenTable()), TableGetHash(CurrentBrushTable()),
                                 TableGetHash(CurrentTextTable())};
  };
  // The first store may well create a record, so the snapshot is taken after it and the second,
  // equal store is what gets measured.
  a.set(free_, a.other_value);
  const std::vector<uint16_t> held = slots();
  const std::vector<uint32_t> before = changes();
  a.set(free_, a.other_value);
  EXPECT_EQ(slots(), held);
  EXPECT_EQ(changes(), before);
  // FLT_MAX as marker picks out the floating attributes. TextHeight has it too, but its clamp
  // would turn 0.0 into 1e-7.
  if (a.marker != FLT_MAX || std::string(a.name) == "TextHeight") return;  // no float, or clamped
  a.set(free_, 0.0);
  const std::vector<uint32_t> at_zero = changes();
  // 0.0 and -0.0 compare equal, so a setter comparing with == would skip this store; the sign bit
  // and the changed hash show that it did not.
  a.set(free_, -0.0);
  EXPECT_TRUE(std::signbit(a.get(free_)));
  EXPECT_NE(changes(), at_zero);
}

INSTANTIATE_TEST_SUITE_P(Attributes, AccessorTest, ::testing::ValuesIn(kAttributes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StyleTest, GettersWithoutARecordAnswerTheirNeutralValues) {
  GraphicRecord* g = Loose(GRAPHIC_KIND_VERTEX);
  // Number 0 stands for no record. Without one the scales answer 1.0, while text format, mode,
  // height, slant and font answer their follow markers.
  g->pen = g->brush = g->text_attributes = 0;
  EXPECT_EQ(GraphicGetPenColor(g), 0);
  EXPECT_EQ(GraphicGetPenScale(g), 1.0);
  EXPECT_EQ(GraphicGetBrushScale(g), 1.0);
  EXPECT_EQ(GraphicGetScaleSystem(g), 0);
  EXPECT_EQ(GraphicGetTextFormat(g), -1);
  EXPECT_EQ(GraphicGetTextMode(g), -1);
  EXPECT_EQ(GraphicGetTextHeight(g), FLT_MAX);
  EXPECT_EQ(GraphicGetTextGlyphSlant(g), FLT_MAX);
  EXPECT_EQ(Font(g), "\xFF");
}

TEST_F(StyleTest, TextHeightIsClamped) {
  struct Case {
    double given;
    // Magnitudes below 1e-7 are raised to it with their sign kept, so -1e-9 becomes -1e-7. FLT_MAX
    // is not kept as a marker here but becomes 1e-7 as well, and 0.5 passes unchanged.
    float stored;
  } cases[] = {{0.0, 1e-7f}, {-1e-9, -1e-7f}, {FLT_MAX, 1e-7f}, {1e-8, 1e-7f}, {0.5, 0.5f}};
  for (const Case& c : cases) {
    GraphicRecord* text = Loose(GRAPHIC_KIND_TEXT);
    GraphicSetTextHeight(text, c.given);
    float got = static_cast<float>(GraphicGetTextHeight(text));
    // Compares the bits of the float, so neither rounding nor the sign can slip through.
    EXPECT_EQ(std::memcmp(&got, &c.stored, sizeof got), 0) << c.given;
    EXPECT_NE(text->text_flags & 0x2000, 0);
  }
}

TEST_F(StyleTest, TextSettersLeaveOtherKindsAlone) {
  // An arc is used because vertex graphics do take text attributes: the attribute tests above
  // store them on free_.
  GraphicRecord* arc = Loose(GRAPHIC_KIND_ARC);
  uint16_t before = arc->text_attributes;
  GraphicSetTextStyle(arc, 4);
  GraphicSetTextHeight(arc, 2.0);
  GraphicSetTextFont(arc, "Arial");
  EXPECT_EQ(arc->text_attributes, before);
  EXPECT_EQ(GraphicGetTextStyle(arc), 0);
}

TEST_F(StyleTest, TextSettersMarkTheTextForLayout) {
  GraphicRecord* text = Loose(GRAPHIC_KIND_TEXT);
  text->text_flags = 0;
  GraphicSetTextMode(text, -1);
  EXPECT_EQ(text->text_flags & 0x4000, 0);  // the marker is not a change
  GraphicSetTextMode(text, 2);
  EXPECT_NE(text->text_flags & 0x4000, 0);
  // Cleared again so that the exact comparison below shows what the font setter alone adds.
  text->text_flags = 0;
  GraphicSetTextFont(text, "Arial");
  EXPECT_EQ(text->text_flags, 0x4000);
}

TEST_F(StyleTest, FontFacesAreCheckedAgainstTheCatalogue) {
  struct Case {
    const char* given;
    bool service;
    const char* kept;
  } cases[] = {
      {"Arial", true, "Arial"},
      {"Bitmap Serif", true, "Times New Roman"},
      {"No Such Face", true, "Times New Roman"},
      {"No Such Face", false, "No Such Face"},
  };
  // A face that is installed but not TrueType is replaced just like an unknown one. Without the
  // font service no check is made and the given name is kept.
  for (const Case& c : cases) {
    g_font_service = c.service;
    GraphicSetTextFont(free_, c.given);
    EXPECT_EQ(Font(free_), c.kept) << c.given;
  }
  // With the service on, this unknown name would be replaced by Times New Roman; off, it reaches
  // the length limit, and 127 of its 200 characters are kept.
  g_font_service = false;
  std::string longer(200, 'F');
  GraphicSetTextFont(free_, longer.c_str());
  EXPECT_EQ(Font(free_), longer.substr(0, 127));
}

TEST_F(StyleTest, TheSystemCatalogueRefusesAFaceNobodyInstalled) {
  // Replaces the catalogue the fixture installed, because CheckedFontFace asks whichever catalogue
  // is set.
  SetFontCatalogue(SystemFontCatalogue());
  FontCatalogue system = SystemFontCatalogue();
  if (!system.available()) GTEST_SKIP() << "no font configuration";
  EXPECT_STREQ(CheckedFontFace("No Face Of This Name 7Q"), "Times New Roman");
  int32_t truetype = 0;
  // The address of the result travels as an integer, and the callback writes 0 or 1 through it. A
  // family without faces leaves the starting 0.
  system.enumerate_family("No Face Of This Name 7Q", &FontEnumTrueTypeProc, reinterpret_cast<intptr_t>(&truetype));
  EXPECT_EQ(truetype, 0);
}

TEST_F(StyleTest, TheEnumerationCallbackKeepsTheLastFace) {
  // Starts at -1, a value the callback is not seen to write, so both results must come from the
  // calls. The second call overwrites the first.
  int32_t truetype = -1;
  EXPECT_EQ(FontEnumTrueTypeProc("A", kTrueTypeFontType, reinterpret_cast<intptr_t>(&truetype)), 1);
  EXPECT_EQ(truetype, 1);
  FontEnumTrueTypeProc("A", 0x1, reinterpret_cast<intptr_t>(&truetype));
  EXPECT_EQ(truetype, 0);
}

TEST_F(StyleTest, GovernedFontFacesFollowTheTemplate) {
  // Both faces are TrueType in the test catalogue, so the font check leaves them alone and the
  // tree rule decides. The font's marker is the one-character string 0xFF.
  GraphicSetTextFont(templ_, "Liberation Sans");
  GraphicSetTextFont(governed_, "Arial");
  EXPECT_EQ(Raw(governed_, Font), "\xFF");
  EXPECT_EQ(Font(governed_), "Liberation Sans");
  GraphicSetTextFont(governed_, "Liberation Sans");
  EXPECT_EQ(Raw(governed_, Font), "Liberation Sans");
}

// The rows build on one another, so their order matters. A coordinate of FLT_MAX keeps the stored
// one: after 1.5, 2.5 the second row changes y to 2, and the third changes x to 3 and keeps that
// 2. When both are FLT_MAX, both are stored as such.
TEST_F(StyleTest, BrushOriginOffsetHasNoTreeRule) {
  struct Case {
    double x, y;
    float want_x, want_y;
  } cases[] = {
      {1.5, 2.5, 1.5f, 2.5f},
      {FLT_MAX, 2, 1.5f, 2.0f},
      {3, FLT_MAX, 3.0f, 2.0f},
      {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX},
  };
  GraphicSetBrushColor(templ_, 9);
  for (GraphicRecord* g : {free_, governed_}) {
    for (const Case& c : cases) {
      VertexRecord v{};
      v.x = c.x, v.y = c.y;
      GraphicSetBrushOriginOffset(g, &v);
      VertexRecord out{};
      // The getter fills x and y and must leave the caller's z as it was.
      out.z = 7;
      EXPECT_EQ(GraphicGetBrushOriginOffset(g, &out), &out);
      EXPECT_EQ(static_cast<float>(out.x), c.want_x);
      EXPECT_EQ(static_cast<float>(out.y), c.want_y);
      EXPECT_EQ(out.z, 7);
    }
  }
}

TEST_F(StyleTest, InfoStringsOfUngovernedGraphics) {
  // A leading 0xFF makes the string the follow marker, whatever comes after it. The literal is
  // split because the letter a would otherwise be read as another hex digit.
  EXPECT_EQ(GraphicSetInfoString(free_, "\xFF" "anything"), -1);
  EXPECT_EQ(free_->info, kInfoFollow);
  EXPECT_EQ(GraphicSetInfoString(free_, ""), 0);
  EXPECT_STREQ(prGraphicGetInfoBuffer(free_), "");
  GraphicSetInfoString(free_, "Door");
  EXPECT_EQ(Info(free_), "Door");
  EXPECT_STREQ(prGraphicGetInfoBuffer(free_), "Door");
  GraphicRecord* text = Loose(GRAPHIC_KIND_TEXT);
  text->text_flags = 0;
  GraphicSetInfoString(text, "Label");
  // A new label sets both bits at once: 0x2000, which the height setter also sets, and 0x4000,
  // which the mode and font setters set.
  EXPECT_EQ(text->text_flags, 0x6000);
}

TEST_F(StyleTest, GovernedInfoStringsFollowTheTemplate) {
  GraphicSetInfoString(templ_, "Door");
  // Differs from the template's string, so the marker is stored and "Window" itself is lost.
  GraphicSetInfoString(governed_, "Window");
  EXPECT_EQ(governed_->info, kInfoFollow);
  EXPECT_EQ(Info(governed_), "Door");
  GraphicSetInfoString(governed_, "Door");
  EXPECT_EQ(governed_->info, templ_->info);
  // Storing the template's own string shares its entry, which then counts two users, the template
  // and the governed graphic.
  EXPECT_EQ(InfoStringUseCount(templ_->info), 2);
}

TEST_F(StyleTest, LongInfoStringsAreSharedAndCapped) {
  std::string forty(40, 'x');
  GraphicRecord* a = Loose(GRAPHIC_KIND_VERTEX);
  GraphicRecord* b = Loose(GRAPHIC_KIND_VERTEX);
  GraphicSetInfoString(a, forty.c_str());
  GraphicSetInfoString(b, forty.c_str());
  EXPECT_EQ(a->info, b->info);
  // Taken out of the set first, because TearDown disposes of each graphic still in it.
  loose_.erase(a);
  GraphicDispose(&a);
  // The shared entry must outlive its first user, as b still refers to it.
  EXPECT_EQ(Info(b), forty);
  std::string huge(70000, 'y');
  GraphicSetInfoString(b, huge.c_str());
  char* whole = nullptr;
  char small[8];
  // The return value is the full length, not what fits into the 8 bytes. The whole text comes back
  // in a separate allocation, which the caller has to free.
  EXPECT_EQ(GraphicGetInfoString(b, small, sizeof small, &whole), 65534);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(std::string(whole), huge.substr(0, 65534));
  MODLXDisposeEx(whole);
  EXPECT_EQ(std::strlen(prGraphicGetInfoBuffer(b)), 65534u);
  // Released by hand so that the buffer is gone before the leak check in TearDown.
  InfoStringBufferRelease();
}

TEST_F(StyleTest, MatrixAndReferencePoint) {
  GraphicRecord* g = Loose(GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetMatrix(g), nullptr);
  Matrix* m = MatrixSingle();
  // The graphic keeps its own copy, so the caller still owns m and disposes of it below. Setting
  // null drops the copy.
  Matrix* copy = GraphicSetMatrix(g, m);
  EXPECT_NE(copy, m);
  EXPECT_EQ(GraphicGetMatrix(g), copy);
  EXPECT_EQ(GraphicSetMatrix(g, nullptr), nullptr);
  EXPECT_EQ(GraphicGetMatrix(g), nullptr);
  MatrixDispose(&m);

  VertexRecord* v = VertexNewEx(1, 2, 3);
  GraphicSetReferencePoint(g, v);
  VertexRecord* point = GraphicGetReferencePoint(g);
  ASSERT_NE(point, nullptr);
  EXPECT_NE(point, v);
  VertexSet(v, 4, 5, 6);
  // A second point is written into the vertex the graphic already has, so a pointer obtained
  // earlier stays valid until the point is set to null.
  GraphicSetReferencePoint(g, v);
  EXPECT_EQ(GraphicGetReferencePoint(g), point);
  EXPECT_EQ(point->x, 4);
  GraphicSetReferencePoint(g, nullptr);
  EXPECT_EQ(GraphicGetReferencePoint(g), nullptr);
  VertexDispose(&v);
}

int g_released = 0;

TEST_F(StyleTest, KindChanges) {
  GraphicRecord* text = Loose(GRAPHIC_KIND_TEXT);
  text->regen_id = 4;
  // Leaving the text kind clears the 0x7000 bits and keeps the rest, giving 0x0001. Coming back
  // sets them again, giving 0x7001, and fills in the text defaults.
  text->text_flags = 0x7001;
  EXPECT_EQ(GraphicSetKindEx(text, GRAPHIC_KIND_VERTEX), GRAPHIC_KIND_TEXT);
  EXPECT_EQ(text->regen_id, 0);
  EXPECT_EQ(text->text_flags, 0x0001);
  EXPECT_EQ(GraphicSetKindEx(text, GRAPHIC_KIND_TEXT), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(text->text_flags, 0x7001);
  EXPECT_EQ(text->words.text.justification, 0x1000);
  EXPECT_EQ(text->words.text.width_factor, -1.0);
  EXPECT_NE(prGraphicGetFlags(text) & GRAPHIC_KIND_FLAG, 0u);
  // Unchanged: nothing happens, except for surfaces.
  text->text_flags = 0x0101;
  // A real change to text would have added 0x7000, so the unchanged 0x0101 shows that the call did
  // nothing.
  EXPECT_EQ(GraphicSetKindEx(text, GRAPHIC_KIND_TEXT), GRAPHIC_KIND_TEXT);
  EXPECT_EQ(text->text_flags, 0x0101);

  GraphicKindSeams saved = KindSeams();
  GraphicKindSeams seams = saved;
  seams.release = [](GraphicRecord* g) {
    if (g->kind == GRAPHIC_KIND_SURFACE) ++g_released;
    g->words.surface.first_facet = nullptr;
  };
  SetGraphicKindSeams(seams);
  GraphicRecord* surface = Loose(GRAPHIC_KIND_SURFACE);
  g_released = 0;
  // A surface is released even when the kind stays the same, so the count goes to 1 here and to 2
  // when it really changes.
  EXPECT_EQ(GraphicSetKindEx(surface, GRAPHIC_KIND_SURFACE), GRAPHIC_KIND_SURFACE);
  EXPECT_EQ(g_released, 1);
  EXPECT_EQ(prGraphicGetFlags(surface) & GRAPHIC_2D, 0u);
  GraphicSetKindEx(surface, GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(g_released, 2);
  // The seams are global, so they are put back before the surface is disposed of and before
  // another test runs.
  SetGraphicKindSeams(saved);
}

// The flag goes down from one generated child to the next, which is how the deeper one gets it.
// The ordinary child sits right below the start and is still passed over.
TEST_F(StyleTest, AlwaysVisibleReachesGeneratedChildren) {
  GraphicRecord* g = Loose(GRAPHIC_KIND_VERTEX);
  GraphicRecord* generated = GraphicAdd(g, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  generated->header.flags |= GRAPHIC_GENERATED;
  GraphicRecord* deeper = GraphicAdd(generated, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  deeper->header.flags |= GRAPHIC_GENERATED;
  GraphicRecord* ordinary = GraphicAdd(g, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  GraphicSetAlwaysVisibleEx(g, d_);
  for (GraphicRecord* x : {g, generated, deeper})
    EXPECT_NE(prGraphicGetFlags(x) & GRAPHIC_ALWAYS_VISIBLE, 0u);
  EXPECT_EQ(prGraphicGetFlags(ordinary) & GRAPHIC_ALWAYS_VISIBLE, 0u);
}

TEST_F(StyleTest, BStringHelpers) {
  EXPECT_EQ(BStringLen(nullptr, 4), nullptr);
  EXPECT_EQ(BStringNULL(nullptr), nullptr);
  BSTR s = qv::ole::AnsiBstr("abc");
  // The string is replaced by one of the new length, not extended: "abc" is gone and the first
  // character is zero.
  EXPECT_EQ(BStringLen(&s, 10), &s);
  EXPECT_EQ(SysStringLen(s), 10u);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(BStringNULL(&s), &s);
  EXPECT_EQ(s, nullptr);
  // A null string in a valid slot is accepted and allocated, while a null slot just gives null
  // back.
  EXPECT_EQ(BStringLen(&s, 2), &s);
  EXPECT_EQ(SysStringLen(s), 2u);
  BStringNULL(&s);
}

// Setting the four pen fields at once gives the pen record the four
// setters give, one after the other, from every kind of start: no record,
// the follow marker, a record already holding some of the values, and a
// governed graphic whose template holds some of them.
TEST_F(StyleTest, PenFieldsAtOnceMatchTheFourSetters) {
  struct Pen {
    int32_t colour;
    int16_t style;
    double width;
    uint8_t system;
  };
  const Pen kTemplate{5, 1, 0.5, 1};
  // The first row equals the template. The others mix in the markers -1 and 255, a negative zero
  // width and plain zeros, so that each field is at times kept, replaced or turned into its
  // marker.
  const Pen kValues[] = {{5, 1, 0.5, 1}, {7, 1, 0.25, 2}, {-1, 2, 0.5, 1}, {5, 1, -0.0, 255}, {0, 0, 0.0, 0}};
  enum Start { kNoRecord, kFollow, kHolding, kGoverned };
  auto fields = [](GraphicRecord* g) {
    float scale = 0, width = 0;
    int32_t colour = 0;
    int16_t style = 0;
    uint8_t system = 0;
    const int32_t found = PenGetAttributes(g->pen, &scale, &width, &colour, &style, &system);
    uint32_t bits = 0;
    // The width is compared by its bits, since -0.0 and 0.0 would pass as equal numbers. A double
    // holds any 32-bit value exactly.
    std::memcpy(&bits, &width, sizeof bits);
    return std::vector<double>{static_cast<double>(found), scale, static_cast<double>(bits),
                               static_cast<double>(colour), static_cast<double>(style),
                               static_cast<double>(system), static_cast<double>(g->pen == 0xFFFF)};
  };
  GraphicSetPenColor(templ_, kTemplate.colour);
  GraphicSetPenStyle(templ_, kTemplate.style);
  GraphicSetPenWidth(templ_, kTemplate.width);
  GraphicSetScaleSystem(templ_, kTemplate.system);
  for (Start start : {kNoRecord, kFollow, kHolding, kGoverned}) {
    for (const Pen& v : kValues) {
      GraphicRecord* pair[2];
      // Both graphics get the same start. The first then goes through the four setters and the
      // second through the single call.
      for (GraphicRecord*& g : pair) {
        g = start == kGoverned ? GraphicAdd(templ_, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0))
                               : Loose(GRAPHIC_KIND_VERTEX);
        if (start == kNoRecord) g->pen = 0;
        if (start == kFollow) g->pen = 0xFFFF;
        // Colour 7 is already what the second row asks for, and width 0.5 what the first and third
        // ask for, so part of the record matches beforehand.
        if (start == kHolding) {
          GraphicSetPenColor(g, 7);
          GraphicSetPenWidth(g, 0.5);
        }
      }
      GraphicSetPenColor(pair[0], v.colour);
      GraphicSetPenStyle(pair[0], v.style);
      GraphicSetPenWidth(pair[0], v.width);
      GraphicSetScaleSystem(pair[0], v.system);
      GraphicSetPenAttributes(pair[1], v.colour, v.style, v.width, v.system);
      const std::string where = std::to_string(start) + "/" + std::to_string(v.colour);
      EXPECT_EQ(fields(pair[1]), fields(pair[0])) << where;
      // Equal fields are not enough: both graphics must refer to the same shared record, or both
      // to none.
      EXPECT_EQ(pair[1]->pen, pair[0]->pen) << where;
      EXPECT_EQ(GraphicGetPenColor(pair[1]), GraphicGetPenColor(pair[0])) << where;
      EXPECT_EQ(GraphicGetPenWidth(pair[1]), GraphicGetPenWidth(pair[0])) << where;
      // Governed graphics hang below the template and are not in loose_, so they are freed here;
      // the others wait for TearDown.
      if (start == kGoverned)
        for (GraphicRecord* g : pair) GraphicDispose(&g);
    }
  }
  GraphicSetPenAttributes(nullptr, 1, 1, 1.0, 1);  // no graphic: nothing
}

}  // namespace
}  // namespace style_test
