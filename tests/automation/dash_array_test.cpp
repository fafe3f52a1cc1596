// Dash arrays: a client's array of any shape read for a new line style,
// never past its data.
#include <gtest/gtest.h>

#include <vector>

#include "dash_array.h"
#include "server_fixture.h"
#include "ole/safearray.h"

namespace {

using norvax::DashList;
using norvax::ReadDashes;

// A VT_R8 array of the values with the given first-dimension lower bound
// and, for more dimensions, further element counts.
SAFEARRAY* Doubles(const std::vector<double>& values, LONG lower, std::vector<ULONG> more = {}) {
  // The first count stays 0 until the product of the further counts is known.
  std::vector<SAFEARRAYBOUND> bounds{{0, lower}};
  ULONG rest = 1;
  for (ULONG n : more) {
    bounds.push_back({n, 0});
    rest *= n;
  }
  // The first dimension gets what the further ones leave: six values with {2} give 6 / 2 = 3,
  // twenty give 10. A further count of 0 makes rest 0, so the division is skipped and the plain
  // value count stands.
  bounds[0].cElements = rest ? static_cast<ULONG>(values.size()) / rest : static_cast<ULONG>(values.size());
  SAFEARRAY* a = SafeArrayCreate(VT_R8, static_cast<UINT>(bounds.size()), bounds.data());
  void* data = nullptr;
  if (a && SafeArrayAccessData(a, &data) == S_OK) {
    const size_t total = rest ? values.size() : 0;
    for (size_t i = 0; i < total; ++i) static_cast<double*>(data)[i] = values[i];
    SafeArrayUnaccessData(a);
  }
  return a;
}

// The VARIANT borrows the array; the test destroys the arrays itself at its end, so this VARIANT
// must not be cleared. The type is not checked against the array, which lets a case tag longs or
// VARIANTs as doubles.
VARIANT ArrayVariant(SAFEARRAY* a, VARTYPE vt = VT_ARRAY | VT_R8) {
  VARIANT v{};
  v.vt = vt;
  v.parray = a;
  return v;
}

std::vector<double> Read(const DashList& d) { return std::vector<double>(d.items, d.items + d.count); }

TEST(DashArray, ArraysOfEveryShape) {
  const std::vector<double> ten{1, -2, 3, -4, 5, -6, 7, -8, 9, -10};
  const std::vector<double> first8(ten.begin(), ten.begin() + 8);
  SAFEARRAY* three = Doubles({0.5, -0.25, 0.125}, 0);
  SAFEARRAY* tens = Doubles(ten, 0);
  SAFEARRAY* from5 = Doubles({0.5, -0.25}, 5);
  SAFEARRAY* negative = Doubles({2, -1}, -3);
  SAFEARRAY* empty = SafeArrayCreateVector(VT_R8, 0, 0);
  // 3 by 2: the first dimension's three values lead the data.
  SAFEARRAY* two_d = Doubles({1, 2, 3, 4, 5, 6}, 1, {2});
  SAFEARRAY* wide_2d = Doubles(std::vector<double>(20, 1.5), 0, {2});
  // Three by zero makes 3 * 0 = 0 elements: the first dimension alone looks filled, yet there is
  // nothing to read.
  SAFEARRAYBOUND hollow[2] = {{3, 0}, {0, 0}};
  SAFEARRAY* no_data = SafeArrayCreate(VT_R8, 2, hollow);
  SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  // Two 4-byte longs fill 8 bytes while two doubles need 16, so a reader that went by the tag
  // alone would run past the data.
  SAFEARRAY* longs = SafeArrayCreateVector(VT_I4, 0, 2);
  SAFEARRAY* held = three;

  VARIANT by_ref{};
  by_ref.vt = VT_BYREF | VT_ARRAY | VT_R8;
  by_ref.pparray = &held;
  VARIANT null_ref = by_ref;
  null_ref.pparray = nullptr;
  VARIANT inner = ArrayVariant(from5);
  VARIANT variant_ref{};
  variant_ref.vt = VT_BYREF | VT_VARIANT;
  variant_ref.pvarVal = &inner;
  VARIANT loop{};
  loop.vt = VT_BYREF | VT_VARIANT;
  // The table holds a copy of loop that points at this VARIANT, which points at itself, so
  // following references without a limit would not end.
  loop.pvarVal = &loop;
  VARIANT number{};
  number.vt = VT_R8;
  number.dblVal = 0.5;

  struct Case {
    const char* what;
    VARIANT dashes;
    HRESULT result;
    std::vector<double> values;
  } cases[] = {
      {"three", ArrayVariant(three), S_OK, {0.5, -0.25, 0.125}},
      {"ten keep eight", ArrayVariant(tens), S_OK, first8},
      {"lower bound 5", ArrayVariant(from5), S_OK, {0.5, -0.25}},
      {"lower bound -3", ArrayVariant(negative), S_OK, {2, -1}},
      {"by reference", by_ref, S_OK, {0.5, -0.25, 0.125}},
      {"through a VARIANT reference", variant_ref, S_OK, {0.5, -0.25}},
      {"two dimensions", ArrayVariant(two_d), S_OK, {1, 2, 3}},
      {"two dimensions, ten wide", ArrayVariant(wide_2d), S_OK, std::vector<double>(8, 1.5)},
      {"empty", ArrayVariant(empty), DISP_E_TYPEMISMATCH, {}},
      {"an empty second dimension", ArrayVariant(no_data), DISP_E_TYPEMISMATCH, {}},
      {"VARIANT elements", ArrayVariant(variants, VT_ARRAY | VT_VARIANT), DISP_E_TYPEMISMATCH, {}},
      {"VARIANT elements tagged as doubles", ArrayVariant(variants), DISP_E_TYPEMISMATCH, {}},
      {"longs tagged as doubles", ArrayVariant(longs), DISP_E_TYPEMISMATCH, {}},
      {"no array", ArrayVariant(nullptr), DISP_E_TYPEMISMATCH, {}},
      {"a null reference", null_ref, DISP_E_TYPEMISMATCH, {}},
      {"a reference to itself", loop, DISP_E_TYPEMISMATCH, {}},
      {"a single number", number, DISP_E_TYPEMISMATCH, {}},
      {"missing", norvaxtest::Missing(), DISP_E_TYPEMISMATCH, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DashList got;
    // The failing cases expect no values, so ReadDashes has to set the count to 0 even when it
    // refuses the input; a count left at 99 would fail the comparison below.
    got.count = 99;
    EXPECT_EQ(ReadDashes(c.dashes, &got), c.result);
    EXPECT_EQ(Read(got), c.values);
  }
  // held is three under another name and is left out, so each array is destroyed once.
  for (SAFEARRAY* a : {three, tens, from5, negative, empty, two_d, wide_2d, no_data, variants, longs})
    SafeArrayDestroy(a);
}

}  // namespace
