// Global memory blocks and the clipboard.
#include <gtest/gtest.h>

#include <cstring>

#include "win/memory.h"
#include "win/system.h"

namespace {

// Checks the handle rules of global blocks and who frees a block given to the clipboard. A
// moveable block has a handle distinct from its address and is locked to reach its bytes, while a
// fixed block's handle is its address. Two of the tests note the number of live blocks first and
// compare it at the end, so a block left behind shows.
TEST(GlobalMemory, MoveableBlockLocksAndKeepsItsHandleWhenGrown) {
  int64_t live = qv::win::LiveGlobalBlocks();
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h);  // its own handle, not the address
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  std::memset(p, 7, 16);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  // The lock count falls from 1 to 0, which GlobalUnlock reports as FALSE; ERROR_SUCCESS tells
  // this from a failure.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(h));  // not locked any more
  EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_ZEROINIT), h);
  p = static_cast<uint8_t*>(GlobalLock(h));
  // Bytes 0 to 15 keep the 7 written before the block grew; GMEM_ZEROINIT clears only the added
  // bytes 16 to 63.
  EXPECT_EQ(p[15], 7);
  EXPECT_EQ(p[16], 0);
  EXPECT_EQ(p[63], 0);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
  EXPECT_EQ(GlobalFree(h), h);  // unknown now
  EXPECT_EQ(qv::win::LiveGlobalBlocks(), live);
}

TEST(GlobalMemory, FixedBlockIsItsAddressAndRefusesHugeRequests) {
  HGLOBAL h = GlobalAlloc(GPTR, 8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, size_t{1} << 31), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GlobalReAlloc(h, 16, 0), nullptr);  // a fixed block may not move
  EXPECT_EQ(GlobalSize(h), 8u);
  HGLOBAL moved = GlobalReAlloc(h, 4096, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), 4096u);
  EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(Clipboard, HoldsDibBlocksAndFreesThemWhenEmptiedOrReplaced) {
  int64_t live = qv::win::LiveGlobalBlocks();
  HGLOBAL a = GlobalAlloc(GHND, 40), b = GlobalAlloc(GHND, 44);
  EXPECT_EQ(SetClipboardData(CF_DIB, a), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_DIB, a), a);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  // An accepted block belongs to the clipboard, so the test itself frees neither a nor b.
  EXPECT_EQ(SetClipboardData(CF_DIB, b), b);  // a is freed
  EXPECT_EQ(GlobalFlags(a), GMEM_INVALID_HANDLE);
  EXPECT_EQ(GetClipboardData(CF_DIB), b);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(SetClipboardData(CF_TEXT, reinterpret_cast<HANDLE>(0x1234)), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);  // closed
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Closing does not empty the clipboard: b, allocated with 44 bytes, is still held.
  EXPECT_EQ(GlobalSize(GetClipboardData(CF_DIB)), 44u);
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(qv::win::LiveGlobalBlocks(), live);
}

}  // namespace
