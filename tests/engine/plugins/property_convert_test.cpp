// The value conversions of graphic properties: the conversion matrix
// between the numeric types (markers, ranges, sign extension), text, R4
// through the automation rules, and VARIANTs.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "modlx40.h"
#include "ole/ole.h"
#include "plugins/property.h"

namespace {

namespace props = qv::engine::properties;

// A raw value of any numeric type, built from bits or a double.
struct Raw {
  VARTYPE type;
  uint32_t bits;
  double real;
};
Raw Bits(VARTYPE t, uint32_t bits) { return {t, bits, 0}; }
Raw Real(double d) { return {VT_R8, 0, d}; }

void Store(const Raw& r, unsigned char* out) {
  std::memset(out, 0, 8);
  if (r.type == VT_R8) {
    std::memcpy(out, &r.real, 8);
  } else if (r.type == VT_R4) {
    auto f = static_cast<float>(r.real);
    std::memcpy(out, &f, 4);
  } else {
    std::memcpy(out, &r.bits, static_cast<size_t>(props::RawSize(r.type)));
  }
}

std::string Show(VARTYPE t, const unsigned char* raw) {
  char buf[64];
  if (t == VT_R8) {
    double d;
    std::memcpy(&d, raw, 8);
    std::snprintf(buf, sizeof buf, "R8 %.17g", d);
  } else {
    uint32_t bits = 0;
    std::memcpy(&bits, raw, static_cast<size_t>(props::RawSize(t)));
    std::snprintf(buf, sizeof buf, "%u:0x%X", static_cast<unsigned>(t), static_cast<unsigned>(bits));
  }
  return buf;
}

struct Case {
  Raw from;
  VARTYPE to;
  bool converts;
  Raw expect;  // the type of expect is `to`
};

// The matrix, row by row of its rules.
const Case kMatrix[] = {
    // 1. Markers become the destination's marker, for every pair.
    {Bits(VT_I2, 0x8000), VT_UI4, true, Bits(VT_UI4, 0xFFFFFFFF)},
    {Bits(VT_I2, 0x8000), VT_R8, true, Real(HUGE_VAL)},
    {Bits(VT_UI1, 0xFF), VT_UI2, true, Bits(VT_UI2, 0xFFFF)},
    {Bits(VT_I1, 0xFF), VT_I4, true, Bits(VT_I4, 0x80000000)},
    {Bits(VT_UI2, 0xFFFF), VT_I2, true, Bits(VT_I2, 0x8000)},
    {Bits(VT_UI4, 0xFFFFFFFF), VT_UI1, true, Bits(VT_UI1, 0xFF)},
    {Bits(VT_I4, 0x80000000), VT_BOOL, true, Bits(VT_BOOL, 2)},
    {Bits(VT_BOOL, 2), VT_I2, true, Bits(VT_I2, 0x8000)},
    {Real(HUGE_VAL), VT_UI2, true, Bits(VT_UI2, 0xFFFF)},
    {Real(HUGE_VAL), VT_I1, true, Bits(VT_I1, 0xFF)},
    // 2. The same type is copied.
    {Bits(VT_I2, 0x1234), VT_I2, true, Bits(VT_I2, 0x1234)},
    {Real(-2.5), VT_R8, true, Real(-2.5)},
    // 3. To UI1 and I1: below 256 as unsigned; reals 0 to 255, truncated.
    {Bits(VT_I4, 255), VT_UI1, true, Bits(VT_UI1, 255)},
    {Bits(VT_I4, 256), VT_UI1, false, {}},
    {Bits(VT_I4, 0xFFFFFFFE), VT_I1, false, {}},
    {Bits(VT_I2, 0xFFFE), VT_UI1, false, {}},  // -2 as its 16 bits
    {Bits(VT_UI2, 200), VT_I1, true, Bits(VT_I1, 200)},
    {Real(254.9), VT_UI1, true, Bits(VT_UI1, 254)},
    {Real(-0.5), VT_UI1, false, {}},
    {Real(255.5), VT_UI1, false, {}},
    // 4. To UI2 and I2: 16 bits as they are, 32-bit values up to 0xFFFF.
    {Bits(VT_I2, 0xFFFE), VT_UI2, true, Bits(VT_UI2, 0xFFFE)},
    {Bits(VT_UI2, 0x8001), VT_I2, true, Bits(VT_I2, 0x8001)},
    {Bits(VT_UI1, 0x80), VT_I2, true, Bits(VT_I2, 0x80)},
    {Bits(VT_I4, 0xFFFF), VT_I2, true, Bits(VT_I2, 0xFFFF)},
    {Bits(VT_I4, 0x10000), VT_UI2, false, {}},
    {Bits(VT_I4, 0xFFFFFFFF), VT_I2, false, {}},  // -1 taken as unsigned
    {Bits(VT_BOOL, 0xFFFFFFFF), VT_UI2, false, {}},
    {Real(65535.0), VT_UI2, true, Bits(VT_UI2, 0xFFFF)},
    {Real(1.9), VT_I2, true, Bits(VT_I2, 1)},
    {Real(-1.0), VT_UI2, false, {}},
    {Real(65536.0), VT_UI2, false, {}},
    // 5. To UI4: zero extension of UI2, sign extension of I2.
    {Bits(VT_UI2, 0x8000), VT_UI4, true, Bits(VT_UI4, 0x8000)},
    {Bits(VT_I2, 0xFFFE), VT_UI4, true, Bits(VT_UI4, 0xFFFFFFFE)},
    {Bits(VT_UI1, 0xFE), VT_UI4, true, Bits(VT_UI4, 0xFE)},
    {Bits(VT_I4, 0xFFFFFFFE), VT_UI4, true, Bits(VT_UI4, 0xFFFFFFFE)},
    {Bits(VT_BOOL, 0xFFFFFFFF), VT_UI4, true, Bits(VT_UI4, 0xFFFFFFFF)},
    {Real(4294967294.7), VT_UI4, true, Bits(VT_UI4, 4294967294u)},
    {Real(4294967296.0), VT_UI4, false, {}},
    {Real(-1.0), VT_UI4, false, {}},
    // 6. To I4 and BOOL: the same extensions; reals of magnitude up to
    // 2147483647, so a BOOL receives the number.
    {Bits(VT_I2, 0xFFFE), VT_I4, true, Bits(VT_I4, 0xFFFFFFFE)},
    {Bits(VT_UI2, 0xFFFE), VT_I4, true, Bits(VT_I4, 0xFFFE)},
    {Bits(VT_UI4, 0xFFFFFFFE), VT_I4, true, Bits(VT_I4, 0xFFFFFFFE)},
    {Bits(VT_I2, 0xFFFE), VT_BOOL, true, Bits(VT_BOOL, 0xFFFFFFFE)},
    {Bits(VT_UI1, 5), VT_BOOL, true, Bits(VT_BOOL, 5)},
    {Real(7.9), VT_BOOL, true, Bits(VT_BOOL, 7)},
    {Real(-2147483647.0), VT_I4, true, Bits(VT_I4, 0x80000001)},
    {Real(2147483648.0), VT_I4, false, {}},
    {Real(-2.9), VT_I4, true, Bits(VT_I4, 0xFFFFFFFE)},
    // 7. To R8: unsigned sources unsigned, I2, I4 and BOOL signed.
    {Bits(VT_UI4, 0xFFFFFFFE), VT_R8, true, Real(4294967294.0)},
    {Bits(VT_UI2, 0xFFFE), VT_R8, true, Real(65534.0)},
    {Bits(VT_I2, 0xFFFE), VT_R8, true, Real(-2.0)},
    {Bits(VT_I4, 0xFFFFFFFE), VT_R8, true, Real(-2.0)},
    {Bits(VT_BOOL, 0xFFFFFFFF), VT_R8, true, Real(-1.0)},
    {Bits(VT_UI1, 0xFE), VT_R8, true, Real(254.0)},
    {Bits(VT_I1, 0xFE), VT_R8, true, Real(254.0)},
};

TEST(PropertyConvertTest, TheMatrix) {
  for (const Case& c : kMatrix) {
    unsigned char src[8], dst[8], want[8];
    Store(c.from, src);
    std::memset(dst, 0xAB, sizeof dst);
    std::string label = Show(c.from.type, src) + " -> " + std::to_string(c.to);
    ASSERT_EQ(props::ConvertRaw(c.from.type, src, c.to, dst), c.converts) << label;
    if (!c.converts) {
      EXPECT_EQ(dst[0], 0xAB) << label << ": left unchanged";
      continue;
    }
    Raw expect = c.expect;
    expect.type = c.to;
    Store(expect, want);
    EXPECT_EQ(Show(c.to, dst), Show(c.to, want)) << label;
  }
}

TEST(PropertyConvertTest, MarkersAndEquality) {
  struct MarkerCase {
    VARTYPE type;
    Raw marker;
    Raw other;
  } cases[] = {
      {VT_I2, Bits(VT_I2, 0x8000), Bits(VT_I2, 0x7FFF)},
      {VT_I4, Bits(VT_I4, 0x80000000), Bits(VT_I4, 0)},
      {VT_R4, {VT_R4, 0, FLT_MAX}, {VT_R4, 0, 1e38}},
      {VT_R8, Real(HUGE_VAL), Real(1.0)},
      {VT_BOOL, Bits(VT_BOOL, 2), Bits(VT_BOOL, 0xFFFFFFFF)},
      {VT_I1, Bits(VT_I1, 0xFF), Bits(VT_I1, 0x7F)},
      {VT_UI1, Bits(VT_UI1, 0xFF), Bits(VT_UI1, 0xFE)},
      {VT_UI2, Bits(VT_UI2, 0xFFFF), Bits(VT_UI2, 0)},
      {VT_UI4, Bits(VT_UI4, 0xFFFFFFFF), Bits(VT_UI4, 0xFFFFFFFE)},
  };
  for (const auto& c : cases) {
    unsigned char marker[8], other[8], written[8] = {};
    Store(c.marker, marker);
    Store(c.other, other);
    EXPECT_TRUE(props::IsMarker(c.type, marker)) << c.type;
    EXPECT_FALSE(props::IsMarker(c.type, other)) << c.type;
    props::WriteMarker(c.type, written);
    EXPECT_TRUE(props::IsMarker(c.type, written)) << c.type;
    EXPECT_TRUE(props::RawEqual(c.type, marker, written)) << c.type;
    EXPECT_FALSE(props::RawEqual(c.type, marker, other)) << c.type;
  }
  // Types without marker never hold it and never compare equal.
  BSTR b = qv::ole::AnsiBstr("x");
  EXPECT_FALSE(props::IsMarker(VT_BSTR, &b));
  EXPECT_FALSE(props::RawEqual(VT_BSTR, &b, &b));
  SysFreeString(b);
  // Reals compare with the engine's tolerance.
  double x = 1.0, y = 1.0 + 1e-9;
  EXPECT_TRUE(props::RawEqual(VT_R8, &x, &y));
}

TEST(PropertyConvertTest, TextConvertsFromTextOnlyAndR4ThroughTheAutomationRules) {
  BSTR name = qv::ole::AnsiBstr("DASHED\xB0");
  BSTR copy = nullptr;
  ASSERT_TRUE(props::ConvertRaw(VT_BSTR, &name, VT_BSTR, &copy));
  EXPECT_NE(copy, name);
  EXPECT_EQ(qv::ole::AnsiFromBstr(copy), "DASHED\xB0");
  SysFreeString(copy);
  int32_t i4 = 5;
  BSTR untouched = nullptr;
  EXPECT_FALSE(props::ConvertRaw(VT_BSTR, &name, VT_I4, &i4));
  EXPECT_FALSE(props::ConvertRaw(VT_I4, &i4, VT_BSTR, &untouched));
  EXPECT_EQ(untouched, nullptr);
  SysFreeString(name);
  // R4 converts by the automation rules: rounding half to even.
  float f = 2.5f;
  int32_t out = 0;
  ASSERT_TRUE(props::ConvertRaw(VT_R4, &f, VT_I4, &out));
  EXPECT_EQ(out, 2);
  double d = 0.25;
  float g = 0;
  ASSERT_TRUE(props::ConvertRaw(VT_R8, &d, VT_R4, &g));
  EXPECT_EQ(g, 0.25f);
}

TEST(PropertyConvertTest, FromAVariant) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = -2;
  uint32_t ui4 = 0;
  ASSERT_EQ(GraphicGetPropertyConvertType(&v, VT_UI4, &ui4), 1);
  EXPECT_EQ(ui4, 0xFFFFFFFEu);
  // A VARIANT BOOL is 16 bits; raw it is 32.
  v.vt = VT_BOOL;
  v.boolVal = VARIANT_TRUE;
  int32_t wide = 0;
  ASSERT_EQ(GraphicGetPropertyConvertType(&v, VT_BOOL, &wide), 1);
  EXPECT_EQ(wide, -1);
  // Out of range: nothing written.
  v.vt = VT_R8;
  v.dblVal = -1.0;
  uint16_t ui2 = 7;
  EXPECT_EQ(GraphicGetPropertyConvertType(&v, VT_UI2, &ui2), 0);
  EXPECT_EQ(ui2, 7);
  // Reading into a VARIANT copies, a BSTR as a new copy.
  v.vt = VT_BSTR;
  v.bstrVal = qv::ole::AnsiBstr("Walls");
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(GraphicGetPropertyConvertType(&v, VT_VARIANT, &out), 1);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_NE(out.bstrVal, v.bstrVal);
  EXPECT_EQ(qv::ole::AnsiFromBstr(out.bstrVal), "Walls");
  BSTR text = nullptr;
  ASSERT_EQ(GraphicGetPropertyConvertType(&v, VT_BSTR, &text), 1);
  EXPECT_EQ(qv::ole::AnsiFromBstr(text), "Walls");
  EXPECT_EQ(GraphicGetPropertyConvertType(&v, VT_I4, &wide), 0);
  SysFreeString(text);
  VariantClear(&out);
  VariantClear(&v);
}

TEST(PropertyConvertTest, IntoAVariant) {
  // The destination's type field names the wanted type.
  VARIANT dst;
  VariantInit(&dst);
  dst.vt = VT_UI4;
  int16_t i2 = static_cast<int16_t>(0x8000);
  ASSERT_EQ(GraphicSetPropertyConvertType(VT_I2, &i2, &dst), 1);
  EXPECT_EQ(dst.vt, VT_UI4);
  EXPECT_EQ(dst.ulVal, 0xFFFFFFFFu);
  dst.vt = VT_BOOL;
  double seven = 7.0;
  ASSERT_EQ(GraphicSetPropertyConvertType(VT_R8, &seven, &dst), 1);
  EXPECT_EQ(dst.boolVal, 7);
  dst.vt = VT_UI2;
  double minus = -1.0;
  EXPECT_EQ(GraphicSetPropertyConvertType(VT_R8, &minus, &dst), 0);
  // Only a VARIANT source goes into a VARIANT.
  dst.vt = VT_VARIANT;
  int32_t i4 = 3;
  EXPECT_EQ(GraphicSetPropertyConvertType(VT_I4, &i4, &dst), 0);
  // A VARIANT source is copied for VT_VARIANT or its own type, else
  // converted by the automation rules.
  VARIANT src;
  VariantInit(&src);
  src.vt = VT_BSTR;
  // (VariantChangeType reads text as UTF-16, as automation clients pass it.)
  src.bstrVal = qv::ole::WideBstrFromAnsi("12");
  dst.vt = VT_VARIANT;
  ASSERT_EQ(GraphicSetPropertyConvertType(VT_VARIANT, &src, &dst), 1);
  EXPECT_EQ(dst.vt, VT_BSTR);
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(dst.bstrVal), "12");
  VariantClear(&dst);
  dst.vt = VT_I4;
  ASSERT_EQ(GraphicSetPropertyConvertType(VT_VARIANT, &src, &dst), 1);
  EXPECT_EQ(dst.vt, VT_I4);
  EXPECT_EQ(dst.lVal, 12);
  dst.vt = VT_BSTR;
  BSTR raw = qv::ole::AnsiBstr("Info text");
  ASSERT_EQ(GraphicSetPropertyConvertType(VT_BSTR, &raw, &dst), 1);
  EXPECT_EQ(qv::ole::AnsiFromBstr(dst.bstrVal), "Info text");
  EXPECT_NE(dst.bstrVal, raw);
  SysFreeString(raw);
  VariantClear(&dst);
  VariantClear(&src);
}

}  // namespace
