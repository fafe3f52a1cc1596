// GAUGETOOLS40's table and factory: the five tools' texts and
// requirements, the toolbar records and images, the accelerator tables,
// the factory's indices, the local tree, and the hatch tool's answers.
#include "gauge_fixture.h"
#include "win/accel.h"
#include "win/module.h"

namespace gaugetest {
namespace {

// Pins the plug-in's fixed data to literal values: tool texts, toolbar bytes, images, accelerator
// tables, factory indices and the hatch tool's answers. A row's position in the expected texts is
// the tool index that the factory and the local tree lookup also work with, so 4 is path hatching
// throughout. Most checks need only the loaded plug-in; those on handed-out accelerators and menu
// answers call BeginHatch first.
struct ToolRow {
  const char* path;
  const char* caption;
  const char* status;
  const char* tooltip;
  int32_t help;
};

// Rows stand in tool index order, which the help ids do not follow: Angle at 2 has 29452, Area at
// 3 has 29451.
const ToolRow kRows[5] = {
    {"View\nMeasurement\nCoordinates", "&Coordinates of the Point", "Measure the point coordinates",
     "Coordinates of the Point", 29449},
    {"View\nMeasurement\nDistance", "&Distance", "Measure the distance between two points", "Distance", 29450},
    {"View\nMeasurement\nAngle", "&Angle", "Measure the angle for three given points", "Angle", 29452},
    {"View\nMeasurement\nArea", "A&rea", "Measure the area", "Area", 29451},
    {"Insert\nHatch", "Path &Hatching", "Create hatch", "Path Hatching", 29457},
};

TEST_F(GaugeTest, FiveToolsWithTheirTextsAndRequirements) {
  ASSERT_EQ(plugin.tools.size(), 5u);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 5);
  int32_t flag = 7;
  EXPECT_EQ(Fn<int32_t (*)(ToolRegistration**, int32_t*)>("ETRegisterTools")(nullptr, &flag), 5);
  for (size_t i = 0; i < 5; ++i) {
    const auto& t = plugin.tools[i];
    EXPECT_EQ(t.menu_path, kRows[i].path) << i;
    EXPECT_EQ(t.caption, kRows[i].caption) << i;
    EXPECT_EQ(t.status, kRows[i].status) << i;
    EXPECT_EQ(t.tooltip, kRows[i].tooltip) << i;
    EXPECT_EQ(t.help_id, kRows[i].help) << i;
    EXPECT_EQ(t.own_objects, 1) << i;
    EXPECT_EQ(t.flags, 1) << i;
    EXPECT_EQ(t.walk_flags, 0) << i;
    EXPECT_EQ(t.regen_id, 0) << i;
    EXPECT_EQ(t.min_count, 0) << i;
    EXPECT_EQ(t.kind_mask, 0) << i;
  }
}

TEST_F(GaugeTest, ToolbarRecordsAndImages) {
  ASSERT_EQ(plugin.toolbar.size(), 5u * 17u + 1u);
  for (size_t i = 0; i < plugin.toolbar.size(); ++i) {
    // Five runs of 17 bytes and a last zero make 86. Only the second byte of a run is set: 0x50 at
    // offset 1, 0x10 at 18, 35, 52 and 69.
    const uint8_t expected = i % 17 == 1 && i < 5 * 17 ? (i == 1 ? 0x50 : 0x10) : 0;
    EXPECT_EQ(plugin.toolbar[i], expected) << i;
  }
  auto image = Fn<int32_t (*)(int32_t)>("EDDGetImageID");
  EXPECT_EQ(image(0), 46);
  EXPECT_EQ(image(1), 47);
  EXPECT_EQ(image(2), 48);
}

TEST_F(GaugeTest, FactoryMakesPathHatchingAloneAndTheLocalTree) {
  auto make = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
  auto drop = Fn<void (*)(void*, int32_t)>("EDDDDragger");
  for (int32_t i = -1; i <= 5; ++i) {
    // The tool index is the second id less the first, so 99 and 105 lie just outside the five
    // tools and must give null.
    void* d = make(100, 100 + i);
    EXPECT_EQ(d != nullptr, i >= 0 && i <= 4) << i;
    if (d) drop(d, 0);
    EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDIsSelector")(i), 0);
  }
  auto find = Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree");
  GraphicRecord* tree = find(host->drawing, 4);
  ASSERT_NE(tree, nullptr);
  // Asking again must give the same tree, not a second one.
  EXPECT_EQ(find(host->drawing, 4), tree);
  EXPECT_EQ(qv::tools::CDragger::GetPropertyStyleTree(host->drawing, "Hatch Properties", 11, 0), tree);
  for (int32_t i : {0, 1, 2, 3, 5}) EXPECT_EQ(find(host->drawing, i), nullptr) << i;
  EXPECT_EQ(find(nullptr, 4), nullptr);
}

struct Key {
  WORD key;
  BYTE flags;
  WORD item;
};

TEST_F(GaugeTest, TheFiveAcceleratorTables) {
  // V is a virtual key alone, C adds Control (0x01 + 0x08).
  constexpr BYTE V = 0x01, C = 0x09;
  // Digits go after the given keys because the tables are compared entry by entry, in order.
  auto digits = [](std::vector<Key> keys, std::initializer_list<std::pair<char, WORD>> d) {
    for (auto [c, item] : d) keys.push_back({static_cast<WORD>(c), V, item});
    return keys;
  };
  const std::vector<std::pair<int, std::vector<Key>>> tables = {
      {50, {{'C', C, 102}, {VK_BACK, V, 103}, {'B', V, 104}}},
      {51, digits({{'F', C, 101}, {'C', C, 102}, {VK_BACK, V, 103}, {'B', V, 104}},
                  {{'0', 106}, {'1', 107}, {'2', 108}, {'3', 109}, {'4', 110}, {'5', 111}, {'6', 112}, {'7', 113},
                   {'8', 114}})},
      {52, digits({{'F', C, 101}, {'C', C, 102}, {VK_BACK, V, 103}, {'B', V, 104}},
                  {{'0', 106}, {'1', 107}, {'2', 108}, {'3', 109}, {'4', 110}, {'7', 113}, {'8', 114}})},
      {53, digits({{'F', C, 101}},
                  {{'0', 106}, {'1', 107}, {'2', 108}, {'3', 109}, {'4', 110}, {'5', 111}, {'6', 112}, {'7', 113},
                   {'8', 114}})},
      {54, {{'F', C, 101}, {VK_BACK, V, 100}, {'B', V, 104}}},
  };
  for (const auto& [id, keys] : tables) {
    HACCEL t = LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(id));
    ASSERT_NE(t, nullptr) << id;
    std::vector<ACCEL> a(32);
    // The copy returns the number of entries, and the resize cuts the buffer to it. The longest
    // expected table has 13, so 32 leaves room for surplus entries to show up as a size mismatch.
    a.resize(static_cast<size_t>(CopyAcceleratorTable(t, a.data(), 32)));
    ASSERT_EQ(a.size(), keys.size()) << id;
    for (size_t k = 0; k < keys.size(); ++k) {
      EXPECT_EQ(a[k].key, keys[k].key) << id << " " << k;
      // The mask keeps the virtual-key, Control and Alt bits; Shift is not compared.
      EXPECT_EQ(a[k].fVirt & 0x19, keys[k].flags) << id << " " << k;
      EXPECT_EQ(a[k].cmd, keys[k].item) << id << " " << k;
    }
    DestroyAcceleratorTable(t);
  }
  // The hatch tool hands table 50 out with 99 taken off the items.
  BeginHatch();
  // Items 102 and 104 become 3 and 5, the numbers the local menu uses.
  const std::vector<ACCEL> handed = host->Accelerators();
  ASSERT_EQ(handed.size(), 3u);
  EXPECT_EQ(handed[0].cmd, 3);
  EXPECT_EQ(handed[2].cmd, 5);
}

TEST_F(GaugeTest, HatchToolAnswers) {
  BeginHatch();
  EXPECT_EQ(Call0("EDDgetHelpID"), 29457);
  EXPECT_EQ(Call0("EDDgetpromptID"), 406);
  const std::pair<int32_t, int32_t> help[] = {{1, 0}, {2, 0}, {3, 29723}, {4, 29724}, {5, 29725}, {6, 0}};
  for (auto [item, id] : help) EXPECT_EQ(Call1("EDDGetLMHelpID", item), id) << item;
  EXPECT_EQ(Call0("EDDcancancel"), 1);
  // By Entity is a toggle: the first call moves the prompt from 406 to 407, the second switches
  // back and answers differently, so the order of these checks matters.
  EXPECT_EQ(Menu(2), 144);
  EXPECT_EQ(Call0("EDDgetpromptID"), 407);
  EXPECT_EQ(Menu(2), 16);
}

}  // namespace
}  // namespace gaugetest
