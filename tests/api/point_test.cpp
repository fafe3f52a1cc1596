// Point markers, texts and the hatch outline style.
#include <cmath>
#include <cstring>
#include <functional>

#include "cmdlib_fixture.h"
#include "graphic.h"
#include "ole/bstr.h"

namespace cmdlib_test {
namespace {

// Makes point markers, texts and the hatch outline style, then reads them back through the
// graphic, text and table functions. The fixture's helpers fetch a marker's type by property name
// and a text's stored bytes. Markers and texts are checked together with the undo name they
// record, while the hatch tests call the same getter repeatedly, because its first call creates
// the style and later calls must find it.
class PointTest : public CommandTest {
 protected:
  // The marker type of a point graphic, -1 when it has no such property.
  static int32_t PointType(GraphicRecord* g) {
    // The lookup takes an array of writable strings, so the name sits in a local array and not in
    // a literal.
    char name[] = "$POINTTYPE";
    char* names[] = {name};
    int32_t id = -1;
    if (!GraphicGetIDsOfNames(g, names, 1, 0, &id)) return -1;
    // The variable must be 16 bits wide to match the VT_I2 asked for in the read.
    int16_t v = -1;
    GraphicGetPropertyEx(g, id, 0, VT_I2, &v);
    return v;
  }
  static std::string Text(GraphicRecord* g) {
    char buffer[256] = "";
    TextGetText(g, buffer, sizeof buffer);
    return buffer;
  }
};

TEST_F(PointTest, MarkersTakeTheirTypeFromTheUndoId) {
  // An answer of 0 stands for a method the host does not know; the loop then skips the marker type
  // and checks everything else.
  const int32_t method = RegenMethodFromName(host_->app, "QVW30POINT");
  using Make = std::function<HRESULT(GraphicRecord**, ApiErrorRecord*)>;
  struct Case {
    const char* undo;
    Make make;
    int32_t type;
  };
  // The last row passes its own string and the id 41022, yet gets the same type and undo name as
  // the square command: the id decides, not the string.
  const Case cases[] = {
      {"Point Dot", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgDot(nullptr, 1, 2, 3, g, e); }, 0},
      {"Point Star", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgStar(nullptr, 1, 2, 3, g, e); }, 1},
      {"Point Square", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgSquare(nullptr, 1, 2, 3, g, e); }, 2},
      {"Point Cross", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCross(nullptr, 1, 2, 3, g, e); }, 3},
      {"Point Circle", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCircle(nullptr, 1, 2, 3, g, e); }, 4},
      {"Point Square",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgPointUserType(nullptr, 1, 2, 3, "\xAB", g, e, 41022); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undo);
    GraphicRecord* g = nullptr;
    ASSERT_EQ(c.make(&g, &error_), 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetParent(g), root_);
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
    EXPECT_EQ(Vertices(g), (std::vector<Point>{{1, 2, 3}}));
    EXPECT_EQ(UndoName(), c.undo);
    if (method) {
      EXPECT_EQ(PointType(g), c.type);
    }
  }
  // Always a new graphic, whatever the out argument holds.
  GraphicRecord* first = Children().front();
  // The out argument starts on an existing marker at (1,2,3). The star must replace the pointer
  // and leave that marker's vertex alone, not move it to (5,5,0).
  GraphicRecord* g = first;
  ASSERT_EQ(DwgStar(nullptr, 5, 5, 0, &g, &error_), 0);
  EXPECT_NE(g, first);
  EXPECT_EQ(Vertices(first), (std::vector<Point>{{1, 2, 3}}));
}

TEST_F(PointTest, TextsStoreTheirAnsiBytesAndJustification) {
  GraphicRecord* empty = nullptr;
  // A null string is accepted and gives a text graphic with empty text.
  ASSERT_EQ(DwgText(nullptr, 2, 3, 0, nullptr, 1.5, 0, &empty, &error_, 0), 0);
  EXPECT_EQ(GraphicGetKind(empty), GRAPHIC_KIND_TEXT);
  EXPECT_EQ(Text(empty), "");
  EXPECT_NEAR(TextGetX(empty, nullptr), 2, 1e-9);
  EXPECT_NEAR(TextGetY(empty, nullptr), 3, 1e-9);
  EXPECT_EQ(UndoName(), "Text");

  // "Caf\u00e9 \u20ac5 \u4e2d": the euro sign is 0x80 in the ANSI code page; a character it lacks becomes "?".
  BSTR wide = qv::ole::WideBstrFromAnsi("x");
  const char16_t text[] = u"Caf\u00e9 \u20ac5 \u4e2d";
  // The length leaves out the terminator: 9 UTF-16 units, which become 9 ANSI bytes, one for each
  // character.
  BSTR mixed = SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgText(nullptr, 0, 0, 0, &mixed, 2, 0.5, &g, &error_, 4), 0);
  // The literal is split after \x80 because a hex escape takes every hex digit that follows, and
  // the 5 would become part of it.
  EXPECT_EQ(Text(g), "Caf\xE9 \x80" "5 ?");
  EXPECT_NEAR(TextGetA(g, nullptr), 0.5, 1e-9);
  EXPECT_EQ(GraphicTextGetRefPointJustEx(g), 4);
  SysFreeString(mixed);
  SysFreeString(wide);

  error_ = ApiErrorRecord{};
  g = nullptr;
  ExpectFailure(DwgText(nullptr, 0, NAN, 0, nullptr, 1, 0, &g, &error_, 0), 10, 6);
  EXPECT_EQ(g, nullptr);
}

TEST_F(PointTest, HatchOutlineStyleIsMadeOnce) {
  TableRecord* styles = LineStyleGetHandle(drawing_);
  // An id of 0 means the table has no such style yet, so the next call is the one that creates it.
  EXPECT_EQ(LineStyleGetID(styles, "$INVISIBLE"), 0);
  const int16_t id = DrawingGetHatchStyle(drawing_);
  ASSERT_GT(id, 0);
  EXPECT_EQ(LineStyleGetID(styles, "$INVISIBLE"), id);
  double gaps[8] = {};
  ASSERT_EQ(LineStyleGetPattern(styles, id, gaps), 2);
  EXPECT_EQ(gaps[0], -100.0);
  EXPECT_EQ(gaps[1], -100.0);
  // Counted after the style is made, so a second call that added another entry would show here
  // even if it answered the same id.
  const uint16_t count = TableCount(styles);
  EXPECT_EQ(DrawingGetHatchStyle(drawing_), id);
  EXPECT_EQ(TableCount(styles), count);
  EXPECT_EQ(DrawingGetHatchStyle(nullptr), 0);
}

TEST_F(PointTest, HatchOutlineStyleComesFromTheHatchTemplate) {
  // A drawing whose property styles know "Hatch Properties" (the host's INI
  // may name it already): the new style goes to the hatch template, whose
  // pen style later calls answer.
  TableRecord* property_styles = DrawingGetPropertyStyles(drawing_);
  // The entry is added only when the lookup finds none, so the test works with either kind of host
  // setup.
  uintptr_t found = 0;
  if (!TableEntryGetIDFirst(property_styles, &found, "Hatch Properties")) {
    ASSERT_NE(TableEntryNew(property_styles, "Hatch Properties", 0), 0);
  }
  const int16_t id = DrawingGetHatchStyle(drawing_);
  ASSERT_GT(id, 0);
  GraphicRecord* tree = cmdlib::GetPropertyStyleTree(drawing_, "Hatch Properties", 11, 0);
  ASSERT_NE(tree, nullptr);
  uintptr_t it = 0;
  GraphicRecord* templ = GraphicFirst(tree, &it, 0, 1);
  ASSERT_NE(templ, nullptr);
  EXPECT_EQ(GraphicGetPenStyle(templ), id);
  // The style named $INVISIBLE still exists under its own id, so an answer of 2 shows that later
  // calls read the template's pen and do not search by name.
  GraphicSetPenStyle(templ, 2);
  EXPECT_EQ(DrawingGetHatchStyle(drawing_), 2);
}

}  // namespace
}  // namespace cmdlib_test
