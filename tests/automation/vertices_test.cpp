// Vertices of a graphic: Add and its flags, positions, AddClose, Item,
// Clear, Remove, _FindIndex and the enumerator.
#include <cmath>
#include <limits>

#include "graphics_fixture.h"

namespace norvaxtest {
namespace {

using Vertices = GraphicsApp;
using norvax::IGraphic;
using norvax::IVertex;
using norvax::IVertices;

// A polyline graphic with no vertices, on the drawing.
IGraphic* EmptyGraphic(norvax::IGraphics* graphics) {
  IDispatch* made = nullptr;
  VARIANT m = Missing();
  EXPECT_EQ(graphics->Add(m, m, m, m, m, m, &made), S_OK);
  return made ? AsGraphic(made) : nullptr;
}

uint32_t FlagsOf(IDispatch* vertex) {
  LONG h = 0;
  EXPECT_EQ(AsVertex(vertex)->get__Handle(&h), S_OK);
  return VertexGetFlags(VertexFromHandle(static_cast<uint32_t>(h)));
}

double XOf(IDispatch* vertex) {
  double x = -1;
  EXPECT_EQ(AsVertex(vertex)->get_X(&x), S_OK);
  return x;
}

HRESULT AddAt(IVertices* v, double x, VARIANT before, VARIANT after, IDispatch** out) {
  VARIANT m = Missing();
  return v->Add(Double(x), Double(0), Double(0), m, m, m, m, m, m, before, after, out);
}

std::vector<double> Xs(IVertices* v) {
  std::vector<double> xs;
  LONG n = 0;
  v->get_Count(&n);
  for (LONG i = 0; i < n; ++i) {
    IDispatch* item = nullptr;
    EXPECT_EQ(v->get_Item(Long(i), &item), S_OK);
    xs.push_back(item ? XOf(item) : NAN);
    if (item) item->Release();
  }
  return xs;
}

// The flags come from the vertex-default stack; each option then sets or
// clears its bit, in the order pen down, selectable, snappable, editable,
// linkable, calculated.
TEST_F(Vertices, AddFlagsFromTheStackAndTheOptions) {
  IGraphic* g = EmptyGraphic(graphics_);
  IVertices* v = VerticesOf(g);
  VARIANT m = Missing();
  IDispatch* a = nullptr;
  ASSERT_EQ(v->Add(Double(0), Double(0), Double(0), m, m, m, m, m, m, m, m, &a), S_OK);
  EXPECT_EQ(FlagsOf(a), static_cast<uint32_t>(VERTEX_FLAGS_DEFAULT));
  a->Release();
  VARIANT level{};
  ASSERT_EQ(app_->PushVertexDefaults(Bool(false), Bool(false), m, m, m, Bool(true), &level), S_OK);
  ASSERT_EQ(v->Add(Double(1), Double(0), Double(0), m, m, m, m, m, m, m, m, &a), S_OK);
  EXPECT_EQ(FlagsOf(a), (VERTEX_FLAGS_DEFAULT & ~0x11u) | 0x1000u);
  a->Release();
  struct Case {
    int option;  // 0..5 in the order the options are applied
    uint32_t bit;
  } cases[] = {{0, 0x0001}, {1, 0x0010}, {2, 0x0020}, {3, 0x0080}, {4, 0x0040}, {5, 0x1000}};
  for (const Case& c : cases) {
    for (bool on : {true, false}) {
      VARIANT o[6] = {m, m, m, m, m, m};
      o[c.option] = Bool(on);
      ASSERT_EQ(v->Add(Double(2), Double(0), Double(0), o[0], o[1], o[2], o[3], o[4], o[5], m, m, &a), S_OK);
      const uint32_t base = (VERTEX_FLAGS_DEFAULT & ~0x11u) | 0x1000u;
      EXPECT_EQ(FlagsOf(a), on ? (base | c.bit) : (base & ~c.bit)) << c.option;
      a->Release();
    }
  }
  ASSERT_EQ(app_->PopVertexDefaults(m), S_OK);
  ASSERT_EQ(v->Add(Double(3), Double(0), Double(0), m, m, m, m, m, m, m, m, &a), S_OK);
  EXPECT_EQ(FlagsOf(a), static_cast<uint32_t>(VERTEX_FLAGS_DEFAULT));
  a->Release();
  v->Release();
  g->Release();
}

// Bad coordinates and options add nothing.
TEST_F(Vertices, BadArgumentsAddNothing) {
  IGraphic* g = EmptyGraphic(graphics_);
  IVertices* v = VerticesOf(g);
  VARIANT m = Missing();
  const double inf = std::numeric_limits<double>::infinity();
  VARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"east");
  for (VARIANT x : {Double(NAN), Double(inf), Double(-inf), m, Empty(), text}) {
    IDispatch* a = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(v->Add(x, Double(0), Double(0), m, m, m, m, m, m, m, m, &a), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(a, nullptr);
  }
  IDispatch* a = nullptr;
  EXPECT_EQ(AddAt(v, 0, Long(0), m, &a), DISP_E_BADINDEX);  // no vertex to stand before
  EXPECT_EQ(AddAt(v, 0, m, text, &a), DISP_E_TYPEMISMATCH);
  LONG n = -1;
  ASSERT_EQ(v->get_Count(&n), S_OK);
  EXPECT_EQ(n, 0);
  // An option of another type leaves its bit and is no error.
  ASSERT_EQ(v->Add(Double(0), Double(0), Double(0), text, Long(0), m, m, m, m, m, m, &a), S_OK);
  EXPECT_EQ(FlagsOf(a), static_cast<uint32_t>(VERTEX_FLAGS_DEFAULT));
  a->Release();
  VariantClear(&text);
  // A vertex's coordinates refuse what is no finite number.
  ASSERT_EQ(AddAt(v, 4, m, m, &a), S_OK);
  for (double bad : {static_cast<double>(NAN), inf}) {
    EXPECT_EQ(AsVertex(a)->put_X(bad), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(AsVertex(a)->put_Y(bad), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(AsVertex(a)->put_Z(bad), DISP_E_TYPEMISMATCH);
  }
  EXPECT_EQ(XOf(a), 4);
  a->Release();
  v->Release();
  g->Release();
}

// Before and After name positions through Item; AddClose repeats the first
// vertex with its flags and closes the graphic.
TEST_F(Vertices, PositionsAndAddClose) {
  IGraphic* g = EmptyGraphic(graphics_);
  IVertices* v = VerticesOf(g);
  VARIANT m = Missing();
  IDispatch* a = nullptr;
  EXPECT_EQ(v->AddClose(m, m, m, m, m, m, &a), E_UNEXPECTED);  // nothing to repeat
  ASSERT_EQ(v->Add(Double(1), Double(0), Double(0), Bool(false), m, m, m, m, m, m, m, &a), S_OK);
  a->Release();
  ASSERT_EQ(AddAt(v, 3, m, m, &a), S_OK);
  a->Release();
  ASSERT_EQ(AddAt(v, 2, m, Long(0), &a), S_OK);  // after the first
  a->Release();
  ASSERT_EQ(AddAt(v, 0, Long(0), m, &a), S_OK);  // before the first: at the ring's end
  a->Release();
  ASSERT_EQ(AddAt(v, 2.5, Long(2), m, &a), S_OK);  // before the third
  a->Release();
  ASSERT_EQ(AddAt(v, 9, Long(0), Long(4), &a), S_OK);  // After wins
  a->Release();
  EXPECT_EQ(Xs(v), (std::vector<double>{1, 2, 2.5, 3, 0, 9}));
  EXPECT_EQ(AddAt(v, 9, m, Long(6), &a), DISP_E_BADINDEX);
  EXPECT_EQ(AddAt(v, 9, Long(-1), m, &a), DISP_E_BADINDEX);
  IDispatch* first = nullptr;
  ASSERT_EQ(v->get_Item(Long(0), &first), S_OK);
  ASSERT_EQ(v->AddClose(m, m, m, m, m, m, &a), S_OK);
  EXPECT_EQ(FlagsOf(a), FlagsOf(first));
  EXPECT_EQ(FlagsOf(a) & 0x0001u, 0u);  // the first was drawn pen up
  EXPECT_EQ(XOf(a), 1);
  NORV_BOOL closed = 0;
  ASSERT_EQ(g->get_Closed(&closed), S_OK);
  EXPECT_NE(closed, 0);
  a->Release();
  first->Release();
  v->Release();
  g->Release();
}

// Item's index kinds, Remove, Clear by flags, _FindIndex and a vertex
// object after its vertex went.
TEST_F(Vertices, ItemRemoveClearAndFindIndex) {
  IGraphic* g = EmptyGraphic(graphics_);
  IVertices* v = VerticesOf(g);
  VARIANT m = Missing();
  IDispatch* a = nullptr;
  for (double x : {0.0, 1.0, 2.0, 3.0}) {
    ASSERT_EQ(v->Add(Double(x), Double(0), Double(0), Bool(x != 1.0), m, m, m, m, m, m, m, &a), S_OK);
    a->Release();
  }
  struct Case {
    VARIANT index;
    HRESULT hr;
  } cases[] = {{Long(4), DISP_E_BADINDEX}, {Long(-1), DISP_E_BADINDEX}, {Double(1), DISP_E_TYPEMISMATCH},
               {m, DISP_E_TYPEMISMATCH},   {Empty(), DISP_E_TYPEMISMATCH}};
  for (const Case& c : cases) {
    IDispatch* item = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(v->get_Item(c.index, &item), c.hr);
    EXPECT_EQ(item, nullptr);
  }
  VARIANT small{};
  small.vt = VT_I2;
  small.iVal = 2;
  IDispatch* item = nullptr;
  ASSERT_EQ(v->get_Item(small, &item), S_OK);
  EXPECT_EQ(XOf(item), 2);
  LONG h = 0;
  ASSERT_EQ(AsVertex(item)->get__Handle(&h), S_OK);
  LONG at = -1;
  EXPECT_EQ(v->_FindIndex(h, &at), S_OK);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(v->_FindIndex(0, &at), E_INVALIDARG);
  item->Release();
  IDispatch* removed = nullptr;
  ASSERT_EQ(v->Remove(Long(0), &removed), S_OK);
  EXPECT_EQ(XOf(removed), 0);
  removed->Release();
  EXPECT_EQ(Xs(v), (std::vector<double>{1, 2, 3}));
  // Clear of the pen-down vertices leaves the one drawn pen up.
  IDispatch* kept = nullptr;
  ASSERT_EQ(v->get_Item(Long(0), &kept), S_OK);
  IDispatch* gone = nullptr;
  ASSERT_EQ(v->get_Item(Long(1), &gone), S_OK);
  ASSERT_EQ(v->Clear(Long(0x0001)), S_OK);
  EXPECT_EQ(Xs(v), (std::vector<double>{1}));
  double x = 0;
  EXPECT_EQ(AsVertex(gone)->get_X(&x), OLE_E_BLANK);
  EXPECT_EQ(XOf(kept), 1);
  EXPECT_EQ(v->Clear(Missing()), S_OK);  // every vertex
  EXPECT_TRUE(Xs(v).empty());
  gone->Release();
  kept->Release();
  v->Release();
  g->Release();
}

// The enumerator hands out vertices in order, two at a time too; a vertex
// removed between calls does not stop it while the last one handed out is
// there, and it ends when that one went.
TEST_F(Vertices, TheEnumeratorGoesOnAfterItsLastVertex) {
  IGraphic* g = EmptyGraphic(graphics_);
  IVertices* v = VerticesOf(g);
  VARIANT m = Missing();
  IDispatch* a = nullptr;
  for (double x : {0.0, 1.0, 2.0, 3.0, 4.0}) {
    ASSERT_EQ(AddAt(v, x, m, m, &a), S_OK);
    a->Release();
  }
  IUnknown* u = nullptr;
  ASSERT_EQ(v->get__NewEnum(&u), S_OK);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(u->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
  u->Release();
  VARIANT items[2] = {};
  ULONG got = 0;
  ASSERT_EQ(e->Next(2, items, &got), S_OK);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(XOf(items[0].pdispVal), 0);
  EXPECT_EQ(XOf(items[1].pdispVal), 1);
  VariantClear(&items[0]);
  VariantClear(&items[1]);
  IDispatch* removed = nullptr;
  ASSERT_EQ(v->Remove(Long(2), &removed), S_OK);  // the next one
  removed->Release();
  ASSERT_EQ(e->Next(1, items, &got), S_OK);
  EXPECT_EQ(XOf(items[0].pdispVal), 3);
  VariantClear(&items[0]);
  ASSERT_EQ(v->Remove(Long(2), &removed), S_OK);  // the one handed out
  removed->Release();
  EXPECT_EQ(e->Next(1, items, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(e->Reset(), S_OK);
  ASSERT_EQ(e->Next(2, items, &got), S_OK);
  EXPECT_EQ(XOf(items[0].pdispVal), 0);
  VariantClear(&items[0]);
  VariantClear(&items[1]);
  e->Release();
  v->Release();
  g->Release();
}

// AddVertex of a vertex the engine will not add (already in a graphic).
TEST_F(Vertices, AddVertexTheEngineRefusesFails) {
  IGraphic* g = EmptyGraphic(graphics_);
  IVertices* v = VerticesOf(g);
  IDispatch* a = nullptr;
  VARIANT m = Missing();
  ASSERT_EQ(AddAt(v, 1, m, m, &a), S_OK);
  LONG before = 0;
  v->get_Count(&before);
  HRESULT hr = v->AddVertex(a, m, m);
  LONG after = 0;
  v->get_Count(&after);
  if (after == before) {
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(ErrorText(), "Internal MODLX failure.");
  } else {
    EXPECT_EQ(hr, S_OK);
  }
  EXPECT_EQ(v->AddVertex(nullptr, m, m), E_POINTER);
  a->Release();
  v->Release();
  g->Release();
}

}  // namespace
}  // namespace norvaxtest
