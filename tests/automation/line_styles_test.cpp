// LineStyles and LineStyle: Add from arrays of dash lengths (bounds of any
// start, more than eight values, refused shapes), an existing name's new
// pattern, GetDashes of every line style the drawing starts with, the
// object's own description, and the answers without drawing.
#include <gtest/gtest.h>

#include <vector>

#include "drawing_fixture.h"
#include "ole/enum_variant.h"
#include "ole/safearray.h"
#include "style_interfaces.h"

namespace {

using norvax::ILineStyle;
using norvax::ILineStyles;
using norvaxtest::ErrorText;
using norvaxtest::Missing;
using norvaxtest::Take;

// Builds a one-dimensional VT_R8 array whose first index is lower. The caller owns it and must
// destroy it with SafeArrayDestroy, because ArrayOf only wraps the pointer.
SAFEARRAY* Doubles(const std::vector<double>& values, LONG lower = 0) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_R8, lower, static_cast<ULONG>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    // Element indices count from the array's own lower bound, not from zero: with lower 5 the
    // second value (i = 1) goes to index 6.
    LONG at = lower + static_cast<LONG>(i);
    double v = values[i];
    SafeArrayPutElement(a, &at, &v);
  }
  return a;
}

// The VARIANT borrows the array. Tests destroy the array itself and must not also call
// VariantClear on the wrapper, which would free it a second time. vt has to agree with the element
// type the array was made with, hence the parameter.
VARIANT ArrayOf(SAFEARRAY* a, VARTYPE vt = VT_ARRAY | VT_R8) {
  VARIANT v{};
  v.vt = vt;
  v.parray = a;
  return v;
}

std::string Ascii(const char16_t* s) {
  std::string out;
  // Each UTF-16 unit is cut to one char, so this is right only for plain ASCII names like those in
  // the case tables.
  for (; *s; ++s) out += static_cast<char>(*s);
  return out;
}

// The VARIANT owns the new BSTR, so the caller has to run VariantClear on it.
VARIANT Str(const char16_t* s) {
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(s);
  return v;
}

// The dashes a line style hands out; the array's lower bound to *lower.
std::vector<double> DashesOf(ILineStyle* style, LONG* lower = nullptr) {
  VARIANT got;
  VariantInit(&got);
  EXPECT_EQ(style->GetDashes(&got), S_OK);
  EXPECT_EQ(got.vt, VT_ARRAY | VT_R8);
  std::vector<double> values;
  // With any other type parray would be the wrong union member, so the values are not read and the
  // caller sees an empty list beside the failed expectation.
  if (got.vt != (VT_ARRAY | VT_R8)) return values;
  // These starting bounds describe an empty array, so the loop runs zero times if a bound cannot
  // be read. A real array without elements, as expected from CONTINUOUS, ends the same way: its
  // upper bound is one below its lower.
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(got.parray, 1, &lo);
  SafeArrayGetUBound(got.parray, 1, &hi);
  if (lower) *lower = lo;
  for (LONG i = lo; i <= hi; ++i) {
    double v = 0;
    SafeArrayGetElement(got.parray, &i, &v);
    values.push_back(v);
  }
  VariantClear(&got);
  return values;
}

class LineStyles : public norvaxtest::DefaultIniDrawing {
 protected:
  void SetUp() override {
    DefaultIniDrawing::SetUp();
    IDispatch* d = nullptr;
    ASSERT_EQ(drawing_->get_LineStyles(&d), S_OK);
    // get_LineStyles hands over a reference, which styles_ keeps for the whole test until TearDown
    // gives it back.
    styles_ = static_cast<ILineStyles*>(d);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so styles_ may still be null
    // here. The collection is let go before the base fixture takes the drawing down.
    if (styles_) styles_->Release();
    DefaultIniDrawing::TearDown();
  }
  // Wraps the collection's Add: it makes and frees the name, while the dashes and the description
  // stay the caller's to free. *out is written on failure too, and a non-null result carries a
  // reference that the caller must release.
  HRESULT Add(const char16_t* name, VARIANT dashes, ILineStyle** out, VARIANT description = Missing()) {
    BSTR n = SysAllocString(name);
    IDispatch* made = nullptr;
    HRESULT hr = styles_->Add(n, dashes, description, &made);
    SysFreeString(n);
    *out = static_cast<ILineStyle*>(made);
    return hr;
  }
  // Returns a reference the caller must release, or null if the lookup yields nothing. Callers
  // therefore check the pointer before they use it.
  ILineStyle* Item(const char16_t* name) {
    VARIANT index = Str(name);
    IDispatch* item = nullptr;
    EXPECT_EQ(styles_->Item(index, &item), S_OK);
    VariantClear(&index);
    return static_cast<ILineStyle*>(item);
  }
  LONG Count() {
    // A count of -1 cannot come from a real collection, so a getter that writes nothing is not
    // mistaken for an empty one.
    LONG n = -1;
    EXPECT_EQ(styles_->get_Count(&n), S_OK);
    return n;
  }
  ILineStyles* styles_ = nullptr;
};

TEST_F(LineStyles, AddKeepsTheDashesOfArraysOfAnyStart) {
  // Ten values are two more than a style keeps: the expected list stops after -8, and 9 and -10
  // are dropped without an error.
  const std::vector<double> ten{1, -2, 3, -4, 5, -6, 7, -8, 9, -10};
  struct Case {
    const char16_t* name;
    std::vector<double> dashes;
    LONG lower;
    std::vector<double> kept;
  } cases[] = {
      {u"Three", {0.5, -0.25, 0.125}, 0, {0.5, -0.25, 0.125}},
      {u"From five", {0.5, -0.25}, 5, {0.5, -0.25}},
      {u"From minus three", {2, -1, 0}, -3, {2, -1, 0}},
      {u"Ten", ten, 0, {1, -2, 3, -4, 5, -6, 7, -8}},
      {u"Ten from one", ten, 1, {1, -2, 3, -4, 5, -6, 7, -8}},
      {u"One", {0.75}, 0, {0.75}},
  };
  const LONG before = Count();
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.name));
    SAFEARRAY* a = Doubles(c.dashes, c.lower);
    ILineStyle* style = nullptr;
    ASSERT_EQ(Add(c.name, ArrayOf(a), &style), S_OK);
    // The source array is destroyed before the dashes are read back, so the style must hold its
    // own copy of the values.
    SafeArrayDestroy(a);
    ASSERT_NE(style, nullptr);
    LONG lower = -1;
    EXPECT_EQ(DashesOf(style, &lower), c.kept);
    // The array handed out starts at 0 whatever the input's start was: the input from 5 has
    // indices 5 and 6, the output 0 and 1. lower starts at -1 so that an unwritten bound would
    // show.
    EXPECT_EQ(lower, 0);
    BSTR name = nullptr;
    EXPECT_EQ(style->get_Name(&name), S_OK);
    EXPECT_EQ(Take(name), Ascii(c.name));
    // Item finds the object Add handed out.
    ILineStyle* item = Item(c.name);
    EXPECT_EQ(item, style);
    if (item) item->Release();
    style->Release();
  }
  // The six names are new to the drawing, so each successful Add raises the count by one, and
  // releasing the objects does not remove their entries.
  EXPECT_EQ(Count(), before + 6);
}

TEST_F(LineStyles, AddRefusesWhatIsNoArrayOfDoubles) {
  SAFEARRAY* empty = SafeArrayCreateVector(VT_R8, 0, 0);
  SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT number{};
  number.vt = VT_R8;
  number.dblVal = 0.5;
  struct Case {
    const char* what;
    VARIANT dashes;
  } cases[] = {
      {"an empty array", ArrayOf(empty)},
      {"an array of VARIANTs", ArrayOf(variants, VT_ARRAY | VT_VARIANT)},
      {"a single number", number},
      {"nothing", Missing()},
  };
  const LONG before = Count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ILineStyle* style = reinterpret_cast<ILineStyle*>(1);
    EXPECT_EQ(Add(u"Refused", c.dashes, &style), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(ErrorText(), "Input parameter type mismatch.");
    EXPECT_EQ(style, nullptr);
  }
  // A refused Add must leave no entry behind under the name it was given.
  EXPECT_EQ(Count(), before);
  // The case table only borrows these arrays, so they can be destroyed only once the loop is done
  // with them.
  SafeArrayDestroy(empty);
  SafeArrayDestroy(variants);
  BSTR n = SysAllocString(u"x");
  // Calls the collection directly, because the helper always passes a valid output pointer. The
  // number alone would give DISP_E_TYPEMISMATCH, so E_POINTER shows that the output pointer is
  // judged first.
  EXPECT_EQ(styles_->Add(n, number, Missing(), nullptr), E_POINTER);
  SysFreeString(n);
}

TEST_F(LineStyles, AnExistingNameGetsTheNewPatternAndKeepsItsObject) {
  ILineStyle* dashed = Item(u"DASHED");
  ASSERT_NE(dashed, nullptr);
  EXPECT_EQ(DashesOf(dashed), (std::vector<double>{0.5, -0.25}));
  const LONG before = Count();
  SAFEARRAY* a = Doubles({1, -1, 0.5, -0.5});
  ILineStyle* again = nullptr;
  ASSERT_EQ(Add(u"DASHED", ArrayOf(a), &again), S_OK);
  SafeArrayDestroy(a);
  // dashed is still held here, so equal pointers mean that Add returned the living object instead
  // of making a second one. It comes with its own reference, which is why both pointers are
  // released.
  EXPECT_EQ(again, dashed);
  EXPECT_EQ(Count(), before);
  // Read through the pointer fetched before the change: two dashes have become four, so the object
  // reads the current pattern and not one saved when it was made.
  EXPECT_EQ(DashesOf(dashed), (std::vector<double>{1, -1, 0.5, -0.5}));
  if (again) again->Release();
  dashed->Release();
}

TEST_F(LineStyles, GetDashesOfEveryLineStyleTheDrawingStartsWith) {
  struct Case {
    const char16_t* name;
    std::vector<double> dashes;
  } cases[] = {
      {u"CONTINUOUS", {}},
      {u"DASHED", {0.5, -0.25}},
      {u"HIDDEN", {0.25, -0.125}},
      {u"CENTER", {1.25, -0.25, 0.25, -0.25}},
      {u"PHANTOM", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
      {u"DOT", {0, -0.25}},
      {u"DASHDOT", {0.5, -0.25, 0, -0.25}},
      {u"BORDER", {0.5, -0.25, 0.5, -0.25, 0, -0.25}},
      {u"DIVIDE", {0.5, -0.25, 0, -0.25, 0, -0.25}},
      {u"LONGDASH", {1, -0.25}},
  };
  // Ties the table to the drawing's starting set: a style added to that set fails here until it
  // gets a row.
  EXPECT_EQ(Count(), static_cast<LONG>(std::size(cases)));
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.name));
    ILineStyle* style = Item(c.name);
    ASSERT_NE(style, nullptr);
    LONG lower = -1;
    EXPECT_EQ(DashesOf(style, &lower), c.dashes);
    EXPECT_EQ(lower, 0);
    style->Release();
  }
}

TEST_F(LineStyles, TheDescriptionIsTheObjectsOwn) {
  SAFEARRAY* a = Doubles({0.5, -0.5});
  VARIANT text = Str(u"Half on, half off");
  ILineStyle* style = nullptr;
  ASSERT_EQ(Add(u"Halves", ArrayOf(a), &style, text), S_OK);
  SafeArrayDestroy(a);
  // Clearing the caller's text before the description is read shows that the object keeps a copy.
  VariantClear(&text);
  BSTR got = nullptr;
  EXPECT_EQ(style->get_Description(&got), S_OK);
  EXPECT_EQ(Take(got), "Half on, half off");
  // An enumeration makes new objects: they have no description.
  IUnknown* unknown = nullptr;
  ASSERT_EQ(styles_->get__NewEnum(&unknown), S_OK);
  IEnumVARIANT* items = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
  unknown->Release();
  int seen = 0;
  VARIANT item;
  VariantInit(&item);
  // Next puts a counted object into item on each round, and the VariantClear at the end of the
  // round releases it. Without that call the objects would leak.
  while (items->Next(1, &item, nullptr) == S_OK) {
    auto* other = static_cast<ILineStyle*>(item.pdispVal);
    BSTR name = nullptr;
    other->get_Name(&name);
    if (Take(name) == "Halves") {
      ++seen;
      EXPECT_NE(other, style);
      BSTR none = reinterpret_cast<BSTR>(1);
      // Empties the thread's error object, so that the empty text checked below belongs to
      // get_Description and is not left from an earlier call.
      SetErrorInfo(0, nullptr);
      EXPECT_EQ(other->get_Description(&none), E_FAIL);
      EXPECT_EQ(none, nullptr);
      EXPECT_EQ(ErrorText(), "");
      // The text up to its first zero character.
      BSTR with_zero = SysAllocStringLen(u"ab\0cd", 5);
      EXPECT_EQ(other->put_Description(with_zero), S_OK);
      SysFreeString(with_zero);
      EXPECT_EQ(other->get_Description(&none), S_OK);
      EXPECT_EQ(Take(none), "ab");
    }
    VariantClear(&item);
  }
  items->Release();
  EXPECT_EQ(seen, 1);
  // The first object kept its own.
  EXPECT_EQ(style->get_Description(&got), S_OK);
  EXPECT_EQ(Take(got), "Half on, half off");
  style->Release();
  // Released, the description is gone with the object.
  ILineStyle* fresh = Item(u"Halves");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->get_Description(&got), E_FAIL);
  fresh->Release();
}

TEST_F(LineStyles, MembersNotImplementedAndAStaleLineStyle) {
  ILineStyle* style = Item(u"HIDDEN");
  ASSERT_NE(style, nullptr);
  // Starts at a value no stub would return, so the 0.0 checked below proves that the output is
  // written although the method fails.
  double length = -1;
  EXPECT_EQ(style->get_PatternLength(&length), E_NOTIMPL);
  EXPECT_EQ(length, 0.0);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  EXPECT_EQ(style->SetDashes(Missing()), E_NOTIMPL);
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(style->get_Drawing(&out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(style->Duplicate(&out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(style->GetDashes(nullptr), E_POINTER);
  EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");
  IDispatch* parent = nullptr;
  EXPECT_EQ(style->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(drawing_));
  if (parent) parent->Release();

  // Without its drawing the style has no table.
  DropDrawingObject();
  VARIANT got;
  VariantInit(&got);
  EXPECT_EQ(style->GetDashes(&got), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Table object is invalid.");
  EXPECT_EQ(got.vt, VT_EMPTY);
  SAFEARRAY* a = Doubles({1});
  ILineStyle* none = reinterpret_cast<ILineStyle*>(1);
  EXPECT_EQ(Add(u"Late", ArrayOf(a), &none), E_UNEXPECTED);
  EXPECT_EQ(ErrorText(), "Unexpected internal condition encountered.");
  EXPECT_EQ(none, nullptr);
  SafeArrayDestroy(a);
  style->Release();
}

TEST_F(LineStyles, ADeletedLineStyleHasNoDashes) {
  SAFEARRAY* a = Doubles({1, -1});
  ILineStyle* style = nullptr;
  ASSERT_EQ(Add(u"Short lived", ArrayOf(a), &style), S_OK);
  SafeArrayDestroy(a);
  EXPECT_EQ(style->Delete(), S_OK);
  VARIANT got;
  VariantInit(&got);
  SetErrorInfo(0, nullptr);
  // The object outlives its deleted entry. Unlike a style whose drawing object is gone, which
  // gives OLE_E_BLANK with a text, this one fails with E_FAIL and sets no error text.
  EXPECT_EQ(style->GetDashes(&got), E_FAIL);
  EXPECT_EQ(ErrorText(), "");
  EXPECT_EQ(got.vt, VT_EMPTY);
  style->Release();
}

}  // namespace
