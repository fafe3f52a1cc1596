// The entry BrushStyles.Add makes: hatch brushes, bitmap brushes from a
// bitmap file of the test tree and from a file that is no bitmap, entries
// without data, and the refusals that leave the table as it was.
#include <gtest/gtest.h>

#include <string>

#include "brush_style_add.h"
#include "drawing_fixture.h"

namespace {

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
  // The VARIANT owns the BSTR allocated here, so each caller must pass its value to VariantClear
  // once; a value from Long owns nothing and needs no clearing.
  v.bstrVal = qv::ole::WideBstrFromAnsi(s.c_str());
  return v;
}

// Calls AddBrushStyleEntry directly on the drawing's engine table and reads the outcome back
// through the engine's own BrushStyleGet functions, with no automation object in between.
class BrushStyleEntry : public norvaxtest::DefaultIniDrawing {
 protected:
  void SetUp() override {
    DefaultIniDrawing::SetUp();
    table_ = DrawingGetTable(EngineDrawing(), "_BrushStyles_");
    ASSERT_NE(table_, nullptr);
    bitmap_ = std::string(QV_TEST_SOURCE_DIR) + "/resources/brush_8x8.bmp";
    not_bitmap_ = dir_ + "/not_a_bitmap.bmp";
    // The text starts with BM, the signature of a bitmap file, but no valid header follows, so a
    // look at the first two bytes alone would take it for a bitmap.
    qvtest::WriteFile(not_bitmap_, "BM this is text, not a bitmap\n");
  }
  HRESULT Add(const char* name, const VARIANT& hatch, const VARIANT& file, const VARIANT& patterns, int16_t* id) {
    // A null name goes on as a null BSTR, which SysFreeString accepts.
    BSTR n = name ? qv::ole::WideBstrFromAnsi(name) : nullptr;
    HRESULT hr = norvax::AddBrushStyleEntry(table_, n, hatch, file, patterns, id);
    SysFreeString(n);
    return hr;
  }
  // The bitmap's size in bytes, 0 without one; for a hatch style its data.
  intptr_t Data(int16_t id) {
    void* bitmap = nullptr;
    return BrushStyleGetBitmap(table_, id, &bitmap);
  }
  TableRecord* table_ = nullptr;
  std::string bitmap_, not_bitmap_;
};

TEST_F(BrushStyleEntry, TheKindComesFromTheArgumentsInOrder) {
  VARIANT bitmap = Str(bitmap_), not_bitmap = Str(not_bitmap_), text = Str("7"), none = Str(dir_ + "/none.bmp");
  VARIANT pattern = Long(1);
  // A hatch number wins over a file, and a file wins over patterns. "Hatch over bitmap" passes all
  // three and must become a hatch with data 3. "Text hatch" passes the string "7", which does not
  // count as a hatch number, so its file decides. A file that can't be used still makes a bitmap
  // style, only without data.
  struct Case {
    const char* name;
    VARIANT hatch, file, patterns;
    uint16_t flags;
    bool has_data;
  } cases[] = {
      {"Hatch 5", Long(5), Missing(), Missing(), MODLX_BRUSHSTYLE_HATCH, true},
      {"Hatch over bitmap", Long(3), bitmap, pattern, MODLX_BRUSHSTYLE_HATCH, true},
      {"Bitmap", Missing(), bitmap, Missing(), MODLX_BRUSHSTYLE_BITMAP, true},
      {"Bitmap over patterns", Missing(), bitmap, pattern, MODLX_BRUSHSTYLE_BITMAP, true},
      {"Text hatch", text, bitmap, Missing(), MODLX_BRUSHSTYLE_BITMAP, true},
      {"No bitmap", Missing(), not_bitmap, Missing(), MODLX_BRUSHSTYLE_BITMAP, false},
      {"Missing file", Missing(), none, Missing(), MODLX_BRUSHSTYLE_BITMAP, false},
      {"Name alone", Missing(), Missing(), Missing(), 0xFFFF, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t id = -1;
    ASSERT_EQ(Add(c.name, c.hatch, c.file, c.patterns, &id), S_OK);
    ASSERT_NE(id, 0);
    EXPECT_EQ(BrushStyleGetID(table_, c.name), id);
    EXPECT_EQ(BrushStyleGetFlags(table_, id), c.flags);
    // For a hatch the data is the hatch number itself, so 5 must come back as 5; has_data is read
    // only for the other rows.
    if (c.flags == MODLX_BRUSHSTYLE_HATCH) EXPECT_EQ(Data(id), c.hatch.lVal);
    else EXPECT_EQ(Data(id) > 0, c.has_data);
  }
  // The rows hold shallow copies that share these strings, so they are freed once, through the
  // originals, after the loop.
  for (VARIANT* v : {&bitmap, &not_bitmap, &text, &none}) VariantClear(v);
}

TEST_F(BrushStyleEntry, RefusalsLeaveTheTableAsItWas) {
  int16_t hatch = 0;
  ASSERT_EQ(Add("Kept", Long(4), Missing(), Missing(), &hatch), S_OK);
  // Counted after "Kept" is in, so a refused call that adds or removes an entry changes the
  // number.
  const uint16_t count = TableCount(table_);
  VARIANT empty = Str(""), pattern = Long(1);
  VARIANT null_name{};
  null_name.vt = VT_BSTR;
  null_name.bstrVal = nullptr;
  // Each refusal is tried with a name in use and with a new one, because an existing style must
  // not be replaced or removed before the arguments are found bad.
  struct Case {
    const char* name;
    VARIANT file, patterns;
    HRESULT result;
    const char* text;
  } cases[] = {
      {"Kept", empty, Missing(), E_UNEXPECTED, "Unexpected internal condition encountered."},
      {"Kept", null_name, Missing(), E_UNEXPECTED, "Unexpected internal condition encountered."},
      {"New", empty, Missing(), E_UNEXPECTED, "Unexpected internal condition encountered."},
      {"Kept", Missing(), pattern, E_NOTIMPL, "Method not implemented."},
      {"New", Missing(), pattern, E_NOTIMPL, "Method not implemented."},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 shows that the refused call itself writes 0.
    int16_t id = -1;
    EXPECT_EQ(Add(c.name, Missing(), c.file, c.patterns, &id), c.result);
    EXPECT_EQ(ErrorText(), c.text);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(TableCount(table_), count);
    EXPECT_EQ(BrushStyleGetID(table_, "New"), 0);
    // The style of that name keeps its kind and data.
    EXPECT_EQ(BrushStyleGetFlags(table_, hatch), MODLX_BRUSHSTYLE_HATCH);
    EXPECT_EQ(Data(hatch), 4);
  }
  VariantClear(&empty);
  int16_t id = -1;
  // The hatch number would be enough for an entry, yet without a table the call fails and still
  // sets the id to 0.
  EXPECT_EQ(norvax::AddBrushStyleEntry(nullptr, nullptr, Long(1), Missing(), Missing(), &id), E_UNEXPECTED);
  EXPECT_EQ(id, 0);
}

}  // namespace
