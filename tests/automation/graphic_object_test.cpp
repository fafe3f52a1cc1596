// The Graphic object: its states across undo and redo, Remove and AddGraphic,
// the drawing's disposal; the parent it resolves to; the registry of
// detached graphics; the engine's back-link; the members of the road
// (name, closed bit, Close, bounding box); the engine's way in through
// _GDispatch; and the module count once every reference is gone.
#include <string>

#include "graphics_fixture.h"
#include "modlx/automation.h"

namespace norvaxtest {
namespace {

using norvax::IGraphic;
using norvax::IGraphics;

class GraphicObject : public GraphicsApp {};

LONG HandleOf(IGraphic* g) {
  LONG h = 0;
  return g->get__Handle(&h) == S_OK ? h : 0;
}

// Held, held by id while the command is undone (stale), live again after
// redo; the same object comes back from Item.
TEST_F(GraphicObject, AcrossUndoAndRedoOfItsCommand) {
  IGraphic* line = Line(0, 0, 10, 0);
  auto* object = static_cast<norvax::CGraphicObject*>(line);
  ASSERT_TRUE(object->Held());
  ASSERT_EQ(UndoEngineUndo(engine_drawing_), 1);
  EXPECT_TRUE(object->HeldById());
  EXPECT_EQ(norvax::DetachedGraphicCount(), 1u);
  LONG h = 0;
  EXPECT_EQ(line->get__Handle(&h), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Object no longer exists.");
  EXPECT_EQ(Count(), 0);
  ASSERT_EQ(UndoEngineRedo(engine_drawing_), 1);
  EXPECT_NE(HandleOf(line), 0);
  IDispatch* item = nullptr;
  ASSERT_EQ(graphics_->get_Item(Long(0), &item), S_OK);
  EXPECT_EQ(item, static_cast<IDispatch*>(line));
  item->Release();
  // The look-up took it out of the registry; it stays held by id.
  EXPECT_EQ(norvax::DetachedGraphicCount(), 0u);
  EXPECT_TRUE(object->HeldById());
  line->Release();
}

// Remove keeps the object (the graphic out of the tree, not freed);
// AddGraphic puts it back.  Delete empties the object for good.
TEST_F(GraphicObject, RemoveAddGraphicAndDelete) {
  IGraphic* line = Line(0, 0, 10, 0);
  IDispatch* removed = nullptr;
  ASSERT_EQ(graphics_->Remove(Long(0), &removed), S_OK);
  EXPECT_EQ(removed, static_cast<IDispatch*>(line));
  EXPECT_EQ(GraphicGetParent(EngineOf(line)), nullptr);
  EXPECT_EQ(Count(), 0);
  IDispatch* parent = nullptr;
  ASSERT_EQ(line->get_Parent(&parent), S_OK);
  // A free graphic has no drawing: its parent is the Application object.
  void* app = nullptr;
  EXPECT_EQ(parent->QueryInterface(IID_IApplication, &app), S_OK);
  if (app) static_cast<IUnknown*>(app)->Release();
  parent->Release();
  ASSERT_EQ(graphics_->AddGraphic(line, Missing(), Missing()), S_OK);
  EXPECT_EQ(Count(), 1);
  DisposeGraphic(line);
  EXPECT_EQ(Count(), 0);
  for (HRESULT hr : {line->get__Handle(reinterpret_cast<LONG*>(&parent)), line->get_Parent(&parent),
                     line->put_Closed(0xFF), line->get_Vertices(&parent)})
    EXPECT_EQ(hr, OLE_E_BLANK);
  removed->Release();
  line->Release();
}

// Disposing the drawing empties the objects it held and leaves the ones
// held by id without a graphic.
TEST_F(GraphicObject, TheDrawingsDisposalHeldByIdOrNot) {
  IGraphic* kept = Line(0, 0, 1, 0);
  IGraphic* undone = Line(0, 0, 2, 0);
  ASSERT_EQ(UndoEngineUndo(engine_drawing_), 1);
  EXPECT_TRUE(static_cast<norvax::CGraphicObject*>(undone)->HeldById());
  ASSERT_EQ(drawing_->Close(Missing(), Missing(), Missing()), S_OK);
  LONG h = 0;
  EXPECT_EQ(kept->get__Handle(&h), OLE_E_BLANK);
  EXPECT_EQ(undone->get__Handle(&h), OLE_E_BLANK);
  EXPECT_FALSE(static_cast<norvax::CGraphicObject*>(kept)->Held());
  IDispatch* d = nullptr;
  EXPECT_EQ(graphics_->get_Count(&h), E_UNEXPECTED);
  EXPECT_EQ(undone->get_Drawing(&d), OLE_E_BLANK);
  kept->Release();
  undone->Release();
}

// Parent: a group's child answers the group; the root's child the Drawing
// object (the root is skipped); a free graphic the Application object.
TEST_F(GraphicObject, ParentsOfTheThreeKinds) {
  IDispatch* group = nullptr;
  ASSERT_EQ(graphics_->Add(Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), &group), S_OK);
  IGraphics* children = ChildrenOf(AsGraphic(group));
  IGraphic* child = Line(0, 0, 1, 1, children);
  void* free_object = nullptr;
  ASSERT_EQ(norvax::CreateGraphicInstance(nullptr, IID_IGraphic, &free_object), S_OK);
  auto* free_graphic = AsGraphic(static_cast<IDispatch*>(static_cast<::IGraphic*>(free_object)));
  struct Case {
    IGraphic* graphic;
    IDispatch* parent;
  } cases[] = {{child, group}, {AsGraphic(group), drawing_}, {free_graphic, app_}};
  for (const Case& c : cases) {
    IDispatch* parent = nullptr;
    ASSERT_EQ(c.graphic->get_Parent(&parent), S_OK);
    EXPECT_EQ(parent, c.parent);
    parent->Release();
  }
  // GetParentGraphics: the group's collection, the drawing's.
  IDispatch* holder = nullptr;
  ASSERT_EQ(static_cast<norvax::CGraphicObject*>(child)->GetParentGraphics(&holder), S_OK);
  EXPECT_EQ(holder, static_cast<IDispatch*>(children));
  holder->Release();
  ASSERT_EQ(static_cast<norvax::CGraphicObject*>(AsGraphic(group))->GetParentGraphics(&holder), S_OK);
  EXPECT_EQ(holder, static_cast<IDispatch*>(graphics_));
  holder->Release();
  // A move to another parent is followed (the engine tells the object).
  GraphicDelete(EngineOf(AsGraphic(group)), EngineOf(child));
  GraphicAdd(Root(), EngineOf(child));
  IDispatch* parent = nullptr;
  ASSERT_EQ(child->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(drawing_));
  parent->Release();
  free_graphic->Release();
  child->Release();
  children->Release();
  group->Release();
}

// The back-link: unknown codes answer E_UNEXPECTED and change nothing; the
// registry takes an object once per graphic id.
TEST_F(GraphicObject, NotifyCodesAndTheRegistry) {
  IGraphic* line = Line(0, 0, 1, 0);
  auto* object = static_cast<norvax::CGraphicObject*>(line);
  for (int32_t code : {0, 3, 12, 14, 22, 99}) {
    HRESULT want = code == 14 ? S_OK : E_UNEXPECTED;
    EXPECT_EQ(object->Notify(code, 0), want) << code;
    EXPECT_TRUE(object->Held());
  }
  EXPECT_EQ(object->Notify(kWrapperCopyMade, 0), S_OK);
  GraphicRecord* g = EngineOf(line);
  ASSERT_EQ(object->Notify(kWrapperGraphicGone, 0), S_OK);
  EXPECT_TRUE(object->HeldById());
  EXPECT_EQ(GraphicGetWrapper(g), nullptr);
  EXPECT_EQ(norvax::DetachedGraphicCount(), 1u);
  // The graphic is still in the tree: the held id resolves.
  EXPECT_NE(HandleOf(line), 0);
  norvax::CGraphicObject* found = nullptr;
  ASSERT_EQ(norvax::GetGraphicObject(g, &found, false, nullptr), S_OK);
  EXPECT_EQ(found, object);
  static_cast<IGraphic*>(found)->Release();
  EXPECT_EQ(norvax::DetachedGraphicCount(), 0u);
  // Taken out of the registry: the next look-up makes a new object.
  ASSERT_EQ(norvax::GetGraphicObject(g, &found, false, nullptr), E_UNEXPECTED);
  ASSERT_EQ(norvax::GetGraphicObject(g, &found, true, nullptr), S_OK);
  EXPECT_NE(found, object);
  static_cast<IGraphic*>(found)->Release();
  line->Release();
}

// Name (cut to 499 characters), the closed bit and Close through the
// command, which the drawing's root refuses.
TEST_F(GraphicObject, NameClosedAndClose) {
  IDispatch* made = nullptr;
  ASSERT_EQ(graphics_->AddLineMultiline(0, 0, 0, &made), S_OK);
  IGraphic* chain = AsGraphic(made);
  norvax::IVertices* vertices = VerticesOf(chain);
  IDispatch* v = nullptr;
  ASSERT_EQ(vertices->Add(Double(5), Double(0), Double(0), Missing(), Missing(), Missing(), Missing(), Missing(),
                          Missing(), Missing(), Missing(), &v),
            S_OK);
  v->Release();
  NORV_BOOL closed = 1;
  ASSERT_EQ(chain->get_Closed(&closed), S_OK);
  EXPECT_EQ(closed, 0);
  Calls().clear();
  ASSERT_EQ(chain->Close(), S_OK);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].name, "DwgGraphicClose");
  EXPECT_EQ(Calls()[0].parent, Root());
  ASSERT_EQ(chain->get_Closed(&closed), S_OK);
  EXPECT_EQ(closed, 0xFF);
  EXPECT_EQ(chain->put_Closed(0), S_OK);
  EXPECT_FALSE(GraphicGetClosed(EngineOf(chain)));
  EXPECT_EQ(chain->put_Closed(2), S_OK);  // any non-zero byte
  EXPECT_TRUE(GraphicGetClosed(EngineOf(chain)));
  IDispatch* root = nullptr;
  ASSERT_EQ(norvax::GetGraphicDispatch(Root(), &root, false, nullptr), S_OK);
  EXPECT_EQ(AsGraphic(root)->Close(), E_UNEXPECTED);
  root->Release();
  GraphicSetInfoString(EngineOf(chain), std::string(700, 'n').c_str());
  BSTR name = nullptr;
  ASSERT_EQ(chain->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), std::string(499, 'n'));
  vertices->Release();
  chain->Release();
}

// The bounding box of a line, its faces, inflation and setting.
TEST_F(GraphicObject, BoundingBoxOfALine) {
  IGraphic* line = Line(0, 0, 10, 5);
  IDispatch* d = nullptr;
  EXPECT_EQ(line->CalcBoundingBox(Long(1), &d), E_FAIL);  // a Transform
  ASSERT_EQ(line->CalcBoundingBox(Missing(), &d), S_OK);
  norvax::IBoundingBox* box = AsBox(d);
  auto corner = [&](bool max) {
    IDispatch* c = nullptr;
    EXPECT_EQ(max ? box->get_Max(&c) : box->get_Min(&c), S_OK);
    double p[3] = {};
    AsVertex(c)->get_X(&p[0]);
    AsVertex(c)->get_Y(&p[1]);
    AsVertex(c)->get_Z(&p[2]);
    c->Release();
    return std::vector<double>(p, p + 3);
  };
  EXPECT_EQ(corner(false), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(corner(true), (std::vector<double>{10, 5, 0}));
  NORV_BOOL empty = 0xFF;
  ASSERT_EQ(box->get_Empty(&empty), S_OK);
  EXPECT_EQ(empty, 0);
  // A point vertex for the face queries.
  void* pv = nullptr;
  ASSERT_EQ(norvax::CreateVertexInstance(nullptr, norvax::IID_IVertex, &pv), S_OK);
  auto* point = static_cast<norvax::IVertex*>(pv);
  VARIANT at{};
  at.vt = VT_DISPATCH;
  at.pdispVal = point;
  struct Face {
    double x, y, z;
    NORV_BOOL ignore_z;
    LONG want;
  } faces[] = {
      {1, 2, 0, 0xFF, norvax::norvDirXNeg}, {1, 2, 0, 0, norvax::norvDirZNeg},
      {9, 2, 0, 0xFF, norvax::norvDirXPos}, {5, 4.5, 0, 0xFF, norvax::norvDirYPos},
      {-2, 2, 0, 0xFF, norvax::norvDirYNeg}, {-2, -2, 0, 0xFF, norvax::norvDirYPos},
      {-20, -20, 9, 0, norvax::norvDirZNeg}, {5, 0, 0, 0xFF, norvax::norvDirYNeg},
  };
  for (const Face& f : faces) {
    point->put_X(f.x);
    point->put_Y(f.y);
    point->put_Z(f.z);
    LONG dir = -1;
    ASSERT_EQ(box->DirToNearestFace(at, f.ignore_z, Missing(), &dir), S_OK);
    EXPECT_EQ(dir, f.want) << f.x << "," << f.y;
  }
  LONG dir = 0;
  EXPECT_EQ(box->DirToNearestFace(Long(3), 0, Missing(), &dir), E_FAIL);
  EXPECT_EQ(box->Inflate(1), S_OK);
  EXPECT_EQ(corner(false), (std::vector<double>{-1, -1, -1}));
  EXPECT_EQ(corner(true), (std::vector<double>{11, 6, 1}));
  EXPECT_EQ(box->Inflate(-20), S_OK);
  EXPECT_EQ(corner(false), (std::vector<double>{5, 2.5, 0}));
  EXPECT_EQ(corner(true), (std::vector<double>{5, 2.5, 0}));
  EXPECT_EQ(box->Set(Missing(), Missing()), S_OK);
  ASSERT_EQ(box->get_Empty(&empty), S_OK);
  EXPECT_EQ(empty, 0xFF);
  point->put_X(1);
  point->put_Y(1);
  point->put_Z(1);
  EXPECT_EQ(box->Set(at, Long(4)), S_OK);
  EXPECT_EQ(corner(false), (std::vector<double>{-1, -1, -1}));
  EXPECT_EQ(corner(true), (std::vector<double>{3, 3, 3}));
  EXPECT_EQ(box->Set(Long(2), Long(4)), E_FAIL);
  // The corners are live: a client's change moves the box.
  IDispatch* c = nullptr;
  ASSERT_EQ(box->get_Min(&c), S_OK);
  AsVertex(c)->put_X(-7);
  c->Release();
  EXPECT_EQ(corner(false)[0], -7);
  // The collection's box is its owner's.
  ASSERT_EQ(graphics_->CalcBoundingBox(Missing(), &c), S_OK);
  c->Release();
  point->Release();
  box->Release();
  line->Release();
}

// The engine reaches Graphic objects through _GDispatch.
TEST_F(GraphicObject, TheEnginesWayInThroughGDispatch) {
  IGraphic* line = Line(0, 0, 1, 0);
  IDispatch* graphics = nullptr;
  IDispatch* object = GraphicGetDispatch(EngineOf(line), &graphics);
  EXPECT_EQ(object, static_cast<IDispatch*>(line));
  ASSERT_NE(graphics, nullptr);
  IGraphics* children = ChildrenOf(line);
  EXPECT_EQ(graphics, static_cast<IDispatch*>(children));
  children->Release();
  graphics->Release();
  object->Release();
  IDispatch* out = nullptr;
  EXPECT_EQ(app_->_GDispatch(0, &out, nullptr), E_UNEXPECTED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(app_->_GDispatch(static_cast<uint32_t>(HandleOf(line)), nullptr, nullptr), E_POINTER);
  line->Release();
}

// Releasing every client reference frees the graphic's objects; the root's
// Graphic object and the Drawing object hold each other until the drawing
// is disposed.
TEST_F(ClientApp, ReleasingEveryReferenceLeavesOnlyTheRootsObject) {
  const long live_before = norvax::LiveGraphicObjects();
  norvax::IDrawing* drawing = AddDrawing();
  IDispatch* g = nullptr;
  ASSERT_EQ(drawing->get_Graphics(&g), S_OK);
  IDispatch* line = nullptr;
  ASSERT_EQ(AsGraphics(g)->AddLineSingle(0, 0, 0, 1, 1, 0, &line), S_OK);
  IDispatch* vertices = nullptr;
  ASSERT_EQ(AsGraphic(line)->get_Vertices(&vertices), S_OK);
  EXPECT_EQ(norvax::LiveGraphicObjects(), live_before + 2);
  vertices->Release();
  line->Release();
  g->Release();
  drawing->Release();
  EXPECT_EQ(norvax::LiveGraphicObjects(), live_before + 1);
  // The Application object's end disposes the drawing: the pair goes and
  // with it every object of the module.
  app_->Release();
  app_ = nullptr;
  EXPECT_EQ(norvax::LiveGraphicObjects(), 0);
  EXPECT_EQ(norvax::ModuleLockCount(), 0);
}

}  // namespace
}  // namespace norvaxtest
