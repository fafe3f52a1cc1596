// The exports of QVWOLDPORT40: the two descriptors from the loaded plug-in,
// the check's three version answers (the question's OK and Cancel, the
// warning, silence) and files too short for the version word, the texts of
// the result codes of either sign, QVW20READ's codes, and the whole road
// through GraphicFileOpenEx (the native filter declines, this check asks,
// the file is imported; a failed import leaves no graphics).
#include <cstring>
#include <fstream>

#include "ole/ole.h"
#include "old_test_support.h"
#include "win/module.h"
#include "win/ui.h"

namespace oldfile {
namespace {

struct Answering : qv::win::Responder {
  int answer = IDOK;
  std::vector<qv::win::MessageBoxCall> calls;
  int OnMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    calls.push_back({owner, text, caption, type, answer});
    return answer;
  }
};

class EntryPointsTest : public OldImportTest {
 protected:
  void SetUp() override {
    OldImportTest::SetUp();
    previous_ = qv::win::SetResponder(&responder_);
  }
  void TearDown() override {
    qv::win::SetResponder(previous_);
    OldImportTest::TearDown();
  }
  std::string Write(const std::string& name, const Bytes& b) {
    const std::string path = dir_ + "/" + name;
    Save(path, b);
    return path;
  }
  static Bytes Small() {
    File f;
    f.Add(Page({Line(0, 0, 2, 1), Line(2, 1, 3, 3)}, Table({}), Table({})));
    return f.Bytes_();
  }
  Answering responder_;
  qv::win::Responder* previous_ = nullptr;
};

TEST_F(EntryPointsTest, FilterInitGivesTwoHiddenDescriptors) {
  HMODULE m = LoadLibraryPath(QVWOLD_PLUGIN_PATH);
  ASSERT_NE(m, nullptr);
  using Init = int32_t (*)(SAFEARRAY**);
  auto init = reinterpret_cast<Init>(GetProcAddress(m, "FilterInit"));
  ASSERT_NE(init, nullptr);
  for (const char* name : {"QVW20CHECK", "QVW20READ", "QVW20EXPLAIN"}) EXPECT_NE(GetProcAddress(m, name), nullptr);
  for (const char* name : {"QVW20WRITE", "QVW20SETUP", "QVW20ISSTORAGEFILE"})
    EXPECT_EQ(GetProcAddress(m, name), nullptr) << name;
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(init(&array), 2);
  const char* expected[] = {"NORVAX.QVW20.4,*Quovalen for Windows 2.0,0,50,QVW20,QVW",
                            "NORVAX.SBQ20.4,*Quovalen for Windows 2.0 Symbols,0,50,QVW20,SBQ"};
  for (LONG i = 0; i < 2; ++i) {
    BSTR s = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array, &i, &s), S_OK);
    EXPECT_EQ(qv::ole::AnsiFromBstr(s), expected[i]);
    SysFreeString(s);
  }
  SafeArrayDestroy(array);
  FreeLibrary(m);
}

TEST_F(EntryPointsTest, CheckAnswersByVersion) {
  char caption[64] = {};
  AppGetAppName(AppGetCurrentApp(), caption, sizeof caption);
  Bytes two = Small();
  const std::string path2 = Write("two.qvw", two);
  responder_.answer = IDOK;
  EXPECT_EQ(QVW20CHECK(path2.c_str(), nullptr), 0);
  ASSERT_EQ(responder_.calls.size(), 1u);
  EXPECT_EQ(responder_.calls[0].text,
            "Version 2.0 Drawing - This drawing will be automatically converted to Version v4 format.");
  EXPECT_EQ(responder_.calls[0].caption, caption);
  EXPECT_EQ(responder_.calls[0].type & 0xF, MB_OKCANCEL);
  responder_.answer = IDCANCEL;
  EXPECT_EQ(QVW20CHECK(path2.c_str(), nullptr), 1);
  EXPECT_EQ(responder_.calls.size(), 2u);
  // Version 1.0: the warning, then refused.
  Bytes one = two;
  one[10] = 0x10;
  responder_.answer = IDOK;
  EXPECT_EQ(QVW20CHECK(Write("one.qvw", one).c_str(), nullptr), 1);
  ASSERT_EQ(responder_.calls.size(), 3u);
  EXPECT_EQ(responder_.calls[2].text,
            "Version 1.0 Drawing - This drawing cannot be loaded directly by Quovalen v4\r"
            "First load the drawing into Quovalen 2.0 and save it as a 2.0 file. Then try loading it into Quovalen "
            "4.0 again.");
  EXPECT_EQ(responder_.calls[2].type & 0xF0, MB_ICONWARNING);
  // Any other version, short files, no file: refused in silence.
  Bytes other = two;
  other[10] = 0x30;
  EXPECT_EQ(QVW20CHECK(Write("other.qvw", other).c_str(), nullptr), 1);
  for (size_t n : {0, 5, 10, 11}) {
    Bytes cut(two.begin(), two.begin() + static_cast<long>(n));
    EXPECT_EQ(QVW20CHECK(Write("cut" + std::to_string(n) + ".qvw", cut).c_str(), nullptr), 1) << n;
  }
  Bytes twelve(two.begin(), two.begin() + 12);
  responder_.answer = IDOK;
  EXPECT_EQ(QVW20CHECK(Write("twelve.qvw", twelve).c_str(), nullptr), 0);
  EXPECT_EQ(QVW20CHECK((dir_ + "/missing.qvw").c_str(), nullptr), 1);
  EXPECT_EQ(QVW20CHECK(nullptr, nullptr), 1);
  EXPECT_EQ(responder_.calls.size(), 4u);
}

TEST_F(EntryPointsTest, ExplainTakesEitherSign) {
  const struct {
    int32_t code;
    const char* text;
  } rows[] = {{2, "File open error"}, {-2, "File open error"}, {8, "File read error"}, {-8, "File read error"},
              {0, "Unknown error"},   {3, "Unknown error"},    {-9, "Unknown error"}};
  for (const auto& row : rows) {
    char buffer[64] = {};
    EXPECT_EQ(QVW20EXPLAIN(row.code, buffer, sizeof buffer), static_cast<int32_t>(std::strlen(row.text)));
    EXPECT_STREQ(buffer, row.text) << row.code;
  }
  char small[5] = {};
  EXPECT_EQ(QVW20EXPLAIN(8, small, sizeof small), 4);
  EXPECT_STREQ(small, "File");
  EXPECT_EQ(QVW20EXPLAIN(8, nullptr, 10), 0);
}

TEST_F(EntryPointsTest, ReadAnswersItsCodes) {
  EXPECT_EQ(QVW20READ((dir_ + "/missing.qvw").c_str(), nullptr, Root(), drawing_, app_, 0, 0), -2);
  const std::string good = Write("good.qvw", Small());
  // The sixth argument is never looked at.
  EXPECT_EQ(QVW20READ(good.c_str(), nullptr, Root(), drawing_, app_, 0x1234, 1), 0);
  EXPECT_EQ(Top().size(), 2u);
  // Shorter than the header: a read error.
  Bytes cut = Small();
  cut.resize(2100);
  EXPECT_EQ(QVW20READ(Write("cut.qvw", cut).c_str(), nullptr, Root(), drawing_, app_, 0, 0), -8);
  // No drawing or no container.
  EXPECT_EQ(QVW20READ(good.c_str(), nullptr, nullptr, drawing_, app_, 0, 0), -8);
  EXPECT_EQ(QVW20READ(good.c_str(), nullptr, Root(), nullptr, app_, 0, 0), -8);
}

TEST_F(EntryPointsTest, GraphicFileOpenExImportsThroughTheCheck) {
  const std::string path = Write("drawing.qvw", Small());
  responder_.answer = IDOK;
  char message[512] = {};
  ASSERT_EQ(GraphicFileOpenEx(Root(), drawing_, app_, path.c_str(), nullptr, message, sizeof message,
                              FILTER_SELECT_BY_EXTENSION, 0, 0),
            1)
      << message;
  EXPECT_EQ(Top().size(), 2u);
  // The native filter came first (not a compound file: its text stays),
  // then the question.
  ASSERT_EQ(responder_.calls.size(), 1u);
  EXPECT_STREQ(message, "Stream NULL");
  // Cancel: no filter takes it, nothing added.
  responder_.answer = IDCANCEL;
  DrawingDispose(&drawing_);
  drawing_ = NewDrawing();
  EXPECT_EQ(GraphicFileOpenEx(Root(), drawing_, app_, path.c_str(), nullptr, message, sizeof message,
                              FILTER_SELECT_BY_EXTENSION, 0, 0),
            0);
  EXPECT_TRUE(Top().empty());
  // A damaged file: the failure is seen, its text given, its graphics removed.
  Bytes damaged = Small();
  damaged.resize(damaged.size() - 3);
  const std::string bad = Write("damaged.qvw", damaged);
  responder_.answer = IDOK;
  DrawingDispose(&drawing_);
  drawing_ = NewDrawing();
  EXPECT_EQ(GraphicFileOpenEx(Root(), drawing_, app_, bad.c_str(), nullptr, message, sizeof message,
                              FILTER_SELECT_BY_EXTENSION, 0, 0),
            0);
  EXPECT_STREQ(message, "File read error");
  EXPECT_TRUE(Top().empty());
}

}  // namespace
}  // namespace oldfile
