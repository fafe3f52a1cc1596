// PICKTOOLS40's table read back as the host reads it, its strings,
// accelerator, toolbar records and images, the factory and the selector
// answers.
#include <cstring>

#include "gdi/icon.h"
#include "select_fixture.h"
#include "win/module.h"

namespace tooltest {
namespace {

// Every check goes through the plug-in's exported functions, fetched by name with Fn and cast to a
// signature written out in the test. A signature that differs from the export still compiles, so
// change both together.
class PickToolsTest : public SelectFixture {};

// One expected table row, compared field by field in ToolTableAsRegistered. The six integers are
// filled by position and stand for own_objects, help_id, flags, walk_flags, min_count and
// kind_mask, so a field inserted among them shifts the values in all twelve rows.
struct ToolRow {
  const char* path;
  const char* caption;
  const char* status;
  const char* tooltip;
  int32_t own, help, flags, walk, count, kinds;
};

// A row's position is the tool's index, which the factory and EDDIsSelector tests below rely on
// too: 0 is Select, 1 NodeEdit, 11 Fence. Reordering rows here means renumbering there. The four
// rows with a count of 1 carry the kind mask 0x57; the copy tools have 0 for both.
const ToolRow kRows[12] = {
    {"Edit\nSelect", "S&elect", "Select objects for editing", "Select", 1, 29496, 2, 1, 1, 0x57},
    {"Edit\nNodeEdit", "&NodeEdit", "Select objects for node editing", "Node Edit", 1, 29489, 2, 1, 1, 0x57},
    {"Edit\nCopyEntities\nLinear", "&Linear", "Arrange copies of the selection in a row", "Linear Copy", 0, 29492, 0, 0, 0, 0},
    {"Edit\nCopyEntities\nArray", "&Array", "Arrange copies of the selection in a matrix", "Array Copy", 0, 29494, 0, 0, 0, 0},
    {"Edit\nCopyEntities\nRadial", "&Radial", "Arrange copies of the selection in a circle", "Radial Copy", 0, 29503, 0, 0, 0, 0},
    {"Edit\nCopyEntities\nFitLinear", "&Fit Linear", "Arrange copies of the selection fitting them in a row",
     "Linear Fit Copy", 0, 29493, 0, 0, 0, 0},
    {"Edit\nCopyEntities\nFitArray", "Fit Arra&y", "Arrange copies of the selection fitting them in a box",
     "Array Fit Copy", 0, 29495, 0, 0, 0, 0},
    {"Edit\nCopyEntities\nFitRadial", "Fit Rad&ial", "Arrange copies of the selection fitting them in an arc",
     "Radial Fit Copy", 0, 29505, 0, 0, 0, 0},
    {"Edit\nCopyEntities\nMirror", "&Mirror", "Copy selected entities using mirroring about a line", "Mirror Copy", 0,
     29507, 0, 0, 0, 0},
    {"Edit\nCopyEntities\nVector", "&Vector", "Copy selected entities by vector offset", "Vector Copy", 0, 29509, 0, 0,
     0, 0},
    {"Format\nAlign\nAlongLine", "&Along Line", "Align selected entities on an arbitrary line", "Align Line", 0, 29513,
     2, 4, 1, 0x57},
    {"Edit\nSelectBy\nFence", "&Fence", "Select entities by irregular polygon", "Select by fence", 1, 29511, 2, 1, 1,
     0x57},
};

TEST_F(PickToolsTest, ToolTableAsRegistered) {
  // Fatal on purpose, since the loop below indexes plugin.tools up to 11.
  ASSERT_EQ(plugin.tools.size(), 12u);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 12);
  for (size_t i = 0; i < 12; ++i) {
    const qv::toolhost::ToolInfo& t = plugin.tools[i];
    const ToolRow& w = kRows[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(t.menu_path, w.path);
    EXPECT_EQ(t.caption, w.caption);
    EXPECT_EQ(t.status, w.status);
    EXPECT_EQ(t.tooltip, w.tooltip);
    EXPECT_EQ(t.own_objects, w.own);
    EXPECT_EQ(t.help_id, w.help);
    EXPECT_EQ(t.flags, w.flags);  // bit 0 clear on every tool
    EXPECT_EQ(t.walk_flags, w.walk);
    EXPECT_EQ(t.regen_id, 0);
    EXPECT_EQ(t.min_count, w.count);
    EXPECT_EQ(t.kind_mask, w.kinds);
  }
}

TEST_F(PickToolsTest, StringsOfTheTools) {
  char b[256];
  auto title = Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadTitleString");
  auto prompt = Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadPromptString");
  auto lm = Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadLMString");
  using Loader = int32_t (*)(char*, int32_t, int32_t);
  // The three loaders share one signature, so a single table can drive them, and the function
  // pointer in each entry tells which id space its number belongs to.
  const struct {
    Loader load;
    int32_t id;  // a string id, or a local menu command for the LM loader
    const char* text;
  } strings[] = {{title, 300, "Copy"},
                 {title, 301, "Move"},
                 {title, 302, "Scale"},
                 {title, 303, "Rotate"},
                 {title, 304, "Modify"},
                 {title, 305, "Reference Point"},
                 {prompt, 400, "Select object(s)"},
                 {prompt, 401, "Define the second corner of the selection window"},
                 {prompt, 407, "Define the first point of the mirror"},
                 {prompt, 414, "Define the next point of the fence"},
                 {prompt, 900, "Copying..."},
                 {lm, 1, "Node Edit"},
                 {lm, 2, "Make a Copy"},
                 {lm, 3, "Rubber Stamp"},
                 {lm, 4, "Properties"},
                 {lm, 5, "Open Window Mode"},
                 {lm, 6, "Finish"},
                 {lm, 7, "Default Reference Point"},
                 {lm, 11, "New Reference Point"}};
  for (const auto& t : strings) {
    SCOPED_TRACE(t.id);
    // The buffer is reused for each entry and starts uninitialised, so a failed load must stop the
    // test before the comparison reads it.
    ASSERT_EQ(t.load(b, t.id, sizeof b), 1);
    EXPECT_STREQ(b, t.text);
  }
  EXPECT_EQ(lm(b, 8, sizeof b), 0);  // 107 is no item
}

TEST_F(PickToolsTest, ToolbarRecordsAndImages) {
  auto length = Fn<int32_t (*)()>("EDDGetTBResourceLength");
  // 188 is 11 records of 17 entries plus one closing entry: 11 * 17 + 1.
  ASSERT_EQ(length(), 188);
  ASSERT_EQ(plugin.toolbar.size(), 188u);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plugin.toolbar[static_cast<size_t>(i) * 17], 0);
    EXPECT_EQ(plugin.toolbar[static_cast<size_t>(i) * 17 + 1], 0x10);
    // Within a record only the entry at offset 1 is set. For i = 10 the record covers 170 to 186,
    // which leaves 187 for the closing zero checked after the loop.
    for (int k = 2; k < 17; ++k) EXPECT_EQ(plugin.toolbar[static_cast<size_t>(i) * 17 + k], 0);
  }
  EXPECT_EQ(plugin.toolbar[187], 0);
  // The bitmaps are resources of the plug-in, not of the test program, so the module handle is
  // derived from the address of one of its exports.
  HINSTANCE module = qv::win::ModuleFromAddress(plugin.Symbol("EDDCDragger"));
  const struct {
    int id, width, height;
  } images[] = {{46, 176, 15}, {47, 264, 23}, {48, 176, 15}, {49, 264, 23}};
  // The widths match the eleven toolbar records: 176 is 11 * 16 and 264 is 11 * 24.
  for (const auto& im : images) {
    HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(im.id));
    ASSERT_NE(bitmap, nullptr) << im.id;
    BITMAP info{};
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, im.width) << im.id;
    EXPECT_EQ(info.bmHeight, im.height) << im.id;
    DeleteObject(bitmap);
  }
}

TEST_F(PickToolsTest, FactorySelectorsAndLocalTrees) {
  // The second argument is 1000 plus the tool's index, so 1001 asks for index 1 and 999 for index
  // -1. The caller owns the result and gives it back through EDDDDragger.
  auto create = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
  auto destroy = Fn<void (*)(void*, int32_t)>("EDDDDragger");
  auto cursor = Fn<int32_t (*)(void*)>("EDDcurrentcursor");
  // Index 0 is the Select tool, 1 the same class in node-edit mode (its idle cursor tells).
  void* select = create(1000, 1000);
  void* node = create(1000, 1001);
  ASSERT_NE(select, nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(cursor(select), 32512);
  EXPECT_EQ(cursor(node), 1015);
  destroy(select, 0);
  destroy(node, 0);
  // Every other index of the table has its dragger; none past the table.
  for (int32_t i = 2; i < 13; ++i) {
    void* d = create(1000, 1000 + i);
    // The loop runs one step past the table: indices 2 to 11 must give a dragger, while 12 must
    // give null, hence the guard before destroy.
    EXPECT_EQ(d != nullptr, i < 12) << i;
    if (d) destroy(d, 0);
  }
  EXPECT_EQ(create(1000, 999), nullptr);
  // Unlike the factory, this export takes the bare index without the 1000.
  auto selector = Fn<int32_t (*)(int32_t)>("EDDIsSelector");
  EXPECT_EQ(selector(0), 1);
  EXPECT_EQ(selector(1), 1);
  EXPECT_EQ(selector(11), 0);  // the fence tool selects, but is no selector
  EXPECT_EQ(selector(-1), 0);
  auto local = Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree");
  // Covers the whole table and one index beyond either end; the answer is null throughout.
  for (int32_t i = -1; i < 13; ++i) EXPECT_EQ(local(host->drawing, i), nullptr) << i;
}

TEST_F(PickToolsTest, AcceleratorDIsNewReferencePoint) {
  // The accelerator calls below work on host->dragger, so a tool has to be running first.
  StartSelect();
  EXPECT_EQ(Call0("EDDGetAccTableLength"), 1);
  const std::vector<ACCEL> table = host->Accelerators();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].key, 'D');
  // The same command number that the LM loader names "New Reference Point" in StringsOfTheTools.
  EXPECT_EQ(table[0].cmd, 11);
  // Only the modifier bits are masked, so the key must be plain D while other bits of fVirt stay
  // unchecked.
  EXPECT_EQ(table[0].fVirt & (FALT | FCONTROL | FSHIFT), 0);
  // The temporary vector lives until the end of the full expression, so its one-entry buffer is
  // valid during the call. The expected 2 is a status, not the number of entries, which is 1.
  EXPECT_EQ(Fn<int32_t (*)(void*, ACCEL*)>("EDDGetAccTable")(host->dragger, std::vector<ACCEL>(1).data()), 2);
}

}  // namespace
}  // namespace tooltest
