// The default INI file: written once beside a copy of the library loaded
// from a temporary folder (its name, build and version read from that
// copy, and from a copy whose FileVersion is 4.0.0.1), an existing file
// never touched, an unwritable place not stopping the creation, a reader
// beside the writer never seeing a part of the file, and what
// the engine's loaders take from the written text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "server_fixture.h"
#include "version.h"
#include "win/module.h"

namespace {

using norvaxtest::Take;

std::string DefaultText() {
  const std::string bin = qvtest::ReadFile(NORVAX_DEFAULT_INI_BIN);
  return bin.size() >= 4 ? bin.substr(4) : std::string();
}

class DefaultIni : public TempRegistry {
 protected:
  void SetUp() override {
    TempRegistry::SetUp();
    norvax::InstallObjectMakers();
    dir_ = qvtest::NewTempDir("norvax_copy");
  }
  std::string dir_;
};

// The Application object of a library copy loaded from `copy`, through the
// copy's own class factory.
void CreateFromCopy(const std::string& copy, HMODULE* lib, IApplication** app) {
  *lib = LoadLibraryPath(copy.c_str());
  ASSERT_NE(*lib, nullptr);
  auto get_class = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(*lib, "DllGetClassObject"));
  ASSERT_NE(get_class, nullptr);
  void* factory = nullptr;
  ASSERT_EQ(get_class(norvax::CLSID_XApplication, IID_IClassFactory, &factory), S_OK);
  ASSERT_EQ(static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IApplication,
                                                                  reinterpret_cast<void**>(app)),
            S_OK);
  static_cast<IClassFactory*>(factory)->Release();
}

std::string Utf16(const std::string& text) {
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

TEST_F(DefaultIni, IsWrittenBesideALibraryCopyWithoutAFileAnywhereElse) {
  const std::string copy = dir_ + "/libNORVAX40.so";
  std::filesystem::copy_file(NORVAX40_PATH, copy);
  HMODULE lib = nullptr;
  IApplication* app = nullptr;
  ASSERT_NO_FATAL_FAILURE(CreateFromCopy(copy, &lib, &app));
  BSTR text = nullptr;
  ASSERT_EQ(app->get_ProfileName(&text), S_OK);
  EXPECT_EQ(Take(text), dir_ + "/Qvw40.ini");
  EXPECT_EQ(qvtest::ReadFile(dir_ + "/Qvw40.ini"), DefaultText());
  // Name, build and version from the copy's own version block.
  char product[200] = {}, version[200] = {};
  ASSERT_EQ(norvax::ReadVersionString(copy.c_str(), 0, 0, "ProductName", product, sizeof product), S_OK);
  ASSERT_EQ(norvax::ReadVersionString(copy.c_str(), 0, 0, "FileVersion", version, sizeof version), S_OK);
  ASSERT_EQ(app->get_Name(&text), S_OK);
  EXPECT_EQ(Take(text), product);
  ASSERT_EQ(app->get_Build(&text), S_OK);
  EXPECT_EQ(Take(text), norvax::FileVersionPart(version, true));
  ASSERT_EQ(app->get_Version(&text), S_OK);
  EXPECT_EQ(Take(text), norvax::FileVersionPart(version, false));
  ASSERT_EQ(app->get_Path(&text), S_OK);
  EXPECT_EQ(Take(text), dir_);
  app->Release();
  FreeLibrary(lib);
}

// 15.103's Build and Version of a library whose "FileVersion" is "4.0.0.1":
// a copy whose version block's FileVersion value (UTF-16, after its key) is
// rewritten in place, the same length, so the block's sizes hold.
TEST_F(DefaultIni, BuildAndVersionOfALibraryWithFileVersion4001) {
  char own[200] = {};
  ASSERT_EQ(norvax::ReadVersionString(NORVAX40_PATH, 0, 0, "FileVersion", own, sizeof own), S_OK);
  ASSERT_EQ(std::strlen(own), std::strlen("4.0.0.1")) << "the built FileVersion " << own << " has another length";
  std::string bytes = qvtest::ReadFile(NORVAX40_PATH);
  const std::string key = Utf16("FileVersion") + std::string(2, '\0');
  const std::string value = Utf16(own);
  int rewritten = 0;
  for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
    const size_t start = bytes.find(value, at + key.size());
    if (start == std::string::npos || start > at + key.size() + 4) continue;  // the value follows, 4-byte aligned
    bytes.replace(start, value.size(), Utf16("4.0.0.1"));
    ++rewritten;
  }
  ASSERT_GT(rewritten, 0);
  const std::string copy = qvtest::WriteFile(dir_ + "/libNORVAX40.so", bytes);
  char patched[200] = {};
  ASSERT_EQ(norvax::ReadVersionString(copy.c_str(), 0, 0, "FileVersion", patched, sizeof patched), S_OK);
  ASSERT_STREQ(patched, "4.0.0.1");

  HMODULE lib = nullptr;
  IApplication* app = nullptr;
  ASSERT_NO_FATAL_FAILURE(CreateFromCopy(copy, &lib, &app));
  BSTR text = nullptr;
  ASSERT_EQ(app->get_Build(&text), S_OK);
  EXPECT_EQ(Take(text), "1");
  ASSERT_EQ(app->get_Version(&text), S_OK);
  EXPECT_EQ(Take(text), "4.0.0");
  app->Release();
  FreeLibrary(lib);
}

TEST_F(DefaultIni, AnExistingFileIsLeftAndAnUnwritablePlaceDoesNotStopTheCreation) {
  const std::string existing = qvtest::WriteFile(dir_ + "/mine.ini", "[Mine]\nkept=1\n");
  EXPECT_FALSE(norvax::WriteDefaultIni(existing.c_str()));
  EXPECT_EQ(qvtest::ReadFile(existing), "[Mine]\nkept=1\n");
  EXPECT_FALSE(norvax::WriteDefaultIni((dir_ + "/no/such/folder/x.ini").c_str()));
  const std::string fresh = dir_ + "/fresh.ini";
  EXPECT_TRUE(norvax::WriteDefaultIni(fresh.c_str()));
  EXPECT_EQ(qvtest::ReadFile(fresh), DefaultText());
  EXPECT_FALSE(norvax::WriteDefaultIni(fresh.c_str()));  // once only

  // The INI path in a folder that cannot be written: the object is made.
  const std::string nowhere = dir_ + "/no/such/folder/profile.ini";
  norvaxtest::SetUserText(norvaxtest::kProfileKey, nullptr, nowhere);
  IApplication* app = nullptr;
  ASSERT_EQ(norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app), nullptr),
            S_OK);
  struct stat st {};
  EXPECT_NE(stat(nowhere.c_str(), &st), 0);
  app->Release();
}

// Another process starting at the same moment (a second client, a test run
// beside this one) sees no file or the whole one: one that found an empty
// or half-written file would load none of its sections and write them back
// empty when it closes.
TEST_F(DefaultIni, AReaderBesideTheWriterSeesNoFileOrTheWholeOne) {
  const std::string whole = DefaultText();
  ASSERT_FALSE(whole.empty());
  for (int round = 0; round < 200; ++round) {
    const std::string path = dir_ + "/race" + std::to_string(round) + ".ini";
    std::thread writer([&path] { norvax::WriteDefaultIni(path.c_str()); });
    struct stat st {};
    while (stat(path.c_str(), &st) != 0) {
    }
    const std::string seen = qvtest::ReadFile(path);
    writer.join();
    ASSERT_EQ(seen.size(), whole.size()) << "round " << round;
  }
  // No temporary file is left beside them.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 200u);
}

TEST_F(DefaultIni, TheEnginesLoadersTakeEverySection) {
  const std::string ini = dir_ + "/loaded.ini";
  ASSERT_TRUE(norvax::WriteDefaultIni(ini.c_str()));
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "Loaded", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 1, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  std::map<std::string, int32_t> counts = {
      {"paper", TableCount(AppGetTable(app, "_Paper_"))},
      {"units", TableCount(AppGetLUnits(app))},
      {"scale systems", TableCount(AppGetScaleSystems(app))},
      {"named colours", TableCount(NamedColorsGetHandle(app))},
      {"system variables", TableCount(AppGetTable(app, "_SystemDefaults_"))},
      {"layers", TableCount(DrawingGetTable(d, "_Layers_"))},
      {"line styles", TableCount(DrawingGetTable(d, "_LineStyles_"))},
      {"property styles", TableCount(DrawingGetTable(d, "_PropertyStyles_"))},
      {"drawing variables", TableCount(DrawingGetTable(d, "_DrawingDefaults_"))},
  };
  const std::map<std::string, int32_t> want = {
      {"paper", 10},           {"units", 16},  {"scale systems", 3},   {"named colours", 67},
      {"system variables", 76}, {"layers", 1}, {"line styles", 10},    {"property styles", 14},
      {"drawing variables", 251},
  };
  EXPECT_EQ(counts, want);
  // The brush styles: one style per run of lines of one name (292 runs in
  // 342 lines), "None" not being one the table lists.
  const int32_t brushes = TableCount(DrawingGetTable(d, "_BrushStyles_"));
  EXPECT_EQ(brushes, 291);
  DrawingDispose(&d);
  AppDispose(&app);
}

}  // namespace
