// Hostile values from a foreign file reach every create operation with a
// defined result: a graphic, a null, or -32760 from a refusing engine
// setter; never a crash.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "model_test_support.h"

namespace {

using modeltest::Drawing;

// Each value is used as coordinates, widths, sizes and angles alike, and its paired name as layer,
// line style, brush, text, font and block name, so that one pass exercises number and name
// handling together.
TEST(ModelBadValuesTest, EveryCreateOperationHasADefinedResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string long_name(255, 'N');
  struct Value {
    const char* what;
    double v;
    const char* name;
  } values[] = {{"nan", nan, "UNKNOWN NAME"}, {"inf", inf, ""},        {"-inf", -inf, long_name.c_str()},
                {"zero", 0.0, "0"},           {"negative", -5.0, "x"}, {"huge", 1e308, "CONTINUOUS"}};
  for (const Value& val : values) {
    SCOPED_TRACE(val.what);
    // A new drawing for each value keeps layers and styles made by one round from being found by
    // the next.
    Drawing d;
    CFillAttr f(CCommonAttr(1, val.name, val.v, val.name, 2, 1, 0, 0), val.name, 3, 1);
    std::vector<std::unique_ptr<CCommonGr>> objects;
    auto poly = std::make_unique<CPolyLine3D>(f, 1);
    poly->AddVertex(new CVertex3D(val.v, 0, val.v));
    poly->AddVertex(new CVertex3D(1, val.v, 0, 1));
    objects.push_back(std::move(poly));
    objects.push_back(std::make_unique<CPoint3D>(f, CVertex3D(val.v, val.v, val.v, 1)));
    auto arc = std::make_unique<CArc3D>(f, CVertex3D(val.v, 0, 0), CVertex3D(), CVertex3D(), val.v, -val.v, val.v,
                                        val.v, val.v, 0);
    // Setting the type directly sends the unusual centre, radii and angles through the rotated
    // elliptical arc.
    arc->m_arc_type = CArc3D::kRotatedEllipticalArc;
    objects.push_back(std::move(arc));
    auto circle = std::make_unique<CArc3D>();
    // Here the value is also the radius, so a full circle is tried with radius 0, -5, 1e308,
    // infinity and not-a-number.
    circle->SetCircle(CVertex3D(0, val.v, 0), val.v);
    circle->m_full_turn = 1;
    objects.push_back(std::move(circle));
    objects.push_back(std::make_unique<CText3D>(f, CVertex3D(val.v, 0, 0), val.name, val.name, val.v, val.v, val.v,
                                                static_cast<int16_t>(-1), 0, 1));
    objects.push_back(std::make_unique<CInsert3D>(f, val.name, CMatrixHolder()));
    auto group = std::make_unique<CGroup3D>();
    CMatrixHolder m;
    // Element (3, 0) is the x shift of the matrix, so the group is moved by the value under test.
    m.SetElement(val.v, 3, 0);
    group->SetMatrix(m.Get());
    objects.push_back(std::move(group));
    objects.push_back(std::make_unique<CLayer3D>(f));
    for (auto& object : objects) {
      // The class name in the trace tells which object failed, since all of them share the checks
      // below.
      SCOPED_TRACE(object->GetRuntimeClass()->m_lpszClassName);
      GraphicRecord* g = nullptr;
      // If CreateGraphic raises, the assignment never happens and g stays null, so the parent
      // check is skipped.
      const int32_t code = modeltest::RaisedCode([&] { g = object->CreateGraphic(d.app, d.Root(), d.drawing); });
      EXPECT_TRUE(code == 0 || code == -32760) << code;
      // A null result without an exception is accepted too; a graphic that is returned must
      // already hang under the root.
      if (g) {
        EXPECT_EQ(GraphicGetParent(g), d.Root());
      }
    }
  }
}

}  // namespace
