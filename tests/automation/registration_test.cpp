// Registration: the replacement values, the hive after registering against
// the script, removal, the ".tlb" fallback, a failing update, and the built
// library registered and reached by ProgID.
#include <gtest/gtest.h>

#include <string>

#include "module.h"
#include "registry_fixture.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// Runs registration and removal over a private registry and reads the keys back with Text and
// KeyExists. In most tests module_ is just a path in a fresh folder: no module file is written
// there, only a type library beside it, and the replacement values are derived from the path. The
// last test instead loads the built library and goes through its exports, the registry and COM to
// its class objects. Update handlers that a test installs are taken out again in TearDown.
const char kLib[] = "{6A481400-E531-11CF-A115-00A024158DAF}";

// The classes differ only in their first eight digits, so "6A481001" becomes
// CLSID\{6A481001-E531-11CF-A115-00A024158DAF}.
std::string ClassKey(const char* id) { return std::string("CLSID\\{") + id + "-E531-11CF-A115-00A024158DAF}"; }

// The length is passed explicitly because a type library is binary: a string built from the
// pointer alone would end at the first zero byte.
std::string TypeLibText() {
  HMODULE m = norvax::ModuleInstance();
  HRSRC r = FindResource(m, MAKEINTRESOURCE(1), "TYPELIB");
  const char* data = static_cast<const char*>(LockResource(LoadResource(m, r)));
  return std::string(data, SizeofResource(m, r));
}

class Registration : public TempRegistry {
 protected:
  void SetUp() override {
    TempRegistry::SetUp();
    folder_ = qvtest::NewTempDir("norvax_module");
    module_ = folder_ + "/libNORVAX40.so";
    // The module file has no type library of its own here: the one
    // beside it is read.
    qvtest::WriteFile(folder_ + "/libNORVAX40.tlb", TypeLibText());
  }
  void TearDown() override {
    // Null takes out the handlers of MissingTypeLibraryAndFailingUpdate, which would otherwise
    // still be in place for later tests in the same process.
    norvax::SetRegistryUpdate(norvax::MapRow::kApplication, nullptr);
    norvax::SetRegistryUpdate(norvax::MapRow::kDrawing, nullptr);
    TempRegistry::TearDown();
  }
  std::string folder_, module_;
};

// The replacements are checked by position, so their order counts too. A module in the root folder
// keeps "/" as its folder instead of an empty text, and the 400-character folder is longer than
// the usual MAX_PATH of 260, so a cut path would show.
TEST_F(Registration, ReplacementValues) {
  struct Case {
    std::string module, app, folder, profile;
  } cases[] = {
      {"/opt/q/lib/libNORVAX40.so", "/opt/q/lib/Qvw40.exe", "/opt/q/lib", "/opt/q/lib/Qvw40.ini"},
      {"/libNORVAX40.so", "/Qvw40.exe", "/", "/Qvw40.ini"},
      {"/" + std::string(400, 'd') + "/libNORVAX40.so", "/" + std::string(400, 'd') + "/Qvw40.exe",
       "/" + std::string(400, 'd'), "/" + std::string(400, 'd') + "/Qvw40.ini"},
  };
  for (const Case& c : cases) {
    norvax::Replacements r = norvax::BuildRegistryReplacements(c.module);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], std::make_pair(std::string("APP"), c.app));
    EXPECT_EQ(r[1], std::make_pair(std::string("MODULEPATH"), c.folder));
    EXPECT_EQ(r[2], std::make_pair(std::string("PROFNAME"), c.profile));
  }
  // An application path given by the caller wins over the derived one, which would be /a/Qvw40.exe
  // here.
  EXPECT_EQ(norvax::BuildRegistryReplacements("/a/m.so", "/host/Qvw40.exe")[0].second, "/host/Qvw40.exe");
}

TEST_F(Registration, HiveAfterRegisteringAndRemoving) {
  ASSERT_EQ(norvax::RegisterModuleAt(module_), S_OK);
  // An empty value name stands for the key's default value.
  struct Row {
    std::string key, value, text;
  } rows[] = {
      {ClassKey("6A481001"), "", "Quovalen Application"},
      {ClassKey("6A481001") + "\\LocalServer32", "", folder_ + "/Qvw40.exe /Automation"},
      {ClassKey("6A481002") + "\\LocalServer32", "", folder_ + "/Qvw40.exe"},
      {ClassKey("6A481009") + "\\ProgID", "", "Quovalen.BrushPattern.4"},
      {ClassKey("6A481801"), "", "NORVAX Application"},
      {ClassKey("6A481801") + "\\InprocServer32", "", module_},
      {ClassKey("6A481801") + "\\InprocServer32", "ThreadingModel", "both"},
      {ClassKey("6A481805") + "\\ProgID", "", "NORVAX.Matrix.4"},
      {ClassKey("6A481809") + "\\VersionIndependentProgID", "", "NORVAX.BrushPattern"},
      {ClassKey("6A481804") + "\\Typelib", "", kLib},
      {"NORVAX.BrushPattern", "", "NORVAX Brush Pattern"},
      {"NORVAX.Application\\CurVer", "", "NORVAX.Application.4"},
      {"NORVAX.Application.4\\CLSID", "", "{6A481801-E531-11CF-A115-00A024158DAF}"},
      {"Quovalen.Drawing\\CLSID", "", "{6A481002-E531-11CF-A115-00A024158DAF}"},
      {"Interface\\{6A481301-E531-11CF-A115-00A024158DAF}", "", "AppEvents"},
      {"Interface\\{6A481301-E531-11CF-A115-00A024158DAF}\\TypeLib", "Version", "4.0"},
      {std::string("TypeLib\\") + kLib + "\\4.0\\0\\win32", "", folder_ + "/libNORVAX40.tlb"},
      {std::string("TypeLib\\") + kLib + "\\4.0", "", "Quovalen 4.0 Type Library"},
      {"Interface\\{6A481118-E531-11CF-A115-00A024158DAF}\\TypeLib", "", kLib},
  };
  for (const Row& r : rows) EXPECT_EQ(Text(HKEY_CLASSES_ROOT, r.key, r.value), r.text) << r.key << " " << r.value;
  EXPECT_EQ(Text(HKEY_CURRENT_USER, "Software\\NORV\\Quovalen\\4\\SDK", "ProfileName"), folder_ + "/Qvw40.ini");

  ASSERT_EQ(norvax::UnregisterModuleAt(module_), S_OK);
  const char* gone[] = {"NORVAX.Application", "NORVAX.Application.4", "Quovalen.Graphic"};
  for (const char* key : gone) EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey("6A481801")));
  // This class loses its ProgID subkey while the class key itself stays, unlike the class above,
  // which goes as a whole.
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey("6A481002") + "\\ProgID"));
  // NoRemove keys stay.
  const char* kept[] = {"CLSID", "Quovalen.Drawing", "Quovalen.Drawing.4", "Interface"};
  for (const char* key : kept) EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ClassKey("6A481002")));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\NORV\\Quovalen\\4"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\NORV\\Quovalen\\4\\SDK"));
}

TEST_F(Registration, MissingTypeLibraryAndFailingUpdate) {
  std::remove((folder_ + "/libNORVAX40.tlb").c_str());
  // Neither the module file nor the ".tlb" exists now, so there is nothing left to load a type
  // library from.
  EXPECT_EQ(norvax::RegisterModuleAt(module_), TYPE_E_CANTLOADLIBRARY);

  static int drawing_calls = 0;
  // The initializer above runs once per process; this reset lets the test be repeated.
  drawing_calls = 0;
  norvax::SetRegistryUpdate(norvax::MapRow::kApplication,
                            [](bool, const norvax::Replacements&, const std::string&) -> HRESULT { return E_ACCESSDENIED; });
  norvax::SetRegistryUpdate(norvax::MapRow::kDrawing, [](bool, const norvax::Replacements&, const std::string&) -> HRESULT {
    ++drawing_calls;
    return S_OK;
  });
  // The type library is still missing, so getting E_ACCESSDENIED instead of TYPE_E_CANTLOADLIBRARY
  // shows that the failing update ends registration before the library is looked for.
  EXPECT_EQ(norvax::RegisterModuleAt(module_), E_ACCESSDENIED);
  EXPECT_EQ(drawing_calls, 0);
  // Removal runs every row and answers S_OK.
  EXPECT_EQ(norvax::UnregisterModuleAt(module_), S_OK);
  // The application handler refuses during removal as well, yet the count goes from 0 to 1: its
  // failure neither stops the drawing row nor reaches the result.
  EXPECT_EQ(drawing_calls, 1);
}

TEST_F(Registration, BuiltLibraryRegistersAndServesByProgId) {
  HMODULE lib = LoadLibraryPath(NORVAX40_PATH);
  ASSERT_NE(lib, nullptr);
  auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(lib, "DllRegisterServer"));
  auto unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(lib, "DllUnregisterServer"));
  ASSERT_TRUE(reg && unreg);
  ASSERT_EQ(reg(), S_OK);
  std::string path = Text(HKEY_CLASSES_ROOT, ClassKey("6A481801") + "\\InprocServer32");
  // GetModuleHandle finds only modules that are already loaded, so the registered path has to lead
  // to the very library loaded above.
  EXPECT_EQ(GetModuleHandle(path.c_str()), lib);
  EXPECT_NE(Text(HKEY_CLASSES_ROOT, std::string("TypeLib\\") + kLib + "\\4.0\\0\\win32"), "<missing>");

  CLSID clsid{};
  // Resolved through the keys that reg() has just written, so this must come before unreg().
  ASSERT_EQ(CLSIDFromProgID(u"NORVAX.Application", &clsid), S_OK);
  EXPECT_TRUE(clsid == norvax::CLSID_XApplication);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  factory->Release();
  // The Graphic class makes an object over a free graphic of its own.
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(norvax::CLSID_XGraphic, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
  ASSERT_NE(object, nullptr);
  static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(unreg(), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "NORVAX.Application"));
  // Runs after the factory and the object are released, so that COM can unload what it loaded for
  // them; FreeLibrary then gives back this test's own reference.
  CoFreeUnusedLibraries();
  FreeLibrary(lib);
}

}  // namespace
