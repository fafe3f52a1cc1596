// End to end: the engine's regen scan binds a BASIC script of a Regens
// folder through the real script engine, and refuses broken ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modlx40.h"
#include "ole/ole.h"
#include "plugins/regen.h"
#include "support/test_env.h"
#include "win/win.h"

namespace {

namespace regen = qv::engine::regen;

// Fills a folder with one good script and two bad ones, lets the engine's regen scan read it, and
// checks that only the good one becomes a kind. The kind is then queried through the engine's own
// functions, whose answers come from the script's get_ functions, and finally through its script
// context directly. The table must exist before the scan and is disposed of last.
const char* kKind =
    "' A regen kind written in BASIC\n"
    "Const Count = 3\n"
    "Function get_PropertyCount() As Long\n"
    "  get_PropertyCount = Count\n"
    "End Function\n"
    "Function get_Name() As String\n"
    "  get_Name = \"BasicKind\"\n"
    "End Function\n"
    "Function get_Description() As String\n"
    "  get_Description = \"A kind \" & \"in BASIC\"\n"
    "End Function\n"
    "Function get_ClassID() As String\n"
    "  get_ClassID = \"{12345678-9ABC-DEF0-1234-56789ABCDEF0}\"\n"
    "End Function\n";

TEST(ScriptKindTest, TheRegenScanRegistersABasicKind) {
  std::string folder = qvtest::NewTempDir("enable-regens") + "/";
  qvtest::WriteFile(folder + "kind.bas", kKind);
  qvtest::WriteFile(folder + "broken.bas", "Function get_Name() As String\nget_Name = \n");
  std::string failing = kKind;
  // The lengths 11 and 22 count the BASIC quotes and must match the text in kKind. The other name
  // would make a wrongly registered script visible in the list below.
  failing.replace(failing.find("\"BasicKind\""), 11, "\"Failing\"");
  failing.replace(failing.find("\"A kind \" & \"in BASIC\""), 22, "1 / 0");
  qvtest::WriteFile(folder + "failing.BAS", failing);
  char tag = 0;
  // The address of one byte serves only to identify an owner; there are no AppRecord fields behind
  // it.
  auto* owner = reinterpret_cast<AppRecord*>(&tag);
  TableRecord* table = TableNewEx((std::string("0000E0E0") + regen::kTableSuffix).c_str(), 32, 0x2102, owner);
  ASSERT_NE(table, nullptr);
  RegenMethodTableInit(table, folder.c_str());
  ASSERT_EQ(ENABLE::Load(), 1);
  EXPECT_NE(GetModuleHandle("ENABLE32.DLL"), nullptr);
  // The broken script does not compile, the failing one fails a call.
  std::vector<std::string> names;
  uintptr_t it = 0;
  // An id of 0 ends the walk, and the iterator carries the position from one call to the next.
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    char name[64];
    RegenMethodName(owner, id, name, sizeof name);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"BasicKind"}));
  // The lower-case spelling shows that names are found without regard to case.
  int32_t kind = RegenMethodFromName(owner, "basickind");
  EXPECT_EQ(RegenMethodGetType(owner, kind), REGEN_KIND_SCRIPT);
  EXPECT_EQ(RegenMethodPropertyCount(owner, kind, nullptr), 3);
  char text[64];
  // The result is the length without the closing zero: "A kind in BASIC" has 15 characters.
  EXPECT_EQ(RegenMethodDescription(owner, kind, text, sizeof text), 15);
  EXPECT_STREQ(text, "A kind in BASIC");
  RegenMethodRecord* r = regen::RegenMethodGetRecord(owner, kind);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->class_id.Data1, 0x12345678u);
  EXPECT_STREQ(regen::ScriptPath(r), (folder + "kind.bas").c_str());
  // The kind's context answers further calls.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(ENABLECallFunction(r->handle, "get_Name", &none, &v), 0);
  EXPECT_EQ(qv::ole::AnsiFromBstr(v.bstrVal), "BasicKind");
  VariantClear(&v);
  // The application's part is stopped while the table still exists, since the call takes it as an
  // argument.
  regen::AppStop(owner, table);
  TableDispose(&table);
}

}  // namespace
