// The edge cases of the creation members, the Graphic object, the Graphics
// collection and Vertices, as tables where they come in kinds.
#include "convert.h"
#include "graphics_fixture.h"

namespace norvaxtest {
namespace {

using Edges = GraphicsApp;
using norvax::IGraphic;
using norvax::IVertex;
using norvax::IVertices;

// The reference in u is used up here: it is released once the enumerator has been asked for, so
// callers release only what they get back and must not touch u again.
IEnumVARIANT* EnumOf(IUnknown* u) {
  IEnumVARIANT* e = nullptr;
  EXPECT_EQ(u->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
  u->Release();
  return e;
}

// A point marker and a circle from the two circle members; the kinds of
// the real commands' graphics.
TEST_F(Edges, CircleMarkerAndCircle) {
  IDispatch* marker = nullptr;
  IDispatch* circle = nullptr;
  ASSERT_EQ(graphics_->AddCircle(1, 1, 0, &marker), S_OK);
  // The centre 5,5 and the point 8,5 lie 3 apart, so this call has a radius to draw, while the
  // call above gives one point and nothing else.
  ASSERT_EQ(graphics_->AddCircleCenterAndPoint(5, 5, 0, 8, 5, 0, &circle), S_OK);
  GraphicRecord* m = EngineOf(AsGraphic(marker));
  GraphicRecord* c = EngineOf(AsGraphic(circle));
  EXPECT_NE(GraphicGetKind(m), GRAPHIC_KIND_ARC);  // a point marker
  EXPECT_EQ(GraphicGetKind(c), GRAPHIC_KIND_ARC);
  // The log keeps commands in the order they ran, so entry 0 belongs to the marker and entry 1 to
  // the circle; swapping the two creations would swap these names.
  EXPECT_EQ(Calls()[0].name, "DwgCircle");
  EXPECT_EQ(Calls()[1].name, "DwgCircleCenterAndPoint");
  marker->Release();
  circle->Release();
}

// The Parent of the two kinds of Graphics collection.
TEST_F(Edges, TheParentsOfGraphicsCollections) {
  IDispatch* parent = nullptr;
  ASSERT_EQ(graphics_->get_Parent(&parent), S_OK);
  // Compared by address: the collection must answer the very object the fixture holds, and a
  // second wrapper for the same drawing would fail. The answer carries its own reference, released
  // next.
  EXPECT_EQ(parent, static_cast<IDispatch*>(drawing_));
  parent->Release();
  IDispatch* group = nullptr;
  ASSERT_EQ(graphics_->Add(Long(GRAPHIC_KIND_VERTEX), Missing(), Missing(), Missing(), Missing(), Missing(), &group),
            S_OK);
  // A collection of children belongs to the graphic that holds them, so its Parent is the group
  // and not the drawing, unlike the top collection above.
  norvax::IGraphics* children = ChildrenOf(AsGraphic(group));
  ASSERT_EQ(children->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, group);
  parent->Release();
  children->Release();
  group->Release();
}

// Next over two children: asked for 3 it stores 2 and answers S_FALSE; a
// count above 1 needs the fetched address; a clone goes on where its
// original stands.
TEST_F(Edges, TheGraphicEnumeratorsNext) {
  IGraphic* a = Line(0, 0, 1, 0);
  IGraphic* b = Line(0, 1, 1, 1);
  IUnknown* u = nullptr;
  ASSERT_EQ(graphics_->get__NewEnum(&u), S_OK);
  IEnumVARIANT* e = EnumOf(u);
  // Zeroed so that each slot starts as VT_EMPTY; the third is never filled and needs no clearing.
  VARIANT items[3] = {};
  // The refused call must not move the position. Had it stepped over the two lines, the call for 3
  // below would find none instead of 2.
  EXPECT_EQ(e->Next(2, items, nullptr), E_POINTER);
  ULONG got = 9;
  ASSERT_EQ(e->Next(3, items, &got), S_FALSE);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(items[0].pdispVal, static_cast<IDispatch*>(a));
  EXPECT_EQ(items[1].pdispVal, static_cast<IDispatch*>(b));
  // A fetched item owns a reference, and Next writes over a slot without releasing what it held,
  // so slots are cleared before they are used again.
  VariantClear(&items[0]);
  VariantClear(&items[1]);
  ASSERT_EQ(e->Reset(), S_OK);
  // Taking one item after the Reset puts the position at 1, past a. The clone made there must
  // therefore hand out b first; a clone that began at the start would give a.
  ASSERT_EQ(e->Next(1, items, &got), S_OK);
  VariantClear(&items[0]);
  IEnumVARIANT* clone = nullptr;
  ASSERT_EQ(e->Clone(&clone), S_OK);
  ASSERT_EQ(clone->Next(1, items, &got), S_OK);
  EXPECT_EQ(items[0].pdispVal, static_cast<IDispatch*>(b));
  VariantClear(&items[0]);
  clone->Release();
  e->Release();
  a->Release();
  b->Release();
}

// Clear() takes every normal child, Clear(128) only the temporary ones.
TEST_F(Edges, ClearAllOrTheTemporaryOnes) {
  IGraphic* a = Line(0, 0, 1, 0);
  IGraphic* b = Line(0, 1, 1, 1);
  // The bit is added to the flags already there, so b differs from a only in 0x80, which is the
  // 128 handed to Clear next.
  prGraphicSetFlags(EngineOf(b), prGraphicGetFlags(EngineOf(b)) | 0x80);
  ASSERT_EQ(graphics_->Clear(Long(128)), S_OK);
  EXPECT_EQ(Count(), 1);
  LONG h = 0;
  // The test still holds b, so the object outlives its graphic and reports that it is blank, while
  // a, which Clear(128) passed over, still has a handle.
  EXPECT_EQ(b->get__Handle(&h), OLE_E_BLANK);
  EXPECT_EQ(a->get__Handle(&h), S_OK);
  ASSERT_EQ(graphics_->Clear(Missing()), S_OK);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(a->get__Handle(&h), OLE_E_BLANK);
  a->Release();
  b->Release();
}

// The E_NOTIMPL members leave the drawing as it was and say so.
TEST_F(Edges, NotImplementedLeavesTheDrawing) {
  // One line is drawn first so that a member that did change the drawing would show in the count
  // at the end.
  IGraphic* a = Line(0, 0, 1, 0);
  IDispatch* out = nullptr;
  EXPECT_EQ(graphics_->Cut(), E_NOTIMPL);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  EXPECT_EQ(graphics_->AddHatch(Missing(), &out), E_NOTIMPL);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Count(), 1);
  a->Release();
}

// Vertices.Add's coordinate kinds and its first vertex.
TEST_F(Edges, VerticesAddCoordinateKinds) {
  IDispatch* made = nullptr;
  // With every argument left out the graphic starts without vertices, which is why the first
  // accepted Add below gets index 0.
  ASSERT_EQ(graphics_->Add(Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), &made), S_OK);
  IVertices* v = VerticesOf(AsGraphic(made));
  VARIANT m = Missing();
  VARIANT r4{};
  r4.vt = VT_R4;
  r4.fltVal = 2.5f;
  // Long, float and double coordinates are converted, in any mix. A coordinate left out is
  // refused, tried once in each of the three places, so none of them has a default.
  struct Case {
    VARIANT x, y, z;
    HRESULT hr;
  } cases[] = {
      {Long(1), Double(2), Double(0), S_OK},   {r4, Long(2), Long(0), S_OK},
      {m, Double(2), Double(0), DISP_E_TYPEMISMATCH}, {Double(1), m, Double(0), DISP_E_TYPEMISMATCH},
      {Double(1), Double(2), m, DISP_E_TYPEMISMATCH},
  };
  // Counts accepted vertices only: the two good rows get 0 and 1. A refused Add that still left a
  // vertex behind would make the final count more than 2.
  LONG expected = 0;
  for (const Case& c : cases) {
    IDispatch* a = nullptr;
    EXPECT_EQ(v->Add(c.x, c.y, c.z, m, m, m, m, m, m, m, m, &a), c.hr);
    if (c.hr == DISP_E_TYPEMISMATCH) {
      EXPECT_EQ(ErrorText(), "Input parameter type mismatch.");
    }
    if (SUCCEEDED(c.hr)) {
      LONG index = -1;
      EXPECT_EQ(AsVertex(a)->get_Index(&index), S_OK);
      EXPECT_EQ(index, expected++);
      a->Release();
    }
  }
  LONG n = 0;
  v->get_Count(&n);
  EXPECT_EQ(n, 2);
  IDispatch* first = nullptr;
  ASSERT_EQ(v->get_Item(Long(0), &first), S_OK);
  double x = 0;
  AsVertex(first)->get_X(&x);
  // The x of row one was passed as the integer 1 and reads back as the double 1.
  EXPECT_EQ(x, 1);
  first->Release();
  // The number 0 as PenDown leaves the bit; VT_BOOL false clears it.
  IDispatch* a = nullptr;
  ASSERT_EQ(v->Add(Double(0), Double(0), Double(0), Long(0), m, m, m, m, m, m, m, &a), S_OK);
  NORV_BOOL pen = 0;
  AsVertex(a)->get_PenDown(&pen);
  // A set pen reads back as 0xFF, so compare with that and not with 1.
  EXPECT_EQ(pen, 0xFF);
  a->Release();
  ASSERT_EQ(v->Add(Double(0), Double(0), Double(0), Bool(false), m, m, m, m, m, m, m, &a), S_OK);
  AsVertex(a)->get_PenDown(&pen);
  EXPECT_EQ(pen, 0);
  a->Release();
  v->Release();
  made->Release();
}

// Placement on a ring of three.
TEST_F(Edges, VerticesPlacementOnARingOfThree) {
  // Each case starts from 10, 20, 30 and adds 99. Before 0 means between the last and the first,
  // since the vertices form a ring, so 99 lands at index 3 and 10 stays first. Before 2 gives
  // index 2 and moves 30 to 3; after 0 gives 1; with neither, 99 is appended at 3.
  struct Case {
    VARIANT before, after;
    LONG at;
  } cases[] = {{Long(0), Missing(), 3}, {Long(2), Missing(), 2}, {Missing(), Long(0), 1}, {Missing(), Missing(), 3}};
  for (const Case& c : cases) {
    // A new graphic for each case, because the indexes expected hold only for exactly three
    // vertices beforehand.
    IDispatch* made = nullptr;
    ASSERT_EQ(graphics_->Add(Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), &made), S_OK);
    IVertices* v = VerticesOf(AsGraphic(made));
    VARIANT m = Missing();
    IDispatch* a = nullptr;
    for (double x : {10.0, 20.0, 30.0}) {
      ASSERT_EQ(v->Add(Double(x), Double(0), Double(0), m, m, m, m, m, m, m, m, &a), S_OK);
      a->Release();
    }
    ASSERT_EQ(v->Add(Double(99), Double(0), Double(0), m, m, m, m, m, m, c.before, c.after, &a), S_OK);
    LONG index = -1;
    EXPECT_EQ(AsVertex(a)->get_Index(&index), S_OK);
    EXPECT_EQ(index, c.at);
    a->Release();
    v->Release();
    made->Release();
  }
}

// Item's refusals, a removed vertex, a held one across Clear, _FindIndex of
// another graphic's vertex.
TEST_F(Edges, VerticesItemRemoveAndClear) {
  IGraphic* line = Line(0, 0, 10, 0);
  IGraphic* other = Line(0, 5, 10, 5);
  IVertices* v = VerticesOf(line);
  VARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"1");
  // The line has vertices 0 and 1, so 2 is the first index past the end. A double and a string are
  // refused by their type, although both spell the valid index 1.
  struct Case {
    VARIANT index;
    HRESULT hr;
  } cases[] = {{Long(-1), DISP_E_BADINDEX}, {Long(2), DISP_E_BADINDEX}, {Double(1), DISP_E_TYPEMISMATCH},
               {text, DISP_E_TYPEMISMATCH}};
  for (const Case& c : cases) {
    // Starts as a non-null junk pointer to prove that a failing call stores null; a caller may
    // then test the pointer alone.
    IDispatch* item = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(v->get_Item(c.index, &item), c.hr);
    EXPECT_EQ(item, nullptr);
  }
  // The table row holds a plain copy of this VARIANT and shares its string, so the string is freed
  // once, here, and only after the loop is done with it.
  VariantClear(&text);
  IVertices* ov = VerticesOf(other);
  IDispatch* foreign = nullptr;
  ASSERT_EQ(ov->get_Item(Long(0), &foreign), S_OK);
  LONG h = 0;
  AsVertex(foreign)->get__Handle(&h);
  LONG at = 0;
  // The handle is valid, but its vertex belongs to the other line: the search covers only the
  // collection's own graphic.
  EXPECT_EQ(v->_FindIndex(h, &at), DISP_E_BADINDEX);
  foreign->Release();
  ov->Release();
  IDispatch* removed = nullptr;
  ASSERT_EQ(v->Remove(Long(0), &removed), S_OK);
  IDispatch* parent = nullptr;
  // A removed vertex has no place any more, so Parent and Index answer E_UNEXPECTED; the vertex
  // lost through Clear below answers OLE_E_BLANK instead.
  EXPECT_EQ(AsVertex(removed)->get_Parent(&parent), E_UNEXPECTED);
  LONG index = 0;
  EXPECT_EQ(AsVertex(removed)->get_Index(&index), E_UNEXPECTED);
  removed->Release();
  IDispatch* held = nullptr;
  // With the first vertex removed, the former vertex 1 has moved down to index 0.
  ASSERT_EQ(v->get_Item(Long(0), &held), S_OK);
  ASSERT_EQ(v->Clear(Missing()), S_OK);
  double x = 0;
  EXPECT_EQ(AsVertex(held)->get_X(&x), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Object no longer exists.");
  IDispatch* app = nullptr;
  // Application needs no live vertex, so it still answers on the stale object.
  EXPECT_EQ(AsVertex(held)->get_Application(&app), S_OK);
  app->Release();
  held->Release();
  v->Release();
  line->Release();
  other->Release();
}

// Next(2) over three vertices, then the end; a clone starts at the first.
TEST_F(Edges, VerticesEnumeratorCounts) {
  IDispatch* made = nullptr;
  ASSERT_EQ(graphics_->Add(Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), &made), S_OK);
  IVertices* v = VerticesOf(AsGraphic(made));
  VARIANT m = Missing();
  IDispatch* a = nullptr;
  for (double x : {1.0, 2.0, 3.0}) {
    ASSERT_EQ(v->Add(Double(x), Double(0), Double(0), m, m, m, m, m, m, m, m, &a), S_OK);
    a->Release();
  }
  IUnknown* u = nullptr;
  ASSERT_EQ(v->get__NewEnum(&u), S_OK);
  IEnumVARIANT* e = EnumOf(u);
  // Three vertices taken in twos: 2, then 1, then 0. Any call that fills fewer than asked answers
  // S_FALSE, even when it did store one.
  struct Step {
    HRESULT hr;
    ULONG got;
  } steps[] = {{S_OK, 2}, {S_FALSE, 1}, {S_FALSE, 0}};
  for (const Step& s : steps) {
    VARIANT items[2] = {};
    ULONG got = 9;
    EXPECT_EQ(e->Next(2, items, &got), s.hr);
    EXPECT_EQ(got, s.got);
    VariantClear(&items[0]);
    VariantClear(&items[1]);
  }
  IEnumVARIANT* clone = nullptr;
  // The original stands at its end here, yet the clone begins again at the first vertex. The
  // enumerator of graphics differs: its clone keeps the position.
  ASSERT_EQ(e->Clone(&clone), S_OK);
  VARIANT item{};
  ULONG got = 0;
  ASSERT_EQ(clone->Next(1, &item, &got), S_OK);
  double x = 0;
  AsVertex(item.pdispVal)->get_X(&x);
  EXPECT_EQ(x, 1);
  VariantClear(&item);
  clone->Release();
  e->Release();
  v->Release();
  made->Release();
}

// The two conversions keep their widths.
TEST(VertexConversions, WidthsKept) {
  VARIANT big{};
  big.vt = VT_UI4;
  // More than 65535, so a conversion passing through 16 bits would give 9029 instead.
  big.ulVal = 74565;
  uint32_t wide = 0;
  EXPECT_TRUE(norvax::VariantToULong(big, &wide));
  EXPECT_EQ(wide, 74565u);
  VARIANT over{};
  over.vt = VT_I4;
  // Cut to 16 bits this would become 4464; the conversion must refuse it rather than wrap.
  over.lVal = 70000;
  uint16_t narrow = 0;
  EXPECT_FALSE(norvax::VariantToUShort(over, &narrow));
}

// Moving a vertex marks its graphic's extents dirty; a flag does not.
TEST_F(Edges, MovingAVertexDirtiesTheExtents) {
  IGraphic* line = Line(0, 0, 10, 0);
  GraphicRecord* g = EngineOf(line);
  IDispatch* bounds = nullptr;
  ASSERT_EQ(line->CalcBoundingBox(Missing(), &bounds), S_OK);  // extents computed
  bounds->Release();
  IVertices* v = VerticesOf(line);
  IDispatch* a = nullptr;
  ASSERT_EQ(v->get_Item(Long(1), &a), S_OK);
  // Cleared by hand so that both checks start from a known state. The flag is changed before the
  // move, since after the move the bit is set and could no longer show what put_Selectable does.
  GraphicSetExtentsDirty(g, 0);
  ASSERT_EQ(AsVertex(a)->put_Selectable(0), S_OK);
  EXPECT_EQ(prGraphicGetFlags(g) & GRAPHIC_EXTENTS_DIRTY, 0u);
  ASSERT_EQ(AsVertex(a)->put_X(20), S_OK);
  EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_EXTENTS_DIRTY, 0u);
  a->Release();
  v->Release();
  line->Release();
}

// Arguments of the wrong type through Invoke create nothing and run no
// command.
TEST_F(Edges, WrongArgumentTypesCreateNothing) {
  VARIANT word{};
  word.vt = VT_BSTR;
  word.bstrVal = SysAllocString(u"six");
  VARIANT line{};
  line.vt = VT_DISPATCH;
  line.pdispVal = nullptr;
  struct Case {
    const char* member;
    std::vector<VARIANT> args;
  } cases[] = {
      {"AddLineSingle", {word, Double(0), Double(0), Double(1), Double(1), Double(0)}},
      {"AddLinePolygon", {Double(0), Double(0), Double(0), Double(1), Double(1), Double(0), word}},
      {"AddCircle", {Double(0), Missing(), Double(0)}},
      {"AddText", {Missing(), Double(0), Double(0), Double(0), Double(1)}},
      {"AddText", {line, Double(0), Double(0), Double(0), Double(1)}},
      {"AddLineParallel", {word, Double(0), Double(0), Double(0)}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.member);
    VARIANT result{};
    // Any failure code will do; what matters is that the call fails and leaves no result.
    EXPECT_LT(CallByName(graphics_, c.member, c.args, &result), 0);
    EXPECT_EQ(result.vt, VT_EMPTY);
    VariantClear(&result);
  }
  // Checked once after the loop, so a command run by any of the cases shows here.
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(Count(), 0);
  VariantClear(&word);
}

// The default stacks: each push answers its depth and starts from the top
// (Editable clears its bit when true); a pop takes one word or goes down to
// a level.
TEST_F(Edges, TheDefaultStacks) {
  VARIANT m = Missing();
  VARIANT level{};
  ASSERT_EQ(app_->PushGraphicDefaults(Bool(true), Bool(false), m, Bool(true), &level), S_OK);
  EXPECT_EQ(level.lVal, 1);
  // A reference to the live stack, so the later checks see each push and pop without fetching it
  // again.
  const auto& graphic = object_->GraphicDefaults();
  ASSERT_EQ(graphic.size(), 1u);
  EXPECT_EQ(graphic.back(), (0x60000013u & ~0x400u & ~0x2u) | 0x200u);
  ASSERT_EQ(app_->PushGraphicDefaults(Bool(false), m, Long(1), m, &level), S_OK);
  EXPECT_EQ(level.lVal, 2);
  // The first push turned 0x60000013 into 0x60000211. This one starts from that word and adds
  // 0x400, giving 0x60000611; starting from the base word again would bring 0x2 back and lose
  // 0x200.
  EXPECT_EQ(graphic.back(), ((0x60000013u & ~0x2u) | 0x200u | 0x400u));
  ASSERT_EQ(app_->PopGraphicDefaults(m), S_OK);
  EXPECT_EQ(graphic.size(), 1u);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(app_->PushVertexDefaults(m, m, m, m, m, m, &level), S_OK);
  EXPECT_EQ(level.lVal, 3);
  const auto& vertex = object_->VertexDefaults();
  ASSERT_EQ(app_->PopVertexDefaults(Long(5)), S_OK);  // above the depth: nothing
  EXPECT_EQ(vertex.size(), 3u);
  // The number is the depth to leave, not how many to take: from 3 down to 1 removes two words.
  ASSERT_EQ(app_->PopVertexDefaults(Long(1)), S_OK);
  EXPECT_EQ(vertex.size(), 1u);
  ASSERT_EQ(app_->PopVertexDefaults(m), S_OK);
  ASSERT_EQ(app_->PopVertexDefaults(m), S_OK);  // empty already
  EXPECT_TRUE(vertex.empty());
  ASSERT_EQ(app_->PopGraphicDefaults(m), S_OK);
}

// A client-mode drawing has no host to keep a relative origin.
TEST_F(Edges, RelativeOriginWithoutAHost) {
  // Non-null at first, to show that the failing call stores null.
  IDispatch* origin = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(drawing_->get_RelativeOrigin(&origin), E_NOINTERFACE);
  EXPECT_EQ(origin, nullptr);
  // The null out pointer decides the answer here, not the absent host.
  EXPECT_EQ(drawing_->get_RelativeOrigin(nullptr), E_POINTER);
}

}  // namespace
}  // namespace norvaxtest
