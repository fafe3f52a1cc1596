// The registry in real application, drawing and graphic records: the scan
// at AppNewEx, Close and unloading at AppDispose, GraphicGetVtbl, new
// graphics, regeneration, lock counts, the detail level and the host's
// custom interfaces.
#include "core/app.h"
#include <algorithm>

#include "modlx/host.h"
#include "ole/ole.h"
#include "plugins/property.h"
#include "regen_test_util.h"

namespace {

using namespace regentest;

// Each test gets a fresh application whose start has already scanned the engine's Regens folder,
// with the ids of two kinds of one library at hand and an empty call log.
class RegenRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable is process-wide and the scan tests set it. A mode left over could make the
    // garbage library in the scanned folder answer differently and upset the method count of 3.
    unsetenv("REGEN_GARBAGE_MODE");
    app_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Regen", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    a_ = RegenMethodFromName(app_, "TwoA");
    b_ = RegenMethodFromName(app_, "TwoB");
    ASSERT_NE(a_, 0);
    ASSERT_NE(b_, 0);
    // Starting the application already logs an Open, which would show up in the exact log
    // comparisons of the tests.
    ClearTwoLog(two());
  }
  void TearDown() override {
    // Tests that dispose the application themselves rely on AppDispose clearing app_, so that it
    // is not disposed twice.
    if (app_) AppDispose(&app_);
  }
  static std::string two() { return EngineRegens() + "libRegenTwo.so"; }
  // Adds a hand-made record of another kind to the application's table.
  int32_t AddRecord(int32_t kind, const char* name) {
    RegenMethodRecord* r = regen::NewRecord(kind, name, kind == REGEN_KIND_SERVER ? regen::kServerMembers * 4 : 1);
    // The entry's value is the record's address as an integer, and the entry id returned serves
    // the tests as a method id.
    return TableEntryNew(AppGetTable(app_, regen::kTableSuffix), name, reinterpret_cast<intptr_t>(r));
  }

  AppRecord* app_ = nullptr;
  int32_t a_ = 0, b_ = 0;
};

TEST_F(RegenRecordsTest, AppNewExBindsTheEnginesRegensAndAppDisposeClosesAndUnloadsThem) {
  EXPECT_EQ(AppGetTable(app_, regen::kTableSuffix), regen::MethodsTable(app_));
  EXPECT_EQ(RegenMethodCount(app_), 3);  // WithType, TwoA, TwoB
  EXPECT_EQ(regen::RegenMethodGetRecord(app_, RegenMethodFromName(app_, "WithType"))->kind, REGEN_KIND_LIBRARY);
  HMODULE keep = LoadLibraryPath(two().c_str());  // keeps the log readable after AppDispose
  // Clearing comes after the extra load, so that the log holds only what AppDispose causes.
  ClearTwoLog(two());
  AppDispose(&app_);
  EXPECT_EQ(TwoLog(two()), "Close");
  FreeLibrary(keep);
  // The reference in keep was the last one. Had AppDispose kept its own, the library would still
  // be loaded here.
  EXPECT_FALSE(IsLoaded(two()));
  EXPECT_FALSE(IsLoaded(EngineRegens() + "libRegenNoType.so"));
}

TEST_F(RegenRecordsTest, TheApplicationKeepsItsOwnMethodsTable) {
  TableRecord* methods = regen::MethodsTable(app_);
  ASSERT_NE(methods, nullptr);
  EXPECT_EQ(methods, app_->regen_methods);
  // A later table of the same name and owner does not take its place.
  char name[64];
  // The name is read back from the table itself, so the second table is sure to carry the same
  // one.
  TableGetName(methods, name, sizeof name);
  TableRecord* other = TableNewEx(name, 32, 0x2102, app_);
  ASSERT_NE(other, nullptr);
  // The lookup has to go by the pointer in the application record. A search by name could land on
  // the new table, where TwoA and the count of 3 are missing.
  EXPECT_EQ(regen::MethodsTable(app_), methods);
  EXPECT_EQ(RegenMethodFromName(app_, "TwoA"), a_);
  EXPECT_EQ(RegenMethodCount(app_), 3);
  TableDispose(&other);
}

TEST_F(RegenRecordsTest, GraphicGetVtblGivesTheKindsEntriesInOneStaticCopy) {
  int32_t server = AddRecord(REGEN_KIND_SERVER, "Server.Kind");
  int32_t script = AddRecord(REGEN_KIND_SCRIPT, "Script.Kind");
  GraphicRecord* plain = GraphicNewEx(app_, 0, 11, nullptr, 1);
  GraphicRecord* of_a = GraphicNewEx(app_, a_, 11, nullptr, 1);
  GraphicRecord* of_b = GraphicNewEx(app_, b_, 11, nullptr, 1);
  // A server kind without its object refuses new graphics: set the id.
  GraphicRecord* of_server = GraphicSetRegenMethod(GraphicNewEx(app_, 0, 11, nullptr, 1), server);
  GraphicRecord* of_script = GraphicSetRegenMethod(GraphicNewEx(app_, 0, 11, nullptr, 1), script);
  // GraphicSetRegenMethod accepts an id that is not in the table, while GraphicNewEx returns null
  // for the same id.
  GraphicRecord* of_unknown = GraphicSetRegenMethod(GraphicNewEx(app_, 0, 11, nullptr, 1), 0x7777);
  for (GraphicRecord* g : {plain, of_a, of_b, of_server, of_script, of_unknown}) ASSERT_NE(g, nullptr);
  void** defaults = regen::DefaultEntryTable();
  EXPECT_EQ(GraphicGetVtbl(nullptr), defaults);
  EXPECT_EQ(GraphicGetVtbl(plain), defaults);
  EXPECT_EQ(GraphicGetVtbl(of_unknown), defaults);
  // Server and script kinds give null, not the default table, so a caller has to check the result
  // before reading a slot.
  EXPECT_EQ(GraphicGetVtbl(of_server), nullptr);
  EXPECT_EQ(GraphicGetVtbl(of_script), nullptr);
  HMODULE m = GetModuleHandle(two().c_str());
  void** table = GraphicGetVtbl(of_a);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table, defaults);
  // A slot holds the export named by kind plus suffix, such as TwoAPropertyType. Where the library
  // has no such export, GetProcAddress gives null and the slot must be null too.
  for (int slot = 0; slot < REGEN_SLOT_COUNT; ++slot)
    EXPECT_EQ(table[slot],
              reinterpret_cast<void*>(GetProcAddress(m, (std::string("TwoA") + regen::kSuffixes[slot]).c_str())))
        << regen::kSuffixes[slot];
  // The next call overwrites the same table.
  EXPECT_EQ(GraphicGetVtbl(of_b), table);
  // TwoA does have a Regen entry, so null here proves that the slot was rewritten for TwoB and not
  // left from the call before.
  EXPECT_EQ(table[REGEN_SLOT_REGEN], nullptr);
  EXPECT_NE(table[REGEN_SLOT_PROPERTYTYPE], nullptr);
  // The property slots of the default table are the engine's own once
  // they are installed; the others stay empty.
  void* saved[REGEN_SLOT_COUNT];
  // The default table belongs to no single application, so the made-up values below would reach
  // later tests if the old ones were not put back.
  std::copy(defaults, defaults + REGEN_SLOT_COUNT, saved);
  void* own[REGEN_SLOT_COUNT];
  // The values 1, 2, 3 and so on are only distinct non-null markers and must not be called
  // through.
  for (int slot = 0; slot < REGEN_SLOT_COUNT; ++slot)
    own[slot] = reinterpret_cast<void*>(static_cast<intptr_t>(slot + 1));
  regen::SetDefaultPropertyEntries(own);
  // Only slots 1 to 7 are taken over: slot 1 reads 2 and slot 7 reads 8, while slot 0 stays null
  // although 1 was offered for it.
  for (int slot = 0; slot < REGEN_SLOT_COUNT; ++slot)
    EXPECT_EQ(defaults[slot], slot >= 1 && slot <= 7 ? own[slot] : nullptr) << slot;
  regen::SetDefaultPropertyEntries(nullptr);
  for (int slot = 0; slot < REGEN_SLOT_COUNT; ++slot) EXPECT_EQ(defaults[slot], nullptr);
  regen::SetDefaultPropertyEntries(saved);  // the engine's own entries again
  // Each pass disposes through the loop's own copy of the pointer, so the named variables keep
  // their old addresses and must not be used afterwards.
  for (GraphicRecord* g : {plain, of_a, of_b, of_server, of_script, of_unknown}) GraphicDispose(&g);
}

TEST_F(RegenRecordsTest, NewGraphicsAreOfferedToTheirKind) {
  GraphicRecord* g = GraphicNewEx(app_, a_, 11, nullptr, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(TwoLog(two()), "OnNewGraphic(" + Hex(g) + ",0)");
  EXPECT_EQ(GraphicNewEx(app_, 0x7777, 11, nullptr, 1), nullptr);  // no such method
  int32_t script = AddRecord(REGEN_KIND_SCRIPT, "Script.Kind");
  EXPECT_EQ(GraphicNewEx(app_, script, 11, nullptr, 1), nullptr);  // scripts' graphics are refused
  GraphicRecord* made = RegenMethodNewGraphic(app_, b_, 11, nullptr, 0);
  ASSERT_NE(made, nullptr);
  // The table is looked up through the new graphic, so finding TwoB's export shows that the
  // graphic carries method b_.
  EXPECT_EQ(GraphicGetVtbl(made)[REGEN_SLOT_PROPERTYTYPE],
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandle(two().c_str()), "TwoBPropertyType")));
  GraphicDispose(&made);
  GraphicDispose(&g);
}

TEST_F(RegenRecordsTest, RegenRunsOnlyForGraphicsInADrawing) {
  DrawingRecord* drawing = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  ASSERT_NE(drawing, nullptr);
  GraphicRecord* g = GraphicNewEx(app_, a_, 11, nullptr, 1);
  ASSERT_NE(g, nullptr);
  // Creating the graphic has logged OnNewGraphic, which would hide whether the next call reaches
  // the kind.
  ClearTwoLog(two());
  RegenMethodRegen(app_, a_, g);
  EXPECT_EQ(TwoLog(two()), "");
  GraphicAttach(g, drawing);
  RegenMethodRegen(app_, a_, g);
  EXPECT_EQ(TwoLog(two()), "Regen(" + Hex(g) + ")");
  GraphicDispose(&g);
  DrawingDispose(&drawing);
}

TEST_F(RegenRecordsTest, LockCountsLiveInTheGraphicRecord) {
  GraphicRecord* g = GraphicNewEx(app_, 0, 11, nullptr, 1);
  EXPECT_EQ(GraphicRegenLock(g), 0);
  // Locking returns the count it found, so 0 and then 1 leave the count at 2.
  EXPECT_EQ(GraphicRegenLock(g), 1);
  GraphicRegenUnlock(g, -1);
  // The unlock with -1 took one off, from 2 to 1. This lock returns that 1 and makes it 2 again.
  EXPECT_EQ(GraphicRegenLock(g), 1);
  GraphicRegenUnlock(g, 0);
  GraphicRegenUnlock(g, -1);
  // The two unlocks together bring the count from 2 back to 0 and not below it.
  EXPECT_EQ(GraphicRegenLock(g), 0);
  GraphicDispose(&g);
}

TEST_F(RegenRecordsTest, DetailLevelBelongsToMethodZero) {
  EXPECT_EQ(RegenMethodGetDetail(app_, 0), 0);
  EXPECT_EQ(RegenMethodSetDetail(app_, 0, 0x15), 0);
  // Setting returns the previous level, here 0x15, and all 16 bits of the new one are kept.
  EXPECT_EQ(RegenMethodSetDetail(app_, 0, 0xFFFF), 0x15);
  EXPECT_EQ(RegenMethodGetDetail(app_, 0), 0xFFFF);
  EXPECT_EQ(RegenMethodGetDetail(app_, a_), 0);
  EXPECT_EQ(RegenMethodSetDetail(app_, a_, 3), 0);  // no change
  // The low 16 bits of 0x10000 are zero, so it reads as method 0 and gives 0xFFFF, not the 0 of
  // other methods.
  EXPECT_EQ(RegenMethodGetDetail(app_, 0x10000), 0xFFFF);
  EXPECT_EQ(RegenMethodGetDetail(nullptr, 0), 0);
  EXPECT_EQ(RegenMethodSetDetail(nullptr, 0, 1), 0);
}

// A host interface that counts its references.
struct CountingHost final : IHostApplication {
  // The count starts at 1 for the test's own reference, so anything above that is held by the
  // engine or still owed by the test.
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  // Nothing is deleted at zero, because the objects live on the stack.
  ULONG Release() override { return --refs; }
};
struct CountingDrawingHost final : IHostDrawing {
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
};

TEST_F(RegenRecordsTest, CustomInterfacesAreKeptWithAReference) {
  CountingHost one, two;
  EXPECT_EQ(AppGetCustomInterface(app_), nullptr);
  AppSetCustomInterface(app_, &one);
  EXPECT_EQ(one.refs, 2u);
  EXPECT_EQ(AppGetCustomInterface(app_), &one);
  // The getter adds a reference for its caller, which the Release below gives back.
  EXPECT_EQ(one.refs, 3u);
  one.Release();
  AppSetCustomInterface(app_, &two);
  EXPECT_EQ(one.refs, 1u);
  EXPECT_EQ(two.refs, 2u);
  AppSetCustomInterface(app_, &two);  // the same again keeps one reference
  EXPECT_EQ(two.refs, 2u);
  // Setting null drops the stored interface, and the count returns to the test's own 1.
  AppSetCustomInterface(app_, nullptr);
  EXPECT_EQ(two.refs, 1u);
  AppSetCustomInterface(nullptr, &one);
  EXPECT_EQ(AppGetCustomInterface(nullptr), nullptr);
  EXPECT_EQ(one.refs, 1u);

  CountingDrawingHost host;
  DrawingRecord* drawing = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(DrawingGetCustomInterface(drawing), nullptr);
  DrawingSetCustomInterface(drawing, &host);
  EXPECT_EQ(DrawingGetCustomInterface(drawing), &host);
  EXPECT_EQ(host.refs, 3u);
  // This gives back the getter's reference, from 3 to 2, so that the drawing's is the only one
  // left besides the test's.
  host.Release();
  DrawingDispose(&drawing);  // releases it
  EXPECT_EQ(host.refs, 1u);
  EXPECT_EQ(DrawingGetCustomInterface(nullptr), nullptr);
  DrawingSetCustomInterface(nullptr, &host);
  // The application releases its interface when it goes away.
  AppSetCustomInterface(app_, &one);
  // The object is a local that is gone before TearDown runs, so the application has to let go of
  // it within the test.
  AppDispose(&app_);
  EXPECT_EQ(one.refs, 1u);
}

}  // namespace
