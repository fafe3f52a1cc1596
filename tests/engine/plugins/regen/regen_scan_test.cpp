// The scan of a Regens folder: libraries bound through RegenInit and their
// kind exports, libraries that register themselves, server files, scripts,
// and plug-ins that answer garbage.
#include "regen_test_util.h"

namespace {

using namespace regentest;

std::string ModulePath(HMODULE m) {
  char path[4096];
  DWORD n = GetModuleFileName(m, path, sizeof path);
  return std::string(path, n);
}

int EnvCount(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : 0;
}

// Records the files handed to the server binding.
std::vector<std::string>& ServerFiles() {
  static std::vector<std::string> files;
  return files;
}

class ServerSeamsScope {
 public:
  ServerSeamsScope() : saved_(regen::GetServerSeams()) {
    ServerFiles().clear();
    regen::ServerSeams s;
    s.bind_file = [](TableRecord*, const char* path) { ServerFiles().push_back(path); };
    regen::SetServerSeams(s);
  }
  ~ServerSeamsScope() { regen::SetServerSeams(saved_); }

 private:
  regen::ServerSeams saved_;  // the engine's own
};

TEST(RegenScanTest, BindsThePlugInsOfTheEnginesRegensFolderByTheirFullPath) {
  unsetenv("REGEN_GARBAGE_MODE");
  int registered = EnvCount("REGEN_FIXTURE_REGISTER");
  int64_t live = qv::engine::heap::LiveBlocks();
  {
    App app;
    app.Start(EngineRegens());
    // Folder order: the garbage library declares no usable kind, NoType
    // lacks an entry, the self-registering libraries are servers.
    EXPECT_EQ(app.Names(), (std::vector<std::string>{"WithType", "TwoA", "TwoB"}));
    EXPECT_EQ(ModulePath(regen::RegenMethodGetModule(app.app(), app.Id("TwoA"))), EngineRegens() + "libRegenTwo.so");
    EXPECT_EQ(ModulePath(regen::RegenMethodGetModule(app.app(), app.Id("WithType"))), EngineRegens() + "libRegenNoType.so");
    EXPECT_EQ(EnvCount("REGEN_FIXTURE_REGISTER"), registered + 1);
    for (const char* gone : {"libRegenGarbage.so", "libRegenRegister.so", "libRegenRegisterFails.so"})
      EXPECT_FALSE(IsLoaded(EngineRegens() + gone)) << gone;
    EXPECT_TRUE(IsLoaded(EngineRegens() + "libRegenTwo.so"));
    EXPECT_EQ(TwoLog(EngineRegens() + "libRegenTwo.so"), "Open");  // Open of every method at start
  }
  // Shutdown closes every kind and lets each library go.
  EXPECT_FALSE(IsLoaded(EngineRegens() + "libRegenTwo.so"));
  EXPECT_FALSE(IsLoaded(EngineRegens() + "libRegenNoType.so"));
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
}

TEST(RegenScanTest, ARefusedDuplicateStillConsumesItsIds) {
  setenv("REGEN_GARBAGE_MODE", "duplicate", 1);
  Folder folder("duplicate");
  folder.Library("RegenTwo", "libRegenTwo.so").Library("RegenGarbage", "libZDuplicate.so");
  App app;
  int32_t start = regen::PropertyIdCounter();
  app.Scan(folder.path);
  // "twoa" (4 properties) is refused: the names compare ignoring case.
  EXPECT_EQ(app.Names(), (std::vector<std::string>{"TwoA", "TwoB"}));
  EXPECT_EQ(RegenMethodGetBaseID(app.app(), app.Id("TwoA")), start);
  EXPECT_EQ(RegenMethodGetBaseID(app.app(), app.Id("TwoB")), start + 4);
  EXPECT_EQ(regen::PropertyIdCounter(), start + 4 + 6 + 5);
  EXPECT_FALSE(IsLoaded(folder.path + "libZDuplicate.so"));
  unsetenv("REGEN_GARBAGE_MODE");
}

TEST(RegenScanTest, AKindWithoutPropertyTypeIsNotRegistered) {
  Folder folder("notype");
  folder.Library("RegenNoType", "libRegenNoType.so");
  App app;
  int32_t start = regen::PropertyIdCounter();
  app.Scan(folder.path);
  EXPECT_EQ(app.Names(), (std::vector<std::string>{"WithType"}));
  EXPECT_EQ(app.Id("NoType"), 0);
  EXPECT_EQ(RegenMethodGetBaseID(app.app(), app.Id("WithType")), start);  // NoType took no ids
  EXPECT_EQ(regen::PropertyIdCounter(), start + 3);
}

TEST(RegenScanTest, GarbageFromRegenInitIsRefusedCleanly) {
  struct Case {
    const char* mode;
    int32_t ids_taken;
  } cases[] = {
      {"null-names", 0}, {"null-descriptions", 0}, {"wrong-type", 0}, {"short", 0}, {"zero", 0},
      {"negative", 0},   {"empty-name", 0},
      // 103 characters fit the composing buffer with the longest suffix, so
      // the kind binds and the table refuses the name (ids consumed); 104
      // do not fit: refused before anything is taken.
      {"name-103", 3},   {"name-104", 0},
  };
  Folder folder("garbage");
  folder.Library("RegenGarbage", "libRegenGarbage.so");
  for (const auto& c : cases) {
    setenv("REGEN_GARBAGE_MODE", c.mode, 1);
    int64_t live = qv::engine::heap::LiveBlocks();
    {
      App app;
      int32_t start = regen::PropertyIdCounter();
      app.Scan(folder.path);
      EXPECT_EQ(RegenMethodCount(app.app()), 0) << c.mode;
      EXPECT_EQ(regen::PropertyIdCounter(), start + c.ids_taken) << c.mode;
      EXPECT_FALSE(IsLoaded(folder.path + "libRegenGarbage.so")) << c.mode;
    }
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live) << c.mode;
  }
  unsetenv("REGEN_GARBAGE_MODE");
}

TEST(RegenScanTest, SelfRegisteringLibrariesAreRegisteredAtEveryStartAndBoundAsServersOnly) {
  ServerSeamsScope seams;
  Folder folder("register");
  folder.Library("RegenRegister", "libRegenRegister.so").Library("RegenRegisterFails", "libRegenRegisterFails.so");
  int ok = EnvCount("REGEN_FIXTURE_REGISTER"), fails = EnvCount("REGEN_FIXTURE_REGISTER_FAILS");
  for (int start = 1; start <= 2; ++start) {
    App app;
    int32_t counter = regen::PropertyIdCounter();
    app.Scan(folder.path);
    EXPECT_EQ(RegenMethodCount(app.app()), 0);  // RegenInit is never called
    EXPECT_EQ(regen::PropertyIdCounter(), counter);
    EXPECT_EQ(EnvCount("REGEN_FIXTURE_REGISTER"), ok + start);
    EXPECT_EQ(EnvCount("REGEN_FIXTURE_REGISTER_FAILS"), fails + start);
    EXPECT_FALSE(IsLoaded(folder.path + "libRegenRegister.so"));
  }
  // Only the library whose registration succeeded goes on to the servers.
  EXPECT_EQ(ServerFiles(), (std::vector<std::string>(2, folder.path + "libRegenRegister.so")));
}

TEST(RegenScanTest, ExtensionOrderAndServerFiles) {
  ServerSeamsScope seams;
  Folder folder("servers");
  folder.Text("b.VBP", "x").Text("a.exe", "x").Text("notes.txt", "x").Text("noext", "x").Text("fake.so", "not a library");
  App app;
  // A folder given without its trailing separator is taken as a folder.
  std::string without = folder.path.substr(0, folder.path.size() - 1);
  app.Scan(without);
  EXPECT_EQ(ServerFiles(), (std::vector<std::string>{folder.path + "a.exe", folder.path + "b.VBP"}));
  EXPECT_EQ(RegenMethodCount(app.app()), 0);
  // A folder ending in a backslash, as the engine's folders are given.
  ServerFiles().clear();
  app.Scan(without + "\\");
  EXPECT_EQ(ServerFiles(), (std::vector<std::string>{folder.path + "a.exe", folder.path + "b.VBP"}));
  ServerFiles().clear();
  regen::SetServerSeams({});
  app.Scan(folder.path);  // without the server binding the files are left alone
  EXPECT_TRUE(ServerFiles().empty());
  RegenMethodTableInit(nullptr, folder.path.c_str());
  RegenMethodTableInit(app.table(), nullptr);
  app.Scan(folder.path + "no-such-folder/");
  EXPECT_EQ(RegenMethodCount(app.app()), 0);
}

int32_t LiveScriptContexts() {
  HMODULE m = GetModuleHandle("ENABLE32.DLL");
  auto live = m ? reinterpret_cast<int32_t (*)()>(GetProcAddress(m, "fakeScriptLiveContexts")) : nullptr;
  return live ? live() : -1;
}

TEST(RegenScanTest, ScriptsBecomeScriptKinds) {
  Folder folder("scripts");
  const std::string good =
      "get_PropertyCount=I4:2\nget_Name=BSTR:ScriptKind\nget_Description=BSTR:A script kind\n"
      "get_ClassID=BSTR:{12345678-9ABC-DEF0-1234-56789ABCDEF0}\n";
  folder.Text("good.bas", good)
      .Text("broken.bas", good + "compile=fail\n")
      .Text("failing.bas", "get_PropertyCount=I4:1\nget_Name=BSTR:Failing\nget_Description=FAIL\nget_ClassID=BSTR:x\n")
      .Text("plain.BAS", "get_PropertyCount=R8:1\nget_Name=BSTR:Plain\nget_Description=I4:5\nget_ClassID=BSTR:nonsense\n")
      .Text("zduplicate.bas", "get_PropertyCount=I4:4\nget_Name=BSTR:scriptkind\nget_Description=BSTR:d\n"
                              "get_ClassID=I4:0\n");
  {
    App app;
    int32_t start = regen::PropertyIdCounter();
    app.Scan(folder.path);
    ASSERT_EQ(app.Names(), (std::vector<std::string>{"ScriptKind", "Plain"}));
    int32_t kind = app.Id("ScriptKind"), plain = app.Id("Plain");
    EXPECT_EQ(RegenMethodGetType(app.app(), kind), REGEN_KIND_SCRIPT);
    EXPECT_EQ(RegenMethodGetBaseID(app.app(), kind), start);
    EXPECT_EQ(RegenMethodPropertyCount(app.app(), kind, nullptr), 2);
    // A non-long count is 0, a non-string description is empty.
    EXPECT_EQ(RegenMethodGetBaseID(app.app(), plain), start + 3);
    EXPECT_EQ(RegenMethodPropertyCount(app.app(), plain, nullptr), 0);
    char text[64];
    EXPECT_EQ(RegenMethodDescription(app.app(), kind, text, sizeof text), 13);
    EXPECT_STREQ(text, "A script kind");
    EXPECT_EQ(RegenMethodDescription(app.app(), plain, text, sizeof text), 0);
    // The refused duplicate still took its block.
    EXPECT_EQ(regen::PropertyIdCounter(), start + 3 + 1 + 5);

    RegenMethodRecord* r = regen::RegenMethodGetRecord(app.app(), kind);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(regen::ScriptPath(r), (folder.path + "good.bas").c_str());
    EXPECT_EQ(r->class_id.Data1, 0x12345678u);
    EXPECT_EQ(r->class_id.Data4[7], 0xF0);
    EXPECT_EQ(regen::RegenMethodGetRecord(app.app(), plain)->class_id, GUID{});
    EXPECT_EQ(LiveScriptContexts(), 2);  // the refused ones were freed
    EXPECT_EQ(RegenMethodOnNewGraphic(app.app(), kind, nullptr), 0);  // graphics of scripts are refused
  }
  EXPECT_EQ(LiveScriptContexts(), 0);
}

TEST(RegenScanTest, OutOfMemoryWhileBindingIsSilent) {
  Folder folder("memory");
  folder.Library("RegenTwo", "libRegenTwo.so");
  int64_t live = qv::engine::heap::LiveBlocks();
  {
    App app;
    MODLXSetResult(MODLX_RESULT_NOT_FOUND);
    qv::engine::heap::FailAllocation(1);  // the first kind's record
    int32_t start = regen::PropertyIdCounter();
    app.Scan(folder.path);
    qv::engine::heap::FailAllocation(0);
    EXPECT_EQ(app.Names(), (std::vector<std::string>{"TwoB"}));
    EXPECT_EQ(regen::PropertyIdCounter(), start + 4 + 6);  // the lost kind's ids are gone too
    EXPECT_EQ(MODLXResult(1), MODLX_RESULT_NOT_FOUND);       // no result code of its own
  }
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
  EXPECT_FALSE(IsLoaded(folder.path + "libRegenTwo.so"));
}

}  // namespace
