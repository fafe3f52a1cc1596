// The Graphics members of a Layer: the 28 drawing members through the
// command API with the layer's id (a recording command table checks the
// context and the arguments), the six construction members refused, Count,
// Item, Remove, Clear, _FindIndex, Select and Unselect over the layer's root
// children, and QuerySet.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "graphic_object.h"
#include "graphics_collection.h"
#include "layer.h"
#include "style_interfaces.h"
#include "modlx/graphic.h"
#include "modlx/graphic_style.h"
#include "modlx/undo.h"
#include "modlx/wrapper.h"
#include "query_library.h"
#include "sets_fixture.h"

namespace {

using norvax::DrawingCommands;
using norvax::ILayer;
using norvax::ILayers;
using norvaxtest::BoolArg;
using norvaxtest::ClearErrorInfo;
using norvaxtest::IntArg;
using norvaxtest::Missing;
using norvaxtest::RealArg;
using norvaxtest::TextArg;

// What the recording table saw last.
struct Seen {
  // Counts the commands run since the last reset. It is compared with 0 to show that a refused
  // call never reached the command table, and with 1 to show that a member draws with a single
  // command.
  int calls = 0;
  // Copied by value out of the command's argument, so the checks can still read it after the
  // command has returned.
  DwgContext context{};
  // The double arguments of the last call in parameter order. Integers and pointers are left out,
  // so its length can be smaller than the number of arguments the member was given.
  std::vector<double> numbers;
  // Set only when a command takes a GraphicRecord*. A later call without one leaves the old value
  // in place, so tests assign a fresh Seen{} before relying on it.
  GraphicRecord* reference = nullptr;
  double text_angle = 0;
  int32_t text_justification = 0;
};
// Global because the entries of the command table are plain function pointers and have nowhere to
// carry a pointer to the running test.
Seen g_seen;

// Declared but not defined: a table field whose signature does not start with the context fails to
// compile here instead of being recorded wrongly.
template <auto Member, class F>
struct Recorder;
// Matching the field's pointer type yields the argument types after the context in A, so this one
// template gives a replacement of exactly the right signature for fields with quite different
// parameters.
template <auto Member, class... A>
struct Recorder<Member, HRESULT(CMDLIB_CALL*)(const DwgContext*, A...)> {
  // Notes the call and then passes the same arguments on, so a real graphic still comes into being
  // and the tests can check both what was sent and what was made.
  static HRESULT CMDLIB_CALL Call(const DwgContext* context, A... a) {
    ++g_seen.calls;
    g_seen.context = *context;
    // Note only appends, so without this the numbers of two calls would run together. The
    // reference is not reset here.
    g_seen.numbers.clear();
    (Note(a), ...);
    // Takes the entry from the real table, not from the installed one. The installed entry is this
    // very function, and calling it would recurse without end.
    return (norvax::RealDrawingCommands().*Member)(context, a...);
  }
  // The types must match exactly: a double is appended, a GraphicRecord* is kept as the reference,
  // and anything else, such as the GraphicRecord** for the result, falls through both tests and is
  // ignored.
  template <class T>
  static void Note(T value) {
    if constexpr (std::is_same_v<T, double>) g_seen.numbers.push_back(value);
    if constexpr (std::is_same_v<T, GraphicRecord*>) g_seen.reference = value;
  }
};
// The text command, whose angle and justification are kept.
HRESULT CMDLIB_CALL RecordText(const DwgContext* c, double x, double y, double z, const BSTR* text, double height,
                               double angle, GraphicRecord** g, ApiErrorRecord* e, int32_t justification) {
  // Written by hand because the generic recorder would append the angle to the numbers as a fifth
  // value and drop the integer justification altogether.
  ++g_seen.calls;
  g_seen.context = *c;
  // Assigning the list replaces the numbers of the previous call. With the angle kept apart, a
  // text command shows four numbers: the position and the height.
  g_seen.numbers = {x, y, z, height};
  g_seen.text_angle = angle;
  g_seen.text_justification = justification;
  return norvax::RealDrawingCommands().text(c, x, y, z, text, height, angle, g, e, justification);
}

// Starts from a copy of the real table, so a field that is not replaced below keeps its real
// command.
DrawingCommands RecordingCommands() {
  DrawingCommands t = norvax::RealDrawingCommands();
// Member and signature both come from the field name, so adding a command to the recording takes
// one more line in the list below.
#define NORVAX_RECORD(field) t.field = Recorder<&DrawingCommands::field, decltype(t.field)>::Call;
  // The six construction commands are recorded as well. That lets a test tell a construction
  // member refused before it drew from one whose command ran and failed.
  NORVAX_RECORD(dot)
  NORVAX_RECORD(star)
  NORVAX_RECORD(square)
  NORVAX_RECORD(cross)
  NORVAX_RECORD(circle_marker)
  NORVAX_RECORD(line_single)
  NORVAX_RECORD(line_polygon)
  NORVAX_RECORD(line_rectangle)
  NORVAX_RECORD(line_rotated_rectangle)
  NORVAX_RECORD(line_perpendicular)
  NORVAX_RECORD(line_parallel)
  NORVAX_RECORD(line_multiline)
  NORVAX_RECORD(line_irregular_polygon)
  NORVAX_RECORD(curve_bezier)
  NORVAX_RECORD(curve_spline)
  NORVAX_RECORD(circle_center_and_point)
  NORVAX_RECORD(circle_double_point)
  NORVAX_RECORD(circle_triple_point)
  NORVAX_RECORD(ellipse_double_point)
  NORVAX_RECORD(ellipse_rotated)
  NORVAX_RECORD(ellipse_fixed_ratio)
  NORVAX_RECORD(arc_center_and_point)
  NORVAX_RECORD(arc_double_point)
  NORVAX_RECORD(arc_triple_point)
  NORVAX_RECORD(arc_elliptical)
  NORVAX_RECORD(arc_rotated_elliptical)
  NORVAX_RECORD(arc_elliptical_fixed_ratio)
  NORVAX_RECORD(construction_angular_line)
  NORVAX_RECORD(construction_horizontal_line)
  NORVAX_RECORD(construction_vertical_line)
  NORVAX_RECORD(construction_center_and_point)
  NORVAX_RECORD(construction_double_point)
  NORVAX_RECORD(construction_triple_point)
#undef NORVAX_RECORD
  t.text = RecordText;
  return t;
}

// Asking uses the answer up: GetErrorInfo hands over the thread's error object and clears it, so a
// second call in a row reports false. The reference received is released here.
bool HasErrorInfo() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return false;
  info->Release();
  return true;
}

// Gives each test two layers, the drawing's root graphic and the recording table. Tests build
// their graphics either through the layer under test or, with NewChild, straight through the
// engine.
class LayerMembers : public norvaxtest::DefaultIniDrawing {
 protected:
  void SetUp() override {
    DefaultIniDrawing::SetUp();
    IDispatch* d = nullptr;
    ASSERT_EQ(drawing_->get_Layers(&d), S_OK);
    // The reference received from get_Layers moves into layers_ and is given back in TearDown.
    layers_ = static_cast<ILayers*>(d);
    walls_ = Add("Walls");
    doors_ = Add("Doors");
    ASSERT_NE(walls_, nullptr);
    ASSERT_NE(doors_, nullptr);
    ASSERT_EQ(DrawingObjectOf()->GetRootGraphic(&root_), S_OK);
    // Installed after the layers are made. The call returns the table that was in force, which
    // TearDown needs to put back.
    old_ = norvax::SetDrawingCommands(RecordingCommands());
    // The record is global, so without this a test would start with the counts and values of the
    // one before it.
    g_seen = Seen{};
  }
  // The command table is shared by the whole process, so it is restored here. The layer references
  // are dropped before the base fixture takes the drawing down.
  void TearDown() override {
    norvax::SetDrawingCommands(old_);
    if (walls_) walls_->Release();
    if (doors_) doors_->Release();
    if (layers_) layers_->Release();
    DefaultIniDrawing::TearDown();
  }
  // The caller owns the returned reference. Everything but the name is passed as a missing
  // argument, so the layer gets its default settings.
  ILayer* Add(const char* name) {
    BSTR n = qv::ole::WideBstrFromAnsi(name);
    IDispatch* made = nullptr;
    EXPECT_EQ(layers_->Add(n, Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), Missing(),
                           &made),
              S_OK);
    SysFreeString(n);
    return static_cast<ILayer*>(made);
  }
  // The id is read as a LONG but narrowed to 16 bits, the width in which the tests compare it with
  // the context and with the graphic's own layer.
  static uint16_t Id(ILayer* layer) {
    LONG id = 0;
    EXPECT_EQ(layer->get__TableEntryID(&id), S_OK);
    return static_cast<uint16_t>(id);
  }
  // Gives access to the Graphics members on the implementing class. No reference is added, so the
  // result is valid only as long as the layer passed in, and the cast holds only for layers made
  // by this server.
  static norvax::LayerObject* Object(ILayer* layer) { return static_cast<norvax::LayerObject*>(layer); }
  // A vertex graphic under `parent` (the root when null) on `layer`.
  GraphicRecord* NewChild(uint16_t layer, GraphicRecord* parent = nullptr) {
    // Built with engine calls alone, so the collection under test gets no notice through its own
    // members and must discover the child in the root's list. The layer is set before the graphic
    // is added.
    GraphicRecord* g = GraphicNewEx(Engine(), 0, 11, nullptr, 0);
    GraphicSetLayer(g, static_cast<int16_t>(layer));
    GraphicAdd(parent ? parent : root_, g);
    return g;
  }
  // Leads from an automation object to its engine record by way of the handle, so tests can
  // compare identities. The object's reference stays with the caller.
  static GraphicRecord* RecordOf(IDispatch* graphic) {
    LONG handle = 0;
    EXPECT_EQ(static_cast<norvax::IGraphic*>(graphic)->get__Handle(&handle), S_OK);
    return GraphicFromHandle(static_cast<uint32_t>(handle));
  }
  LONG Count(ILayer* layer) {
    // Starts at -1, which no count can be, so a getter that succeeds without writing its result is
    // noticed.
    LONG n = -1;
    EXPECT_EQ(Object(layer)->get_Count(&n), S_OK);
    return n;
  }

  ILayers* layers_ = nullptr;
  ILayer* walls_ = nullptr;
  ILayer* doors_ = nullptr;
  // An engine record and not a counted object, hence no release in TearDown.
  GraphicRecord* root_ = nullptr;
  DrawingCommands old_{};
};

// One drawing member: its name and a call with distinct numbers.
struct Member {
  // Also steers the checks: names containing Triple, Perpendicular or Parallel get their own
  // expectations in the loop that runs the members.
  const char* name;
  // Takes the layer, a graphic to refer to and the place for the result. Only the perpendicular
  // and parallel lines use the reference.
  std::function<HRESULT(norvax::LayerObject*, IDispatch*, IDispatch**)> call;
  size_t numbers;  // how many numbers reach the command
};

std::vector<Member> DrawingMembers() {
  using L = norvax::LayerObject;
  // Arguments count up from 1, so number i must arrive as i + 1 and swapped coordinates show. The
  // triple-point members pass 8.5 as the eighth: with 8 the points (1,2,3), (4,5,6) and (7,8,9)
  // would lie on one line. AddLinePolygon takes seven values but expects 6 numbers, because the
  // last one does not arrive as a double.
  return {
      {"AddDot", [](L* l, IDispatch*, IDispatch** o) { return l->AddDot(1, 2, 3, o); }, 3},
      {"AddStar", [](L* l, IDispatch*, IDispatch** o) { return l->AddStar(1, 2, 3, o); }, 3},
      {"AddSquare", [](L* l, IDispatch*, IDispatch** o) { return l->AddSquare(1, 2, 3, o); }, 3},
      {"AddCross", [](L* l, IDispatch*, IDispatch** o) { return l->AddCross(1, 2, 3, o); }, 3},
      {"AddCircle", [](L* l, IDispatch*, IDispatch** o) { return l->AddCircle(1, 2, 3, o); }, 3},
      {"AddLineSingle", [](L* l, IDispatch*, IDispatch** o) { return l->AddLineSingle(1, 2, 3, 4, 5, 6, o); }, 6},
      {"AddLinePolygon", [](L* l, IDispatch*, IDispatch** o) { return l->AddLinePolygon(1, 2, 3, 4, 5, 6, 5, o); },
       6},
      {"AddLineRectangle", [](L* l, IDispatch*, IDispatch** o) { return l->AddLineRectangle(1, 2, 3, 4, 5, 6, o); },
       6},
      {"AddLineRotatedRectangle",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddLineRotatedRectangle(1, 2, 3, 4, 5, 6, 7, o); }, 7},
      {"AddLinePerpendicular",
       [](L* l, IDispatch* r, IDispatch** o) { return l->AddLinePerpendicular(r, 1, 2, 3, 4, 5, 6, o); }, 3},
      {"AddLineParallel", [](L* l, IDispatch* r, IDispatch** o) { return l->AddLineParallel(r, 1, 2, 3, o); }, 3},
      {"AddLineMultiline", [](L* l, IDispatch*, IDispatch** o) { return l->AddLineMultiline(1, 2, 3, o); }, 3},
      {"AddLineIrregularPolygon",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddLineIrregularPolygon(1, 2, 3, o); }, 3},
      {"AddCurveBezier", [](L* l, IDispatch*, IDispatch** o) { return l->AddCurveBezier(1, 2, 3, o); }, 3},
      {"AddCurveSpline", [](L* l, IDispatch*, IDispatch** o) { return l->AddCurveSpline(1, 2, 3, o); }, 3},
      {"AddCircleCenterAndPoint",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddCircleCenterAndPoint(1, 2, 3, 4, 5, 6, o); }, 6},
      {"AddCircleDoublePoint",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddCircleDoublePoint(1, 2, 3, 4, 5, 6, o); }, 6},
      {"AddCircleTriplePoint",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddCircleTriplePoint(1, 2, 3, 4, 5, 6, 7, 8.5, 9, o); }, 9},
      {"AddEllipse", [](L* l, IDispatch*, IDispatch** o) { return l->AddEllipse(1, 2, 3, 4, 5, 6, o); }, 6},
      {"AddEllipseRotatedEllipse",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddEllipseRotatedEllipse(1, 2, 3, 4, 5, 6, 7, 8, 9, o); }, 9},
      {"AddEllipseFixedRatio",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddEllipseFixedRatio(1, 2, 3, 4, 5, 6, 7, o); }, 7},
      {"AddArcCenterAndPoint",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddArcCenterAndPoint(1, 2, 3, 4, 5, 6, 7, 8, o); }, 8},
      {"AddArcDoublePoint",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddArcDoublePoint(1, 2, 3, 4, 5, 6, 7, 8, o); }, 8},
      {"AddArcTriplePoint",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddArcTriplePoint(1, 2, 3, 4, 5, 6, 7, 8.5, 9, o); }, 9},
      {"AddArcElliptical",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddArcElliptical(1, 2, 3, 4, 5, 6, 7, 8, o); }, 8},
      {"AddArcRotatedElliptical",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddArcRotatedElliptical(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, o); },
       11},
      {"AddArcEllipticalFixedRatio",
       [](L* l, IDispatch*, IDispatch** o) { return l->AddArcEllipticalFixedRatio(1, 2, 3, 4, 5, 6, 7, 8, 9, o); }, 9},
      {"AddText",
       [](L* l, IDispatch*, IDispatch** o) {
         // The string belongs to the caller, so the result is held in hr until the string has been
         // freed.
         BSTR text = SysAllocString(u"Door");
         HRESULT hr = l->AddText(text, 1, 2, 3, 4, Missing(), Missing(), Missing(), Missing(), o);
         SysFreeString(text);
         return hr;
       },
       4},
  };
}

TEST_F(LayerMembers, TheTwentyEightDrawingMembersDrawOnTheLayerUnderTheRootInOneUndoRecordEach) {
  IDispatch* reference = nullptr;
  // Drawn on the other layer, so the count on walls_ at the end is that of the members alone.
  ASSERT_EQ(Object(doors_)->AddLineSingle(0, 0, 0, 10, 0, 0, &reference), S_OK);
  GraphicRecord* reference_record = RecordOf(reference);
  const std::vector<Member> members = DrawingMembers();
  // Guards the table itself: a row dropped by mistake would otherwise just shrink the test.
  ASSERT_EQ(members.size(), 28u);
  const uint16_t id = Id(walls_);
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    // A full reset for each member, since the recorder does not clear the reference and one left
    // by the perpendicular line would satisfy the check for the parallel one.
    g_seen = Seen{};
    IDispatch* made = nullptr;
    // Read before the call; the position must differ afterwards, which shows that the member left
    // something to undo.
    const intptr_t undo_before = DrawingGetUndoCurrent(EngineDrawing());
    ASSERT_EQ(m.call(Object(walls_), reference, &made), S_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.context.drawing, EngineDrawing());
    EXPECT_EQ(g_seen.context.parent, root_);
    EXPECT_EQ(g_seen.context.layer, id);
    // Must stop the test on a mismatch, because the loop after it indexes the numbers up to
    // m.numbers.
    ASSERT_EQ(g_seen.numbers.size(), m.numbers);
    for (size_t i = 0; i < m.numbers; ++i)
      EXPECT_EQ(g_seen.numbers[i], i == 7 && std::strstr(m.name, "Triple") ? 8.5 : static_cast<double>(i + 1));
    // The member receives an automation object, but the command must receive the engine record
    // behind it.
    if (std::strstr(m.name, "Perpendicular") || std::strstr(m.name, "Parallel")) {
      EXPECT_EQ(g_seen.reference, reference_record);
    }
    GraphicRecord* g = RecordOf(made);
    EXPECT_EQ(GraphicGetLayer(g), id);
    EXPECT_EQ(GraphicGetParent(g), root_);
    EXPECT_GT(GraphicGetUndoRefs(g), 0);
    EXPECT_NE(DrawingGetUndoCurrent(EngineDrawing()), undo_before);
    made->Release();
  }
  EXPECT_EQ(Count(walls_), 28);
  EXPECT_EQ(Count(doors_), 1);
  // Each record undoes its one graphic, the last drawn first: the graphic
  // stays a child (Count counts every child on the layer) but is no longer
  // a normal one, so Item no longer reaches it.
  for (LONG left = 27; left >= 25; --left) {
    // In the first round 28 graphics sit at positions 0 to 27. Undoing the text leaves 0 to 26
    // reachable, so Item(27) fails while Item(26) succeeds; the next two rounds move that limit
    // down by one each.
    ASSERT_EQ(UndoEngineUndo(EngineDrawing()), 1);
    EXPECT_EQ(Count(walls_), 28);
    IDispatch* item = nullptr;
    EXPECT_EQ(Object(walls_)->get_Item(IntArg(left), &item), DISP_E_BADINDEX);
    ASSERT_EQ(Object(walls_)->get_Item(IntArg(left - 1), &item), S_OK);
    item->Release();
  }
  reference->Release();
}

TEST_F(LayerMembers, TheReferenceOfPerpendicularAndParallelMustBeAGraphic) {
  // An address that is certainly not null, so the check below proves that the failing call cleared
  // the result.
  IDispatch* made = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(Object(walls_)->AddLinePerpendicular(nullptr, 1, 2, 3, 4, 5, 6, &made), E_POINTER);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(Object(walls_)->AddLineParallel(nullptr, 1, 2, 3, &made), E_POINTER);
  // The missing reference is noticed before any command runs, so nothing is drawn.
  EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(LayerMembers, TheConstructionMembersAreRefusedWithoutErrorInformation) {
  norvax::LayerObject* l = Object(walls_);
  const std::vector<std::function<HRESULT(IDispatch**)>> calls = {
      [&](IDispatch** o) { return l->AddConstructionAngularLine(1, 2, 3, 4, 5, 6, o); },
      [&](IDispatch** o) { return l->AddConstructionHorizontalLine(1, 2, 3, o); },
      [&](IDispatch** o) { return l->AddConstructionVerticalLine(1, 2, 3, o); },
      [&](IDispatch** o) { return l->AddConstructionCenterAndPointCircle(1, 2, 3, 4, 5, 6, o); },
      [&](IDispatch** o) { return l->AddConstructionDoublePointCircle(1, 2, 3, 4, 5, 6, o); },
      [&](IDispatch** o) { return l->AddConstructionTriplePointCircle(1, 2, 3, 4, 5, 6, 7, 8, 9, o); },
  };
  for (const auto& call : calls) {
    // Information left by an earlier call would look like that of this one, so it is cleared
    // before each refusal.
    ClearErrorInfo();
    IDispatch* made = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(call(&made), E_FAIL);
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(HasErrorInfo());
  }
  // The construction commands are in the recording table too, so zero calls means that the members
  // refuse by themselves.
  EXPECT_EQ(g_seen.calls, 0);
  EXPECT_EQ(Count(walls_), 0);
}

TEST_F(LayerMembers, AddTextDecodesAngleAndJustificationAsTheGraphicsCollectionDoes) {
  BSTR text = SysAllocString(u"Door");
  IDispatch* made = nullptr;
  // The angle is the first optional argument after the height and the justification the last one;
  // the two between them are left missing.
  ASSERT_EQ(Object(walls_)->AddText(text, 1, 2, 3, 4, RealArg(45), Missing(), Missing(), IntArg(2), &made), S_OK);
  EXPECT_EQ(g_seen.text_angle, 45);
  EXPECT_EQ(g_seen.text_justification, 2);
  made->Release();
  // A zeroed VARIANT is VT_EMPTY. It must count as angle 0, and since the record still holds 45
  // from the call before, a 0 here was really passed.
  VARIANT empty{};
  ASSERT_EQ(Object(walls_)->AddText(text, 1, 2, 3, 4, empty, Missing(), Missing(), Missing(), &made), S_OK);
  EXPECT_EQ(g_seen.text_angle, 0);
  made->Release();
  // Reset so that the zero at the end speaks only for the text angle, which must be refused before
  // the command is reached.
  g_seen = Seen{};
  TextArg words("steep");
  made = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(Object(walls_)->AddText(text, 1, 2, 3, 4, words.v, Missing(), Missing(), Missing(), &made),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(g_seen.calls, 0);
  SysFreeString(text);
}

TEST_F(LayerMembers, CountItemAndFindIndexSeeOnlyTheLayersRootChildren) {
  // The root gets a, a door and b, in that order, so positions on the layer differ from positions
  // under the root: b is the third child but has index 1.
  const uint16_t walls = Id(walls_), doors = Id(doors_);
  GraphicRecord* a = NewChild(walls);
  NewChild(doors);
  GraphicRecord* b = NewChild(walls);
  NewChild(walls, b);  // nested: not a root child
  EXPECT_EQ(Count(walls_), 2);
  EXPECT_EQ(Count(doors_), 1);
  IDispatch* item = nullptr;
  ASSERT_EQ(Object(walls_)->get_Item(IntArg(1), &item), S_OK);
  EXPECT_EQ(RecordOf(item), b);
  item->Release();
  // Goes back to an earlier position after Item(1), and does so with a 16-bit index.
  ASSERT_EQ(Object(walls_)->get_Item(IntArg(0, VT_I2), &item), S_OK);
  EXPECT_EQ(RecordOf(item), a);
  item->Release();
  EXPECT_EQ(Object(walls_)->get_Item(IntArg(2), &item), DISP_E_BADINDEX);
  LONG position = -1;
  // Takes a handle and gives the position that Item would accept for the same graphic.
  ASSERT_EQ(Object(walls_)->_FindIndex(static_cast<LONG>(HandleFromGraphic(b)), &position), S_OK);
  EXPECT_EQ(position, 1);
  // The graphic exists and its handle is good, but it is on another layer, so this layer answers
  // as for an index out of range.
  EXPECT_EQ(Object(doors_)->_FindIndex(static_cast<LONG>(HandleFromGraphic(b)), &position), DISP_E_BADINDEX);
  // A layer with none of the root's children.
  ILayer* empty = Add("Empty");
  EXPECT_EQ(Count(empty), 0);
  EXPECT_EQ(Object(empty)->get_Item(IntArg(0), &item), DISP_E_BADINDEX);
  empty->Release();
}

TEST_F(LayerMembers, ItemByNameIgnoresCase) {
  GraphicRecord* a = NewChild(Id(walls_));
  GraphicSetInfoString(a, "abc");
  IDispatch* item = nullptr;
  TextArg upper("ABC");
  item = nullptr;
  ASSERT_EQ(Object(walls_)->get_Item(upper.v, &item), S_OK);
  EXPECT_EQ(RecordOf(item), a);
  item->Release();
  // Differs from the stored name in the last letter only, so matching the beginning is not enough.
  TextArg other("ABD");
  EXPECT_EQ(Object(walls_)->get_Item(other.v, &item), DISP_E_BADINDEX);
}

TEST_F(LayerMembers, RemoveAndClearTakeOnlyTheLayersGraphics) {
  const uint16_t walls = Id(walls_), doors = Id(doors_);
  NewChild(walls);
  GraphicRecord* door = NewChild(doors);
  NewChild(walls);
  // On the layer but under a graphic of another layer: not the layer's.
  const uint32_t nested = HandleFromGraphic(NewChild(walls, door));
  NewChild(walls);
  IDispatch* removed = nullptr;
  ASSERT_EQ(Object(walls_)->Remove(IntArg(0), &removed), S_OK);
  // The test accepts a removal with or without a returned object, and releases one if it comes.
  if (removed) removed->Release();
  EXPECT_EQ(Count(walls_), 2);
  TextArg words("yes");
  ClearErrorInfo();
  // A mask of the wrong type is refused before anything is taken away, as the unchanged count
  // shows.
  EXPECT_EQ(Object(walls_)->Clear(words.v), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Count(walls_), 2);
  ASSERT_EQ(Object(walls_)->Clear(Missing()), S_OK);
  EXPECT_EQ(Count(walls_), 0);
  EXPECT_EQ(Count(doors_), 1);
  EXPECT_EQ(GraphicGetParent(door), root_);
  ASSERT_NE(GraphicFromHandle(nested), nullptr);
  EXPECT_EQ(GraphicGetParent(GraphicFromHandle(nested)), door);
}

TEST_F(LayerMembers, AddAndAddGraphicPutGraphicsOnTheLayerAndItemSeesThemAtOnce) {
  const uint16_t walls = Id(walls_), doors = Id(doors_);
  GraphicRecord* door = NewChild(doors);
  GraphicRecord* wall = NewChild(walls);
  IDispatch* item = nullptr;
  // Asked for first so that the collection has a place to remember before the list changes under
  // it.
  ASSERT_EQ(Object(walls_)->get_Item(IntArg(0), &item), S_OK);
  EXPECT_EQ(RecordOf(item), wall);
  item->Release();
  // The door, before the wall among the root's children, moves onto the
  // layer: the next Item(0) must not resume past it.
  IDispatch* door_object = nullptr;
  // The third argument asks for an automation object to be made if the graphic has none yet, as is
  // the case for one built by the engine.
  ASSERT_EQ(norvax::GetGraphicDispatch(door, &door_object, true, object_), S_OK);
  ASSERT_EQ(Object(walls_)->AddGraphic(door_object, Missing(), Missing()), S_OK);
  door_object->Release();
  EXPECT_EQ(GraphicGetLayer(door), walls);
  // The graphic changes its layer but keeps its parent, since a layer's graphics are children of
  // the root.
  EXPECT_EQ(GraphicGetParent(door), root_);
  ASSERT_EQ(Object(walls_)->get_Item(IntArg(0), &item), S_OK);
  EXPECT_EQ(RecordOf(item), door);
  item->Release();
  EXPECT_EQ(Count(doors_), 0);
  IDispatch* made = nullptr;
  ASSERT_EQ(Object(doors_)->Add(IntArg(11), Missing(), BoolArg(true), Missing(), Missing(), Missing(), &made), S_OK);
  GraphicRecord* g = RecordOf(made);
  EXPECT_EQ(GraphicGetLayer(g), doors);
  EXPECT_EQ(GraphicGetParent(g), root_);
  EXPECT_EQ(Count(doors_), 1);
  made->Release();
}

TEST_F(LayerMembers, IndexAndMaskArgumentsOfAnyTypeFailAndChangeNothing) {
  const uint16_t walls = Id(walls_);
  NewChild(walls);
  NewChild(walls);
  // Two elements, counted from 0.
  SAFEARRAYBOUND bound{2, 0};
  VARIANT array{};
  array.vt = VT_ARRAY | VT_I4;
  array.parray = SafeArrayCreate(VT_I4, 1, &bound);
  VARIANT null_value{};
  null_value.vt = VT_NULL;
  VARIANT no_object{};
  no_object.vt = VT_DISPATCH;
  TextArg nameless("no such graphic");
  // With two graphics on the layer, 2 is the first index past the end. 0.5 would become a valid
  // position if it were rounded or cut, so it shows that fractions are refused.
  const VARIANT indexes[] = {RealArg(0.5), IntArg(-1), IntArg(2), null_value, no_object, array, nameless.v};
  for (const VARIANT& index : indexes) {
    SCOPED_TRACE(index.vt);
    IDispatch* out = reinterpret_cast<IDispatch*>(1);
    // Only failure is required here, not a particular code, since the kinds of wrong value differ.
    EXPECT_TRUE(FAILED(Object(walls_)->get_Item(index, &out)));
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<IDispatch*>(1);
    EXPECT_TRUE(FAILED(Object(walls_)->Remove(index, &out)));
    EXPECT_EQ(Count(walls_), 2);
  }
  const VARIANT masks[] = {RealArg(-3), null_value, array, nameless.v, BoolArg(true)};
  for (const VARIANT& mask : masks) {
    SCOPED_TRACE(mask.vt);
    EXPECT_TRUE(FAILED(Object(walls_)->Clear(mask)));
    EXPECT_EQ(Count(walls_), 2);
  }
  // Copying a VARIANT copies just the pointer, so both lists share this one array. It is destroyed
  // once, after the last use.
  SafeArrayDestroy(array.parray);
}

TEST_F(LayerMembers, SelectAndUnselectMarkTheLayersRootChildren) {
  GraphicRecord* a = NewChild(Id(walls_));
  GraphicRecord* door = NewChild(Id(doors_));
  ASSERT_EQ(Object(walls_)->Select(), S_OK);
  EXPECT_TRUE(GraphicGetSelected(a));
  EXPECT_FALSE(GraphicGetSelected(door));
  ASSERT_EQ(Object(walls_)->Unselect(), S_OK);
  EXPECT_FALSE(GraphicGetSelected(a));
}

TEST_F(LayerMembers, DrawingIsNotImplementedButParentIsTheDrawing) {
  IDispatch* d = reinterpret_cast<IDispatch*>(1);
  // The two differ on purpose of the interface: Drawing answers not implemented, while Parent is
  // the way to reach the drawing from a layer.
  EXPECT_EQ(Object(walls_)->get_Drawing(&d), E_NOTIMPL);
  IDispatch* parent = nullptr;
  ASSERT_EQ(Object(walls_)->get_Parent(&parent), S_OK);
  EXPECT_NE(parent, nullptr);
  parent->Release();
}

TEST_F(LayerMembers, QuerySetRunsOverTheLayersRootChildren) {
  // The library name is global, so the old one is kept and restored at the end, with an empty name
  // turned back into null.
  const std::string old = norvax::SetQueryLibraryName(QVDB_PATH);
  GraphicRecord* a = NewChild(Id(walls_));
  GraphicRecord* door = NewChild(Id(doors_));
  GraphicRecord* b = NewChild(Id(walls_));
  NewChild(Id(walls_));
  // Three graphics are selected but only two can match: the door is on another layer, and the
  // fourth graphic, on the right layer, is not selected. The set must therefore hold a and b in
  // that order.
  GraphicSetSelected(a, 1);
  GraphicSetSelected(door, 1);
  GraphicSetSelected(b, 1);
  BSTR query = SysAllocString(u"selected");
  IDispatch* made = nullptr;
  ASSERT_EQ(Object(walls_)->QuerySet(query, &made), S_OK);
  SysFreeString(query);
  auto* set = static_cast<norvax::IGraphicSet*>(made);
  LONG n = -1;
  ASSERT_EQ(set->get_Count(&n), S_OK);
  EXPECT_EQ(n, 2);
  IDispatch* item = nullptr;
  ASSERT_EQ(set->get_Item(IntArg(1), &item), S_OK);
  EXPECT_EQ(RecordOf(item), b);
  item->Release();
  made->Release();
  norvax::SetQueryLibraryName(old.empty() ? nullptr : old.c_str());
}

// The layer's enumerator and Item go on from where they stopped while the
// root's child list is unchanged, and find their place again after a
// change (a child handed out disposed, a later one disposed, one added, one
// moved onto the layer): the enumerator goes on after the child it handed
// out last, or ends when that one is gone; Item counts positions afresh.
TEST_F(LayerMembers, WalksGoOnFromTheirPlaceAndFindItAgainAfterAChange) {
  const uint16_t walls = Id(walls_), doors = Id(doors_);
  struct Case {
    const char* name;
    // Changes the list after the first two of a b c d have been handed out;
    // what the walk hands out next.
    std::function<void(GraphicRecord** abcd)> change;
    std::vector<int> then;  // For Each: indexes into a b c d e (e: a graphic added)
    std::vector<int> then_item;  // Item(2), Item(3) ...: the positions after the change
  };
  // Filled by the two cases that add a graphic and then stored as g[4], the e of the expected
  // lists.
  GraphicRecord* added = nullptr;
  // Where the two ways differ: once b is gone, a c d remain, so Item(2) gives d (index 3) while
  // the enumerator has lost its place and ends. In the last case e lands between b and c, so both
  // give e, c, d.
  const std::vector<Case> cases = {
      {"nothing changes", [](GraphicRecord**) {}, {2, 3}, {2, 3}},
      {"the child handed out goes", [](GraphicRecord** g) { GraphicDispose(&g[1]); }, {}, {3}},
      {"a later child goes", [](GraphicRecord** g) { GraphicDispose(&g[2]); }, {3}, {3}},
      {"a child is added at the end", [&](GraphicRecord**) { added = NewChild(walls); }, {2, 3, 4}, {2, 3, 4}},
      {"a door before c moves onto the layer",
       [&](GraphicRecord** g) {
         // Enters the list as a door and changes layer only afterwards, so the walk has to notice
         // a change of layer as well as a change of the list.
         added = GraphicNewEx(Engine(), 0, 11, nullptr, 0);
         GraphicSetLayer(added, static_cast<int16_t>(doors));
         GraphicInsert(root_, g[1], added);
         GraphicSetLayer(added, static_cast<int16_t>(walls));
       },
       {4, 2, 3},
       {4, 2, 3}},
  };
  for (bool by_item : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (by_item ? " (Item)" : " (For Each)"));
      GraphicRecord* g[5] = {};
      for (int i = 0; i < 4; ++i) {
        g[i] = NewChild(walls);
        NewChild(doors);  // between each two of the layer's
      }
      added = nullptr;
      IEnumVARIANT* walk = nullptr;
      if (!by_item) {
        IUnknown* u = nullptr;
        ASSERT_EQ(Object(walls_)->get__NewEnum(&u), S_OK);
        // One reference only, passed from u to walk and released at the end of the round.
        walk = static_cast<IEnumVARIANT*>(u);
      }
      // The next graphic handed out, or null at the end.
      LONG position = 0;
      // Hides the two ways of walking behind one call, so the same expectations can run over both.
      // The position belongs to Item alone; the enumerator keeps its own.
      auto next = [&]() -> GraphicRecord* {
        IDispatch* item = nullptr;
        if (by_item) {
          if (Object(walls_)->get_Item(IntArg(position++), &item) != S_OK) return nullptr;
        } else {
          VARIANT v{};
          ULONG got = 0;
          if (walk->Next(1, &v, &got) != S_OK || got != 1) return nullptr;
          // The VARIANT's reference is taken over and released below, so the VARIANT itself must
          // not be cleared as well.
          item = v.pdispVal;
        }
        GraphicRecord* r = RecordOf(item);
        item->Release();
        return r;
      };
      // Two steps before the change, so that both ways have a remembered place in the middle of
      // the list.
      EXPECT_EQ(next(), g[0]);
      EXPECT_EQ(next(), g[1]);
      c.change(g);
      g[4] = added;
      for (int want : by_item ? c.then_item : c.then) EXPECT_EQ(next(), g[want]);
      // The walk must also end here; a graphic handed out twice or one too many would show up.
      EXPECT_EQ(next(), nullptr);
      if (walk) walk->Release();
      // The drawing is shared by the rounds, so both layers are emptied. Graphics left behind
      // would shift the positions in the next case.
      ASSERT_EQ(Object(walls_)->Clear(Missing()), S_OK);
      ASSERT_EQ(Object(doors_)->Clear(Missing()), S_OK);
    }
  }
}

// A graphic whose engine link is not a Graphic object of this server: the
// server neither hands that link out as its own nor takes it for one.
TEST_F(LayerMembers, AnotherObjectsLinkIsNotTakenForAGraphicObject) {
  // Stands in for a foreign link: it answers for IUnknown and IWrapperLink and for no other
  // interface. It lives on the stack, so the reference counts are fixed and Release frees nothing.
  struct OtherLink final : IWrapperLink {
    HRESULT QueryInterface(REFIID iid, void** out) override {
      *out = iid == IID_IUnknown || iid == norvax::IID_IWrapperLink ? this : nullptr;
      return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Notify(int32_t, intptr_t) override { return S_OK; }
    HRESULT Attach(void*) override { return S_OK; }
  } other;
  GraphicRecord* g = NewChild(Id(walls_));
  GraphicSetWrapper(g, &other);
  norvax::CGraphicObject* found = nullptr;
  // With false as the third argument nothing may be made, and the link that is there must be
  // refused with an error instead of being cast.
  EXPECT_EQ(norvax::GetGraphicObject(g, &found, false, object_), E_UNEXPECTED);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(norvax::GraphicObjectFromUnknown(&other), nullptr);
  // The link points to a local object, so it is taken off the record before that object goes out
  // of scope. It also leaves the record free to get a real object next.
  GraphicSetWrapper(g, nullptr);
  // Its own object is found by the same look-ups.
  ASSERT_EQ(norvax::GetGraphicObject(g, &found, true, object_), S_OK);
  norvax::CGraphicObject* again = nullptr;
  ASSERT_EQ(norvax::GetGraphicObject(g, &again, false, object_), S_OK);
  EXPECT_EQ(again, found);
  EXPECT_EQ(norvax::GraphicObjectFromUnknown(static_cast<norvax::IGraphic*>(found)), found);
  // One release for each of the two successful GetGraphicObject calls. The pointer from
  // GraphicObjectFromUnknown is only compared and carries no reference to give back.
  static_cast<norvax::IGraphic*>(again)->Release();
  static_cast<norvax::IGraphic*>(found)->Release();
}

}  // namespace
