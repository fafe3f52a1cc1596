// A client-mode application with one drawing, its root's Graphics
// collection, casts between the server's interfaces, a recording table of
// drawing commands and calls by name through IDispatch.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "bounding_box.h"
#include "graphic_object.h"
#include "graphics_collection.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "modlx/undo.h"
#include "server_fixture.h"
#include "vertex_object.h"

namespace norvaxtest {

// These casts neither check the object nor add a reference. The caller must know which interface
// the pointer really has and still owns the one reference it came with. This one takes two steps,
// through the global IGraphic, down to the norvax interface.
inline norvax::IGraphic* AsGraphic(IDispatch* d) { return static_cast<norvax::IGraphic*>(static_cast<::IGraphic*>(d)); }
inline norvax::IGraphics* AsGraphics(IDispatch* d) { return static_cast<norvax::IGraphics*>(d); }
inline norvax::IVertices* AsVertices(IDispatch* d) { return static_cast<norvax::IVertices*>(d); }
inline norvax::IVertex* AsVertex(IDispatch* d) { return static_cast<norvax::IVertex*>(d); }
inline norvax::IBoundingBox* AsBox(IDispatch* d) { return static_cast<norvax::IBoundingBox*>(d); }

inline VARIANT Long(int32_t v) {
  VARIANT x{};
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}
inline VARIANT Double(double v) {
  VARIANT x{};
  x.vt = VT_R8;
  x.dblVal = v;
  return x;
}
inline VARIANT Bool(bool v) {
  VARIANT x{};
  x.vt = VT_BOOL;
  // Automation's true is -1 with all bits set, not 1, so the bool is translated rather than
  // assigned.
  x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return x;
}
inline VARIANT Empty() { return VARIANT{}; }

// One recorded command call: its name and its numeric arguments in order
// (doubles as they are, integers as doubles, a graphic as its handle).
struct CommandCall {
  std::string name;
  std::vector<double> args;
  GraphicRecord* parent = nullptr;
  std::u16string text;
};
// A static inside an inline function is one object for the whole program, so the recorder and the
// tests see the same list. It grows until someone clears it, which GraphicsApp::SetUp does before
// each test.
inline std::vector<CommandCall>& Calls() {
  static std::vector<CommandCall> calls;
  return calls;
}
// What a recorded command answers (S_OK: the real command's answer).
inline HRESULT& ForcedResult() {
  static HRESULT result = S_OK;
  return result;
}

// Each real command is a template argument of its own, so each gets its own name and its own Call.
// The specialization below reads the parameter types from the function pointer, which gives Call
// the same signature as the command and lets it fit the same slot in the table.
template <auto Real>
struct Recorder;
template <class... A, HRESULT (*Real)(A...)>
struct Recorder<Real> {
  static inline const char* name = "";
  static HRESULT Call(A... a) {
    CommandCall call;
    call.name = name;
    (Note(&call, a), ...);
    // Recorded before the forced result is looked at, so a call that is made to fail still shows
    // up in the list, although the real command never ran.
    Calls().push_back(call);
    if (FAILED(ForcedResult())) return ForcedResult();
    return Real(a...);
  }
  // The choice is made by exact type at compile time. An argument of a type not named here is
  // dropped silently, so positions in args count only the recorded arguments, not the command's
  // parameters.
  template <class T>
  static void Note(CommandCall* call, T v) {
    if constexpr (std::is_same_v<T, double>) {
      call->args.push_back(v);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      call->args.push_back(static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, const DwgContext*>) {
      call->parent = v ? v->parent : nullptr;
    } else if constexpr (std::is_same_v<T, GraphicRecord*>) {
      call->args.push_back(static_cast<double>(HandleFromGraphic(v)));
    } else if constexpr (std::is_same_v<T, const BSTR*>) {
      // The characters are copied because the BSTR belongs to the caller and may be freed before
      // the test looks. A second text argument would replace the first.
      if (v && *v) call->text = *v;
    }
  }
};

// Expands to one expression that names the recorder after the function and puts its Call into the
// slot. It needs a local table called c where it is used.
#define NORVAXTEST_RECORD(slot, fn) \
  (Recorder<&fn>::name = #fn, c.slot = &Recorder<&fn>::Call)

// The table starts as a copy of the real one, so a slot not listed here keeps working but leaves
// no record.
inline norvax::DrawingCommands RecordingCommands() {
  norvax::DrawingCommands c = norvax::RealDrawingCommands();
  NORVAXTEST_RECORD(construction_angular_line, DwgConstructionAngularLine);
  NORVAXTEST_RECORD(construction_horizontal_line, DwgConstructionHorizontalLine);
  NORVAXTEST_RECORD(construction_vertical_line, DwgConstructionVerticalLine);
  NORVAXTEST_RECORD(construction_center_and_point, DwgConstructionCenterAndPoint);
  NORVAXTEST_RECORD(construction_double_point, DwgConstructionDoublePoint);
  NORVAXTEST_RECORD(construction_triple_point, DwgConstructionTriplePoint);
  NORVAXTEST_RECORD(dot, DwgDot);
  NORVAXTEST_RECORD(star, DwgStar);
  NORVAXTEST_RECORD(square, DwgSquare);
  NORVAXTEST_RECORD(cross, DwgCross);
  // The recorded name is that of the function, not of the slot, so a call through circle_marker
  // appears as DwgCircle.
  NORVAXTEST_RECORD(circle_marker, DwgCircle);
  NORVAXTEST_RECORD(line_single, DwgLineSingle);
  NORVAXTEST_RECORD(line_polygon, DwgLinePolygon);
  NORVAXTEST_RECORD(line_rectangle, DwgLineRectangle);
  NORVAXTEST_RECORD(line_rotated_rectangle, DwgLineRotatedRectangle);
  NORVAXTEST_RECORD(line_perpendicular, DwgLinePerpendicular);
  NORVAXTEST_RECORD(line_parallel, DwgLineParallel);
  NORVAXTEST_RECORD(line_multiline, DwgLineMultiline);
  NORVAXTEST_RECORD(line_irregular_polygon, DwgLineIrregularPolygon);
  NORVAXTEST_RECORD(curve_bezier, DwgCurveBezier);
  NORVAXTEST_RECORD(curve_spline, DwgCurveSpline);
  NORVAXTEST_RECORD(circle_center_and_point, DwgCircleCenterAndPoint);
  NORVAXTEST_RECORD(circle_double_point, DwgCircleDoublePoint);
  NORVAXTEST_RECORD(circle_triple_point, DwgCircleTriplePoint);
  NORVAXTEST_RECORD(ellipse_double_point, DwgEllipseDoublePoint);
  NORVAXTEST_RECORD(ellipse_rotated, DwgEllipseRotated);
  NORVAXTEST_RECORD(ellipse_fixed_ratio, DwgEllipseFixedRatio);
  NORVAXTEST_RECORD(arc_center_and_point, DwgArcCenterAndPoint);
  NORVAXTEST_RECORD(arc_double_point, DwgArcDoublePoint);
  NORVAXTEST_RECORD(arc_triple_point, DwgArcTriplePoint);
  NORVAXTEST_RECORD(arc_elliptical, DwgArcElliptical);
  NORVAXTEST_RECORD(arc_rotated_elliptical, DwgArcRotatedElliptical);
  NORVAXTEST_RECORD(arc_elliptical_fixed_ratio, DwgArcEllipticalFixedRatio);
  NORVAXTEST_RECORD(text, DwgText);
  NORVAXTEST_RECORD(graphic_close, DwgGraphicClose);
  return c;
}
#undef NORVAXTEST_RECORD

// A drawing with its root's Graphics; the command table records calls.
class GraphicsApp : public ClientApp {
 protected:
  // The old table is saved before the drawing is made, so that TearDown can put it back. If an
  // ASSERT leaves early, the pointers not yet set are still null and TearDown skips them.
  void SetUp() override {
    ClientApp::SetUp();
    saved_ = norvax::SetDrawingCommands(RecordingCommands());
    Calls().clear();
    ForcedResult() = S_OK;
    drawing_ = AddDrawing();
    ASSERT_NE(drawing_, nullptr);
    IDispatch* g = nullptr;
    ASSERT_EQ(drawing_->get_Graphics(&g), S_OK);
    graphics_ = AsGraphics(g);
    LONG h = 0;
    drawing_->get__Handle(&h);
    // Automation carries the handle as a signed LONG; the cast restores the unsigned value that
    // the engine looks up.
    engine_drawing_ = DrawingFromHandle(static_cast<uint32_t>(h));
  }
  void TearDown() override {
    if (graphics_) graphics_->Release();
    if (drawing_) drawing_->Release();
    // The command table and the forced result outlive the fixture object, so both are reset here
    // or they would affect the next test.
    norvax::SetDrawingCommands(saved_);
    ForcedResult() = S_OK;
    ClientApp::TearDown();
  }
  // A line on the drawing (one reference).
  norvax::IGraphic* Line(double x0, double y0, double x1, double y1, norvax::IGraphics* into = nullptr) {
    // Without into the line goes into the root's collection. A failed call gives null, so callers
    // should check before using the result.
    IDispatch* made = nullptr;
    EXPECT_EQ((into ? into : graphics_)->AddLineSingle(x0, y0, 0, x1, y1, 0, &made), S_OK);
    return made ? AsGraphic(made) : nullptr;
  }
  norvax::IGraphics* ChildrenOf(norvax::IGraphic* g) {
    IDispatch* d = nullptr;
    EXPECT_EQ(g->get_Graphics(&d), S_OK);
    return AsGraphics(d);
  }
  norvax::IVertices* VerticesOf(norvax::IGraphic* g) {
    IDispatch* d = nullptr;
    EXPECT_EQ(g->get_Vertices(&d), S_OK);
    return AsVertices(d);
  }
  LONG Count(norvax::IGraphics* g = nullptr) {
    LONG n = -1;
    EXPECT_EQ((g ? g : graphics_)->get_Count(&n), S_OK);
    return n;
  }
  // Goes from the automation object to the engine's record by way of the handle, and gives null
  // when the object can no longer supply one.
  GraphicRecord* EngineOf(norvax::IGraphic* g) {
    LONG h = 0;
    return SUCCEEDED(g->get__Handle(&h)) ? GraphicFromHandle(static_cast<uint32_t>(h)) : nullptr;
  }
  GraphicRecord* Root() { return DrawingGetRootGraphic(engine_drawing_); }
  // Deletes the graphic as the engine does for good: out of its parent and
  // the undo ring, then disposed (its object empties).
  void DisposeGraphic(norvax::IGraphic* object) {
    // The record is fetched first, because the object loses it at the end. ASSERT_NE leaves only
    // this helper, so the calling test carries on after a failure.
    GraphicRecord* g = EngineOf(object);
    ASSERT_NE(g, nullptr);
    if (GraphicRecord* parent = GraphicGetParent(g)) GraphicDelete(parent, g);
    UndoForgetGraphic(engine_drawing_, g);
    GraphicDispose(&g);
  }

  norvax::DrawingCommands saved_{};
  norvax::IDrawing* drawing_ = nullptr;
  norvax::IGraphics* graphics_ = nullptr;
  // Borrowed from the engine by handle; unlike the two interface pointers above, it is not
  // released.
  DrawingRecord* engine_drawing_ = nullptr;
};

// Calls a member by name through IDispatch with arguments in order (given
// in reading order; DISPPARAMS takes them reversed).
inline HRESULT CallByName(IDispatch* object, const char* name, std::vector<VARIANT> args, VARIANT* result,
                          WORD flags = DISPATCH_METHOD) {
  // Each char is widened as it stands, which is right for plain ASCII member names only. The
  // string must live until GetIDsOfNames returns, since names points into it.
  std::u16string n(name, name + std::char_traits<char>::length(name));
  LPOLESTR names[] = {n.data()};
  DISPID id = 0;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  if (FAILED(hr)) return hr;
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  DISPID put = DISPID_PROPERTYPUT;
  // A property put needs its new value marked as a named argument. Named arguments come first in
  // the reversed array, so the value has to be last in args: {index, value} becomes {value,
  // index}.
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  // The arguments are only lent to Invoke; texts and objects in args still belong to the caller,
  // who clears them.
  return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

}  // namespace norvaxtest
