// The exports of WMFPORT40: the descriptor through the loaded plug-in, the
// check as a table, the explain texts of every code, and the placeable
// header's checksum in a read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ole/bstr.h"
#include "ole/safearray.h"
#include "win/module.h"
#include "wmf_exports.h"
#include "wmf_records.h"
#include "wmf_test_support.h"

namespace {

using wmftest::Metafile;

// Exercises the plug-in's exported functions in two ways: some are looked up by name in the loaded
// module, while WMFCHECK and WMFREAD are called directly as linked functions. The check and read
// tests write byte blocks built by Metafile into a Drawing's directory and pass the resulting path
// on. Results follow two conventions: the check answers 0 for a metafile and 1 for anything else
// it can open or not, while a read answers 0 or a negative code that WMFEXPLAIN turns into text.
// The last test asks the application object which filters it found.
TEST(WmfEntryPoints, FilterInitThroughTheLoadedPlugin) {
  HMODULE m = LoadLibraryPath(WMF_PLUGIN_PATH);
  ASSERT_NE(m, nullptr);
  using Init = int32_t (*)(SAFEARRAY**);
  auto init = reinterpret_cast<Init>(GetProcAddress(m, "FilterInit"));
  ASSERT_NE(init, nullptr);
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(init(&array), 1);
  BSTR text = nullptr;
  LONG index = 0;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &text), S_OK);
  // The BSTR is read as single-byte text; UTF-16 content would end the comparison after its first
  // letter.
  EXPECT_STREQ(reinterpret_cast<const char*>(text), "NORVAX.WMF.4,Quovalen for Windows MetaFile,0,100,WMF,WMF");
  // The fetched string and the array are released separately, both before the module is unloaded.
  SysFreeString(text);
  SafeArrayDestroy(array);
  for (const char* name : {"WMFCHECK", "WMFREAD", "WMFEXPLAIN"}) EXPECT_NE(GetProcAddress(m, name), nullptr) << name;
  FreeLibrary(m);
}

TEST(WmfEntryPoints, CheckTable) {
  wmftest::Drawing d;
  const std::vector<uint8_t> plain = Metafile().Bytes();
  const std::vector<uint8_t> placeable = Metafile().Bytes(true);
  const std::vector<uint8_t> bad_sum = Metafile().Bytes(true, false);
  // Each broken variant changes one byte of a valid file, so a refusal can only come from that
  // field. Bytes 0 and 2 are the low bytes of the type and header-size words.
  std::vector<uint8_t> disk = plain;
  disk[0] = 2;
  std::vector<uint8_t> header_size = plain;
  header_size[2] = 8;
  // The placeable header takes 22 bytes, so a cut at 30 leaves 8 of the 18 bytes of the standard
  // header.
  std::vector<uint8_t> short_after_key(placeable.begin(), placeable.begin() + 30);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t result;
  } cases[] = {
      {"plain", plain, 0},
      {"placeable", placeable, 0},
      {"placeable, wrong checksum", bad_sum, 0},
      {"disk type 2", disk, 1},
      {"header size 8", header_size, 1},
      {"empty", {}, 1},
      {"21 bytes", std::vector<uint8_t>(plain.begin(), plain.begin() + 21), 1},
      {"header after the key cut short", short_after_key, 1},
      {"text", wmftest::Text("this is no metafile at all, no"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WMFCHECK(d.Write("c.wmf", c.bytes).c_str(), nullptr), c.result);
  }
  EXPECT_EQ(WMFCHECK((d.dir + "/missing.wmf").c_str(), nullptr), 1);
  // The cast only supplies a non-null stream pointer. The object is no IStream, so the call has to
  // return -1 without using it.
  EXPECT_EQ(WMFCHECK(nullptr, reinterpret_cast<IStream*>(&d)), -1);
}

TEST(WmfEntryPoints, ExplainEveryCode) {
  HMODULE m = LoadLibraryPath(WMF_PLUGIN_PATH);
  ASSERT_NE(m, nullptr);
  using Explain = int32_t (*)(int32_t, char*, int32_t);
  auto explain = reinterpret_cast<Explain>(GetProcAddress(m, "WMFEXPLAIN"));
  ASSERT_NE(explain, nullptr);
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {{-1, "Loading WMF Error"}, {-2, "Unexpected EOF"},  {-3, "Read Error"},
               {-4, "Write Error"},       {-5, "Not Enough Memory"}, {-6, "File not open"},
               {-7, "Unknown Error"},     {-8, "Error when creating OLE object"}, {0, "Unknown Error"},
               {-9, "Unknown Error"},     {5, "Unknown Error"}};
  // The codes 0, 5 and -9 lie outside -1 to -8 and share the text of -7. The return value is the
  // text's length without its terminating zero.
  for (const Case& c : cases) {
    char buffer[64] = {};
    EXPECT_EQ(explain(c.code, buffer, sizeof buffer), static_cast<int32_t>(std::strlen(c.text))) << c.code;
    EXPECT_STREQ(buffer, c.text) << c.code;
  }
  // Five bytes hold four characters and the zero, so "File not open" is cut to "File".
  char small[5] = {};
  explain(-6, small, sizeof small);
  EXPECT_STREQ(small, "File");
  FreeLibrary(m);
}

TEST(WmfEntryPoints, ReadRefusesAWrongChecksumAndMissingFiles) {
  wmftest::Drawing d;
  Metafile m;
  m.Rec(wmf::kRectangle, {10, 10, 0, 0});
  EXPECT_EQ(WMFREAD(d.Write("good.wmf", m.Bytes(true)).c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  // The same drawing serves every read below, so the count staying at 1 shows that neither the
  // refused file nor the empty one added a graphic.
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(WMFREAD(d.Write("bad.wmf", m.Bytes(true, false)).c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0),
            -1);
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(WMFREAD((d.dir + "/none.wmf").c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), -6);
  // Only the header and the end record: nothing added, the view still written.
  EXPECT_EQ(WMFREAD(d.Write("empty.wmf", Metafile().Bytes()).c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  EXPECT_EQ(d.Count(), 1);
  // Starts at 0 so that the expected 1 has to come from the table.
  int32_t tile = 0;
  TableGetIntVarEx(DrawingGetTable(d.drawing, "_DrawingDefaults_"), "$TILEMODE", &tile);
  EXPECT_EQ(tile, 1);
}

}  // namespace

namespace {

// The engine's filter scan finds the plug-in beside it and records import,
// import set-up, export and export set-up from its exports.
TEST(WmfEntryPoints, TheFilterScanRecordsEveryCapability) {
  wmftest::Drawing d;
  ASSERT_NE(d.app, nullptr);
  EXPECT_EQ(AppHasSetupFilter(d.app, 1, "WMF"), 1);
  EXPECT_EQ(AppHasSetupFilter(d.app, 0, "WMF"), 1);
  for (int32_t open : {1, 0}) {
    char* list = AppGetFileFilter(d.app, open, nullptr);
    ASSERT_NE(list, nullptr);
    // Entries are NUL-separated: description, then pattern.
    bool found = false;
    // Stepping by the length plus one passes each terminator; an empty string ends the list.
    for (const char* p = list; *p; p += std::strlen(p) + 1)
      found |= std::strstr(p, "Quovalen for Windows MetaFile") != nullptr;
    EXPECT_TRUE(found) << open;
    // The list belongs to the caller and has to be released on each pass.
    MODLXDisposeEx(list);
  }
}

}  // namespace
