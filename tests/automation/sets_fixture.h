// A client-mode drawing for the tests of graphic sets, the Selection and the
// query sets: graphics made straight in the engine under the drawing's root
// (or under another graphic), their Graphic objects, the drawing's
// GraphicSets and Selection, and the thread's error information.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphic_object.h"
#include "graphic_sets.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "selection.h"
#include "server_fixture.h"

namespace norvaxtest {

inline VARIANT IntArg(LONG value, VARTYPE vt = VT_I4) {
  VARIANT v{};
  v.vt = vt;
  if (vt == VT_I2) v.iVal = static_cast<SHORT>(value);
  else v.lVal = value;
  return v;
}
inline VARIANT RealArg(double value) {
  VARIANT v{};
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}
inline VARIANT BoolArg(bool value) {
  VARIANT v{};
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
// A VT_BSTR argument that frees itself.
struct TextArg {
  explicit TextArg(const char* text) {
    v.vt = VT_BSTR;
    v.bstrVal = qv::ole::WideBstrFromAnsi(text);
  }
  ~TextArg() { VariantClear(&v); }
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;
  VARIANT v{};
};

// Clears the thread's error information (before a call that must not set
// any).
inline void ClearErrorInfo() { SetErrorInfo(0, nullptr); }

class DrawingFixture : public ClientApp {
 protected:
  void SetUp() override {
    ClientApp::SetUp();
    drawing_ = AddDrawing();
    ASSERT_NE(drawing_, nullptr);
    object_drawing_ = static_cast<norvax::DrawingObject*>(drawing_);
    ASSERT_EQ(object_drawing_->GetRootGraphic(&root_), S_OK);
  }
  void TearDown() override {
    if (drawing_) drawing_->Release();
    ClientApp::TearDown();
  }
  DrawingRecord* EngineDrawing() { return object_drawing_->Engine(); }

  // A new vertex graphic appended to `parent` (the root when null).
  GraphicRecord* NewChild(GraphicRecord* parent = nullptr, uint16_t layer = 0) {
    GraphicRecord* g = GraphicNewEx(Engine(), 0, 11, nullptr, 0);
    EXPECT_NE(g, nullptr);
    if (layer) GraphicSetLayer(g, static_cast<int16_t>(layer));
    GraphicAdd(parent ? parent : root_, g);
    return g;
  }
  static void AddPoint(GraphicRecord* g, double x, double y) {
    VertexRecord* v = VertexNewEx(x, y, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
  }
  static GraphicRecord* Named(GraphicRecord* g, const char* name) {
    GraphicSetInfoString(g, name);
    return g;
  }
  // The graphic's Graphic object as IDispatch (one reference).
  IDispatch* ObjectOf(GraphicRecord* g) {
    IDispatch* d = nullptr;
    EXPECT_EQ(norvax::GetGraphicDispatch(g, &d, true, object_), S_OK);
    return d;
  }
  // The engine graphic of an object that answers IGraphic.
  static GraphicRecord* HandleOf(IDispatch* d) {
    GraphicRecord* g = nullptr;
    EXPECT_EQ(norvax::GetGraphicHandle(d, &g), S_OK);
    return g;
  }
  // The Graphic object's Name.
  static std::string NameOf(IDispatch* d) {
    void* g = nullptr;
    EXPECT_EQ(d->QueryInterface(IID_IGraphic, &g), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(static_cast<::IGraphic*>(g)->get_Name(&name), S_OK);
    static_cast<::IGraphic*>(g)->Release();
    return Take(name);
  }
  norvax::IGraphicSets* Sets() {
    IDispatch* d = nullptr;
    EXPECT_EQ(drawing_->get_GraphicSets(&d), S_OK);
    void* sets = nullptr;
    EXPECT_EQ(d->QueryInterface(norvax::IID_IGraphicSets, &sets), S_OK);
    d->Release();
    return static_cast<norvax::IGraphicSets*>(sets);
  }
  norvax::ISelection* Selection() {
    IDispatch* d = nullptr;
    EXPECT_EQ(drawing_->get_Selection(&d), S_OK);
    void* s = nullptr;
    EXPECT_EQ(d->QueryInterface(norvax::IID_ISelection, &s), S_OK);
    d->Release();
    return static_cast<norvax::ISelection*>(s);
  }
  LONG SetCount() {
    norvax::IGraphicSets* sets = Sets();
    LONG n = -1;
    EXPECT_EQ(sets->get_Count(&n), S_OK);
    sets->Release();
    return n;
  }

  norvax::IDrawing* drawing_ = nullptr;
  norvax::DrawingObject* object_drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
};

}  // namespace norvaxtest
