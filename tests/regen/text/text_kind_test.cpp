// The text kind LETTERGEN40 bound into a real application: its regeneration
// (generated children dropped, layout when flagged, pen for the engine's own
// modes, glyph outlines for mode 3), its pass-through property exports and
// hostile texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "support/picture.h"
#include "modlx40.h"
#include "win/win.h"

namespace {

// Builds a live application, drawing and root graphic for each test, puts a text under the root,
// disturbs its flags, mode, frame or children, regenerates it and reads the outcome back through
// the engine's getters. The regeneration is reached by the method number this name yields, and the
// property calls by exports of the plug-in library whose names begin with the same string. NewText
// leaves a text already regenerated once, so a test that wants to see work done must first add
// stale children, set flags or mark the text dirty again.
constexpr const char* kKind = "QVW40TEXT";

using qvtest::View;


class TextKindTest : public testing::Test {
 protected:
  void SetUp() override {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "TextKindTest", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    method = RegenMethodFromName(app, kKind);
    ASSERT_NE(method, 0);
    // GetModuleHandle finds a library that is already loaded and does not load one, so this lookup
    // has to follow the creation of the application and the search for the method.
    plugin = GetModuleHandle(
        (qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens/libLETTERGEN40.so").c_str());
    ASSERT_NE(plugin, nullptr);
  }
  // The drawing goes before the application it was created in. The root and the texts are not
  // disposed one by one here; they were handed to the drawing and to the root.
  void TearDown() override {
    DrawingDispose(&drawing);
    AppDispose(&app);
  }
  template <typename F>
  F Export(const char* name) {
    // The cast takes the signature on the caller's word, so F must be the exact procedure type of
    // the export named.
    return reinterpret_cast<F>(GetProcAddress(plugin, name));
  }
  // A text in the drawing, laid out, its frame sheared (mode 3 once
  // GraphicRegen derives the mode) or a plain rectangle (mode 0).
  GraphicRecord* NewText(const char* text, bool sheared, double height = 2.0, double ox = 0, double oy = 0) {
    GraphicRecord* g = GraphicNewEx(app, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
    EXPECT_NE(g, nullptr);
    GraphicAdd(root, g);
    GraphicSetTextFont(g, "Arial");
    GraphicSetTextHeight(g, height);
    VertexRecord* ref = VertexNewEx(ox, oy, 0);
    TextSetVWHAEx(g, ref, 0, height, 0, text, 0);
    VertexDispose(&ref);
    // The text is laid out here so that TextGetW has a width to report; that width is needed below
    // to place the frame's right-hand corners.
    GraphicSetTextMode(g, 1);
    TextUpdate(g);
    const double w = TextGetW(g, nullptr);
    const double shear = sheared ? height / 2 : 0.0;
    // Corners relative to the origin: reference point, top left, bottom left, bottom right, top
    // right. With height 2 and shear they are (0,0), (1,0), (0,-2), (w,-2) and (w+1,0), so the top
    // edge leans right by half the height. Without shear the first two coincide.
    const double xs[5] = {0, shear, 0, w, w + shear}, ys[5] = {0, 0, -height, -height, 0};
    for (int i = 0; i < 5; ++i) VertexSet(GraphicVertexAt(g, i), ox + xs[i], oy + ys[i], 0);
    // Vertex 5 repeats the top left corner of vertex 1 and so closes the frame.
    VertexSet(GraphicVertexAt(g, 5), ox + shear, oy, 0);
    GraphicSetTextMode(g, 0);
    // The layout flags must be clear before the regeneration, or the text would be laid out afresh
    // and the corners set by hand above would be lost.
    GraphicSetTextFlags(g, 0);
    GraphicSetDirty(g, 1);
    GraphicRegen(g);  // derives the mode and gives the kind
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
    return g;
  }
  // Calls the method directly instead of through GraphicRegen, so a test can set the text mode by
  // hand and have the method work with it.
  void Regen(GraphicRecord* g) { RegenMethodRegen(app, method, g); }
  // The last argument selects by flag: GRAPHIC_GENERATED counts what a regeneration made, where
  // the tests pass 1 for normal children and -1 for both.
  static int32_t Generated(GraphicRecord* g) { return GraphicCount(g, 0, GRAPHIC_GENERATED); }
  static bool Marked(GraphicRecord* g) { return (prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN) != 0; }
  // A generated child that is not a glyph (a stand-in for a stale one).
  void AddGenerated(GraphicRecord* g) {
    // The child gets no vertices, which tells it apart from a glyph outline with its more than
    // two.
    GraphicRecord* c = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    prGraphicSetFlags(c, prGraphicGetFlags(c) | GRAPHIC_GENERATED);
    GraphicAdd(g, c);
  }
  // Whether every graphic below g carries (or lacks) the side-tree flag.
  static bool SideTreeEverywhere(GraphicRecord* g, bool set) {
    // The walk takes normal and generated children alike and goes down recursively. The flag of g
    // itself is not looked at, and a graphic without children yields true, so a caller has to make
    // sure that there are some.
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1)) {
      if (((prGraphicGetFlags(c) & GRAPHIC_SIDE_TREE) != 0) != set) return false;
      if (!SideTreeEverywhere(c, set)) return false;
    }
    return true;
  }

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  // Zero means that no method of that name was found.
  int32_t method = 0;
  HMODULE plugin = nullptr;
};

TEST_F(TextKindTest, ModeZeroRegeneratedTwiceKeepsNoChildrenAndStaysMarked) {
  GraphicRecord* g = NewText("Plain", false);
  ASSERT_EQ(GraphicGetTextMode(g), TEXT_MODE_NATURAL);
  GraphicRecord* own = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(g, own);  // a normal child stays
  // The second pass starts from the result of the first, with new stale children and a changed
  // pen, so it shows that the outcome does not depend on the text being fresh.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 3; ++i) AddGenerated(g);
    GraphicSetPenWidth(g, 0.5);
    GraphicSetPenStyle(g, 4);
    GraphicSetDirty(g, 1);
    Regen(g);
    EXPECT_EQ(Generated(g), 0);
    EXPECT_EQ(GraphicCount(g, 0, 1), 1);
    // In mode 0 the text keeps its needs-regeneration mark, while a mode 3 text ends with the mark
    // cleared.
    EXPECT_TRUE(Marked(g));
    // Width 0.5 and style 4 from above must have been replaced by the method's own pen, width 0
    // and style 1.
    EXPECT_EQ(GraphicGetPenWidth(g), 0);
    EXPECT_EQ(GraphicGetPenStyle(g), 1);
  }
}

TEST_F(TextKindTest, TheLayoutIsRedoneOnlyWhenALayoutFlagIsSet) {
  GraphicRecord* g = NewText("Plain", false);
  // Each of the three layout bits is tried alone, since one is enough to ask for a layout. The
  // mask 0x7000 below is their union, so the check also catches a bit set by mistake.
  for (uint16_t flag : {uint16_t{0x1000}, uint16_t{0x2000}, uint16_t{0x4000}}) {
    GraphicSetTextFlags(g, flag);
    GraphicSetDirty(g, 1);
    Regen(g);
    EXPECT_EQ(GraphicGetTextFlags(g) & 0x7000, 0) << flag;
  }
  // Without a layout flag a moved frame corner is left where it is.
  GraphicSetTextFlags(g, 0);
  // A point far outside a frame two units high, so a layout that ran regardless would visibly pull
  // the corner back.
  VertexSet(GraphicVertexAt(g, 3), 100, 100, 0);
  GraphicSetDirty(g, 1);
  Regen(g);
  EXPECT_EQ(VertexGetX(GraphicVertexAt(g, 3)), 100);
}

TEST_F(TextKindTest, ModeThreeMovesTheGlyphsUnderTheTextAsGeneratedChildren) {
  GraphicRecord* g = NewText("Lean", true);
  ASSERT_EQ(GraphicGetTextMode(g), TEXT_MODE_OBLIQUE);
  for (int i = 0; i < 3; ++i) AddGenerated(g);
  // The kind flag is cleared and text flag 1 is set beforehand, so the checks at the end show that
  // the regeneration itself turned both round.
  prGraphicSetFlags(g, prGraphicGetFlags(g) & ~GRAPHIC_KIND_FLAG);
  GraphicSetTextFlags(g, static_cast<uint16_t>(GraphicGetTextFlags(g) | 1));
  GraphicSetDirty(g, 1);
  Regen(g);
  EXPECT_EQ(Generated(g), 4);  // one outline per letter, the stale ones gone
  // Counting children of both sorts gives the same 4, so nothing else was left under the text;
  // with the stale ones kept it would be 7.
  EXPECT_EQ(GraphicCount(g, 0, -1), 4);
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1)) {
    EXPECT_EQ(GraphicGetKind(c), GRAPHIC_KIND_VERTEX);
    EXPECT_GT(GraphicVertexCount(c, 0, 0), 2);
  }
  EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_KIND_FLAG, 0u);
  EXPECT_EQ(GraphicGetTextFlags(g) & 1, 0);
  EXPECT_FALSE(Marked(g));
}

TEST_F(TextKindTest, TheSideTreeFlagIsMadeUniformBothWays) {
  GraphicRecord* g = NewText("Lean", true);
  prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_SIDE_TREE);
  Regen(g);
  // Without children the check that follows would pass for an empty tree.
  ASSERT_GT(Generated(g), 0);
  EXPECT_TRUE(SideTreeEverywhere(g, true));
  prGraphicSetFlags(g, prGraphicGetFlags(g) & ~GRAPHIC_SIDE_TREE);
  // The opposite case: the text lacks the flag and a normal child carries it. The text's own state
  // decides, so the child must lose the flag, although it was not generated.
  GraphicRecord* own = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  prGraphicSetFlags(own, prGraphicGetFlags(own) | GRAPHIC_SIDE_TREE);
  GraphicAdd(g, own);
  Regen(g);
  EXPECT_TRUE(SideTreeEverywhere(g, false));
  EXPECT_EQ(prGraphicGetFlags(g) & GRAPHIC_SIDE_TREE, 0u);
}

TEST_F(TextKindTest, AModeThreeTextWithNothingToExplodeEndsWithoutChildren) {
  GraphicRecord* g = NewText("   ", true);
  // Set by hand, so that the glyph path is taken whatever mode was derived for a text of blanks.
  GraphicSetTextMode(g, TEXT_MODE_OBLIQUE);
  AddGenerated(g);
  GraphicSetDirty(g, 1);
  Regen(g);
  EXPECT_EQ(Generated(g), 0);
  // Finding no outlines still counts as a finished regeneration: the stale child is gone and the
  // mark is cleared.
  EXPECT_FALSE(Marked(g));
}

TEST_F(TextKindTest, ThePropertyExportsPassThroughOrAnswerNothing) {
  GraphicRecord* g = NewText("Plain", false);
  EXPECT_EQ(Export<RegenPropertyCountProc>("QVW40TEXTPropertyCount")(g), 0);
  // A known content that shows whether the name call wrote into the buffer although it answers 0.
  char buffer[8] = "keep";
  EXPECT_EQ(Export<RegenPropertyNameProc>("QVW40TEXTPropertyName")(g, PROPERTY_PEN_WIDTH, buffer, 8), 0);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(Export<RegenPropertyTypeProc>("QVW40TEXTPropertyType")(g, PROPERTY_PEN_WIDTH, 0), VT_EMPTY);
  EXPECT_EQ(Export<RegenGetPropPageProc>("QVW40TEXTGetPropPage")(g, nullptr), nullptr);
  double w = 0.75;
  EXPECT_NE(Export<RegenSetPropertyProc>("QVW40TEXTSetProperty")(g, PROPERTY_PEN_WIDTH, VT_R8, &w), 0);
  // The value is read with the engine's own getter, which proves that the export stored it in the
  // graphic and not somewhere of its own.
  EXPECT_EQ(GraphicGetPenWidth(g), 0.75);
  double back = 0;
  EXPECT_NE(Export<RegenGetPropertyProc>("QVW40TEXTGetProperty")(g, PROPERTY_PEN_WIDTH, 0, VT_R8, &back), 0);
  EXPECT_EQ(back, 0.75);
}

TEST_F(TextKindTest, GetIDsOfNamesAsksTheDefaultTableWithTheMethodAtZero) {
  auto ids_of = Export<RegenGetIDsOfNamesProc>("QVW40TEXTGetIDsOfNames");
  ASSERT_NE(ids_of, nullptr);
  GraphicRecord* g = NewText("Plain", false);
  {
    const char* n[] = {"PenWidth", "Layer"};
    int32_t ids[2] = {0, 0};
    // One of the two names is known, so the answer is 1; the unknown one gets -1 without spoiling
    // its neighbour's id.
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 2, 0, ids), 1);
    EXPECT_EQ(ids[0], PROPERTY_PEN_WIDTH);
    EXPECT_EQ(ids[1], -1);
    // The lookup must leave the graphic with its regeneration method, here and also below where no
    // name is found.
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
  }
  {
    const char* n[] = {"NoSuchName"};
    int32_t ids[1] = {0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 1, 0, ids), 0);
    EXPECT_EQ(ids[0], -1);
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
  }
  // With a count of zero the null name list is not a problem and the id array must stay unwritten,
  // so 7 survives.
  int32_t untouched = 7;
  EXPECT_EQ(ids_of(g, nullptr, 0, 0, &untouched), 0);
  EXPECT_EQ(untouched, 7);
}

TEST_F(TextKindTest, HostileTextsAreBounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double height;
    // Zero means that the frame stays as NewText made it.
    double corner;  // frame corner 3's x
  } cases[] = {{"", 2, 0}, {"Lean", 1e300, 0}, {"Lean", 2, nan}, {"Lean", 2, inf}, {"Lean", nan, 0}};
  for (const Case& c : cases) {
    GraphicRecord* g = NewText(c.text, true, c.height);
    // NaN compares unequal to everything, zero included, so the NaN case enters this branch as
    // well.
    if (c.corner != 0) VertexSet(GraphicVertexAt(g, 3), c.corner, c.corner, 0);
    GraphicSetTextMode(g, TEXT_MODE_OBLIQUE);
    GraphicSetTextFlags(g, 0x1000);
    GraphicSetDirty(g, 1);
    Regen(g);
    // The second run must drop the outlines of the first; if they piled up, "Lean" would reach 8
    // and break the limit of 4, one per letter.
    Regen(g);
    EXPECT_LE(Generated(g), 4) << c.text << " " << c.height;
  }
  // Not a text: nothing happens.
  GraphicRecord* v = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, v);
  AddGenerated(v);
  Regen(v);
  // The generated child survives, which shows that the method leaves a graphic of another kind
  // before it starts dropping children.
  EXPECT_EQ(Generated(v), 1);
}

TEST_F(TextKindTest, ACopyOfAModeThreeTextGetsTheSameGlyphs) {
  GraphicRecord* g = NewText("Lean", true);
  ASSERT_EQ(Generated(g), 4);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  // Marked dirty so that GraphicRegen works out the copy's glyphs anew from its own frame.
  GraphicSetDirty(copy, 1);
  GraphicRegen(copy);
  ASSERT_EQ(Generated(copy), 4);
  uintptr_t a = 0, b = 0;
  GraphicRecord* x = GraphicFirst(g, &a, 0, GRAPHIC_GENERATED);
  GraphicRecord* y = GraphicFirst(copy, &b, 0, GRAPHIC_GENERATED);
  // The loop ends with the shorter list, which hides nothing because both counts were asserted to
  // be 4. The copy lies where the original does, so coordinates are compared without an offset.
  for (; x && y; x = GraphicNext(g, &a, 0, GRAPHIC_GENERATED), y = GraphicNext(copy, &b, 0, GRAPHIC_GENERATED)) {
    ASSERT_EQ(GraphicVertexCount(x, 0, 0), GraphicVertexCount(y, 0, 0));
    for (int32_t i = 0; i < GraphicVertexCount(x, 0, 0); ++i) {
      EXPECT_DOUBLE_EQ(VertexGetX(GraphicVertexAt(x, i)), VertexGetX(GraphicVertexAt(y, i)));
      EXPECT_DOUBLE_EQ(VertexGetY(GraphicVertexAt(x, i)), VertexGetY(GraphicVertexAt(y, i)));
    }
  }
}

// The same word upright in mode 0 (written by the engine) above its oblique
// twin in mode 3 (drawn from the glyph children).
TEST_F(TextKindTest, ThePictureOfAModeThreeTextBesideModeZero) {
  GraphicRecord* upright = NewText("Text", false, 6, 4, 26);
  GraphicRecord* oblique = NewText("Text", true, 6, 4, 12);
  ASSERT_EQ(GraphicGetTextMode(upright), TEXT_MODE_NATURAL);
  ASSERT_EQ(GraphicGetTextMode(oblique), TEXT_MODE_OBLIQUE);
  View v(drawing, 400, 300);
  DrawingRedraw(drawing, v.view, nullptr, 1);
  ASSERT_EQ(Generated(oblique), 4);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> got = qv::gdi::CopyWindowPixels(v.window, &w, &h);
  // Both halves hold ink.
  auto inked = [&](int32_t top, int32_t bottom) {
    // The top left pixel serves as the background colour, and the top byte is masked out so that
    // just the colour channels count.
    size_t n = 0;
    for (int32_t r = top; r < bottom; ++r)
      for (int32_t c = 0; c < w; ++c) n += (got[static_cast<size_t>(r) * w + c] & 0xFFFFFF) != (got[0] & 0xFFFFFF);
    return n;
  };
  // The view shows 40 by 30 units on 400 by 300 pixels, ten pixels to a unit with y upwards. The
  // upright text spans y 26 to 20, hence rows 40 to 100; the oblique one spans 12 to 6, hence rows
  // 180 to 240.
  EXPECT_GT(inked(40, 100), 200u);
  EXPECT_GT(inked(180, 240), 200u);
  qvtest::ExpectWindowPicture(v.window, qvtest::ReferencePicture("text_modes.png"));
}

TEST_F(TextKindTest, RegeneratedWhenDrawnOrMeasured) {
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how);
    // The second text sits ten units higher, clear of the first, which stays in the drawing.
    GraphicRecord* g = NewText("Lean", true, 2, 5, 5 + 10 * how);
    AddGenerated(g);
    GraphicSetDirty(g, 1);
    ASSERT_TRUE(Marked(g));
    if (how == 0) {
      View v(drawing, 400, 300);
      DrawingRedraw(drawing, v.view, nullptr, 1);
    } else {
      float box[6] = {};
      // Nothing in this branch asks for a regeneration; requesting the extents has to bring it
      // about.
      ExtentsGetBounds(GraphicGetExtentsSel(g, 0), box);
      EXPECT_LT(box[0], box[3]);
    }
    EXPECT_FALSE(Marked(g));
    EXPECT_EQ(Generated(g), 4);
  }
}

}  // namespace
