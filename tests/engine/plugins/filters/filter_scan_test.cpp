// The filter scan: descriptors, capabilities from the exports present,
// DllRegisterServer, what is refused, and the freeing of the records.
#include "filter_test_util.h"

namespace filtertest {
namespace {

// The descriptor is split at commas. Fewer than six tokens are refused, and a seventh is ignored.
// The name may not be empty but the extension may, and it has at most three characters, so "EXTN"
// is refused.
TEST(FilterDescriptor, ParsesSixTokensAndChecksFields) {
  struct Case {
    std::string text;
    bool ok;
    std::string name, description, prefix, extension;
    int32_t type_mask, priority;
    bool hidden;
  };
  // 114 characters is the longest prefix accepted. The refused case below adds one letter to make
  // 115.
  const std::string long_prefix(114, 'P');
  // A description that is too long is cut to 127 characters, where a prefix that is too long
  // refuses the whole descriptor.
  const std::string long_text(200, 'd');
  const Case cases[] = {
      {"NORVAX.DXF.4,Drawing eXchange Format,0,100,DXF,DXF", true, "NORVAX.DXF.4", "Drawing eXchange Format",
       "DXF", "DXF", 0, 100, false},
      {"A,*Hidden one,3,50,P,PLT", true, "A", "Hidden one", "P", "PLT", 3, 50, true},
      // Numbers as atoi reads them.
      {"A,d,12abc, -7x,P,E", true, "A", "d", "P", "E", 12, -7, false},
      {"A,d,abc,+9,P,E", true, "A", "d", "P", "E", 0, 9, false},
      {"A,d,1,2,P,", true, "A", "d", "P", "", 1, 2, false},
      {"A,d,1,2,P,E,extra", true, "A", "d", "P", "E", 1, 2, false},
      {"A,d,1,2," + long_prefix + ",E", true, "A", "d", long_prefix, "E", 1, 2, false},
      {"A," + long_text + ",1,2,P,E", true, "A", std::string(127, 'd'), "P", "E", 1, 2, false},
      // Refused.
      {"A,d,1,2,P", false, "", "", "", "", 0, 0, false},
      {",d,1,2,P,E", false, "", "", "", "", 0, 0, false},
      {"A,d,1,2,P,EXTN", false, "", "", "", "", 0, 0, false},
      {"A,d,1,2," + long_prefix + "Q,E", false, "", "", "", "", 0, 0, false},
      {"", false, "", "", "", "", 0, 0, false},
  };
  for (const Case& c : cases) {
    filters::Descriptor d;
    SCOPED_TRACE(c.text);
    ASSERT_EQ(filters::ParseDescriptor(c.text, &d), c.ok);
    // What a refused text leaves in the descriptor is not part of the rule, so its fields are not
    // compared.
    if (!c.ok) continue;
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.description, c.description);
    EXPECT_EQ(d.prefix, c.prefix);
    EXPECT_EQ(d.extension, c.extension);
    EXPECT_EQ(d.type_mask, c.type_mask);
    EXPECT_EQ(d.priority, c.priority);
    EXPECT_EQ(d.hidden, c.hidden);
  }
}

using FilterScan = FilterTest;

// The prefix picks which of the fixture's exports an entry is given: FX has the full set, FY
// reads, FZ writes, FV checks and reads, and NO has none. "Nothing" still gets a record, with no
// flags, while "Short" lacks its sixth token and gets none.
TEST_F(FilterScan, RecordsCapabilitiesFromTheExportsAndUnloads) {
  Folder f;
  f.Library("a.so",
            "D Full,Everything,7,100,FX,QVW\n"
            "D ReadOnly,*Reads only,0,90,FY,QVR\n"
            "D WriteOnly,Writes only,0,80,FZ,QVZ\n"
            "D CheckRead,Check and read,0,70,FV,QVV\n"
            "D Nothing,No entries,0,60,NO,QVN\n"
            "D Short,Five tokens,0,60,FX\n");
  Scan(f);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Full", "ReadOnly", "WriteOnly", "CheckRead", "Nothing"}));
  FilterRecord* full = Record("Full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->kind, FILTER_KIND_LIBRARY);
  EXPECT_EQ(full->flags, 0xFu);
  EXPECT_EQ(full->type_mask, 7);
  EXPECT_EQ(full->priority, 100);
  EXPECT_STREQ(full->extension, "QVW");
  EXPECT_STREQ(full->prefix, "FX");
  EXPECT_STREQ(full->description, "Everything");
  // The record keeps the path, since the library is unloaded once the scan is over and has to be
  // found again for each run.
  EXPECT_EQ(filters::LibraryPath(full), f.path + "a.so");
  EXPECT_EQ(Record("ReadOnly")->flags, FILTER_CAN_READ | FILTER_HIDDEN);
  EXPECT_STREQ(Record("ReadOnly")->description, "Reads only");
  EXPECT_EQ(Record("WriteOnly")->flags, FILTER_CAN_WRITE);
  // The same flags as for a plain reader: having a CHECK export adds no bit of its own.
  EXPECT_EQ(Record("CheckRead")->flags, FILTER_CAN_READ);
  EXPECT_EQ(Record("Nothing")->flags, 0u);
  EXPECT_FALSE(IsLoaded(f.path + "a.so"));
}

// A negative answer from DllRegisterServer makes the scan treat neg.so as a plain filter library
// and read its descriptors through FilterInit. A good answer ends the matter for ok.so, whose
// FilterInit is not called.
TEST_F(FilterScan, NegativeRegistrationFallsBackToFilterInit) {
  Folder f;
  f.Library("neg.so", "D Neg,Registered badly,0,10,FX,NEG\n", "RegisterFails")
      .Library("ok.so", "D Ok,Registered well,0,10,FX,OK\n", "Register");
  Scan(f);
  // The registered server is an automation filter, which binds only once
  // automation servers can be reached.
  EXPECT_EQ(Names(), std::vector<std::string>{"Neg"});
  EXPECT_EQ(Record("Neg")->flags, 0xFu);
  EXPECT_EQ(f.Calls("DllRegisterServer").size(), 2u);
  EXPECT_EQ(f.Calls("ok.so FilterInit").size(), 0u);
}

TEST_F(FilterScan, ServerFilesGoToTheServerBindingUnloaded) {
  qv::engine::EngineSeamsGuard guard;
  // Static so that the lambda, which captures nothing, can reach it; cleared because it outlives
  // the test.
  static std::vector<std::string> bound;
  bound.clear();
  filters::FilterServerSeams s = filters::GetFilterServerSeams();
  s.bind_file = [](TableRecord*, const char* path) { bound.push_back(path); };
  filters::SetFilterServerSeams(s);
  Folder f;
  // The .exe and .vbp files hold only a few letters, so they are passed on by their names and not
  // by what is in them.
  f.Library("ok.so", "D Ok,Registered,0,10,FX,OK\n", "Register").Text("server.exe", "MZ").Text("proj.vbp", "x");
  Scan(f);
  // The order is checked too, and it is not the order of the names, which would put proj.vbp
  // before server.exe.
  EXPECT_EQ(bound, (std::vector<std::string>{f.path + "ok.so", f.path + "server.exe", f.path + "proj.vbp"}));
  EXPECT_TRUE(Names().empty());
}

TEST_F(FilterScan, FirstNameWinsIgnoringCaseAndCountIsBounded) {
  Folder f;
  f.Library("a.so", "D Same,First,0,10,FX,AAA\nD same,Second,0,10,FX,BBB\nCOUNT 9\n")
      .Library("b.so", "D SAME,Third,0,10,FX,CCC\nD Other,Fourth,0,10,FX,DDD\nCOUNT 1\n");
  Scan(f);
  EXPECT_EQ(Names(), std::vector<std::string>{"Same"});
  EXPECT_STREQ(Record("Same")->description, "First");
}

TEST_F(FilterScan, RefusesRelativeFoldersAndGarbageFiles) {
  Folder f;
  f.Library("a.so", "D Full,Everything,0,100,FX,QVW\n").Text("garbage.so", "not a library");
  std::string cwd = std::filesystem::current_path();
  // From inside the folder "./" does lead to a good library, so the empty table shows that the
  // relative form itself is refused.
  std::filesystem::current_path(f.path);
  filters::FilterTableInit(table_, "./");
  // Put back before the checks, as the working directory is shared by the whole process.
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(Names().empty());
  Scan(f);
  // The same folder given by its full path is scanned, and garbage.so does not stop a.so from
  // being read.
  EXPECT_EQ(Names(), std::vector<std::string>{"Full"});
}

TEST_F(FilterScan, InfoOfAnEntry) {
  Folder f;
  f.Library("a.so", "D One,First one,5,-3,FX,ONE\n");
  Scan(f);
  const char *description = nullptr, *prefix = nullptr, *path = nullptr, *extension = nullptr;
  uint32_t flags = 0;
  int32_t mask = 0, priority = 0;
  EXPECT_EQ(filters::FilterGetInfo(table_, Id("One"), &description, &prefix, &path, &extension, &flags, &mask,
                                   &priority),
            FILTER_KIND_LIBRARY);
  EXPECT_STREQ(description, "First one");
  EXPECT_STREQ(prefix, "FX");
  EXPECT_EQ(std::string(path), f.path + "a.so");
  EXPECT_STREQ(extension, "ONE");
  EXPECT_EQ(flags, 0xFu);
  EXPECT_EQ(mask, 5);
  EXPECT_EQ(priority, -3);
  // An unknown id gives -1, and the outputs may all be null.
  EXPECT_EQ(filters::FilterGetInfo(table_, 999, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  IDispatch* object = nullptr;
  // The entry is a library filter, so there is no automation object to hand out.
  EXPECT_FALSE(filters::FilterGetServer(table_, Id("One"), &object, nullptr));
}

TEST_F(FilterScan, FreeingTheTableFreesEveryRecord) {
  // Taken before the scan, so that the final count shows whether any record or text of one was
  // left behind.
  int64_t before = qv::engine::heap::LiveBlocks();
  Folder f;
  f.Library("a.so", "D One,1,0,1,FX,A\nD Two,2,0,1,FY,B\n");
  Scan(f);
  EXPECT_EQ(Names().size(), 2u);
  EXPECT_GT(qv::engine::heap::LiveBlocks(), before);
  filters::AppStop(app_, table_);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before);
  // The records are freed here ahead of TearDown, so the table must no longer give out the address
  // of one.
  EXPECT_EQ(TableEntryGetData(table_, Id("One")), 0);
}

TEST_F(FilterScan, ApplicationStartScansAndDisposeFrees) {
  const auto& hooks = qv::engine::GetAppLifecycleHooks();
  // The hook is called directly below, so a missing one has to end the test here.
  ASSERT_NE(hooks.filter_scan, nullptr);
  ASSERT_NE(hooks.filters_free, nullptr);
  Folder f;
  f.Library("a.so", "D One,1,0,1,FX,A\n");
  hooks.filter_scan(app_, table_, f.path.c_str());
  EXPECT_EQ(Names(), std::vector<std::string>{"One"});
  // TearDown's AppDispose frees the record through filters_free.
}

}  // namespace
}  // namespace filtertest
