// The application record: its tables and their INI sections, the process
// list, the engine-wide tables of several applications, the colour
// palette, plug-in folders, display colours and construction failures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app_fixture.h"
#include "core/app.h"
#include "core/pen_brush_text.h"
#include "core/units_internal.h"
#include "win/profile.h"
#include "win/win.h"

namespace {

using qvtest::StringVar;
using qvtest::TextEntries;

// The tests build application records with AppNewEx, read their tables through the public calls,
// release them with AppDispose and often read the INI file again to see what the exit wrote. Tests
// of this fixture run under LeakCheck, which compares the count of live engine blocks before and
// after, so a test has to dispose what it makes. The current application and the pen, text and
// unit tables are engine-wide state, so a record left alive would also show up in later tests.
// Hooks, the GUID source and the current folder are likewise put back by the tests that replace
// them.
class AppTest : public qvtest::LeakCheck {};

// The datum of a colour entry is a pointer to a 32-bit value, not the value itself. An entry
// without a datum answers 0x7FFFFFFF, which differs from the colours expected here and from the
// special values -1 and -2, so a missing entry cannot pass for one of them.
int32_t ColourOf(TableRecord* colours, const char* name) {
  uintptr_t it = 0;
  uint16_t id = TableEntryGetIDFirst(colours, &it, name);
  const auto* block = reinterpret_cast<const int32_t*>(TableEntryGetData(colours, id));
  return block ? *block : 0x7FFFFFFF;
}

TEST_F(AppTest, MakesItsTablesFromTheIniFile) {
  std::string ini = qvtest::WriteHostIni();
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "Drafting", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(AppGetCurrentApp(), app);

  char buffer[512];
  EXPECT_EQ(AppGetAppName(app, buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "Drafting");
  // Four bytes hold three characters and the terminator. The return value stays 8, so a caller
  // sees the cut by comparing it with the buffer size.
  EXPECT_EQ(AppGetAppName(app, buffer, 4), 8);  // the full length, the text cut
  EXPECT_STREQ(buffer, "Dra");
  // A null buffer of size 0 asks for the length alone.
  EXPECT_EQ(AppGetINIFileName(app, nullptr, 0), static_cast<int32_t>(ini.size()));

  // Every table is named with the owner prefix.
  for (const char* suffix : {"_SystemDefaults_", "_Filters_", "_Paper_", "_LUnits_", "_ScaleSystems_",
                             "_TemplateSymbols_", "_RegenMethods_", "_NamedColors_", "_PropertyMap_",
                             "_PenStyles_", "_Brushes_", "_TextStyles_"}) {
    // The lookup takes the suffix alone, though the stored name also carries the owner prefix.
    TableRecord* t = AppGetTable(app, suffix);
    ASSERT_NE(t, nullptr) << suffix;
    char name[64];
    TableGetName(t, name, sizeof name);
    // The prefix is eight characters long, so "_Paper_" with its seven gives a name of fifteen.
    EXPECT_EQ(std::strlen(name), 8 + std::strlen(suffix)) << name;
  }
  // The special getters have to answer the very same records as the lookup by suffix, not copies,
  // because changes made through one must be seen through the other.
  EXPECT_EQ(AppGetLUnits(app), AppGetTable(app, "_LUnits_"));
  EXPECT_EQ(AppGetScaleSystems(app), AppGetTable(app, "_ScaleSystems_"));
  EXPECT_EQ(NamedColorsGetHandle(app), AppGetTable(app, "_NamedColors_"));
  EXPECT_EQ(qv::engine::units::CurrentLinearUnits(), AppGetLUnits(app));
  EXPECT_EQ(qv::engine::CurrentPenTable(), AppGetTable(app, "_PenStyles_"));

  TableRecord* vars = AppGetTable(app, "_SystemDefaults_");
  // An exact count: adding or removing a system variable means changing this number too.
  EXPECT_EQ(TableCount(vars), 76);
  EXPECT_EQ(StringVar(vars, "$USERNAME"), "Drafter");
  EXPECT_EQ(StringVar(vars, "$PAGECOLOR"), "0");
  int32_t snap = 0;
  EXPECT_EQ(TableGetIntVarEx(vars, "$SNAPMODE", &snap), 1);
  // The mask keeps bits 12 to 14 of the mode; of these only bit 12 may be set by default.
  EXPECT_EQ(snap & 0x7000, 0x1000);

  auto paper = TextEntries(AppGetTable(app, "_Paper_"));
  EXPECT_EQ(paper["P1"], "ANSI A Size (8.5 in x 11 in)");
  EXPECT_EQ(TextEntries(AppGetTable(app, "_TemplateSymbols_"))["Symbols"], "C:\\Symbols");

  // One table per scale system, loaded from the section of its table name.
  char prefix[9];
  // The nine-byte buffer cuts the name after eight characters, which leaves just the owner prefix.
  // The scale table's full name is then put together from it, since TableGetHandle looks tables up
  // by whole name.
  TableGetName(vars, prefix, sizeof prefix);
  TableRecord* arch = TableGetHandle((std::string(prefix) + "_ScaleSystems_ArchScales").c_str());
  ASSERT_NE(arch, nullptr);
  // Of the three flag bits under the mask, 0x10 and 0x02 must be set and 0x01 clear.
  EXPECT_EQ(TableGetFlags(arch) & 0x13, 0x12u);
  EXPECT_EQ(TextEntries(arch)["S2"], "1 : 2");

  TableRecord* colours = NamedColorsGetHandle(app);
  // The entry with a component out of range is counted as well: it is kept with a marker value and
  // not dropped.
  EXPECT_EQ(TableCount(colours), 4);
  // Red sits in the lowest byte, so 255,0,0 is 0xFF. Three components of -1 give -2, and a
  // component of 256 gives -1. A single -1 beside real components counts as 255, so -1,128,0
  // becomes 255 + 128 * 256 = 0x80FF.
  EXPECT_EQ(ColourOf(colours, "Red"), 0xFF);
  EXPECT_EQ(ColourOf(colours, "No Color"), -2);
  EXPECT_EQ(ColourOf(colours, "Too Bright"), -1);
  EXPECT_EQ(ColourOf(colours, "Half"), 0x80FF);

  EXPECT_EQ(AppGetGraphicGreeking(app), 1);
  EXPECT_EQ(AppGetTextGreeking(app), 1);
  AppDispose(&app);
  // AppDispose takes the address of the pointer and clears it, so the caller keeps no pointer to
  // the freed record.
  EXPECT_EQ(app, nullptr);
  EXPECT_EQ(AppGetCurrentApp(), nullptr);
  // With the last application gone the engine-wide pointers must be null, or later pen and unit
  // calls would reach freed tables.
  EXPECT_EQ(qv::engine::CurrentPenTable(), nullptr);
  EXPECT_EQ(qv::engine::units::CurrentLinearUnits(), nullptr);
}

TEST_F(AppTest, AMissingIniFileLeavesTheDefaults) {
  std::string missing = qvtest::NewTempDir("none") + "/absent.ini";
  // The sixth argument is 3 here and 0 in the test above. With 0 both greeking getters answer 1,
  // with 3 both answer 0.
  AppRecord* app = AppNewEx(nullptr, nullptr, missing.c_str(), nullptr, "X", 3, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(TableCount(AppGetTable(app, "_Paper_")), 0);
  // 16777215 is 0xFFFFFF, the built-in value. The host INI text sets 0, so the two sources cannot
  // be mistaken for each other.
  EXPECT_EQ(StringVar(AppGetTable(app, "_SystemDefaults_"), "$PAGECOLOR"), "16777215");
  EXPECT_EQ(AppGetGraphicGreeking(app), 0);
  EXPECT_EQ(AppGetTextGreeking(app), 0);
  AppDispose(&app);

  // No INI file at all: nothing is read and nothing written.
  app = AppNewEx(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(AppGetINIFileName(app, nullptr, 0), 0);
  AppDispose(&app);
  EXPECT_EQ(AppGetGraphicGreeking(nullptr), 1);
}

TEST_F(AppTest, SettingsGoBackToTheIniFileAndReadTheSame) {
  std::string ini = qvtest::WriteHostIni();
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "X", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  TableSetStringVarEx(AppGetTable(app, "_SystemDefaults_"), "$USERNAME", "Someone Else");
  // The paper table holds its texts as engine heap blocks, so the new entry gets a duplicated
  // block and not a literal. The table frees it with the application, and LeakCheck would report
  // it otherwise.
  TableEntryNew(AppGetTable(app, "_Paper_"), "P3", reinterpret_cast<intptr_t>(qv::engine::StrDupBlock("B (11 in x 17 in)")));
  // The contents are copied into maps now because the tables go away with the application. The
  // maps are compared with the tables of the second start below.
  auto before_paper = TextEntries(AppGetTable(app, "_Paper_"));
  auto before_units = TextEntries(AppGetLUnits(app));
  AppDispose(&app);

  char value[256];
  // In memory this colour is the single value -2; on exit it has to be spelled out again as three
  // components of -1.
  GetPrivateProfileString("Color_Palette", "RGB2", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "No Color,-1,-1,-1");
  GetPrivateProfileString("Color_Palette", "RGB1", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "Red,255,0,0");
  GetPrivateProfileString("Color_Palette", "RGB3", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "Too Bright,256,0,0");  // a bad colour stays as it was written
  GetPrivateProfileString("System_Defaults", "$USERNAME", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "Someone Else");
  // The scales are written to the section named by their system, not to the table that lists the
  // systems.
  GetPrivateProfileString("ArchScales", "S3", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "1 : 10");

  app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "X", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(TextEntries(AppGetTable(app, "_Paper_")), before_paper);
  EXPECT_EQ(TextEntries(AppGetLUnits(app)), before_units);
  EXPECT_EQ(StringVar(AppGetTable(app, "_SystemDefaults_"), "$USERNAME"), "Someone Else");
  EXPECT_EQ(ColourOf(NamedColorsGetHandle(app), "No Color"), -2);
  AppDispose(&app);
}

// A bare INI name found by the reading search (here in the current folder)
// is where the settings are written back, so they come back on the next
// start.
TEST_F(AppTest, ABareIniNameReadsAndWritesOneFile) {
  // The current folder belongs to the whole process, so it must be restored even when an ASSERT
  // leaves the test early; the destructor sees to that. If getcwd fails, the saved path stays
  // empty and the destructor does not try to go back.
  struct InFolder {  // the current folder, given back at the end
    explicit InFolder(const std::string& folder) {
      if (!getcwd(saved, sizeof saved)) saved[0] = 0;
      entered = chdir(folder.c_str()) == 0;
    }
    ~InFolder() {
      if (saved[0] && chdir(saved) != 0) ADD_FAILURE() << "cannot go back to " << saved;
    }
    char saved[4096];
    bool entered = false;
  };
  std::string folder = qvtest::NewTempDir("cwd");
  qvtest::WriteFile(folder + "/bare_host.ini", qvtest::kHostIni);
  // Held by pointer so that the folder can be left in the middle of the test, before the name that
  // is found nowhere is tried.
  auto in_folder = std::make_unique<InFolder>(folder);
  ASSERT_TRUE(in_folder->entered);
  AppRecord* app = AppNewEx(nullptr, nullptr, "bare_host.ini", nullptr, "X", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  char name[4096];
  AppGetINIFileName(app, name, sizeof name);
  // The record keeps the full path of the file it found and not the bare name, so the write on
  // exit does not depend on a new search.
  EXPECT_EQ(std::string(name), folder + "/bare_host.ini");
  EXPECT_EQ(StringVar(AppGetTable(app, "_SystemDefaults_"), "$USERNAME"), "Drafter");
  TableSetStringVarEx(AppGetTable(app, "_SystemDefaults_"), "$USERNAME", "Someone Else");
  AppDispose(&app);
  app = AppNewEx(nullptr, nullptr, "bare_host.ini", nullptr, "X", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(StringVar(AppGetTable(app, "_SystemDefaults_"), "$USERNAME"), "Someone Else");
  AppDispose(&app);
  in_folder.reset();
  // The file itself is read here. Asking the engine alone would not show whether the settings had
  // gone to a second file elsewhere.
  EXPECT_NE(qvtest::ReadFile(folder + "/bare_host.ini").find("$USERNAME=Someone Else"), std::string::npos);

  // A bare name found nowhere is kept under the settings folder, where the
  // profile functions put it.
  app = AppNewEx(nullptr, nullptr, "bare_nowhere.ini", nullptr, "X", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  AppGetINIFileName(app, name, sizeof name);
  EXPECT_EQ(std::string(name), qv::win::ProfilePath("bare_nowhere.ini"));
  AppDispose(&app);
}

TEST_F(AppTest, TwoApplicationsKeepTheirOwnSharedTables) {
  AppRecord* first = AppNewEx(nullptr, nullptr, nullptr, nullptr, "first", 0, nullptr, nullptr);
  AppRecord* second = AppNewEx(nullptr, nullptr, nullptr, nullptr, "second", 0, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(AppGetCurrentApp(), second);
  EXPECT_EQ(qv::engine::CurrentPenTable(), AppGetTable(second, "_PenStyles_"));

  // Disposing the older one leaves the newer one's tables current.
  AppDispose(&first);
  EXPECT_EQ(AppGetCurrentApp(), second);
  EXPECT_EQ(qv::engine::CurrentPenTable(), AppGetTable(second, "_PenStyles_"));
  int32_t colour = 0xFF;
  // This pen is made while the second application's pen table is current. Its id is used again
  // below, after a third application has come and gone, to show that the id still leads into the
  // same table.
  uint16_t pen = PenSetAttributes(0, nullptr, nullptr, &colour, nullptr, nullptr);
  EXPECT_NE(pen, 0);

  // Disposing the newest makes the remaining one's tables current again.
  AppRecord* third = AppNewEx(nullptr, nullptr, nullptr, nullptr, "third", 0, nullptr, nullptr);
  ASSERT_NE(third, nullptr);
  AppDispose(&third);
  // The newest application was current, so disposing it has to hand over to one that is still
  // alive, together with the pen, text and unit tables checked next.
  EXPECT_EQ(AppGetCurrentApp(), second);
  EXPECT_EQ(qv::engine::CurrentPenTable(), AppGetTable(second, "_PenStyles_"));
  EXPECT_EQ(qv::engine::CurrentTextTable(), AppGetTable(second, "_TextStyles_"));
  EXPECT_EQ(qv::engine::units::CurrentLinearUnits(), AppGetLUnits(second));
  float width = 0;
  EXPECT_EQ(PenGetAttributes(pen, nullptr, &width, &colour, nullptr, nullptr), 1);
  EXPECT_EQ(colour, 0xFF);
  AppDispose(&second);
}

// The scratch graphic is made with the first application and freed with
// the last; a later first application makes it again.
int g_scratch_made = 0, g_scratch_freed = 0;
// The hooks are copied first and only two are replaced, so the others keep working. The lambdas
// capture nothing, which is why the counters live at file scope. The engine-wide hooks are
// restored at the end, after the last application has called the replaced ones.
TEST_F(AppTest, TheFirstApplicationMakesTheScratchGraphicAgain) {
  qv::engine::AppLifecycleHooks saved = qv::engine::GetAppLifecycleHooks();
  qv::engine::AppLifecycleHooks hooks = saved;
  hooks.scratch_make = [] { ++g_scratch_made; };
  hooks.scratch_free = [] { ++g_scratch_freed; };
  qv::engine::SetAppLifecycleHooks(hooks);
  AppRecord* a = AppNewEx(nullptr, nullptr, nullptr, nullptr, "a", 0, nullptr, nullptr);
  AppRecord* b = AppNewEx(nullptr, nullptr, nullptr, nullptr, "b", 0, nullptr, nullptr);
  EXPECT_EQ(g_scratch_made, 1);
  AppDispose(&a);
  EXPECT_EQ(g_scratch_freed, 0);
  AppDispose(&b);
  EXPECT_EQ(g_scratch_freed, 1);
  AppRecord* c = AppNewEx(nullptr, nullptr, nullptr, nullptr, "c", 0, nullptr, nullptr);
  EXPECT_EQ(g_scratch_made, 2);
  AppDispose(&c);
  EXPECT_EQ(g_scratch_freed, 2);
  qv::engine::SetAppLifecycleHooks(saved);
}

TEST_F(AppTest, AnOuterObjectWithoutAnOutPointerLoadsNothing) {
  // A stand-alone outer object on the stack: its reference counts are constant, so no release can
  // delete it, and it refuses every interface.
  struct Outer : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
  } outer;
  char before[8192] = "";
  // LoadLibraryCWD puts the engine's folder at the head of PATH even when the library is not
  // found, so an unchanged PATH is used as the sign that no load was attempted.
  GetEnvironmentVariable("PATH", before, sizeof before);
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, &outer, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(GetModuleHandle("NORVAX40.DLL"), nullptr);
  EXPECT_EQ(AppGetWrapper(app), nullptr);
  char after[8192] = "";
  GetEnvironmentVariable("PATH", after, sizeof after);
  EXPECT_STREQ(after, before);  // no library load was even tried
  AppDispose(&app);
}

// The text is copied into a string, so the checks do not depend on the notification record or its
// datum after the callback has returned.
struct Change {
  uint16_t id;
  uint16_t variable;
  std::string text;
};
// The callback captures nothing and can reach only a list at file scope. The list outlives a test
// run, so it is cleared before each step that counts changes.
std::vector<Change> g_changes;

TEST_F(AppTest, TheHostHearsOfChangedSystemVariables) {
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  HostCallbacks callbacks{};
  callbacks.variable_changed = [](ChangeNotifyRecord* c) {
    g_changes.push_back({c->id, c->variable_id, reinterpret_cast<const char*>(c->datum)});
  };
  ASSERT_EQ(AppSetHostCallbacks(app, &callbacks), 1);
  TableRecord* vars = AppGetTable(app, "_SystemDefaults_");
  uintptr_t it = 0;
  uint16_t id = TableEntryGetIDFirst(vars, &it, "$APERTURE");
  ASSERT_NE(id, 0);
  g_changes.clear();
  // Setting the value a variable already has succeeds with 1 but sends no notification, so the
  // result alone does not tell a host that something changed.
  EXPECT_EQ(TableSetIntVar(vars, id, 10), 1);  // the default: nothing changes
  EXPECT_TRUE(g_changes.empty());
  EXPECT_EQ(TableSetIntVar(vars, id, 12), 1);
  ASSERT_EQ(g_changes.size(), 1u);
  EXPECT_EQ(g_changes[0].id, id);
  EXPECT_EQ(g_changes[0].variable, id);
  // The value was set as a number, yet the datum in the notification is its text.
  EXPECT_EQ(g_changes[0].text, "12");
  // A drawing's variables reach the host through the drawing's application.
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  TableRecord* dvars = DrawingGetTable(d, "_DrawingDefaults_");
  g_changes.clear();
  EXPECT_EQ(TableSetIntVarEx(dvars, "$PAPERW", 4200), 1);
  ASSERT_EQ(g_changes.size(), 1u);
  EXPECT_EQ(g_changes[0].text, "4200");
  // The drawing is made under the application and goes first.
  DrawingDispose(&d);
  AppDispose(&app);
  // A disposed record has no slots any more.
  EXPECT_EQ(AppSetHostCallbacks(app, &callbacks), 0);
}

// The three bytes are packed with red lowest, so 0,0,255 gives 0xFF0000. A number below -1 or
// above 255 makes the colour bad, -1. Missing, empty or overflowing components end in -2, the same
// value as three times -1.
TEST(ColorEntryTest, ParsesNameAndComponents) {
  struct Case {
    const char* text;
    int32_t value;
    const char* name;
  } cases[] = {
      {"Red,255,0,0", 0xFF, "Red"},
      {"Blue,0,0,255", 0xFF0000, "Blue"},
      {"No Color,-1,-1,-1", -2, "No Color"},
      {"Half,-1,128,0", 0x80FF, "Half"},
      {"Bad,256,0,0", -1, "Bad"},
      {"Low,0,-2,0", -1, "Low"},
      {"Short,1,2", -2, "Short"},
      {"Empty,,,", -2, "Empty"},
      {"NoComma", -2, "NoComma"},
      {"Huge,99999999999999999999,0,0", -2, "Huge"},
  };
  for (const Case& c : cases) {
    // The parser cuts the text at the first comma and leaves the name in place, so it needs a
    // writable copy; a literal could not be passed.
    char text[64];
    std::strcpy(text, c.text);
    EXPECT_EQ(ParseINIColorEntry(text), c.value) << c.text;
    EXPECT_STREQ(text, c.name);
  }
  // A null text gives the same answer as a text without components.
  EXPECT_EQ(ParseINIColorEntry(nullptr), -2);
}

TEST_F(AppTest, ColourTablesLoadAndSave) {
  std::string ini = qvtest::WriteHostIni();
  TableRecord* t = TableNew("colours", 32, 0x2102);
  // The result is the number of entries added, the bad colour included; a file that does not exist
  // gives -1 and not 0.
  EXPECT_EQ(LoadColorTable(t, ini.c_str(), "Color_Palette"), 4);
  EXPECT_EQ(LoadColorTable(t, ini.c_str(), "Color_Palette"), 0);  // unique names: nothing added
  EXPECT_EQ(LoadColorTable(t, (ini + ".none").c_str(), "Color_Palette"), -1);
  std::string out = qvtest::NewTempDir("out") + "/saved.ini";
  EXPECT_EQ(SaveColorTable(t, out.c_str(), "Colours"), 4);
  std::string text = qvtest::ReadFile(out);
  EXPECT_NE(text.find("RGB2=No Color,-1,-1,-1"), std::string::npos) << text;
  // The bad colour keeps the value -1 and is written back as it was read,
  // never as another colour.
  EXPECT_EQ(ColourOf(t, "Too Bright"), -1);
  EXPECT_NE(text.find("RGB3=Too Bright,256,0,0"), std::string::npos) << text;
  // The marker -1 has all its bits set, so splitting it into bytes like a normal colour would
  // write 255,255,255, which is white.
  EXPECT_EQ(text.find("255,255,255"), std::string::npos) << text;
  DisposeColorTable(t);

  // A bad colour the host made without a text of its own is not written;
  // a name with a line break is cut there.
  t = TableNew("colours", 32, 0x2102);
  // The value is a block from the engine's heap because the table takes it over: DisposeColorTable
  // frees it with the entry, and the test does not.
  auto* bad = static_cast<int32_t*>(MODLXNewEx(sizeof(int32_t)));
  *bad = -1;
  TableEntryNew(t, "Host Bad", reinterpret_cast<intptr_t>(bad));
  auto* red = static_cast<int32_t*>(MODLXNewEx(sizeof(int32_t)));
  *red = 0xFF;
  TableEntryNew(t, "Evil\r\n[Evil]\r\nx=1", reinterpret_cast<intptr_t>(red));
  EXPECT_EQ(SaveColorTable(t, out.c_str(), "Colours"), 1);
  text = qvtest::ReadFile(out);
  // The numbering counts the entries written and not those in the table: the skipped colour was
  // added first, yet this one becomes RGB1.
  EXPECT_NE(text.find("RGB1=Evil,255,0,0"), std::string::npos) << text;
  EXPECT_EQ(text.find("Host Bad"), std::string::npos) << text;
  // An uncut name would end its own line and open a new section in the saved file.
  EXPECT_EQ(text.find("[Evil]"), std::string::npos) << text;
  DisposeColorTable(t);
}

// A scale system whose table is named like one of the engine's own sections
// gets no table, so that its scales never replace that section on exit.
TEST_F(AppTest, ScaleTablesNamedLikeEngineSectionsAreRefused) {
  std::string text = qvtest::kHostIni;
  size_t at = text.find("Metric=MetricScales,2");
  // Four spellings that must be refused: an exact section name, one in another case, one of the
  // engine's underscored names, and one with blanks around it. They stand before Metric, so a
  // refusal must not stop the systems after it from loading.
  text.insert(at, "Odd=Paper_Table,2\r\nOdder=color_palette,1\r\nWorse=_AppIDs_,1\r\nBlank= Paper_Table ,1\r\n");
  std::string ini = qvtest::WriteHostIni(text);
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  TableRecord* systems = AppGetScaleSystems(app);
  for (const char* name : {"Odd", "Odder", "Worse", "Blank"}) {
    uintptr_t it = 0;
    uint16_t id = TableEntryGetIDFirst(systems, &it, name);
    ASSERT_NE(id, 0) << name;  // the system itself stays
    // The id is valid, so the null answer says that the system has no scale table, not that the
    // system is unknown.
    EXPECT_EQ(AppGetScaleSystem(app, id, nullptr, nullptr, nullptr, nullptr), nullptr) << name;
  }
  uintptr_t it = 0;
  uint16_t metric = TableEntryGetIDFirst(systems, &it, "Metric");
  EXPECT_NE(AppGetScaleSystem(app, metric, nullptr, nullptr, nullptr, nullptr), nullptr);
  // A changed paper table makes the exit write matter: P2 and the new P3 must both be in the
  // section afterwards, which a scale table of the same name would have replaced.
  TableEntryNew(AppGetTable(app, "_Paper_"), "P3", reinterpret_cast<intptr_t>(qv::engine::StrDupBlock("B")));
  AppDispose(&app);

  char value[256];
  GetPrivateProfileString("Paper_Table", "P2", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "ISO A4 Size (210 mm x 297 mm)");
  GetPrivateProfileString("Paper_Table", "P3", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "B");  // the paper written on exit stays
  GetPrivateProfileString("Color_Palette", "RGB1", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "Red,255,0,0");
  GetPrivateProfileString("ScaleSystem_Table", "Odd", "", value, sizeof value, ini.c_str());
  // The refused system's own line is kept as the user wrote it; only its table is withheld.
  EXPECT_STREQ(value, "Paper_Table,2");
  GetPrivateProfileString("MetricScales", "M1", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "1 : 100");
}

TEST_F(AppTest, ScaleSystemsAndUnits) {
  std::string ini = qvtest::WriteHostIni();
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  TableRecord* systems = AppGetScaleSystems(app);
  uintptr_t it = 0;
  uint16_t arch = TableEntryGetIDFirst(systems, &it, "Architectural");
  uint16_t metric = TableEntryGetIDFirst(systems, &it, "Metric");
  int32_t a = -1, b = -1;
  char t1[APP_SCALE_SYSTEM_TEXT_SIZE], t2[APP_SCALE_SYSTEM_TEXT_SIZE];
  // The entry reads ArchScales,4,1,Architectural scales,arch: first the table name, then two
  // numbers, then two texts.
  TableRecord* scales = AppGetScaleSystem(app, arch, &a, &b, t1, t2);
  ASSERT_NE(scales, nullptr);
  EXPECT_EQ(TableCount(scales), 3);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 1);
  EXPECT_STREQ(t1, "Architectural scales");
  EXPECT_STREQ(t2, "arch");
  // This entry has one number and no texts. The fields it lacks must be written as 0 and empty,
  // not left with the values 1, "Architectural scales" and "arch" from the call before.
  ASSERT_NE(AppGetScaleSystem(app, metric, &a, &b, t1, t2), nullptr);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 0);
  EXPECT_STREQ(t1, "");
  EXPECT_STREQ(t2, "");
  EXPECT_EQ(AppGetScaleSystem(app, 99, &a, &b, t1, t2), nullptr);

  double factor = 0;
  // The start value 9 is none of the expected codes, so a call that left the code alone would be
  // noticed.
  uint16_t code = 9;
  EXPECT_EQ(AppGetLUnitValue(app, "ft", nullptr, &factor, &code), 1);
  EXPECT_DOUBLE_EQ(factor, 304.8);
  EXPECT_EQ(code, 1);
  // The table has no yd, so the unit named by the third argument is used: mm gives factor 1 and
  // code 2, and the result is still 1.
  EXPECT_EQ(AppGetLUnitValue(app, "yd", "mm", &factor, &code), 1);
  EXPECT_DOUBLE_EQ(factor, 1.0);
  EXPECT_EQ(code, 2);
  // Without a second name the call fails, but it still writes factor 1 and code 0, so a caller who
  // ignores the result goes on with an unscaled value.
  EXPECT_EQ(AppGetLUnitValue(app, "yd", nullptr, &factor, &code), 0);
  EXPECT_DOUBLE_EQ(factor, 1.0);
  EXPECT_EQ(code, 0);
  AppDispose(&app);
}

// AppGetLUnitValue and the number parser take the same unit word from a
// text, so that a unit typed after a number means the same to both.
TEST_F(AppTest, UnitWordsFollowTheParsersRule) {
  std::string ini = qvtest::WriteHostIni();
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  struct Case {
    const char* text;
    double factor;  // 0: no unit
  } cases[] = {
      {"ft", 304.8}, {"ft.", 304.8}, {" cm;", 10}, {"mm)", 1}, {"\tin,2", 25.4},
      {"mm2", 0},    {"in-ch", 25.4}, {"yd", 0},   {"", 0},
  };
  for (const Case& c : cases) {
    double factor = 0;
    int32_t found = AppGetLUnitValue(app, c.text, nullptr, &factor, nullptr);
    EXPECT_EQ(found, c.factor > 0 ? 1 : 0) << c.text;
    if (c.factor > 0) {
      EXPECT_DOUBLE_EQ(factor, c.factor) << c.text;
    }
    // The parser reads the same unit at the text.
    const char* word = c.text;
    while (*word == ' ' || *word == '\t') ++word;
    double size = 0;
    // ReadUnitName is given the text with its leading blanks already skipped; a result above 0
    // means that a unit was read.
    bool read = qv::engine::units::ReadUnitName(word, &size) > 0;
    EXPECT_EQ(read, c.factor > 0) << c.text;
    if (read) {
      EXPECT_DOUBLE_EQ(size, c.factor) << c.text;
    }
  }
  AppDispose(&app);
}

TEST_F(AppTest, DisplayColoursFollowThePage) {
  std::string ini = qvtest::WriteHostIni();  // a black page
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  AppUpdate(app);
  EXPECT_EQ(qv::engine::CurrentDisplayColours().page, 0u);
  EXPECT_EQ(qv::engine::CurrentDisplayColours().drag1, 0xFFFFFFu);
  EXPECT_EQ(qv::engine::CurrentDisplayColours().drag2, 0xFF00FFu);
  TableSetIntVarEx(AppGetTable(app, "_SystemDefaults_"), "$PAGECOLOR", 0xFFFFFF);
  // The display colours are refreshed by AppUpdate after the variable is set. From the black page
  // to the white one drag1 stays 0xFFFFFF, while drag2 turns from 0xFF00FF into its complement
  // 0x00FF00.
  AppUpdate(app);
  EXPECT_EQ(qv::engine::CurrentDisplayColours().drag1, 0xFFFFFFu);
  EXPECT_EQ(qv::engine::CurrentDisplayColours().drag2, 0x00FF00u);
  EXPECT_EQ(qv::engine::CurrentDisplayColours().fixed[0], 0xFF0000u);
  AppDispose(&app);
}

TEST_F(AppTest, InfoTableListing) {
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, nullptr, nullptr);
  char buffer[256];
  int32_t n = AppGetInfoTable(app, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "InfoTable:\n   1 Times New Roman\n");
  EXPECT_EQ(n, static_cast<int32_t>(std::strlen(buffer)));
  // Here the result is the number of characters written, 5 for a buffer of 6, whereas
  // AppGetAppName answers the full length when it cuts.
  EXPECT_EQ(AppGetInfoTable(app, buffer, 6), 5);
  EXPECT_STREQ(buffer, "InfoT");
  // With no library to list, the result is 0 and the output buffer is set to an empty string, so
  // the old listing does not remain in it.
  EXPECT_EQ(AppGetFirstDLL(app, nullptr, buffer, buffer + 100, 10), 0);
  EXPECT_STREQ(buffer, "");
  AppDispose(&app);
}

TEST(PlugInDirTest, FoldersBesideTheEngine) {
  char folder[1024];
  int32_t n = GetPlugInDir(0, folder, sizeof folder);
  ASSERT_GT(n, 0);
  // The folder ends in a slash, so a subfolder or file name can be appended directly.
  EXPECT_EQ(folder[n - 1], '/');
  char filters[1024];
  GetPlugInDir(28771, filters, sizeof filters);
  EXPECT_EQ(std::string(filters), std::string(folder) + "Filters/");
  char regens[1024];
  GetPlugInDir(28772, regens, sizeof regens);
  EXPECT_EQ(std::string(regens), std::string(folder) + "Regens/");
  GetPlugInDir(1, regens, sizeof regens);  // an id without text adds nothing
  EXPECT_STREQ(regens, folder);
  char small[4];
  // A buffer that is too small gets three characters and the terminator, and the result is 3. Only
  // the call with a null buffer reports the length needed.
  EXPECT_EQ(GetPlugInDir(0, small, sizeof small), 3);
  EXPECT_EQ(GetPlugInDir(0, nullptr, 0), n);
}

TEST(PlugInDirTest, PathGetsTheEngineFolderOnce) {
  char folder[1024];
  GetPlugInDir(0, folder, sizeof folder);
  // The library does not exist; the call is made for its effect on PATH, which remains after the
  // failed load.
  LoadLibraryCWD("NOSUCHLIBRARY.DLL");
  char first[16384] = "";
  GetEnvironmentVariable("PATH", first, sizeof first);
  EXPECT_EQ(std::strncmp(first, folder, std::strlen(folder)), 0) << first;
  LoadLibraryCWD("NOSUCHLIBRARY.DLL");
  char second[16384] = "";
  GetEnvironmentVariable("PATH", second, sizeof second);
  // A second call must find the folder already in place, or PATH would grow with each load.
  EXPECT_STREQ(first, second);
  // A name with a folder part is not looked for in the engine's folder.
  EXPECT_EQ(LoadLibraryCWD("sub\\NOSUCHLIBRARY.DLL"), nullptr);
  EXPECT_EQ(LoadLibraryCWD(""), nullptr);
}

// Every allocation of the construction may fail: the application is then
// not made and nothing it made is left behind.
TEST_F(AppTest, AllocationFailureFreesEverything) {
  std::string ini = qvtest::WriteHostIni();
  std::string before = qvtest::ReadFile(ini);
  int64_t live = qv::engine::heap::LiveBlocks();
  int failures = 0;
  // Each round makes the n-th allocation fail. Once n is larger than the number of allocations the
  // construction needs, the application is made and the loop ends; the upper bound only stops a
  // construction that never succeeds.
  for (int64_t n = 1; n < 20000; ++n) {
    qv::engine::heap::FailAllocation(n);
    AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "x", 0, nullptr, nullptr);
    // Switched off at once, so that neither the disposal nor the checks below meet the failure.
    qv::engine::heap::FailAllocation(0);
    if (app) {
      // A successful application writes its settings when disposed, so the file is compared only
      // in the rounds that failed.
      AppDispose(&app);
      break;
    }
    ++failures;
    ASSERT_EQ(qv::engine::heap::LiveBlocks(), live) << "failing allocation " << n;
    ASSERT_EQ(AppGetCurrentApp(), nullptr);
    ASSERT_EQ(qv::engine::CurrentPenTable(), nullptr);
    // A failed construction never rewrites the user's settings.
    ASSERT_EQ(qvtest::ReadFile(ini), before);
  }
  // If the failure switch had no effect, the first round would succeed and the loop would have
  // checked nothing; the minimum rules that out.
  EXPECT_GT(failures, 100);
}

TEST_F(AppTest, NoGuidNoApplication) {
  int64_t live = qv::engine::heap::LiveBlocks();
  // SetGuidSource answers the source it replaces. That one is put back before the second
  // construction, which needs a working source to succeed.
  auto guids = qv::win::SetGuidSource([](uint8_t*) { return false; });
  EXPECT_EQ(AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, nullptr, nullptr), nullptr);
  qv::win::SetGuidSource(guids);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_NE(app->guid.Data1 | app->guid.Data2 | app->guid.Data3, 0u);
  EXPECT_EQ(app->next_property_id, 0x40000000u);
  EXPECT_EQ(app->process, GetCurrentProcess());
  AppDispose(&app);
}

TEST(AppNullTest, NullApplications) {
  EXPECT_EQ(AppDrawingCount(nullptr), 0);
  uintptr_t it = 5;
  // The iterator starts at 5 to show that it is reset to 0 even when there is no application to
  // walk.
  EXPECT_EQ(AppDrawingFirst(nullptr, &it), nullptr);
  EXPECT_EQ(it, 0u);
  EXPECT_EQ(AppGetTable(nullptr, "_Paper_"), nullptr);
  EXPECT_EQ(AppGetWindow(nullptr), nullptr);
  AppRecord* none = nullptr;
  // Both forms of nothing are accepted: the address of a null pointer, and a null address.
  AppDispose(&none);
  AppDispose(nullptr);
}

}  // namespace
