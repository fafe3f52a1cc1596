// The Graphics collection: every creation member against its command (a
// recording table beside the real commands), command failures, AddText's
// options, items, Add, AddGraphic, Remove, Clear, the enumerator's forms
// and the members that are not implemented.
#include <cmath>
#include <map>

#include "graphics_fixture.h"
#include "ole/typeinfo.h"

namespace norvaxtest {
namespace {

using norvax::IGraphic;
using norvax::IGraphics;

// Drives the Graphics collection through its COM interface and checks each outcome from several
// sides: the returned HRESULT, the out pointer, the error text, the recorded commands in Calls(),
// the child count and the engine's own records. A client object and its engine record have
// separate lives, so many tests dispose of a record while still holding the object, then check
// what that object answers. Calls(), ForcedResult() and the error information are shared state, so
// a test clears or resets them right before the step it measures. References are released by hand,
// and pointers kept after a release serve for comparing identity.
class Graphics : public GraphicsApp {};

// Each creation member calls its command with the context of the owner and
// its arguments in the type library's order.
TEST_F(Graphics, EveryCreationMemberCallsItsCommandInOrder) {
  // Two rows, the perpendicular and the parallel, need an existing graphic to refer to. Making it
  // records a command of its own, which is why Calls() is cleared before the table runs.
  IGraphic* reference = Line(0, 0, 10, 0);
  ASSERT_NE(reference, nullptr);
  // The recording keeps arguments as doubles, so the handle is converted once here to be
  // comparable with a recorded argument.
  const double ref = static_cast<double>(HandleFromGraphic(EngineOf(reference)));
  Calls().clear();
  using Make = HRESULT (*)(IGraphics*, IDispatch*, IDispatch**);
  // One row per member. The lambdas capture nothing, so they convert to plain function pointers,
  // and the reference graphic has to travel as a parameter that most rows leave unnamed. A leading
  // -1 in args stands for the reference's handle, which is not known when the table is written.
  struct Case {
    const char* member;
    Make make;
    const char* command;
    std::vector<double> args;
  } cases[] = {
      {"AddConstructionAngularLine", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddConstructionAngularLine(1, 2, 3, 4, 5, 6, o); }, "DwgConstructionAngularLine", {1, 2, 3, 4, 5, 6}},
      {"AddConstructionHorizontalLine", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddConstructionHorizontalLine(1, 2, 3, o); }, "DwgConstructionHorizontalLine", {1, 2, 3}},
      {"AddConstructionVerticalLine", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddConstructionVerticalLine(1, 2, 3, o); }, "DwgConstructionVerticalLine", {1, 2, 3}},
      {"AddConstructionCenterAndPointCircle", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddConstructionCenterAndPointCircle(1, 2, 3, 4, 5, 6, o); }, "DwgConstructionCenterAndPoint", {1, 2, 3, 4, 5, 6}},
      {"AddConstructionDoublePointCircle", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddConstructionDoublePointCircle(1, 2, 3, 4, 5, 6, o); }, "DwgConstructionDoublePoint", {1, 2, 3, 4, 5, 6}},
      {"AddConstructionTriplePointCircle", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddConstructionTriplePointCircle(1, 2, 3, 4, 5, 6, 7, 8, 9, o); }, "DwgConstructionTriplePoint", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"AddDot", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddDot(1, 2, 3, o); }, "DwgDot", {1, 2, 3}},
      {"AddStar", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddStar(1, 2, 3, o); }, "DwgStar", {1, 2, 3}},
      {"AddSquare", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddSquare(1, 2, 3, o); }, "DwgSquare", {1, 2, 3}},
      {"AddCross", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddCross(1, 2, 3, o); }, "DwgCross", {1, 2, 3}},
      {"AddCircle", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddCircle(1, 2, 3, o); }, "DwgCircle", {1, 2, 3}},
      {"AddLineSingle", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddLineSingle(1, 2, 3, 4, 5, 6, o); }, "DwgLineSingle", {1, 2, 3, 4, 5, 6}},
      {"AddLinePolygon", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddLinePolygon(1, 2, 3, 4, 5, 6, 7, o); }, "DwgLinePolygon", {1, 2, 3, 4, 5, 6, 7}},
      {"AddLineRectangle", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddLineRectangle(1, 2, 3, 4, 5, 6, o); }, "DwgLineRectangle", {1, 2, 3, 4, 5, 6}},
      {"AddLineRotatedRectangle", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddLineRotatedRectangle(1, 2, 3, 4, 5, 6, 7, o); }, "DwgLineRotatedRectangle", {1, 2, 3, 4, 5, 6, 7}},
      {"AddLinePerpendicular", [](IGraphics* g, IDispatch* r, IDispatch** o) { return g->AddLinePerpendicular(r, 1, 2, 3, 4, 5, 6, o); }, "DwgLinePerpendicular", {-1, 1, 2, 3}},
      {"AddLineParallel", [](IGraphics* g, IDispatch* r, IDispatch** o) { return g->AddLineParallel(r, 1, 2, 3, o); }, "DwgLineParallel", {-1, 1, 2, 3}},
      {"AddLineMultiline", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddLineMultiline(1, 2, 3, o); }, "DwgLineMultiline", {1, 2, 3}},
      {"AddLineIrregularPolygon", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddLineIrregularPolygon(1, 2, 3, o); }, "DwgLineIrregularPolygon", {1, 2, 3}},
      {"AddCurveBezier", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddCurveBezier(1, 2, 3, o); }, "DwgCurveBezier", {1, 2, 3}},
      {"AddCurveSpline", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddCurveSpline(1, 2, 3, o); }, "DwgCurveSpline", {1, 2, 3}},
      {"AddCircleCenterAndPoint", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddCircleCenterAndPoint(1, 2, 3, 4, 5, 6, o); }, "DwgCircleCenterAndPoint", {1, 2, 3, 4, 5, 6}},
      {"AddCircleDoublePoint", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddCircleDoublePoint(1, 2, 3, 4, 5, 6, o); }, "DwgCircleDoublePoint", {1, 2, 3, 4, 5, 6}},
      {"AddCircleTriplePoint", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddCircleTriplePoint(1, 2, 3, 4, 5, 6, 7, 8, 9, o); }, "DwgCircleTriplePoint", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"AddEllipse", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddEllipse(1, 2, 3, 4, 5, 6, o); }, "DwgEllipseDoublePoint", {1, 2, 3, 4, 5, 6}},
      {"AddEllipseRotatedEllipse", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddEllipseRotatedEllipse(1, 2, 3, 4, 5, 6, 7, 8, 9, o); }, "DwgEllipseRotated", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"AddEllipseFixedRatio", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddEllipseFixedRatio(1, 2, 3, 4, 5, 6, 7, o); }, "DwgEllipseFixedRatio", {1, 2, 3, 4, 5, 6, 7}},
      {"AddArcCenterAndPoint", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddArcCenterAndPoint(1, 2, 3, 4, 5, 6, 7, 8, o); }, "DwgArcCenterAndPoint", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"AddArcDoublePoint", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddArcDoublePoint(1, 2, 3, 4, 5, 6, 7, 8, o); }, "DwgArcDoublePoint", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"AddArcTriplePoint", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddArcTriplePoint(1, 2, 3, 4, 5, 6, 7, 8, 9, o); }, "DwgArcTriplePoint", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"AddArcElliptical", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddArcElliptical(1, 2, 3, 4, 5, 6, 7, 8, o); }, "DwgArcElliptical", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"AddArcRotatedElliptical", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddArcRotatedElliptical(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, o); }, "DwgArcRotatedElliptical", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"AddArcEllipticalFixedRatio", [](IGraphics* g, IDispatch*, IDispatch** o) { return g->AddArcEllipticalFixedRatio(1, 2, 3, 4, 5, 6, 7, 8, 9, o); }, "DwgArcEllipticalFixedRatio", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"AddText", [](IGraphics* g, IDispatch*, IDispatch** o) { BSTR t = SysAllocString(u"Road"); HRESULT hr = g->AddText(t, 1, 2, 3, 4, Double(5), Missing(), Missing(), Long(6), o); SysFreeString(t); return hr; }, "DwgText", {1, 2, 3, 4, 5, 6}},
  };
  // Guards the table itself: a row dropped by accident would otherwise shrink the coverage without
  // any failure.
  EXPECT_EQ(std::size(cases), 34u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    Calls().clear();
    IDispatch* made = nullptr;
    HRESULT hr = c.make(graphics_, reference, &made);
    // An assertion that stops the test, because the next lines index Calls()[0]. It also catches a
    // member that calls two commands or none.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].name, c.command);
    std::vector<double> want = c.args;
    // Puts the real handle in place of the marker, so the perpendicular's {-1, 1, 2, 3} becomes
    // {ref, 1, 2, 3}. Its lambda passes 1 to 6, but 4, 5 and 6 are not expected to reach the
    // command.
    if (!want.empty() && want[0] == -1) want[0] = ref;
    EXPECT_EQ(Calls()[0].args, want);
    EXPECT_EQ(Calls()[0].parent, Root());
    // The arguments are chosen to be distinct, not to make sensible geometry, so a row may succeed
    // or fail. Either way the result and the out pointer must agree: S_OK with an object, or a
    // failure with null.
    if (SUCCEEDED(hr)) {
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(hr, S_OK);
      made->Release();
    } else {
      EXPECT_EQ(made, nullptr);
    }
  }
  // Reads the record left by the last row, since Calls() is cleared at the start of each pass and
  // not at the end. AddText must therefore stay last in the table. Its two Missing() options leave
  // no trace in the arguments: the angle 5 is followed directly by the justification 6.
  EXPECT_EQ(Calls()[0].text, u"Road");
  reference->Release();
}

// The drawing's line is a child of the root with two vertices whose Parent
// is the Drawing object; in a graphic's Graphics it is that graphic's child.
TEST_F(Graphics, LinesOnTheDrawingAndInAGroup) {
  IGraphic* line = Line(0, 0, 10, 0);
  norvax::IVertices* vertices = VerticesOf(line);
  LONG n = 0;
  EXPECT_EQ(vertices->get_Count(&n), S_OK);
  EXPECT_EQ(n, 2);
  vertices->Release();
  IDispatch* parent = nullptr;
  ASSERT_EQ(line->get_Parent(&parent), S_OK);
  void* d = nullptr;
  // QueryInterface adds a reference to whatever it returns, so this check of the parent's type
  // needs its own Release besides the one for parent.
  EXPECT_EQ(parent->QueryInterface(IID_IDrawing, &d), S_OK);
  static_cast<IUnknown*>(d)->Release();
  parent->Release();

  // With all six arguments missing, Add gives an empty graphic that serves here as the group.
  IDispatch* group = nullptr;
  ASSERT_EQ(graphics_->Add(Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), &group), S_OK);
  IGraphics* children = ChildrenOf(AsGraphic(group));
  IGraphic* child = Line(1, 1, 2, 2, children);
  // Parentage is checked twice, first between engine records and then through get_Parent, because
  // the two could disagree if the object layer mapped the record wrongly.
  EXPECT_EQ(GraphicGetParent(EngineOf(child)), EngineOf(AsGraphic(group)));
  ASSERT_EQ(child->get_Parent(&parent), S_OK);
  // Comparing raw pointers works because asking again for a graphic that already has an object
  // gives that same object.
  EXPECT_EQ(parent, static_cast<IDispatch*>(AsGraphic(group)));
  parent->Release();
  // The group's collection's Parent is the group; the drawing's is the drawing.
  ASSERT_EQ(children->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(AsGraphic(group)));
  parent->Release();
  ASSERT_EQ(graphics_->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(drawing_));
  parent->Release();
  // Count looks at direct children. The drawing holds the line and the group, which makes 2, and
  // the line inside the group is counted only in the group's own collection.
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Count(children), 1);
  child->Release();
  children->Release();
  group->Release();
  line->Release();
}

// A command's failure comes back unchanged, without error information, and
// nothing is made.
TEST_F(Graphics, CommandFailuresReachTheClientUnchanged) {
  // Two different codes show that the result is passed through: a member that turned every failure
  // into E_FAIL would pass the first round and fail the second.
  for (HRESULT failure : {E_FAIL, static_cast<HRESULT>(0x80040123)}) {
    ForcedResult() = failure;
    // Empties the thread's error information, so the later check for empty text speaks about this
    // call and not about an older failure.
    SetErrorInfo(0, nullptr);
    // Starts from a non-null junk value. Had it started as null, the test could not tell a member
    // that clears its out pointer from one that leaves it alone.
    IDispatch* made = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(graphics_->AddLineSingle(0, 0, 0, 1, 1, 0, &made), failure);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(ErrorText(), "");
  }
  // The forced result stays in force until it is reset, and the not-a-number case below needs the
  // real command to run.
  ForcedResult() = S_OK;
  EXPECT_EQ(Count(), 0);
  // The real command's own refusal of a number that is none.
  IDispatch* made = nullptr;
  // Accepts any failure code, as HRESULT failures are negative. What matters here is that no
  // object and no child result.
  EXPECT_LT(graphics_->AddLineSingle(std::nan(""), 0, 0, 1, 1, 0, &made), 0);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(Count(), 0);
  // A null out pointer is refused by the member itself and does set error text, unlike a failure
  // that comes from the command.
  EXPECT_EQ(graphics_->AddLineSingle(0, 0, 0, 1, 1, 0, nullptr), E_POINTER);
  EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");
}

// AddText's options: the types each takes and what they become.
TEST_F(Graphics, AddTextDecodesItsOptions) {
  BSTR text = SysAllocString(u"T");
  // The string holds a valid number on purpose. Its refusal shows that the angle is judged by its
  // variant type and that text is not converted.
  VARIANT angle_text{};
  angle_text.vt = VT_BSTR;
  angle_text.bstrVal = SysAllocString(u"1");
  // A 16-bit integer is accepted for the justification just as a 32-bit one is in the first test.
  VARIANT small{};
  small.vt = VT_I2;
  small.iVal = 3;
  // The last row passes 70000, which has an accepted type but does not fit in 16 bits (at most
  // 32767), so it must give an overflow and not a type mismatch. Empty() counts as left out, like
  // Missing(), and yields 0.
  struct Case {
    VARIANT angle, justification;
    HRESULT hr;
    double want_angle, want_justification;
  } cases[] = {
      {Missing(), Missing(), S_OK, 0, 0},
      {Double(0.5), Empty(), S_OK, 0.5, 0},
      {Long(2), small, S_OK, 2, 3},
      {angle_text, Missing(), DISP_E_TYPEMISMATCH, 0, 0},
      {Missing(), Double(2.0), DISP_E_TYPEMISMATCH, 0, 0},
      {Bool(true), Missing(), DISP_E_TYPEMISMATCH, 0, 0},
      {Missing(), Long(70000), DISP_E_OVERFLOW, 0, 0},
  };
  for (const Case& c : cases) {
    Calls().clear();
    IDispatch* made = nullptr;
    EXPECT_EQ(graphics_->AddText(text, 1, 2, 0, 3, c.angle, Missing(), Missing(), c.justification, &made), c.hr);
    if (c.hr == S_OK) {
      ASSERT_EQ(Calls().size(), 1u);
      // Positions 4 and 5 follow the three coordinates and the height. In the third row they hold
      // 2 and 3, both converted from integers to doubles.
      EXPECT_EQ(Calls()[0].args[4], c.want_angle);
      EXPECT_EQ(Calls()[0].args[5], c.want_justification);
      made->Release();
    } else {
      // Options are decoded before the command is called, so a bad one must leave no recorded call
      // at all.
      EXPECT_TRUE(Calls().empty());
      EXPECT_EQ(made, nullptr);
      if (c.hr == DISP_E_TYPEMISMATCH) {
        EXPECT_EQ(ErrorText(), "Input parameter type mismatch.");
      }
    }
  }
  // Three of the seven rows succeed and each leaves its text in the drawing. The object was
  // released, but the graphic belongs to the drawing and stays.
  EXPECT_EQ(Count(), 3);
  // The table rows copied this variant bit by bit and share its string, so it is freed once, here,
  // after the last row has run.
  VariantClear(&angle_text);
  SysFreeString(text);
}

// A Perpendicular ignores its second point; a missing or stale reference
// answers E_UNEXPECTED.
TEST_F(Graphics, PerpendicularIgnoresItsSecondPointAndNeedsALiveReference) {
  IGraphic* base = Line(0, 0, 10, 0);
  IDispatch* a = nullptr;
  IDispatch* b = nullptr;
  ASSERT_EQ(graphics_->AddLinePerpendicular(base, 5, 5, 0, 1, 2, 3, &a), S_OK);
  ASSERT_EQ(graphics_->AddLinePerpendicular(base, 5, 5, 0, 7, 8, 9, &b), S_OK);
  // Calls() is not cleared in this test, so the base line is record 0 and the two perpendiculars
  // are records 1 and 2.
  ASSERT_EQ(Calls().size(), 3u);
  // The second points were (1, 2, 3) and (7, 8, 9), yet the recorded arguments are equal.
  EXPECT_EQ(Calls()[1].args, Calls()[2].args);
  IDispatch* made = nullptr;
  EXPECT_EQ(graphics_->AddLinePerpendicular(nullptr, 5, 5, 0, 0, 0, 0, &made), E_UNEXPECTED);
  EXPECT_EQ(ErrorText(), "Unexpected internal condition encountered.");
  // Destroys the engine record while the client object is kept alive by its reference. The pointer
  // passed next is thus a valid object that no longer has a graphic behind it.
  DisposeGraphic(base);
  EXPECT_EQ(graphics_->AddLineParallel(base, 5, 5, 0, &made), E_UNEXPECTED);
  EXPECT_EQ(made, nullptr);
  a->Release();
  b->Release();
  base->Release();
}

// A creation member on the Graphics of a deleted graphic creates nothing.
TEST_F(Graphics, TheGraphicsOfADeletedGraphicCreateNothing) {
  IGraphic* line = Line(0, 0, 1, 0);
  // The collection must be fetched while the line still exists, since the test is about a
  // collection that outlives its owner.
  IGraphics* children = ChildrenOf(line);
  DisposeGraphic(line);
  Calls().clear();
  IDispatch* made = nullptr;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(children->AddDot(0, 0, 0, &made), E_UNEXPECTED);
  EXPECT_EQ(ErrorText(), "");
  // The owner is checked before the command is called. Otherwise a command could run with the
  // context of a graphic that is gone.
  EXPECT_TRUE(Calls().empty());
  LONG n = 0;
  EXPECT_EQ(children->get_Count(&n), E_UNEXPECTED);
  children->Release();
  line->Release();
}

// Item by position and by name, and the wrong kinds of index.
TEST_F(Graphics, ItemsByPositionAndName) {
  IGraphic* line = Line(0, 0, 1, 0);
  // Stored as "Kerb" and asked for as "kERB" below, so the lookup by name must ignore case.
  GraphicSetInfoString(EngineOf(line), "Kerb");
  IDispatch* item = nullptr;
  ASSERT_EQ(graphics_->get_Item(Long(0), &item), S_OK);
  EXPECT_EQ(item, static_cast<IDispatch*>(line));  // one object per graphic
  item->Release();
  VARIANT by_name{};
  by_name.vt = VT_BSTR;
  by_name.bstrVal = SysAllocString(u"kERB");
  ASSERT_EQ(graphics_->get_Item(by_name, &item), S_OK);
  EXPECT_EQ(item, static_cast<IDispatch*>(line));
  item->Release();
  // Frees the first string and sets the type back to empty, so the type has to be set again before
  // the variant carries the next name.
  VariantClear(&by_name);
  by_name.vt = VT_BSTR;
  by_name.bstrVal = SysAllocString(u"Verge");
  // Positions start at 0, so with a single child Long(1) is already out of range. Double(0.0) is
  // refused although position 0 exists, because the type of the index decides and not its value.
  // Both kinds of failed lookup give the same code but different texts.
  struct Case {
    VARIANT index;
    HRESULT hr;
    const char* text;
  } cases[] = {
      {Long(1), DISP_E_BADINDEX, "Array index is out of bounds."},
      {Long(-1), DISP_E_BADINDEX, "Array index is out of bounds."},
      {by_name, DISP_E_BADINDEX, "Element requested was not found in collection."},
      {Double(1.5), DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
      {Double(0.0), DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
      {Bool(true), DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
      {Missing(), DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
  };
  for (const Case& c : cases) {
    item = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(graphics_->get_Item(c.index, &item), c.hr);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(ErrorText(), c.text);
  }
  VariantClear(&by_name);
  // A lookup that left an object or a reference behind would show up here as a higher number.
  EXPECT_EQ(norvax::LiveGraphicObjects(), 2);  // the root's and the line's only
  line->Release();
}

// Item(i) gives the i-th child whatever order the positions are asked in,
// and follows changes of the child list.
TEST_F(Graphics, ItemFollowsTheChildList) {
  std::vector<IGraphic*> lines;
  for (int i = 0; i < 6; ++i) lines.push_back(Line(i, 0, i, 1));
  // Releases the item before returning it, so the pointer is good for comparison only. The lines
  // vector holds its own references, which keeps the objects alive meanwhile.
  auto item = [&](int i) {
    IDispatch* d = nullptr;
    EXPECT_EQ(graphics_->get_Item(Long(i), &d), S_OK);
    if (d) d->Release();
    return d;
  };
  // Mixes single steps, a jump ahead, a repeat and steps back, so that an answer worked out from
  // the previously found position is tried in each direction.
  for (int i : {0, 1, 2, 5, 3, 3, 4, 0})
    EXPECT_EQ(item(i), static_cast<IDispatch*>(lines[i])) << i;
  EXPECT_EQ(item(2), static_cast<IDispatch*>(lines[2]));
  // A child going (undone) and a child coming in front.
  GraphicSetNormal(EngineOf(lines[1]), 0);
  EXPECT_EQ(item(2), static_cast<IDispatch*>(lines[3]));
  GraphicSetNormal(EngineOf(lines[1]), 1);
  EXPECT_EQ(item(2), static_cast<IDispatch*>(lines[2]));
  IDispatch* removed = nullptr;
  ASSERT_EQ(graphics_->Remove(Long(0), &removed), S_OK);
  EXPECT_EQ(item(2), static_cast<IDispatch*>(lines[3]));
  GraphicInsert(Root(), nullptr, EngineOf(lines[0]));
  EXPECT_EQ(item(2), static_cast<IDispatch*>(lines[2]));
  removed->Release();
  for (IGraphic* l : lines) l->Release();
}

// Add makes a vertex graphic (kind 11) without regen method and appends
// it; wrong argument types make nothing.
TEST_F(Graphics, AddMakesAVertexGraphicAndRefusesWrongTypes) {
  IDispatch* made = nullptr;
  ASSERT_EQ(graphics_->Add(Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), &made), S_OK);
  GraphicRecord* g = EngineOf(AsGraphic(made));
  EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetRegenMethod(g), 0);
  EXPECT_EQ(GraphicGetParent(g), Root());
  made->Release();
  VARIANT unknown_method{};
  unknown_method.vt = VT_BSTR;
  unknown_method.bstrVal = SysAllocString(u"NoSuchMethod");
  // An unknown method name is no error: the graphic is made with regen method 0, the same as when
  // the argument is left out.
  ASSERT_EQ(graphics_->Add(Long(11), unknown_method, Bool(true), Missing(), Missing(), Missing(), &made), S_OK);
  EXPECT_EQ(GraphicGetRegenMethod(EngineOf(AsGraphic(made))), 0);
  made->Release();
  VariantClear(&unknown_method);
  // Each bad value is tried as the first and then as the second argument, with the other one
  // missing, so each argument's own type check is exercised.
  for (VARIANT bad : {Double(1.5), Bool(true)}) {
    made = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(graphics_->Add(bad, Missing(), Missing(), Missing(), Missing(), Missing(), &made), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(graphics_->Add(Missing(), bad, Missing(), Missing(), Missing(), Missing(), &made), DISP_E_TYPEMISMATCH);
  }
  // A Style is looked up in the drawing's Styles: one it does not hold fails
  // as Styles.Item does and makes nothing.
  made = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(graphics_->Add(Missing(), Missing(), Missing(), Long(1), Missing(), Missing(), &made), DISP_E_BADINDEX);
  EXPECT_EQ(made, nullptr);
  // The two successful calls account for both children; the refused ones have added nothing.
  EXPECT_EQ(Count(), 2);
}

// AddGraphic appends a free graphic and refuses one that has a parent, a
// root, or the owner and its ancestors.
TEST_F(Graphics, AddGraphicTakesOnlyFreeGraphics) {
  IGraphic* line = Line(0, 0, 1, 0);
  IGraphics* children = ChildrenOf(line);
  IGraphic* inner = Line(0, 0, 2, 0, children);
  IGraphics* inner_children = ChildrenOf(inner);
  IGraphic* root = nullptr;
  {
    IDispatch* d = nullptr;
    ASSERT_EQ(norvax::GetGraphicDispatch(Root(), &d, false, nullptr), S_OK);
    root = AsGraphic(d);
  }
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(graphics_->AddGraphic(inner, Missing(), Missing()), E_INVALIDARG);  // has a parent
  EXPECT_EQ(inner_children->AddGraphic(root, Missing(), Missing()), E_INVALIDARG);  // a root
  EXPECT_EQ(ErrorText(), "");
  IDispatch* removed = nullptr;
  // Remove detaches the line and hands it back still alive, with inner still beneath it. The next
  // two refusals depend on this: the line no longer has a parent, so they can come only from the
  // rule against putting a graphic under itself or its own descendant.
  ASSERT_EQ(graphics_->Remove(Long(0), &removed), S_OK);
  EXPECT_EQ(removed, static_cast<IDispatch*>(line));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(inner_children->AddGraphic(line, Missing(), Missing()), E_INVALIDARG);  // the owner's ancestor
  EXPECT_EQ(children->AddGraphic(line, Missing(), Missing()), E_INVALIDARG);  // the owner itself
  EXPECT_EQ(graphics_->AddGraphic(line, Missing(), Missing()), S_OK);  // back again
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(graphics_->AddGraphic(nullptr, Missing(), Missing()), E_POINTER);
  // A Graphic made through the class factory holds a free graphic.
  void* free_object = nullptr;
  ASSERT_EQ(norvax::CreateGraphicInstance(nullptr, IID_IGraphic, &free_object), S_OK);
  // A void pointer must be cast back to the interface that was asked for before it is converted to
  // another one, hence the two steps.
  IGraphic* free_graphic = AsGraphic(static_cast<IDispatch*>(static_cast<::IGraphic*>(free_object)));
  IDispatch* parent = nullptr;
  ASSERT_EQ(free_graphic->get_Parent(&parent), S_OK);
  // A graphic without a parent names the application as its Parent.
  EXPECT_EQ(parent, static_cast<IDispatch*>(app_));
  parent->Release();
  EXPECT_EQ(graphics_->AddGraphic(free_graphic, Missing(), Missing()), S_OK);
  EXPECT_EQ(Count(), 2);
  free_graphic->Release();  // it now belongs to the drawing
  EXPECT_EQ(Count(), 2);
  removed->Release();
  root->Release();
  inner_children->Release();
  inner->Release();
  children->Release();
  line->Release();
}

// Clear disposes the normal children (or those a mask picks) and takes them
// out of the undo ring first; undo and redo afterwards touch nothing freed.
TEST_F(Graphics, ClearDisposesAndForgetsTheUndoRing) {
  IGraphic* a = Line(0, 0, 1, 0);
  IGraphic* b = Line(0, 0, 2, 0);
  // Marks b as generated, so that the two lines fall under different masks and the first Clear can
  // take one without the other.
  prGraphicSetFlags(EngineOf(b), prGraphicGetFlags(EngineOf(b)) | GRAPHIC_GENERATED);
  EXPECT_EQ(graphics_->Clear(Long(0x80)), S_OK);  // the generated one only
  EXPECT_EQ(Count(), 1);
  // The null out pointer is reported first, even though the graphic behind b is already gone. With
  // a valid pointer the same call reports the blank object.
  EXPECT_EQ(b->get__Handle(nullptr), E_POINTER);
  LONG h = 0;
  EXPECT_EQ(b->get__Handle(&h), OLE_E_BLANK);
  // The refused mask must not clear anything. Line a is still there for the next call, which uses
  // the default mask.
  EXPECT_EQ(graphics_->Clear(Bool(true)), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(graphics_->Clear(Missing()), S_OK);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(a->get__Handle(&h), OLE_E_BLANK);
  // The ring held both lines: undo and redo now find nothing of them.
  UndoEngineUndo(engine_drawing_);
  UndoEngineRedo(engine_drawing_);
  UndoEngineUndo(engine_drawing_);
  EXPECT_EQ(Count(), 0);
  a->Release();
  b->Release();
}

// Select and Unselect mark every child; _FindIndex finds positions.
TEST_F(Graphics, SelectionAndPositions) {
  IGraphic* a = Line(0, 0, 1, 0);
  IGraphic* b = Line(0, 0, 2, 0);
  EXPECT_EQ(graphics_->Select(), S_OK);
  EXPECT_TRUE(GraphicGetSelected(EngineOf(a)) && GraphicGetSelected(EngineOf(b)));
  EXPECT_EQ(graphics_->Unselect(), S_OK);
  EXPECT_FALSE(GraphicGetSelected(EngineOf(a)) || GraphicGetSelected(EngineOf(b)));
  // Follows an Unselect that was checked, so the mark seen on b afterwards must come from
  // SelectAll.
  EXPECT_EQ(drawing_->SelectAll(), S_OK);
  EXPECT_TRUE(GraphicGetSelected(EngineOf(b)));
  LONG index = -1;
  EXPECT_EQ(graphics_->_FindIndex(static_cast<LONG>(HandleFromGraphic(EngineOf(b))), &index), S_OK);
  EXPECT_EQ(index, 1);
  // Zero is no graphic's handle and counts as a bad argument. The root's handle is a real graphic
  // that is not among the children, so it counts as not found.
  EXPECT_EQ(graphics_->_FindIndex(0, &index), E_INVALIDARG);
  EXPECT_EQ(graphics_->_FindIndex(static_cast<LONG>(HandleFromGraphic(Root())), &index), DISP_E_BADINDEX);
  a->Release();
  b->Release();
}

// Gathers what is left in an enumerator, asking for a fixed number of items at a time. The last
// batch may be short: asking for 2 with one item left gives S_FALSE and fetched 1, and that item
// is still added because the loop over fetched runs before the test of the result. References are
// dropped at once, so callers may compare the pointers but not use them unless they hold the
// objects themselves.
std::vector<IDispatch*> Walk(IEnumVARIANT* e, ULONG ask, HRESULT* last = nullptr) {
  std::vector<IDispatch*> got;
  for (;;) {
    std::vector<VARIANT> items(ask);
    ULONG fetched = 0;
    HRESULT hr = e->Next(ask, items.data(), &fetched);
    if (last) *last = hr;
    for (ULONG i = 0; i < fetched; ++i) {
      got.push_back(items[i].pdispVal);
      items[i].pdispVal->Release();
    }
    if (hr != S_OK) break;
  }
  return got;
}

// The enumerator: counts, clones going on where they stand, the
// selected-only and layer-bound forms, and children going away.
TEST_F(Graphics, TheEnumeratorAndItsForms) {
  IGraphic* a = Line(0, 0, 1, 0);
  IGraphic* b = Line(0, 0, 2, 0);
  IUnknown* u = nullptr;
  ASSERT_EQ(graphics_->get__NewEnum(&u), S_OK);
  // The enumerator is used through the pointer it was returned by, without another QueryInterface,
  // so a single Release later on ends it.
  auto* e = static_cast<IEnumVARIANT*>(u);
  VARIANT items[3] = {};
  // Starts at a wrong value to prove that Next writes the count even when it returns fewer items
  // than asked for.
  ULONG fetched = 9;
  EXPECT_EQ(e->Next(3, items, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(items[0].pdispVal, static_cast<IDispatch*>(a));
  EXPECT_EQ(items[1].pdispVal, static_cast<IDispatch*>(b));
  VariantClear(&items[0]);
  VariantClear(&items[1]);
  // The count pointer may be left out only when one item is asked for; with more, the caller could
  // not know how many were filled in.
  EXPECT_EQ(e->Next(2, items, nullptr), E_POINTER);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Next(1, items, nullptr), S_OK);
  VariantClear(&items[0]);
  IEnumVARIANT* clone = nullptr;
  ASSERT_EQ(e->Clone(&clone), S_OK);
  // The clone was taken after the first item, so it yields b alone. Walking it does not move the
  // original, which still stands before b when Skip is tried.
  std::vector<IDispatch*> rest = Walk(clone, 1);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0], static_cast<IDispatch*>(b));
  EXPECT_EQ(e->Skip(5), S_FALSE);
  clone->Release();

  // The child last handed out goes away: the walk ends, it does not loop.
  IGraphic* c = Line(0, 0, 3, 0);
  e->Reset();
  ASSERT_EQ(e->Next(1, items, nullptr), S_OK);
  VariantClear(&items[0]);
  // The enumerator's position rests on the graphic it gave out last, and that graphic is destroyed
  // here between two calls to Next.
  DisposeGraphic(a);
  EXPECT_TRUE(Walk(e, 1).empty());
  e->Release();

  // Selected only, and bound to a layer.
  GraphicSetSelected(EngineOf(c), 1);
  const uint16_t layer = LayerNew(engine_drawing_, "Kerbs", 1, 0, 0, 1, 0, 0);
  ASSERT_NE(layer, 0);
  GraphicSetLayer(EngineOf(b), static_cast<int16_t>(layer));
  // The filtered forms are created directly on the enumerator class, which needs the collection's
  // owner, and that is reached through the concrete class.
  auto* collection = static_cast<norvax::CGraphicsCollection*>(graphics_);
  IEnumVARIANT* selected = nullptr;
  ASSERT_EQ(norvax::CGraphicEnumerator::Create(collection->Owner(), graphics_,
                                               &norvax::CGraphicsCollection::MakeEnumerator, true, 0, &selected),
            S_OK);
  rest = Walk(selected, 2);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0], static_cast<IDispatch*>(c));
  selected->Release();
  IEnumVARIANT* on_layer = nullptr;
  ASSERT_EQ(norvax::CGraphicEnumerator::Create(collection->Owner(), graphics_,
                                               &norvax::CGraphicsCollection::MakeEnumerator, false, layer, &on_layer),
            S_OK);
  rest = Walk(on_layer, 1);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0], static_cast<IDispatch*>(b));
  on_layer->Release();
  c->Release();
  b->Release();
  // The record behind this object was disposed earlier, but the client's reference still has to be
  // given back.
  a->Release();
}

// Every member that is not built answers E_NOTIMPL with its text and
// changes nothing: Graphics and IGraphic, called by name through the type
// library with arguments of the declared types.
TEST_F(Graphics, MembersNotImplementedAnswerSo) {
  // Serves as the argument wherever a member wants an object, and as the one child whose count
  // must be unchanged at the end.
  IGraphic* line = Line(0, 0, 1, 0);
  const std::vector<std::string> graphics_list = {
      "AddHatch", "AddObject", "AddLineTanArcPoint", "AddLineTanToArc", "AddLineTanFromArc", "AddLineTan2Arcs",
      "AddDoubleLineMultiline", "AddDoubleLineIrregularPolygon", "AddDimensionLeader", "AddDimensionBaseline",
      "AddDimensionContinuous", "AddDoubleLineSingle", "AddDoubleLinePolygon", "AddDoubleLineRectangle",
      "AddDoubleLineRotatedRectangle", "AddDoubleLinePerpendicular", "AddDoubleLineParallel", "AddCircleTanToArc",
      "AddCircleTanToLine", "AddCircleTan3Arcs", "AddArcTanToArc", "AddArcTanToLine", "AddArcTanTo3Arcs",
      "AddDimensionHorizontal", "AddDimensionVertical", "AddDimensionParallel", "AddDimensionRotated",
      "AddDimensionDatum", "AddDimensionAngular", "AddDimensionRadius", "AddDimensionDiameter", "CreateBlock",
      "AddBlockInsertion", "AddGroup", "Explode", "LinearCopyAbsolute", "LinearCopyRelative", "LinearCopyAngle",
      "RadialCopyAbsolute", "RadialCopyAngle", "ArrayCopyAbsolute", "ArrayCopyRelative", "MirrorCopyLine",
      "MirrorCopyAngle", "Scale", "RotateAxis", "RotateAbsolute", "MoveAbsolute", "MoveRelative", "Transform",
      "Align", "AlignAlongLine", "ApplyStyle", "CheckSpelling", "ClearConstruction", "Copy", "CreateStyle", "Cut",
      "Draw"};
  EXPECT_EQ(graphics_list.size(), 59u);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(graphics_->GetTypeInfo(0, 0, &info), S_OK);
  // The descriptions are kept, not released in the loop, because the argument lists below are
  // built from them. They go back to the type information before it is released itself.
  std::map<std::string, FUNCDESC*> funcs;
  TYPEATTR* attr = nullptr;
  info->GetTypeAttr(&attr);
  for (UINT f = 0; f < attr->cFuncs; ++f) {
    FUNCDESC* d = nullptr;
    info->GetFuncDesc(f, &d);
    BSTR name = nullptr;
    UINT got = 0;
    info->GetNames(d->memid, &name, 1, &got);
    funcs[Take(name)] = d;
  }
  for (const std::string& member : graphics_list) {
    SCOPED_TRACE(member);
    // Checked before the map is indexed, since indexing a missing name would insert a null
    // description that the next lines would follow.
    ASSERT_TRUE(funcs.count(member));
    FUNCDESC* d = funcs[member];
    std::vector<VARIANT> args;
    for (SHORT p = 0; p < d->cParams; ++p) {
      const VARTYPE vt = d->lprgelemdescParam[p].tdesc.vt;
      // The return value is not an argument of a call by name; it comes back through result
      // instead.
      if (d->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FRETVAL) continue;
      VARIANT v{};
      if (vt == VT_R8) v = Double(1);
      else if (vt == VT_I4) v = Long(1);
      else if (vt == VT_BSTR) {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(u"x");
      } else if (vt == VT_DISPATCH) {
        v.vt = VT_DISPATCH;
        v.pdispVal = line;
        // VariantClear at the end of the round releases the object in the variant, so each use
        // needs a reference of its own.
        line->AddRef();
      } else if (vt == VT_VARIANT && !(d->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FOPT)) {
        // A required variant gets a real value, while an optional one falls through to Missing(),
        // as a client leaving it out would send.
        v = Long(1);
      } else {
        v = Missing();
      }
      args.push_back(v);
    }
    VARIANT result{};
    EXPECT_EQ(CallByName(graphics_, member.c_str(), args, &result), E_NOTIMPL);
    // An unimplemented member must leave the result empty, so a client cannot take a leftover
    // value for an answer.
    EXPECT_EQ(result.vt, VT_EMPTY);
    for (VARIANT& v : args) VariantClear(&v);
  }
  for (auto& f : funcs) info->ReleaseFuncDesc(f.second);
  info->ReleaseTypeAttr(attr);
  info->Release();
  EXPECT_EQ(Count(), 1);
  line->Release();
}

}  // namespace
}  // namespace norvaxtest
