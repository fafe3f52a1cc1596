// The frame's plug-in level exports: the tool table, strings, toolbar
// resources, images and accelerators of STROKETOOLS40.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tool_fixture.h"

namespace tooltest {
namespace {

using RegisterFn = int32_t (*)(ToolRegistration**, int32_t*);
using LoadFn = int32_t (*)(char*, int32_t, int32_t);

// A null table pointer asks for the number of tools without building a table. The dragger count
// has to agree, since the other tests here index tools 0 to 11.
TEST_F(ToolTest, RegisterToolsWithNullArgumentOnlyCounts) {
  EXPECT_EQ(Fn<RegisterFn>("ETRegisterTools")(nullptr, nullptr), 12);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 12);
}

TEST_F(ToolTest, ToolTableTexts) {
  // Starts as a non-null value that is no table, so the call must overwrite it before the rows
  // below are read.
  ToolRegistration* table = reinterpret_cast<ToolRegistration*>(1);
  int32_t flag = 0;
  ASSERT_EQ(Fn<RegisterFn>("ETRegisterTools")(&table, &flag), 12);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(flag, 1);
  struct Row {
    int i;
    const char *path, *caption, *status, *tip;
    int help, bit0;
  };
  const Row rows[] = {
      {0, "Insert\nLine\nSingle", "&Single", "Insert a single line, point-to-point", "Line", 29423, 1},
      {5, "Insert\nLine\nRotatedRectangle", "Rotated Rectan&gle", "Insert a rotated rectangle", "Rotated Rectangle",
       29433, 1},
      {11, "Insert\nLine\nLine2Arcs", "Ta&ngent to 2 Arcs", "Insert a line that is tangent to two arcs",
       "Tangent to 2 Arcs", 29443, 0},
  };
  for (const Row& r : rows) {
    const ToolRegistration& t = table[r.i];
    EXPECT_STREQ(t.menu_path, r.path) << r.i;
    EXPECT_STREQ(t.menu_caption, r.caption) << r.i;
    EXPECT_STREQ(t.status_text, r.status) << r.i;
    EXPECT_STREQ(t.tooltip, r.tip) << r.i;
    EXPECT_EQ(t.own_objects, 1);
    EXPECT_EQ(t.requirement_size, 28);
    ASSERT_NE(t.requirement, nullptr);
    EXPECT_EQ(t.requirement->help_id, r.help);
    // The whole flags word is compared, so a further bit set beside bit 0 fails too.
    EXPECT_EQ(t.requirement->flags, r.bit0);
    EXPECT_EQ(t.requirement->kind_mask, 0);
  }
  // The caller owns the table: each row holds four texts and a requirement in blocks of their own,
  // freed before the table that points to them.
  for (int i = 0; i < 12; ++i) {
    std::free(table[i].menu_path), std::free(table[i].menu_caption), std::free(table[i].status_text);
    std::free(table[i].tooltip), std::free(table[i].requirement);
  }
  std::free(table);
}

TEST_F(ToolTest, StringLoaders) {
  char b[256];
  auto title = Fn<LoadFn>("EDDLoadTitleString");
  auto prompt = Fn<LoadFn>("EDDLoadPromptString");
  auto lm = Fn<LoadFn>("EDDLoadLMString");
  auto lmprompt = Fn<LoadFn>("EDDLoadLMPromptString");
  ASSERT_EQ(title(b, 0, sizeof b), 1);
  EXPECT_STREQ(b, "Line");
  ASSERT_EQ(prompt(b, 400, sizeof b), 1);
  EXPECT_STREQ(b, "Define the start point of the line");
  // The string number is the index plus 99, so 4 gives 103, 6 gives 105 and 7 gives 106.
  ASSERT_EQ(lm(b, 4, sizeof b), 1);  // string 103
  EXPECT_STREQ(b, "One Step Back");
  ASSERT_EQ(lmprompt(b, 6, sizeof b), 1);  // string 105
  EXPECT_STREQ(b, "Limit line position to selected segment");
  EXPECT_EQ(lm(b, 7, sizeof b), 0);  // string 106 is missing
  // Cut to size - 1 characters.
  ASSERT_EQ(prompt(b, 400, 7), 1);
  // Six characters and the terminator fill the 7 bytes, so the cut falls just before the space.
  EXPECT_STREQ(b, "Define");
  // A prompt has no line 1.
  EXPECT_EQ(title(b, 400, sizeof b), 0);
  // A size of 0 or less writes nothing.
  for (int32_t size : {0, -1}) {
    // Refilled each time, so that even a lone terminator written at the front shows in b[0].
    std::memset(b, 'x', sizeof b);
    EXPECT_EQ(title(b, 0, size), 0);
    EXPECT_EQ(b[0], 'x');
  }
  EXPECT_EQ(title(nullptr, 0, 10), 0);
}

TEST_F(ToolTest, ToolbarResourceAndImages) {
  auto length = Fn<int32_t (*)()>("EDDGetTBResourceLength");
  auto whole = Fn<int32_t (*)(void*, int32_t)>("EDDGetTBResource");
  auto button = Fn<int32_t (*)(int32_t, void*, int32_t)>("EDDGetTBRButton");
  auto image = Fn<int32_t (*)(int32_t)>("EDDGetImageID");
  // Twelve entries of 17 bytes and one closing byte make 205.
  ASSERT_EQ(length(), 12 * 17 + 1);
  uint8_t b[300] = {};
  ASSERT_EQ(whole(b, length()), 1);
  EXPECT_EQ(b[1], 0x50);
  // Entry n starts at 17 * n, so this is the second byte of entry 1, at offset 18.
  EXPECT_EQ(b[17 + 1], 0x10);
  EXPECT_EQ(b[12 * 17], 0);
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDGetTBRButtonLength")(12345), 17);
  uint8_t one[17] = {};
  ASSERT_EQ(button(3, one, 17), 1);
  EXPECT_EQ(one[1], 0x10);
  // Bad buffers, indices and ranges copy nothing.
  std::memset(one, 0xEE, sizeof one);
  EXPECT_EQ(button(-1, one, 17), 0);
  // Entry 12 would start at offset 204, the closing byte, and run past the end of the resource.
  EXPECT_EQ(button(12, one, 17), 0);  // past the closing byte
  EXPECT_EQ(button(0, one, -1), 0);
  EXPECT_EQ(button(0, nullptr, 17), 0);
  // One byte more than the resource holds is refused, not shortened, although b has room for it.
  EXPECT_EQ(whole(b, length() + 1), 0);
  EXPECT_EQ(one[0], 0xEE);
  EXPECT_EQ(image(0), 46);
  EXPECT_EQ(image(1), 47);
  EXPECT_EQ(image(2), 48);
  EXPECT_EQ(image(3), 0);
  EXPECT_EQ(image(-1), 0);
}

TEST_F(ToolTest, FactoryIndicesAndLocalTree) {
  auto create = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
  // The tool index is the second id less the first: 1012 gives 12, one past the last, and 999
  // gives -1.
  EXPECT_EQ(create(1000, 1012), nullptr);
  EXPECT_EQ(create(1000, 999), nullptr);
  // Every index of the table has its tool.
  auto destroy = Fn<void (*)(void*, int32_t)>("EDDDDragger");
  for (int32_t id = 1000; id < 1012; ++id) {
    void* d = create(1000, id);
    EXPECT_NE(d, nullptr) << id;
    // A null result has only been recorded as a failure by then, so the loop goes on and must not
    // destroy it.
    if (d) destroy(d, 0);
  }
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDIsSelector")(0), 0);
  auto local = Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree");
  // The indices just outside 0 to 11 on either side give no tree.
  EXPECT_EQ(local(host->drawing, -1), nullptr);
  EXPECT_EQ(local(host->drawing, 12), nullptr);
}

}  // namespace
}  // namespace tooltest
