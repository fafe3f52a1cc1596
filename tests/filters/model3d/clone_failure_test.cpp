// Clones of every class (NewInstance then Assign), self-assignment,
// deletion through the attribute record; bitmaps; engine allocations
// failing part way through a create operation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "model_test_support.h"

namespace {

using modeltest::Drawing;

// Gives an object the attribute values that the clone test reads back: pen 9, layer "L9", three
// dashes, and a matrix whose element (3, 1) is the y shift 2. It returns the concrete type, so
// callers can go on setting members of their own class.
template <typename T>
T* Attributed(T* object) {
  const double dash[] = {1.0, -2.0, 3.0};
  object->SetDashPattern(dash, 3, 1.5);
  CMatrixHolder m(CVertex3D(), CVertex3D(1, 2, 0), CVertex3D(1, 1, 1), 0.25);
  object->SetMatrix(m.Get());
  object->m_pen_color = 9;
  object->m_layer = "L9";
  return object;
}

// One object to clone, together with the class its clone must have, which need not be the class of
// the original.
struct CloneCase {
  const char* what;
  // Builds a new object on every call; the caller must delete it.
  std::function<CCommonGr*()> make;
  const CRuntimeClass* clone_class;
};

// The curve and the double line are expected to clone as plain CPolyLine3D; the other entries keep
// their own class. Vertex, rectangle and bitmap are not passed through Attributed.
std::vector<CloneCase> CloneCases() {
  return {
      {"vertex", [] { return new CVertex3D(1, 2, 3, 4); }, RUNTIME_CLASS(CVertex3D)},
      {"rect",
       [] {
         auto* r = new CRect3D;
         r->second = CVertex3D(5, 6, 7, 1);
         return r;
       },
       RUNTIME_CLASS(CRect3D)},
      {"point", [] { return Attributed(new CPoint3D(CCommonAttr(), CVertex3D(1, 2, 3, 1))); },
       RUNTIME_CLASS(CPoint3D)},
      {"polyline",
       [] {
         auto* p = Attributed(new CPolyLine3D(CFillAttr(), 1));
         p->AddVertex(new CVertex3D(1, 1, 1, 1));
         p->AddVertex(new CVertex3D(2, 2, 2, 0));
         p->m_brush_style = "B";
         return p;
       },
       RUNTIME_CLASS(CPolyLine3D)},
      {"curve",
       [] {
         auto* c = Attributed(new CCurve3D(CFillAttr(), 0, 1));
         c->AddVertex(new CVertex3D(3, 3, 3));
         return c;
       },
       RUNTIME_CLASS(CPolyLine3D)},
      {"double line", [] { return Attributed(new CDoublePolyLine3D); }, RUNTIME_CLASS(CPolyLine3D)},
      {"arc",
       [] {
         auto* a = Attributed(new CArc3D);
         a->SetEllipticalArc(CVertex3D(1, 2, 3), 4, 2, 0.1, 0.2, 0.3);
         return a;
       },
       RUNTIME_CLASS(CArc3D)},
      {"text",
       [] { return Attributed(new CText3D(CCommonAttr(), CVertex3D(1, 1, 0), "t", "f", 0.1, 2, 3, 1, 0, 1)); },
       RUNTIME_CLASS(CText3D)},
      {"insert", [] { return Attributed(new CInsert3D(CFillAttr(), "B", CMatrixHolder())); },
       RUNTIME_CLASS(CInsert3D)},
      {"block", [] { return Attributed(new CBlock3D(CFillAttr(), "B", CVertex3D(1, 2, 3))); },
       RUNTIME_CLASS(CBlock3D)},
      {"group",
       [] {
         auto* g = Attributed(new CGroup3D);
         g->AddMember(new CVertex3D(1, 2, 3));
         return g;
       },
       RUNTIME_CLASS(CGroup3D)},
      {"layer", [] { return Attributed(new CLayer3D); }, RUNTIME_CLASS(CLayer3D)},
      {"bitmap", [] { return new CBitmap3D; }, RUNTIME_CLASS(CBitmap3D)},
      {"dimension",
       [] {
         auto* d = Attributed(new CDimension3D);
         d->m_third = CVertex3D(1, 2, 3);
         d->m_font = "Arial";
         d->m_text_height = 2.5;
         return d;
       },
       RUNTIME_CLASS(CDimension3D)},
  };
}

TEST(ModelCloneTest, NewInstanceThenAssignForEveryClass) {
  for (const CloneCase& c : CloneCases()) {
    SCOPED_TRACE(c.what);
    // Held and deleted through the common base class, whatever the concrete type.
    std::unique_ptr<CCommonGr> original(c.make());
    ASSERT_TRUE(original->IsKindOf(RUNTIME_CLASS(CCommonGr)));
    std::unique_ptr<CCommonGr> clone(CloneModel(*original));
    ASSERT_NE(clone.get(), original.get());
    EXPECT_EQ(clone->GetRuntimeClass(), c.clone_class);
    // The graphic kind must survive even where the class changes, as when a curve becomes a
    // polyline.
    EXPECT_EQ(clone->GetGraphicKind(), original->GetGraphicKind());
    // Done after the clone was taken and before the values are read, so the checks below cover
    // both the copy and an original assigned to itself.
    original->Assign(*original);
    CCommonAttr* oa = original->GetAttributes();
    CCommonAttr* ca = clone->GetAttributes();
    // Layer objects are left out of the attribute comparison; for the others a record in the
    // original requires one in the clone.
    if (oa && c.clone_class != RUNTIME_CLASS(CLayer3D)) {
      ASSERT_NE(ca, nullptr);
      EXPECT_EQ(ca->m_pen_color, 9);
      EXPECT_STREQ(ca->m_layer, "L9");
      ASSERT_EQ(ca->m_dash_count, 3);
      // Equal contents are not enough: the array and the matrix must be separate, because each
      // object releases its own.
      EXPECT_NE(ca->m_dash, oa->m_dash);
      EXPECT_NE(ca->GetMatrix(), oa->GetMatrix());
      EXPECT_EQ(MatrixGetElement(ca->GetMatrix(), 3, 1), 2.0);
      EXPECT_EQ(oa->m_dash[2], 3.0) << "self-assignment kept the values";
    }
    if (auto* p = dynamic_cast<CPolyLine3D*>(original.get())) {
      auto* q = dynamic_cast<CPolyLine3D*>(clone.get());
      ASSERT_EQ(q->VertexCount(), p->VertexCount());
      for (int i = 0; i < p->VertexCount(); ++i) {
        // Vertices are copied one by one, not shared, and keep their order and flags.
        EXPECT_NE(q->Vertex(i), p->Vertex(i));
        EXPECT_EQ(q->Vertex(i)->flag, p->Vertex(i)->flag);
      }
      EXPECT_EQ(q->m_closed, p->m_closed);
    }
    if (auto* v = dynamic_cast<CVertex3D*>(original.get())) {
      EXPECT_EQ(static_cast<CVertex3D*>(clone.get())->flag, v->flag);
    }
    if (auto* d = dynamic_cast<CDimension3D*>(original.get())) {
      auto* e = static_cast<CDimension3D*>(clone.get());
      EXPECT_EQ(e->m_third.z, d->m_third.z);
      EXPECT_STREQ(e->m_font, "Arial");
      EXPECT_EQ(e->m_text_height, 2.5);
    }
  }
}

TEST(ModelCloneTest, DeletionThroughTheAttributeRecord) {
  for (const CloneCase& c : CloneCases()) {
    CCommonGr* object = c.make();
    // Deleting through the attribute pointer needs a virtual destructor to reach the rest of the
    // object. The object pointer is dangling afterwards, so objects without a record take the
    // other branch and are deleted directly.
    if (CCommonAttr* a = object->GetAttributes()) {
      delete a;  // the whole object goes (clean under the address sanitizer)
    } else {
      delete object;
    }
  }
}

TEST(ModelVertexTest, SumsAndDifferencesClearTheFlag) {
  // Both operands carry non-zero flags (7 and 9), so a flag of 0 in each result shows that none
  // was carried over or combined.
  const CVertex3D a(1, 2, 3, 7), b(10, 20, 30, 9);
  const CVertex3D s = a + b, d = a - b, n = -a;
  EXPECT_EQ(s.x, 11.0);
  EXPECT_EQ(d.z, -27.0);
  EXPECT_EQ(n.y, -2.0);
  EXPECT_EQ(s.flag, 0);
  EXPECT_EQ(d.flag, 0);
  EXPECT_EQ(n.flag, 0);
}

TEST(ModelBitmapTest, AssignKeepsTheTargetAndFailedPlacementRaisesOleError) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  // A movable block has no fixed address until it is locked, so it is locked for the fill and
  // unlocked before the handle is passed on.
  std::memset(GlobalLock(block), 0, 16);
  GlobalUnlock(block);
  CBitmap3D bad(block, CVertex3D(0, 0, 0), CVertex3D(10, 10, 0));
  CBitmap3D other;
  // Assign copies neither the handle nor the corner: the target keeps its null bitmap and x stays
  // 0 instead of becoming 10. Since a bitmap object frees its handle, sharing it would free the
  // block twice.
  other.Assign(bad);
  EXPECT_EQ(other.Bitmap(), nullptr);
  EXPECT_EQ(other.second.x, 0.0);
  Drawing d;
  for (CBitmap3D* b : {&bad, &other}) {
    // Both the object with a block and the one without must raise -32759 and leave the parent
    // empty.
    EXPECT_EQ(modeltest::RaisedCode([&] { b->CreateGraphic(d.app, d.Root(), d.drawing); }), -32759);
    EXPECT_EQ(d.Children(), 0);
  }
}

// The host's OLE handler as the application holds it: answers request 7
// with `answer` and records what it was given.
struct BitmapHandler : OleHandler {
  // Returned for each bitmap request: 1 accepts the picture, 0 makes the placement fail.
  int32_t answer = 1;
  int requests = 0;
  GraphicRecord* graphic = nullptr;
  void* picture = nullptr;
  BitmapHandler() {
    request = [](OleHandler* self, int32_t code, void* block) -> int32_t {
      // The lambda captures nothing and finds its counters through self, which is valid because
      // only BitmapHandler objects install it.
      auto* me = static_cast<BitmapHandler*>(self);
      // Requests with other codes are answered with 0 and not counted.
      if (code != OLE_REQUEST_BITMAP) return 0;
      ++me->requests;
      auto* r = static_cast<OleBitmapRequest*>(block);
      me->graphic = r->graphic;
      me->picture = r->picture;
      return me->answer;
    };
  }
};

TEST(ModelBitmapTest, PlacedThroughTheApplicationsOleHandler) {
  Drawing d;
  BitmapHandler handler;
  ASSERT_EQ(AppSetOleHandler(d.app, &handler), 1);
  EXPECT_EQ(AppGetOleHandler(d.app), &handler);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40);
  ASSERT_NE(block, nullptr);
  {
    // Opposite corners (2, 8) and (12, 2) give the centre ((2+12)/2, (8+2)/2) = (7, 5), the first
    // vertex of the frame checked below.
    CBitmap3D bitmap(block, CVertex3D(2, 8, 5), CVertex3D(12, 2, 5));
    GraphicRecord* g = bitmap.CreateGraphic(d.app, d.Root(), d.drawing);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_OLE);
    EXPECT_EQ(GraphicGetParent(g), d.Root());
    EXPECT_EQ(OleGraphicGetApp(g), d.app);
    EXPECT_EQ(handler.requests, 1);
    EXPECT_EQ(handler.graphic, g);
    EXPECT_EQ(handler.picture, static_cast<void*>(block)) << "the handle itself is handed over";
    // The frame: the centre, then top left, bottom left, bottom right, top right, top left; z not passed.
    EXPECT_EQ(modeltest::DumpVertices(g), "7,5,0- 2,8,0- 2,2,0+ 12,2,0+ 12,8,0+ 2,8,0+");
    EXPECT_EQ(d.Children(), 1);

    // A handler refusing the bitmap: -32759 and the parent without it.
    handler.answer = 0;
    // The same bitmap object is placed again; the count must stay at 1, the graphic from the first
    // placement.
    EXPECT_EQ(modeltest::RaisedCode([&] { bitmap.CreateGraphic(d.app, d.Root(), d.drawing); }), -32759);
    EXPECT_EQ(d.Children(), 1);
  }  // the model object frees its bitmap
  // The handler is a local destroyed before the drawing, so it is taken out first and the
  // application is not left with a dangling pointer.
  EXPECT_EQ(AppSetOleHandler(d.app, nullptr), 1);
  int not_an_app = 0;
  // A pointer that is no application record is refused with 0, and a null application yields a
  // null handler.
  EXPECT_EQ(AppSetOleHandler(reinterpret_cast<AppRecord*>(&not_an_app), &handler), 0);
  EXPECT_EQ(AppGetOleHandler(nullptr), nullptr);
}

// For each object, the first engine allocation is made to fail, then the second, and so on up to
// the fortieth, so every early stopping point in CreateGraphic is visited. After a reported
// failure the drawing and the engine's block count must be as they were before the call.
TEST(ModelFailureTest, EngineAllocationFailingPartWay) {
  struct Case {
    const char* what;
    std::function<CCommonGr*()> make;
  } cases[] = {
      {"polyline",
       [] {
         auto* p = new CPolyLine3D(CFillAttr(), 1);
         // A layer name not yet in the drawing adds the making of a layer to the steps that can
         // fail.
         p->m_layer = "NEW LAYER";
         for (int i = 0; i < 5; ++i) p->AddVertex(new CVertex3D(i, i * i, 0));
         return p;
       }},
      {"point", [] { return new CPoint3D(CCommonAttr(), CVertex3D(1, 2, 3)); }},
      {"circle",
       [] {
         auto* a = new CArc3D;
         a->SetCircle(CVertex3D(1, 1, 0), 3);
         a->m_full_turn = 1;
         return a;
       }},
      {"pie",
       [] {
         auto* a = new CArc3D;
         a->SetArc(CVertex3D(1, 1, 0), 3, 0, 2);
         // With a brush style set, the arc from 0 to 2 is used as the filled "pie" case.
         a->m_brush_style = "X";
         return a;
       }},
      {"text", [] { return new CText3D(CCommonAttr(), CVertex3D(1, 1, 0), "abc", "", 0, 2, 3, 0, 0, 2); }},
      {"dimension",
       [] {
         auto* d = new CDimension3D;
         d->m_layer = "DIM LAYER";
         d->m_second = CVertex3D(10, 0, 0);
         d->m_third = CVertex3D(5, 3, 0);
         return d;
       }},
      {"group",
       [] {
         auto* g = new CGroup3D;
         auto* p = new CPolyLine3D;
         p->AddVertex(new CVertex3D(0, 0, 0));
         p->AddVertex(new CVertex3D(1, 0, 0));
         g->AddMember(p);
         return g;
       }},
  };
  // One drawing serves all rounds, so graphics from successful rounds pile up; that is why the
  // child count is taken anew in each round.
  Drawing d;
  for (const Case& c : cases) {
    int raised = 0;
    for (int n = 1; n <= 40; ++n) {
      SCOPED_TRACE(std::string(c.what) + " failing allocation " + std::to_string(n));
      const int before = d.Children();
      std::unique_ptr<CCommonGr> object(c.make());
      GraphicRecord* made = nullptr;
      bool memory = false;
      int32_t code = 0;
      const int64_t live = MODLXTestLiveBlocks();
      // Armed only after the model object is built and the live blocks are counted, so that n
      // counts from the start of CreateGraphic.
      MODLXTestFailAllocation(n);
      try {
        made = object->CreateGraphic(d.app, d.Root(), d.drawing);
      } catch (CMemoryException* e) {
        memory = true;
        e->Delete();
      } catch (CExceptionQvw* e) {
        code = e->GetCode();
        e->Delete();
      }
      // Disarmed before the checks, so that a failure still pending cannot strike a later engine
      // call.
      MODLXTestFailAllocation(0);
      if (memory || code) {
        EXPECT_TRUE(memory || code == -32760) << code;
        EXPECT_EQ(d.Children(), before) << "nothing left in the parent";
        EXPECT_EQ(MODLXTestLiveBlocks(), live) << "no engine block left over";
        ++raised;
        continue;
      }
      // The failure fell on a call that reports nothing, or past the last allocation.
      EXPECT_NE(made, nullptr);
    }
    // At least one round must have raised, otherwise the clean-up checks above were never reached
    // for this object.
    EXPECT_GT(raised, 0) << c.what;
  }
}

}  // namespace
