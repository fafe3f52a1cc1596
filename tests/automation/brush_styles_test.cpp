// BrushStyles and BrushStyle: Add of hatch, bitmap and data-less brushes,
// their Type, the refusals that make no entry, the object's own
// description, the members not implemented and the answers without drawing.
#include <gtest/gtest.h>

#include <string>

#include "drawing_fixture.h"
#include "style_interfaces.h"

namespace {

using norvax::IBrushStyle;
using norvax::IBrushStyles;
using norvaxtest::ErrorText;
using norvaxtest::Missing;

VARIANT Long(LONG n) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

VARIANT Str(const std::string& s) {
  VARIANT v{};
  v.vt = VT_BSTR;
  // The string belongs to the returned VARIANT; the caller frees it with VariantClear.
  v.bstrVal = qv::ole::WideBstrFromAnsi(s.c_str());
  return v;
}

// Works through the automation interfaces: the fixture holds one reference to the drawing's
// BrushStyles collection, and the tests make or fetch style objects from it, each with a reference
// the test must release.
class BrushStyles : public norvaxtest::DefaultIniDrawing {
 protected:
  void SetUp() override {
    DefaultIniDrawing::SetUp();
    IDispatch* d = nullptr;
    ASSERT_EQ(drawing_->get_BrushStyles(&d), S_OK);
    // The cast takes over the reference get_BrushStyles returned, so TearDown's single Release
    // balances it.
    styles_ = static_cast<IBrushStyles*>(d);
    bitmap_ = std::string(QV_TEST_SOURCE_DIR) + "/resources/brush_8x8.bmp";
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, and styles_ may then still be null.
    // The reference is given back before the base class takes the drawing down.
    if (styles_) styles_->Release();
    DefaultIniDrawing::TearDown();
  }
  // The VARIANTs are passed as shallow copies, so their strings stay the caller's to clear. The
  // out pointer is written on failure too, with whatever the collection's Add left in made.
  HRESULT Add(const char* name, VARIANT hatch, VARIANT file, VARIANT patterns, IBrushStyle** out,
              VARIANT description = Missing()) {
    BSTR n = qv::ole::WideBstrFromAnsi(name);
    IDispatch* made = nullptr;
    HRESULT hr = styles_->Add(n, hatch, file, patterns, description, &made);
    SysFreeString(n);
    *out = static_cast<IBrushStyle*>(made);
    return hr;
  }
  IBrushStyle* Item(const char* name) {
    VARIANT index = Str(name);
    IDispatch* item = nullptr;
    // A failed lookup is recorded without ending the test and gives a null pointer, which is why
    // several callers assert on the result before using it.
    EXPECT_EQ(styles_->Item(index, &item), S_OK);
    VariantClear(&index);
    return static_cast<IBrushStyle*>(item);
  }
  LONG Count() {
    // Stays -1 if the call fails without writing, so a failure can't pass for an empty collection.
    LONG n = -1;
    EXPECT_EQ(styles_->get_Count(&n), S_OK);
    return n;
  }
  IBrushStyles* styles_ = nullptr;
  std::string bitmap_;
};

TEST_F(BrushStyles, TheKindOfANewStyleAndItsType) {
  VARIANT bitmap = Str(bitmap_);
  // Type is 0 for a hatch and 1 for a bitmap. A style made from its name alone is a real entry,
  // but asking for its type fails and gives -1.
  struct Case {
    const char* name;
    VARIANT hatch, file;
    HRESULT type_result;
    LONG type;
  } cases[] = {
      {"Cross hatch", Long(5), Missing(), S_OK, 0},
      {"Tiles", Missing(), bitmap, S_OK, 1},
      {"Nothing", Missing(), Missing(), E_UNEXPECTED, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IBrushStyle* style = nullptr;
    ASSERT_EQ(Add(c.name, c.hatch, c.file, Missing(), &style), S_OK);
    ASSERT_NE(style, nullptr);
    // No row expects 99, so a getter that leaves its output unwritten is caught, also on the
    // failing row.
    LONG type = 99;
    EXPECT_EQ(style->get_Type(&type), c.type_result);
    EXPECT_EQ(type, c.type);
    if (FAILED(c.type_result)) {
      EXPECT_EQ(ErrorText(), "Unexpected internal condition encountered.");
    }
    style->Release();
  }
  VariantClear(&bitmap);
  // The vector hatches of the default INI file.
  IBrushStyle* vector = Item("LINE000_1");
  ASSERT_NE(vector, nullptr);
  LONG type = 99;
  EXPECT_EQ(vector->get_Type(&type), S_OK);
  // The third type value; no row above gets it from Add, so an entry loaded from the INI file is
  // needed to see it.
  EXPECT_EQ(type, 2);
  vector->Release();
}

TEST_F(BrushStyles, RefusedAddsMakeNoEntry) {
  VARIANT empty = Str("");
  struct Case {
    const char* what;
    VARIANT file, patterns;
    HRESULT result;
    const char* text;
  } cases[] = {
      {"patterns", Missing(), Long(1), E_NOTIMPL, "Method not implemented."},
      {"an empty bitmap file name", empty, Missing(), E_UNEXPECTED, "Unexpected internal condition encountered."},
  };
  const LONG before = Count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IBrushStyle* style = reinterpret_cast<IBrushStyle*>(1);
    // The helper starts from a null pointer of its own, so a null style afterwards means the
    // refused call handed out no object.
    EXPECT_EQ(Add("Refused", Missing(), c.file, c.patterns, &style), c.result);
    EXPECT_EQ(ErrorText(), c.text);
    EXPECT_EQ(style, nullptr);
    EXPECT_EQ(Count(), before);
  }
  VariantClear(&empty);
  BSTR n = SysAllocString(u"x");
  // The name and hatch would make a valid style, so the missing output pointer alone causes the
  // refusal.
  EXPECT_EQ(styles_->Add(n, Long(1), Missing(), Missing(), Missing(), nullptr), E_POINTER);
  SysFreeString(n);
}

TEST_F(BrushStyles, TheDescriptionIsTheObjectsOwn) {
  VARIANT text = Str("Fine hatch");
  IBrushStyle* style = nullptr;
  ASSERT_EQ(Add("Fine", Long(2), Missing(), Missing(), &style, text), S_OK);
  // Cleared before the description is read back, so the style must have kept its own copy of the
  // text.
  VariantClear(&text);
  BSTR got = nullptr;
  EXPECT_EQ(style->get_Description(&got), S_OK);
  EXPECT_EQ(norvaxtest::Take(got), "Fine hatch");
  style->Release();
  // A new object for the entry starts without one.
  IBrushStyle* item = Item("Fine");
  ASSERT_NE(item, nullptr);
  // A non-null start value shows that the failing getter resets its output to null.
  got = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(item->get_Description(&got), E_UNEXPECTED);
  EXPECT_EQ(ErrorText(), "Unexpected internal condition encountered.");
  EXPECT_EQ(got, nullptr);
  BSTR value = SysAllocString(u"Set later");
  EXPECT_EQ(item->put_Description(value), S_OK);
  SysFreeString(value);
  EXPECT_EQ(item->get_Description(&got), S_OK);
  EXPECT_EQ(norvaxtest::Take(got), "Set later");
  item->Release();
  // The text set through the previous object is gone with it: the entry is the same, but
  // descriptions are not stored in the table.
  item = Item("Fine");
  EXPECT_EQ(item->get_Description(&got), E_UNEXPECTED);
  item->Release();
}

TEST_F(BrushStyles, MembersNotImplementedAndAStyleWithoutDrawing) {
  IBrushStyle* style = Item("Solid");
  ASSERT_NE(style, nullptr);
  LONG value = 99;
  EXPECT_EQ(style->get_HatchStyle(&value), E_NOTIMPL);
  // HatchStyle resets its output to -1, while Bitmap and Color below reset theirs to 0.
  EXPECT_EQ(value, -1);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  value = 99;
  EXPECT_EQ(style->get_Bitmap(&value), E_NOTIMPL);
  EXPECT_EQ(value, 0);
  value = 99;
  EXPECT_EQ(style->get_Color(&value), E_NOTIMPL);
  EXPECT_EQ(value, 0);
  for (HRESULT hr : {style->put_Bitmap(1), style->put_Color(1), style->put_HatchStyle(1)}) EXPECT_EQ(hr, E_NOTIMPL);
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(style->get_Drawing(&out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(style->get_Patterns(&out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(style->get_Type(nullptr), E_POINTER);
  // The pointer check comes before the not-implemented answer, so null gives E_POINTER here
  // although the same getter returned E_NOTIMPL above.
  EXPECT_EQ(style->get_HatchStyle(nullptr), E_POINTER);
  // The parent is the Drawing object as IDrawing.
  IDispatch* parent = nullptr;
  EXPECT_EQ(style->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(drawing_));
  // Given back before the Drawing object is dropped below, since a reference held here would keep
  // it alive.
  if (parent) parent->Release();

  DropDrawingObject();
  value = 99;
  // The style object outlives the drawing and reports its table as invalid, with -1 as the type.
  EXPECT_EQ(style->get_Type(&value), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Table object is invalid.");
  EXPECT_EQ(value, -1);
  IBrushStyle* late = reinterpret_cast<IBrushStyle*>(1);
  // The collection is also still held, but answers E_UNEXPECTED where the style answered
  // OLE_E_BLANK.
  EXPECT_EQ(Add("Late", Long(1), Missing(), Missing(), &late), E_UNEXPECTED);
  EXPECT_EQ(ErrorText(), "Unexpected internal condition encountered.");
  EXPECT_EQ(late, nullptr);
  style->Release();
}

TEST_F(BrushStyles, ADeletedStyleHasNoType) {
  IBrushStyle* style = nullptr;
  ASSERT_EQ(Add("Gone", Long(1), Missing(), Missing(), &style), S_OK);
  // Delete removes the entry, not the object, which the test still holds and must release. The
  // drawing is still there, so the type request fails with E_UNEXPECTED rather than OLE_E_BLANK.
  EXPECT_EQ(style->Delete(), S_OK);
  LONG type = 99;
  EXPECT_EQ(style->get_Type(&type), E_UNEXPECTED);
  EXPECT_EQ(type, -1);
  style->Release();
}

}  // namespace
