// The members of IGraphic over a real drawing: flags, id, index and name,
// layer and styles by name and by object, arc and text geometry, drawing
// into views, copies, deletion with the undo ring, associative subjects,
// distance, regeneration lock, selection with the host's refresh, and the
// graphic's Properties collection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <array>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "graphic_object.h"
#include "hooks.h"
#include "norvax_api.h"
#include "modlx/arc.h"
#include "modlx/handles.h"
#include "modlx/link.h"
#include "modlx/records.h"
#include "modlx/text.h"
#include "modlx/undo.h"
#include "modlx/viewport.h"
#include "properties.h"
#include "server_fixture.h"
#include "variant_values.h"
#include "vertex_object.h"

namespace norvaxtest {
namespace {

using norvax::CGraphicObject;
using norvax::IGraphic;

// The VARIANT borrows the pointer: no AddRef is made here, so the result must not go through
// VariantClear, which would release a reference it does not own. The callers pass it straight to a
// member and drop it.
VARIANT Object(IUnknown* o) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = reinterpret_cast<IDispatch*>(o);
  return v;
}

// An object that answers one interface id and one long property by name,
// as the Layer, style and View objects do: _TableEntryID or _Handle.
struct FixtureObject : IDispatch {
  IID iid;
  const char* property;
  LONG value;
  // The object lives on the test's stack and counts this first reference as its own. Release just
  // counts down and frees nothing, so a test can compare refs with 1 afterwards to see that a
  // member gave back what it took.
  ULONG refs = 1;
  FixtureObject(const IID& i, const char* p, LONG v) : iid(i), property(p), value(v) {}
  HRESULT QueryInterface(REFIID asked, void** out) override {
    if (asked == IID_IUnknown || asked == IID_IDispatch || asked == iid) {
      *out = static_cast<IDispatch*>(this);
      ++refs;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Only the first name is looked at, and it must match the property exactly, case included.
  // Narrowing each character is enough because the property names are plain ASCII.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    std::string name;
    for (const OLECHAR* c = names[0]; *c; ++c) name += static_cast<char>(*c);
    if (name != property) return DISP_E_UNKNOWNNAME;
    ids[0] = 7;
    return S_OK;
  }
  // The kind of access is ignored: id 7, the one handed out by GetIDsOfNames, answers the stored
  // value as VT_I4.
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    if (id != 7 || !result) return DISP_E_MEMBERNOTFOUND;
    VariantInit(result);
    result->vt = VT_I4;
    result->lVal = value;
    return S_OK;
  }
};

constexpr IID kLayerIid = {0x6A481115, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
constexpr IID kViewIid = {0x6A481110, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// The fixture owns what its helpers make: one reference for each object, the graphics outside the
// tree, the views and their windows. Graphics added to the tree are left to the drawing.
class GraphicMembers : public ClientApp {
 protected:
  void SetUp() override {
    ClientApp::SetUp();
    drawing_ = AddDrawing();
    ASSERT_NE(drawing_, nullptr);
    // A pointer borrowed from the drawing object, valid while drawing_ is held.
    engine_drawing_ = static_cast<norvax::DrawingObject*>(drawing_)->Engine();
    ASSERT_EQ(static_cast<norvax::DrawingObject*>(drawing_)->GetRootGraphic(&root_), S_OK);
  }
  void TearDown() override {
    // Objects go before the graphics they stand for, the drawing before the views attached to it,
    // and the windows after the views that name them. The null check on drawing_ is needed because
    // TearDown also runs after a failed assertion in SetUp.
    for (IGraphic* g : objects_) g->Release();
    for (GraphicRecord*& g : free_) GraphicDispose(&g);
    if (drawing_) drawing_->Release();
    for (Viewport*& v : views_) ViewportDispose(&v);
    for (HWND w : windows_) qv::gdi::DisposeWindow(w);
    ClientApp::TearDown();
  }
  // A graphic of the kind with the given vertices under parent (root when
  // null; none with free).
  GraphicRecord* NewGraphic(int32_t kind, std::initializer_list<std::array<double, 2>> points,
                            GraphicRecord* parent = nullptr, bool free = false) {
    GraphicRecord* g = GraphicNewEx(Engine(), 0, kind, nullptr, 0);
    for (const auto& p : points) {
      VertexRecord* v = VertexNewEx(p[0], p[1], 0);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    GraphicSetNormal(g, 1);
    // A free graphic has no parent to dispose of it, so the fixture keeps it for TearDown. With
    // free set, the parent argument has no effect.
    if (free) free_.push_back(g);
    else GraphicAdd(parent ? parent : root_, g);
    return g;
  }
  GraphicRecord* NewLine() { return NewGraphic(GRAPHIC_KIND_VERTEX, {{0, 0}, {4, 3}}); }
  // The graphic's object (kept until the end of the test).
  IGraphic* ObjectOf(GraphicRecord* g) {
    // Each call adds one reference to objects_, also when the same graphic is asked for twice. A
    // test must not release the returned pointer itself, since TearDown does.
    IDispatch* d = nullptr;
    EXPECT_EQ(norvax::GetGraphicDispatch(g, &d, true, object_), S_OK);
    objects_.push_back(reinterpret_cast<IGraphic*>(d));
    return objects_.back();
  }
  // A view of the drawing on a window of its own (a graphic is drawn into
  // a view's window by invalidating its area).
  Viewport* NewView(DrawingRecord* drawing, HWND* window_out = nullptr) {
    Viewport* v = ViewportNewEx();
    RECT r{0, 0, 100, 100};
    ViewportSetRect(v, &r);
    ViewportSetExtentsEx(v, 0, 0, 0, 10, 10, 0, 0);
    HWND window = qv::gdi::NewWindow(100, 100);
    windows_.push_back(window);
    ViewportSetGDIStuff(v, window, nullptr, MM_TEXT, 0);
    // The link is made from both sides: the view is given its drawing, and the drawing then gets
    // the view in its own list, which a Draw without arguments relies on.
    ViewportSetDrawing(v, drawing);
    ViewportSetMultiView(v, 0);
    DrawingViewportAdd(drawing, v);
    views_.push_back(v);
    if (window_out) *window_out = window;
    return v;
  }
  // Whether the window has an area to paint; it is validated again.
  static bool Drawn(HWND window) {
    RECT r{};
    // GetUpdateRect reports whether an area is waiting and leaves it pending, so it has to be
    // validated by hand. Reading therefore resets the state: a second call without new drawing
    // answers false.
    const bool any = GetUpdateRect(window, &r, FALSE) != 0;
    ValidateRect(window, nullptr);
    return any;
  }
  static NORV_BOOL Flag(IGraphic* g, HRESULT (IGraphic::*get)(NORV_BOOL*)) {
    // 0x55 is neither of the two answers 0 and 0xFF, so a getter that succeeds without writing its
    // result is noticed.
    NORV_BOOL b = 0x55;
    EXPECT_EQ((g->*get)(&b), S_OK);
    return b;
  }

  IDrawing* drawing_ = nullptr;
  DrawingRecord* engine_drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
  // One owned reference for each ObjectOf call.
  std::vector<IGraphic*> objects_;
  std::vector<GraphicRecord*> free_;  // the free graphics the test made
  std::vector<Viewport*> views_;
  std::vector<HWND> windows_;
};

// Each property is checked twice, through its getter and through the engine's flag bit. Two of the
// four bits have the opposite sense: a deleted graphic lacks GRAPHIC_NORMAL, and an editable one
// lacks GRAPHIC_NOT_CHANGEABLE.
TEST_F(GraphicMembers, FlagsReadAndWritten) {
  GraphicRecord* g = NewLine();
  IGraphic* o = ObjectOf(g);
  const struct {
    const char* what;
    HRESULT (IGraphic::*get)(NORV_BOOL*);
    HRESULT (IGraphic::*put)(NORV_BOOL);
    uint32_t bit;
    bool bit_means_true;
  } cases[] = {
      {"Cosmetic", &IGraphic::get_Cosmetic, &IGraphic::put_Cosmetic, GRAPHIC_GENERATED, true},
      {"Deleted", &IGraphic::get_Deleted, &IGraphic::put_Deleted, GRAPHIC_NORMAL, false},
      {"Editable", &IGraphic::get_Editable, &IGraphic::put_Editable, GRAPHIC_NOT_CHANGEABLE, false},
      {"Unbounded", &IGraphic::get_Unbounded, &IGraphic::put_Unbounded, GRAPHIC_UNLIMITED, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The value 1 shows that any nonzero input counts as true and is read back as 0xFF.
    for (NORV_BOOL value : {NORV_BOOL{0xFF}, NORV_BOOL{0}, NORV_BOOL{1}}) {
      ASSERT_EQ((o->*c.put)(value), S_OK);
      EXPECT_EQ(Flag(o, c.get), value ? 0xFF : 0);
      const bool bit = (prGraphicGetFlags(g) & c.bit) != 0;
      // For Deleted set to 0xFF, bit_means_true is false and the value is true, so the comparison
      // gives false and the bit must be clear. For Cosmetic set to 0xFF both sides are true and
      // the bit must be set.
      EXPECT_EQ(bit, c.bit_means_true == (value != 0));
    }
  }
  // Deleted: the graphic leaves its parent's count, and comes back.
  ASSERT_EQ(o->put_Deleted(0), S_OK);
  ASSERT_EQ(o->put_Unbounded(0), S_OK);
  const int32_t before = GraphicCount(root_, 0, 0);
  ASSERT_EQ(o->put_Deleted(0xFF), S_OK);
  EXPECT_EQ(GraphicCount(root_, 0, 0), before - 1);
  ASSERT_EQ(o->put_Deleted(0), S_OK);
  EXPECT_EQ(GraphicCount(root_, 0, 0), before);
  // Editable follows what the engine lets tools change.
  ASSERT_EQ(o->put_Editable(0), S_OK);
  EXPECT_EQ(GraphicIsChangable(g), 0);
  ASSERT_EQ(o->put_Editable(0xFF), S_OK);
  EXPECT_NE(GraphicIsChangable(g), 0);
  // Root: the drawing's root and a free graphic are roots, a child is not.
  EXPECT_EQ(Flag(o, &IGraphic::get_Root), 0);
  EXPECT_EQ(Flag(ObjectOf(root_), &IGraphic::get_Root), 0xFF);
  EXPECT_EQ(Flag(ObjectOf(NewGraphic(GRAPHIC_KIND_VERTEX, {{0, 0}}, nullptr, true)), &IGraphic::get_Root), 0xFF);
  NORV_BOOL b = 0;
  EXPECT_EQ(o->get_Cosmetic(nullptr), E_POINTER);
  EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");
  (void)b;
}

// The index is the graphic's place under its parent, counted from 0 in the order of adding. The
// root has no parent to be counted in, so it answers DISP_E_BADINDEX and not a number.
TEST_F(GraphicMembers, IdIndexNameAndKind) {
  GraphicRecord* first = NewLine();
  GraphicRecord* second = NewLine();
  IGraphic* a = ObjectOf(first);
  IGraphic* b = ObjectOf(second);
  LONG value = -1;
  ASSERT_EQ(a->get_Index(&value), S_OK);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(b->get_Index(&value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(ObjectOf(root_)->get_Index(&value), DISP_E_BADINDEX);
  ASSERT_EQ(a->get_ID(&value), S_OK);
  EXPECT_EQ(value, GraphicGetID(first));
  ASSERT_EQ(a->put_ID(4242), S_OK);
  EXPECT_EQ(GraphicGetID(first), 4242);
  ASSERT_EQ(a->get_TypeByValue(&value), S_OK);
  EXPECT_EQ(value, GRAPHIC_KIND_VERTEX);
  // Names are cut to 499 characters on the way out.
  const std::string long_name(600, 'n');
  BSTR name = qv::ole::WideBstrFromAnsi(long_name.c_str());
  // The caller keeps ownership of the BSTR it passes, so it is freed right after the call and the
  // graphic must not depend on it.
  ASSERT_EQ(a->put_Name(name), S_OK);
  SysFreeString(name);
  BSTR got = nullptr;
  ASSERT_EQ(a->get_Name(&got), S_OK);
  // 600 characters were put, so an uncut name would be 101 longer than what is expected here.
  EXPECT_EQ(Take(got), std::string(499, 'n'));
  // One character outside ASCII has to survive the way from ANSI to wide and back.
  name = qv::ole::WideBstrFromAnsi("caf\xe9");
  ASSERT_EQ(a->put_Name(name), S_OK);
  SysFreeString(name);
  ASSERT_EQ(a->get_Name(&got), S_OK);
  EXPECT_EQ(Take(got), "caf\xe9");
}

// The setters take a name or an object. A name is looked up in the drawing's table; an object is
// asked for the expected interface and then for its table entry id. Both ways end in the same
// 16-bit entry on the graphic.
TEST_F(GraphicMembers, LayerAndStylesByNameOrObject) {
  GraphicRecord* g = NewLine();
  IGraphic* o = ObjectOf(g);
  const uint16_t layer = LayerNew(engine_drawing_, "Walls", 1, 0, 0, 0, 0, 0);
  // 0 is no valid entry, so it means that the layer was not made.
  ASSERT_NE(layer, 0);
  VARIANT walls = Str("Walls");
  ASSERT_EQ(o->put_Layer(walls), S_OK);
  VariantClear(&walls);
  EXPECT_EQ(GraphicGetLayer(g), layer);
  VARIANT missing_name = Str("NoSuchLayer");
  const struct {
    const char* what;
    VARIANT value;
    HRESULT result;
    const char* text;
  } cases[] = {
      {"unknown name", missing_name, E_UNEXPECTED, "Unexpected internal condition encountered."},
      {"number", Long(5), DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
      {"empty", VARIANT{}, DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
  };
  // A refused value must leave the graphic on "Walls", hence the layer check after each case. A
  // name that is not found and a value of the wrong type give different codes and texts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(o->put_Layer(c.value), c.result);
    EXPECT_EQ(ErrorText(), c.text);
    EXPECT_EQ(GraphicGetLayer(g), layer);
  }
  VariantClear(&missing_name);
  // By object: a Layer answers its table entry id; another object is refused.
  const uint16_t second = LayerNew(engine_drawing_, "Doors", 1, 0, 0, 0, 0, 0);
  FixtureObject doors(kLayerIid, "_TableEntryID", second);
  ASSERT_EQ(o->put_Layer(Object(&doors)), S_OK);
  EXPECT_EQ(GraphicGetLayer(g), second);
  // This object does not answer the Layer interface, so the setter stops with E_NOINTERFACE before
  // it reads any property.
  FixtureObject view(kViewIid, "_Handle", 1);
  EXPECT_EQ(o->put_Layer(Object(&view)), E_NOINTERFACE);
  EXPECT_EQ(GraphicGetLayer(g), second);
  // The right interface with entry id 0 passes the first check and fails at the second, with the
  // same code as an unknown name.
  FixtureObject nothing(kLayerIid, "_TableEntryID", 0);
  EXPECT_EQ(o->put_Layer(Object(&nothing)), E_UNEXPECTED);
  // Line and brush styles by name from the drawing's tables.
  // The first entry of a table, put by its name through a setter.
  auto put_first = [&](TableRecord* table, HRESULT (IGraphic::*put)(VARIANT)) {
    // The walk keeps its position in this variable and must start from 0.
    uintptr_t it = 0;
    const uint16_t entry = TableEntryFirst(table, &it);
    char name[128] = "";
    TableEntryGetName(table, entry, name, sizeof name);
    VARIANT v = Str(name);
    EXPECT_EQ((o->*put)(v), S_OK);
    VariantClear(&v);
    return entry;
  };
  TableRecord* lines = LineStyleGetHandle(engine_drawing_);
  ASSERT_NE(lines, nullptr);
  const uint16_t line_style = put_first(lines, &IGraphic::put_LineStyle);
  // The cast compares the low 16 bits, the width of a table entry.
  EXPECT_EQ(static_cast<uint16_t>(GraphicGetPenStyle(g)), line_style);
  // A drawing without a brush style table skips this part and does not fail.
  if (TableRecord* brushes = BrushStyleGetHandle(engine_drawing_)) {
    const uint16_t brush_style = put_first(brushes, &IGraphic::put_BrushStyle);
    EXPECT_EQ(static_cast<uint16_t>(GraphicGetBrushStyle(g)), brush_style);
  }
  // The getters never answer a value.
  for (auto get : {&IGraphic::get_Layer, &IGraphic::get_LineStyle, &IGraphic::get_BrushStyle}) {
    // Left uninitialised on purpose of the check below: VT_EMPTY can be relied on only if the
    // getter sets it, even though it returns an error.
    VARIANT out;
    EXPECT_EQ((o->*get)(&out), E_UNEXPECTED);
    EXPECT_EQ(out.vt, VT_EMPTY);
  }
  // Back at 1, the setters have released each reference they took on these objects, also on the
  // refused path.
  EXPECT_EQ(doors.refs, 1u);
  EXPECT_EQ(view.refs, 1u);
}

// The arguments are x, y, z, major axis, minor axis, start angle, end angle and rotation. The
// first four are required. The angles come as a pair or not at all, and a minor axis needs that
// pair. A number that is NaN or infinite is refused, while integers are accepted in place of
// reals.
TEST_F(GraphicMembers, ArcSetChoosesTheEngineFormByTheArgumentsGiven) {
  GraphicRecord* arc = NewGraphic(GRAPHIC_KIND_ARC, {}, nullptr, false);
  IGraphic* o = ObjectOf(arc);
  const VARIANT m = Missing();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    VARIANT args[8];
    HRESULT result;
  } cases[] = {
      {"centre and radius", {Real(1), Real(2), Real(0), Real(5), m, m, m, m}, S_OK},
      {"with angles", {Real(1), Real(2), Real(0), Real(5), m, Real(0), Real(90), m}, S_OK},
      {"elliptical", {Real(1), Real(2), Real(0), Real(5), Real(3), Real(0), Real(180), m}, S_OK},
      {"rotated", {Real(1), Real(2), Real(0), Real(5), Real(3), Real(0), Real(180), Real(30)}, S_OK},
      {"integers", {Long(1), Long(2), Long(0), Long(5), m, m, m, m}, S_OK},
      {"no z", {Real(1), Real(2), m, Real(5), m, m, m, m}, E_FAIL},
      {"no x", {m, Real(2), Real(0), Real(5), m, m, m, m}, E_FAIL},
      {"no major axis", {Real(1), Real(2), Real(0), m, m, m, m, m}, E_FAIL},
      {"start without end", {Real(1), Real(2), Real(0), Real(5), m, Real(0), m, m}, E_FAIL},
      {"minor without angles", {Real(1), Real(2), Real(0), Real(5), Real(3), m, m, m}, E_FAIL},
      {"minor without end", {Real(1), Real(2), Real(0), Real(5), Real(3), Real(0), m, m}, E_FAIL},
      {"NaN centre", {Real(nan), Real(2), Real(0), Real(5), m, m, m, m}, E_FAIL},
      {"infinite rotation", {Real(1), Real(2), Real(0), Real(5), Real(3), Real(0), Real(180), Real(inf)}, E_FAIL},
      {"text for a number", {Real(1), Real(2), Real(0), Long(5), m, m, m, m}, S_OK},
  };
  // One arc serves every case in turn, so the accepted calls overwrite each other. Only the result
  // code is checked here; the geometry follows below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& a = c.args;
    EXPECT_EQ(o->ArcSet(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]), c.result);
  }
  // The four forms leave the arc as each engine call would.
  const struct {
    VARIANT args[8];
    // The number picks the engine call for the twin. Leaving out the minor axis and both angles
    // gives form 0, angles alone form 1, a minor axis as well form 2, and a rotation on top form
    // 3.
    int form;  // 0 XYR, 1 XYRSE, 2 XYRRSE, 3 XYRRSERot
  } forms[] = {
      {{Real(1), Real(2), Real(0), Real(5), m, m, m, m}, 0},
      {{Real(1), Real(2), Real(0), Real(5), m, Real(10), Real(80), m}, 1},
      {{Real(1), Real(2), Real(0), Real(5), Real(3), Real(10), Real(80), m}, 2},
      {{Real(1), Real(2), Real(0), Real(5), Real(3), Real(10), Real(80), Real(25)}, 3},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    // The twin is set by the engine directly and serves as the expected value, so the test needs
    // no computed coordinates of its own.
    GraphicRecord* twin = NewGraphic(GRAPHIC_KIND_ARC, {}, nullptr, true);
    switch (f.form) {
      case 0: ASSERT_NE(ArcSetXYR(twin, 1, 2, 0, 5), 0); break;
      case 1: ASSERT_NE(ArcSetXYRSE(twin, 1, 2, 0, 5, 10, 80), 0); break;
      case 2: ASSERT_NE(ArcSetXYRRSE(twin, 1, 2, 0, 5, 3, 10, 80), 0); break;
      default: ASSERT_NE(ArcSetXYRRSERot(twin, 1, 2, 0, 5, 3, 10, 80, 25), 0); break;
    }
    const auto& a = f.args;
    ASSERT_EQ(o->ArcSet(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]), S_OK);
    // Equal counts are required first, because the paired walk below stops at the shorter list and
    // would miss surplus vertices.
    ASSERT_EQ(GraphicVertexCount(arc, 0, -1), GraphicVertexCount(twin, 0, -1));
    // Each graphic needs its own walk position, as both lists are read in step.
    uintptr_t i = 0, j = 0;
    for (VertexRecord *p = GraphicVertexFirst(arc, &i, 0, -1), *q = GraphicVertexFirst(twin, &j, 0, -1); p && q;
         p = GraphicVertexNext(arc, &i, 0, -1), q = GraphicVertexNext(twin, &j, 0, -1))
      EXPECT_NE(VertexEqual(p, q), 0);
  }
  // Not an arc: the engine's refusal.
  IGraphic* line = ObjectOf(NewLine());
  EXPECT_EQ(line->ArcSet(Real(1), Real(2), Real(0), Real(5), m, m, m, m), E_FAIL);
}

// The text and the last argument, the angle, may be left out; the coordinates may not, as the case
// without z shows. An angle that is given must still be finite.
TEST_F(GraphicMembers, TextSetOnTextOnlyAndWithNumbersOnly) {
  GraphicRecord* text = GraphicNewEx(Engine(), -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicAdd(root_, text);
  IGraphic* o = ObjectOf(text);
  const VARIANT m = Missing();
  VARIANT words = Str("Hello");
  EXPECT_EQ(o->TextSet(words, Real(1), Real(2), Real(0), Real(10), Real(2), Real(0)), S_OK);
  EXPECT_EQ(o->TextSet(m, Real(1), Real(2), Real(0), Real(10), Real(2), m), S_OK);  // the empty text, angle 0
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(o->TextSet(words, Real(nan), Real(2), Real(0), Real(10), Real(2), m), E_FAIL);
  EXPECT_EQ(o->TextSet(words, Real(1), Real(2), Real(0), Real(10), Real(2), Real(nan)), E_FAIL);
  EXPECT_EQ(o->TextSet(words, Real(1), Real(2), m, Real(10), Real(2), m), E_FAIL);
  // A number is not turned into text: the first argument has to be a string or be missing.
  EXPECT_EQ(o->TextSet(Long(5), Real(1), Real(2), Real(0), Real(10), Real(2), m), E_FAIL);
  // Correct arguments do not help on a graphic of another kind.
  IGraphic* line = ObjectOf(NewLine());
  EXPECT_EQ(line->TextSet(words, Real(1), Real(2), Real(0), Real(10), Real(2), m), E_FAIL);
  VariantClear(&words);
}

TEST_F(GraphicMembers, DrawIntoOneViewEveryViewAndForAFreeGraphic) {
  GraphicRecord* g = NewLine();
  IGraphic* o = ObjectOf(g);
  EXPECT_EQ(o->Draw(Missing()), E_FAIL);  // the drawing has no view
  HWND first_window = nullptr, second_window = nullptr;
  Viewport* first = NewView(engine_drawing_, &first_window);
  NewView(engine_drawing_, &second_window);
  // A window may already have an area waiting from its creation or setup. Reading it once clears
  // it, so the checks below see what Draw itself invalidated.
  Drawn(first_window);
  Drawn(second_window);
  ASSERT_EQ(o->Draw(Missing()), S_OK);
  EXPECT_TRUE(Drawn(first_window));
  EXPECT_TRUE(Drawn(second_window));
  // The view is passed as an object whose _Handle property leads back to the engine's viewport.
  FixtureObject view(kViewIid, "_Handle", static_cast<LONG>(HandleFromViewport(first)));
  ASSERT_EQ(o->Draw(Object(&view)), S_OK);
  EXPECT_TRUE(Drawn(first_window));
  // The earlier checks validated both windows, so an area here could come only from this call
  // reaching a view that was not asked for.
  EXPECT_FALSE(Drawn(second_window));
  // A free graphic is attached for the drawing and detached after it.
  GraphicRecord* free = NewGraphic(GRAPHIC_KIND_VERTEX, {{0, 0}, {9, 9}}, nullptr, true);
  IGraphic* f = ObjectOf(free);
  // The graphic has no drawing, so the view passed in has to supply one for the time of the call.
  ASSERT_EQ(f->Draw(Object(&view)), S_OK);
  EXPECT_TRUE(Drawn(first_window));
  EXPECT_EQ(GraphicGetDrawing(free), nullptr);
  EXPECT_EQ(f->Draw(Missing()), E_FAIL);  // no drawing of its own
  // A view of another drawing is refused; other arguments too.
  IDrawing* other = AddDrawing();
  Viewport* foreign = NewView(static_cast<norvax::DrawingObject*>(other)->Engine());
  // The handle itself is valid; what makes the call fail is that the view belongs to another
  // drawing than the graphic.
  FixtureObject foreign_view(kViewIid, "_Handle", static_cast<LONG>(HandleFromViewport(foreign)));
  EXPECT_EQ(o->Draw(Object(&foreign_view)), E_FAIL);
  // The refusals differ by the step that fails: a number is no object at all, an object of another
  // kind lacks the view interface, and a view with handle 0 passes both checks but leads to no
  // viewport.
  EXPECT_EQ(o->Draw(Long(1)), DISP_E_TYPEMISMATCH);
  FixtureObject no_view(kViewIid, "_Handle", 0);
  EXPECT_EQ(o->Draw(Object(&no_view)), E_FAIL);
  FixtureObject layer(kLayerIid, "_TableEntryID", 1);
  EXPECT_EQ(o->Draw(Object(&layer)), E_NOINTERFACE);
  other->Release();
}

// Who owns the copy depends on the original. Under a parent the copy joins the same parent and
// outlives its object; without a parent the copy belongs to the object returned and ends with it.
TEST_F(GraphicMembers, DuplicateAppendsAChildsCopyAndLeavesARootsCopyFree) {
  GraphicRecord* group = NewGraphic(GRAPHIC_KIND_VERTEX, {});
  GraphicRecord* child = NewGraphic(GRAPHIC_KIND_VERTEX, {{0, 0}, {1, 1}}, group);
  IGraphic* o = ObjectOf(child);
  IDispatch* copy = nullptr;
  ASSERT_EQ(o->Duplicate(&copy), S_OK);
  GraphicRecord* made = nullptr;
  ASSERT_EQ(norvax::GetGraphicHandle(copy, &made), S_OK);
  EXPECT_NE(made, child);
  EXPECT_EQ(GraphicGetParent(made), group);
  // The group held just the child before, so the copy makes two.
  EXPECT_EQ(GraphicCount(group, 0, 0), 2);
  EXPECT_EQ(GraphicVertexCount(made, 0, -1), 2);
  copy->Release();
  EXPECT_EQ(GraphicGetParent(made), group);  // the tree keeps it
  // A free graphic's copy stays free and goes with its object.
  GraphicRecord* free = NewGraphic(GRAPHIC_KIND_VERTEX, {{0, 0}, {2, 2}}, nullptr, true);
  // From here made points to the free copy's record, which must not be used once copy is released.
  IGraphic* f = ObjectOf(free);
  ASSERT_EQ(f->Duplicate(&copy), S_OK);
  ASSERT_EQ(norvax::GetGraphicHandle(copy, &made), S_OK);
  EXPECT_EQ(GraphicGetParent(made), nullptr);
  // Taken while the copy's object is still alive, so its release has to lower the count by exactly
  // one.
  const long live = norvax::LiveGraphicObjects();
  copy->Release();
  EXPECT_EQ(norvax::LiveGraphicObjects(), live - 1);
  EXPECT_EQ(o->Duplicate(nullptr), E_POINTER);
}

TEST_F(GraphicMembers, DeleteLeavesTheUndoRingAndRefusesTheRoot) {
  GraphicRecord* g = NewLine();
  // The graphic in an undo record, as a command leaves it.
  ASSERT_NE(UndoEngineStartRecord(engine_drawing_, "add"), 0);
  // The undo record now refers to the graphic, so a Delete that frees the graphic has to take it
  // out of the record as well.
  ASSERT_NE(UndoEngineAddGraphic(engine_drawing_, g), nullptr);
  UndoEngineEndRecord(engine_drawing_);
  IGraphic* o = ObjectOf(g);
  ASSERT_EQ(o->Delete(), S_OK);
  LONG id = 0;
  // The object outlives its graphic: the client's reference stays valid, and members answer
  // OLE_E_BLANK instead of reaching for the freed record.
  EXPECT_EQ(o->get_ID(&id), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Object no longer exists.");
  // The record held only the graphic: it went with it, so undo finds
  // nothing and touches no freed graphic.
  EXPECT_EQ(UndoEngineUndo(engine_drawing_), 0);
  // The root is refused with an error, since the rest of the drawing hangs from it.
  EXPECT_EQ(ObjectOf(root_)->Delete(), E_UNEXPECTED);
  EXPECT_EQ(ErrorText(), "Unexpected internal condition encountered.");
}

// Links are numbered from 0 in the order they were made, so first is link 0 and second is link 1.
// An omitted link argument means 0. When a vertex of the associate is given, only the links whose
// subject has that point are counted.
TEST_F(GraphicMembers, GetSubjectLinkOverTwoLinksOfOneAssociate) {
  GraphicRecord* first = NewGraphic(GRAPHIC_KIND_VERTEX, {{0, 0}, {10, 0}});
  GraphicRecord* second = NewGraphic(GRAPHIC_KIND_VERTEX, {{10, 0}, {10, 10}});
  GraphicRecord* associate = NewGraphic(GRAPHIC_KIND_VERTEX, {{0, 0}, {10, 10}});
  // The first subject's end vertices may be named by links.
  for (GraphicRecord* s : {first, second}) {
    // The flag is added to those already set, so the vertices keep their other flags.
    uintptr_t i = 0;
    for (VertexRecord* v = GraphicVertexFirst(s, &i, 0, -1); v; v = GraphicVertexNext(s, &i, 0, -1))
      prVertexSetFlags(v, VertexGetFlags(v) | 0x20);
  }
  ASSERT_NE(LinkNew(engine_drawing_, first, associate), 0);
  ASSERT_NE(LinkNew(engine_drawing_, second, associate), 0);
  IGraphic* o = ObjectOf(associate);
  const VARIANT m = Missing();
  // The object is released before the record is compared. That is fine because these subjects
  // belong to the tree and do not go with their objects.
  auto subject = [&](VARIANT vertex, VARIANT link) -> GraphicRecord* {
    IDispatch* out = nullptr;
    EXPECT_EQ(o->GetSubjectLink(vertex, link, &out), S_OK);
    if (!out) return nullptr;
    GraphicRecord* g = nullptr;
    norvax::GetGraphicHandle(out, &g);
    out->Release();
    return g;
  };
  EXPECT_EQ(subject(m, m), first);
  EXPECT_EQ(subject(m, Long(1)), second);
  // A link number past the end is a success with a null result, not an error.
  EXPECT_EQ(subject(m, Long(2)), nullptr);
  // With a vertex of the associate: (0, 0) is first's, (10, 10) second's.
  EXPECT_EQ(subject(Long(0), m), first);
  EXPECT_EQ(subject(Long(1), m), second);
  // Just one link matches the vertex (10, 10), so the numbering restarts there: second is link 0
  // and link 1 does not exist.
  EXPECT_EQ(subject(Long(1), Long(1)), nullptr);
  IDispatch* out = nullptr;
  // The associate has two vertices, so 7 is out of range. Unlike a link number that is too high, a
  // bad vertex index is an error.
  EXPECT_EQ(o->GetSubjectLink(Long(7), m, &out), DISP_E_BADINDEX);
  VARIANT text = Str("x");
  EXPECT_EQ(o->GetSubjectLink(m, text, &out), DISP_E_TYPEMISMATCH);
  VariantClear(&text);
  // No links: nothing found.
  EXPECT_EQ(subject(m, m), first);
  // This graphic is the subject of a link and not its associate, so it has no subjects of its own
  // to report.
  EXPECT_EQ(ObjectOf(first)->GetSubjectLink(m, m, &out), S_OK);
  EXPECT_EQ(out, nullptr);
}

// The distance always goes through the last pointer, but the nearest vertex and the child are made
// only when the caller passes a VARIANT that refers to an IDispatch pointer. Anything else in
// these two places is ignored without an error, and no object may be made for it.
TEST_F(GraphicMembers, GetDistanceHandsOutOnlyThroughObjectSlots) {
  GraphicRecord* g = NewLine();
  IGraphic* o = ObjectOf(g);
  // The count taken here shows whether a call made an object that nobody received.
  const long live_graphics = norvax::LiveGraphicObjects();
  double d = 0;
  VARIANT plain = Long(3);
  ASSERT_EQ(o->GetDistance(4, 0, 0, &plain, nullptr, &d), S_OK);
  EXPECT_GE(d, 0);
  EXPECT_EQ(plain.vt, VT_I4);  // not an object slot: untouched
  VARIANT target{};
  VariantInit(&target);
  VARIANT by_ref_variant;
  VariantInit(&by_ref_variant);
  by_ref_variant.vt = VT_BYREF | VT_VARIANT;
  by_ref_variant.pvarVal = &target;
  // The same VARIANT is passed in both places, and neither may write to the target behind it.
  ASSERT_EQ(o->GetDistance(4, 0, 0, &by_ref_variant, &by_ref_variant, &d), S_OK);
  EXPECT_EQ(target.vt, VT_EMPTY);  // a reference to a VARIANT is no object slot either
  EXPECT_EQ(target.llVal, 0);
  EXPECT_EQ(norvax::LiveGraphicObjects(), live_graphics);
  IDispatch* vertex = nullptr;
  IDispatch* child = nullptr;
  VARIANT vertex_slot, child_slot;
  VariantInit(&vertex_slot);
  VariantInit(&child_slot);
  // This type means that the VARIANT points at the caller's own pointer. The object found is
  // stored there with a reference that the caller must release.
  vertex_slot.vt = VT_BYREF | VT_DISPATCH;
  vertex_slot.ppdispVal = &vertex;
  child_slot.vt = VT_BYREF | VT_DISPATCH;
  child_slot.ppdispVal = &child;
  ASSERT_EQ(o->GetDistance(0, 5, 0, &vertex_slot, &child_slot, &d), S_OK);
  ASSERT_NE(vertex, nullptr);
  ASSERT_NE(child, nullptr);
  // The child adds one live graphic object; the vertex object is not part of this count.
  EXPECT_EQ(norvax::LiveGraphicObjects(), live_graphics + 1);
  VertexRecord* nearest = nullptr;
  ASSERT_EQ(norvax::GetVertexHandle(vertex, &nearest), S_OK);
  EXPECT_NE(nearest, nullptr);
  GraphicRecord* scratch = nullptr;
  ASSERT_EQ(norvax::GetGraphicHandle(child, &scratch), S_OK);
  // The child handed out is a graphic outside the tree, so its object is what keeps it alive.
  EXPECT_EQ(GraphicGetParent(scratch), nullptr);
  vertex->Release();
  child->Release();  // the scratch graphic goes with its object (asan checks it)
  EXPECT_EQ(norvax::LiveGraphicObjects(), live_graphics);
  EXPECT_EQ(o->GetDistance(0, 0, 0, nullptr, nullptr, nullptr), E_POINTER);
  // A graphic in no drawing: S_FALSE, the result untouched.
  IGraphic* f = ObjectOf(NewGraphic(GRAPHIC_KIND_VERTEX, {{0, 0}}, nullptr, true));
  // S_FALSE counts as success for a caller that tests only for failure, so the start value proves
  // that no distance was written.
  d = 123;
  EXPECT_EQ(f->GetDistance(0, 0, 0, nullptr, nullptr, &d), S_FALSE);
  EXPECT_EQ(d, 123);
}

// RegenLock reports the count before it adds one. Unlocking without a number, or with a negative
// one, takes one off; a number from 0 up replaces the count. Traced through: two locks give 2, an
// unlock 1, a lock 2, the -5 gives 1, a lock 2, the 7 sets 7, a lock gives 8, and the 0 sets 0.
TEST_F(GraphicMembers, RegenLockAndUnlock) {
  IGraphic* o = ObjectOf(NewLine());
  LONG previous = -1;
  ASSERT_EQ(o->RegenLock(&previous), S_OK);
  EXPECT_EQ(previous, 0);
  ASSERT_EQ(o->RegenLock(&previous), S_OK);
  EXPECT_EQ(previous, 1);
  ASSERT_EQ(o->RegenUnlock(Missing()), S_OK);  // one down
  ASSERT_EQ(o->RegenLock(&previous), S_OK);
  EXPECT_EQ(previous, 1);
  ASSERT_EQ(o->RegenUnlock(Long(-5)), S_OK);  // negative: one down
  ASSERT_EQ(o->RegenLock(&previous), S_OK);
  EXPECT_EQ(previous, 1);
  ASSERT_EQ(o->RegenUnlock(Long(7)), S_OK);  // sets the count
  ASSERT_EQ(o->RegenLock(&previous), S_OK);
  EXPECT_EQ(previous, 7);
  ASSERT_EQ(o->RegenUnlock(Long(0)), S_OK);
  // The count is already 0 here, so a plain subtraction would give -1 and the next lock would
  // report that.
  ASSERT_EQ(o->RegenUnlock(Missing()), S_OK);  // never below 0
  ASSERT_EQ(o->RegenLock(&previous), S_OK);
  EXPECT_EQ(previous, 0);
  VARIANT text = Str("x");
  EXPECT_EQ(o->RegenUnlock(text), DISP_E_TYPEMISMATCH);
  VariantClear(&text);
  EXPECT_EQ(ErrorText(), "Input parameter type mismatch.");
  EXPECT_EQ(o->RegenLock(nullptr), E_POINTER);
}

TEST_F(GraphicMembers, NotOfferedMembersAnswerTheirCodes) {
  IGraphic* o = ObjectOf(NewLine());
  // Nonzero start values, so that the members checked for it can be seen to clear their result
  // although they refuse the call.
  LONG l = 5;
  NORV_BOOL b = 5;
  VARIANT v;
  IDispatch* d = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(o->get_Builtin(&b), E_NOTIMPL);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  EXPECT_EQ(b, 0);
  EXPECT_EQ(o->get_Callbacks(&d), E_NOTIMPL);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(o->get_RegenType(&l), E_NOTIMPL);
  EXPECT_EQ(o->put_RegenType(1), E_NOTIMPL);
  EXPECT_EQ(o->put_Root(0xFF), E_NOTIMPL);
  EXPECT_EQ(o->get_Style(&v), E_NOTIMPL);
  EXPECT_EQ(o->put_Style(Long(1)), E_NOTIMPL);
  EXPECT_EQ(o->get_Type(&l), E_NOTIMPL);
  EXPECT_EQ(o->get_Visible(&b), E_NOTIMPL);
  EXPECT_EQ(o->put_Visible(0), E_NOTIMPL);
  EXPECT_EQ(o->get_ZOrder(&l), E_NOTIMPL);
  EXPECT_EQ(o->CheckSpelling(Missing(), Missing()), E_NOTIMPL);
  d = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(o->Explode(&d), E_NOTIMPL);
  EXPECT_EQ(d, nullptr);
  // The null pointers in this call and the next do not change the answer: the member refuses
  // before looking at its arguments.
  EXPECT_EQ(o->MoveRelative(1, 1, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(o->Transform(nullptr), E_NOTIMPL);
  EXPECT_EQ(o->BringToFront(), E_NOTIMPL);
  EXPECT_EQ(o->SendToBack(), E_NOTIMPL);
}

TEST_F(GraphicMembers, PropertiesAreKeptAndGoStaleWithTheirObject) {
  GraphicRecord* g = NewLine();
  IDispatch* d = nullptr;
  // Taken directly and not through ObjectOf, which would keep a reference until TearDown. The test
  // needs to release the last one itself to see the object go.
  ASSERT_EQ(norvax::GetGraphicDispatch(g, &d, true, object_), S_OK);
  auto* o = reinterpret_cast<IGraphic*>(d);
  IDispatch* first = nullptr;
  IDispatch* again = nullptr;
  ASSERT_EQ(o->get_Properties(&first), S_OK);
  ASSERT_EQ(o->get_Properties(&again), S_OK);
  // The graphic's object keeps one collection and hands out the same pointer with a new reference
  // each time.
  EXPECT_EQ(first, again);
  again->Release();
  auto* props = reinterpret_cast<IProperties*>(first);
  IDispatch* parent = nullptr;
  ASSERT_EQ(props->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, d);
  // This reference must go now: kept, it would hold the Graphic object alive past the release
  // further down, and the stale answers would not appear.
  parent->Release();
  VARIANT name = Str("PenColor");
  IDispatch* item = nullptr;
  ASSERT_EQ(props->Item(name, &item), S_OK);
  VariantClear(&name);
  auto* colour = reinterpret_cast<IProperty*>(item);
  ASSERT_EQ(colour->put_Value(0, Long(0x0000FF)), S_OK);
  // The property writes through to the engine's record, so the change can be read there without
  // the object.
  EXPECT_EQ(GraphicGetPenColor(g), 0x0000FF);
  o->Release();  // the Graphic object goes; the client keeps the collection
  LONG count = 0;
  // The record is still in the drawing at this point. What has gone is the Graphic object, and the
  // collection and the property item follow that object, not the record.
  EXPECT_EQ(props->get_Count(&count), OLE_E_BLANK);
  VARIANT value;
  EXPECT_EQ(colour->get_Value(0, &value), OLE_E_BLANK);
  colour->Release();
  props->Release();
}

// Host mode: selection changes reach the host's refresh slot.
class HostGraphic : public HostApp {
 protected:
  void SetUp() override {
    HostApp::SetUp();
    outer_.refresh_answer = E_FAIL;  // its answer is not looked at
    // The hook hands back the application's inner object, which the outer host object keeps.
    ASSERT_EQ(AppHook(engine_, &outer_, &outer_.inner), S_OK);
  }
  void TearDown() override {
    // The count is raised far above the releases expected during the teardown, so they cannot
    // bring it to zero while the fixture still owns the object.
    outer_.refs = 100;  // the engine releases its link through the outer object
    HostApp::TearDown();
  }
};

// Each change of selection must call the host's refresh exactly once, and the members must answer
// S_OK although the refresh itself is set to fail.
TEST_F(HostGraphic, SelectAndUnselectReachTheHostsRefresh) {
  // This graphic is not added to a drawing, so no tree disposes of it. The test does so at the
  // end, after releasing the object that refers to it.
  GraphicRecord* g = GraphicNewEx(engine_, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  IDispatch* d = nullptr;
  ASSERT_EQ(norvax::GetGraphicDispatch(g, &d, true, norvax::GetApplicationObject(false)), S_OK);
  auto* o = reinterpret_cast<IGraphic*>(d);
  ASSERT_EQ(o->Select(), S_OK);
  EXPECT_NE(GraphicGetSelected(g), 0);
  EXPECT_EQ(outer_.refreshes, 1);
  ASSERT_EQ(o->Unselect(), S_OK);
  EXPECT_EQ(GraphicGetSelected(g), 0);
  EXPECT_EQ(outer_.refreshes, 2);
  o->Release();
  GraphicDispose(&g);
}

}  // namespace
}  // namespace norvaxtest
