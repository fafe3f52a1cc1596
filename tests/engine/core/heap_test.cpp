// Engine heap, result code, string buffers, owner prefix and RUNASSERT.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/heap_internal.h"
#include "modlx40.h"
#include "win/win.h"

namespace {

TEST(HeapTest, NewIsZeroFilledAndBadSizesFailWithCode1) {
  MODLXResult(1);
  auto* p = static_cast<unsigned char*>(MODLXNewEx(64));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(MODLXResult(0), 0);
  MODLXDisposeEx(p);
  for (int32_t bad : {-1, INT32_MIN, INT32_MAX, qv::engine::kMaxBlockSize + 1}) {
    MODLXResult(1);
    EXPECT_EQ(MODLXNewEx(bad), nullptr) << bad;
    EXPECT_EQ(MODLXResult(0), 1) << bad;
  }
  MODLXResult(1);
  EXPECT_EQ(MODLXmallocEx(-5), nullptr);
  EXPECT_EQ(MODLXResult(0), 0);  // the plain allocator leaves the code alone
  MODLXDisposeEx(nullptr);
}

TEST(HeapTest, RefusedRenewKeepsTheOldBlock) {
  auto* p = static_cast<char*>(MODLXNewEx(8));
  std::memcpy(p, "abcdefg", 8);
  MODLXResult(1);
  EXPECT_EQ(MODLXRenewEx(p, -1), nullptr);
  EXPECT_EQ(MODLXResult(1), 1);
  qv::engine::heap::FailAllocation(1);
  EXPECT_EQ(MODLXRenewEx(p, 100), nullptr);
  EXPECT_EQ(MODLXResult(1), 1);
  EXPECT_STREQ(p, "abcdefg");
  auto* q = static_cast<char*>(MODLXRenewEx(p, 100));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q, "abcdefg");
  for (int i = 8; i < 100; ++i) EXPECT_EQ(q[i], 0);  // the grown part is zero-filled
  MODLXDisposeEx(q);
}

TEST(HeapTest, LiveBlocksAreCounted) {
  int64_t before = qv::engine::heap::LiveBlocks();
  void* a = MODLXNewEx(1);
  void* b = MODLXmallocEx(1);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before + 2);
  MODLXDisposeEx(a);
  MODLXfreeEx(b);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before);
}

// Blocks given back are made again for later requests (small ones from the
// size-class lists): a new block is zero-filled whatever the freed one
// held, keeps its size, and a resize across sizes keeps the contents.
TEST(HeapTest, ReusedBlocksAreZeroFilledAndResizesKeepTheirContents) {
  const int64_t live = qv::engine::heap::LiveBlocks();
  std::vector<unsigned char*> blocks;
  for (int round = 0; round < 3; ++round) {
    for (int32_t size = 0; size <= 700; size += 7) {
      auto* p = static_cast<unsigned char*>(MODLXNewEx(size));
      ASSERT_NE(p, nullptr) << size;
      EXPECT_EQ(qv::engine::heap::BlockSize(p), size);
      for (int32_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << "size " << size << " byte " << i;
      std::memset(p, 0xA5, static_cast<size_t>(size));
      blocks.push_back(p);
    }
    for (unsigned char* p : blocks) MODLXDisposeEx(p);
    blocks.clear();
  }
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
  // Grow through small and large sizes and shrink back; the first bytes stay.
  auto* p = static_cast<unsigned char*>(MODLXNewEx(3));
  std::memcpy(p, "ab", 3);
  for (int32_t size : {17, 40, 511, 512, 513, 5000, 600, 48, 16, 3}) {
    p = static_cast<unsigned char*>(MODLXRenewEx(p, size));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_STREQ(reinterpret_cast<char*>(p), "ab") << size;
    EXPECT_EQ(qv::engine::heap::BlockSize(p), size);
    for (int32_t i = 3; i < size; ++i) ASSERT_EQ(p[i], 0) << "size " << size << " byte " << i;
  }
  MODLXDisposeEx(p);
  // A plain block given back and made again as a zero-filled one.
  auto* q = static_cast<unsigned char*>(MODLXmallocEx(24));
  std::memset(q, 0x5A, 24);
  MODLXfreeEx(q);
  auto* r = static_cast<unsigned char*>(MODLXNewEx(24));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(r[i], 0);
  MODLXDisposeEx(r);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
}

// Blocks made in one pass answer as one MODLXNewEx call each: zero-filled
// whatever the reused cells held, counted as live blocks and allocations,
// and a failure armed for the k-th allocation stops the run before it.
TEST(HeapTest, BlocksMadeInOnePassAnswerAsOneCallEach) {
  using namespace qv::engine;
  const int64_t live = heap::LiveBlocks();
  for (int32_t size : {64, 5000}) {
    SCOPED_TRACE(size);
    std::vector<void*> out(300);
    for (int round = 0; round < 2; ++round) {
      const int64_t made_before = heap::AllocationCount();
      ASSERT_EQ(heap::NewBlocks(size, 300, out.data()), 300);
      EXPECT_EQ(heap::AllocationCount(), made_before + 300);
      EXPECT_EQ(heap::LiveBlocks(), live + 300);
      EXPECT_EQ(std::set<void*>(out.begin(), out.end()).size(), 300u);
      for (void* p : out) {
        EXPECT_EQ(heap::BlockSize(p), size);
        const auto* b = static_cast<const unsigned char*>(p);
        for (int32_t i = 0; i < size; ++i) ASSERT_EQ(b[i], 0) << "round " << round << " byte " << i;
      }
      // Dirty cells for the next round, which takes them back.
      for (void* p : out) std::memset(p, 0xA5, static_cast<size_t>(size));
      for (void* p : out) MODLXDisposeEx(p);
    }
    for (int32_t k : {1, 2, 150, 300}) {
      SCOPED_TRACE(k);
      MODLXResult(1);
      const int64_t made_before = heap::AllocationCount();
      heap::FailAllocation(k);
      EXPECT_EQ(heap::NewBlocks(size, 300, out.data()), k - 1);
      heap::FailAllocation(0);
      EXPECT_EQ(MODLXResult(1), 1);
      EXPECT_EQ(heap::AllocationCount(), made_before + k);
      EXPECT_EQ(heap::LiveBlocks(), live + k - 1);
      for (int32_t i = 0; i < k - 1; ++i) MODLXDisposeEx(out[static_cast<size_t>(i)]);
    }
    MODLXResult(1);
    EXPECT_EQ(heap::NewBlocks(size, 0, out.data()), 0);
    EXPECT_EQ(MODLXResult(1), 0);
  }
  EXPECT_EQ(heap::NewBlocks(-1, 3, nullptr), 0);
  EXPECT_EQ(MODLXResult(1), 1);
  EXPECT_EQ(heap::LiveBlocks(), live);
}

// A block reused off the free lists is counted as any other, and an armed
// failure refuses it even though a freed block of its size is waiting.
TEST(HeapTest, ReusedBlocksAreCountedAndCanBeRefused) {
  using qv::engine::heap::AllocationCount;
  using qv::engine::heap::FailAllocation;
  const int64_t live = qv::engine::heap::LiveBlocks();
  MODLXDisposeEx(MODLXNewEx(40));  // a freed block of that size waits
  const int64_t count = AllocationCount();
  void* a = MODLXNewEx(40);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(AllocationCount(), count + 1);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live + 1);
  MODLXDisposeEx(a);
  for (int32_t n : {1, 3}) {
    SCOPED_TRACE(n);
    FailAllocation(n);
    std::vector<void*> made;
    for (int32_t i = 1; i < n; ++i) made.push_back(MODLXNewEx(40));
    for (void* p : made) EXPECT_NE(p, nullptr);
    MODLXResult(1);
    EXPECT_EQ(MODLXNewEx(40), nullptr);
    EXPECT_EQ(MODLXResult(0), 1);
    void* after = MODLXNewEx(40);  // disarmed again
    EXPECT_NE(after, nullptr);
    made.push_back(after);
    for (void* p : made) MODLXDisposeEx(p);
  }
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
}

TEST(ResultTest, ReadAndClear) {
  EXPECT_EQ(MODLXSetResult(3), 3);
  EXPECT_EQ(MODLXResult(0), 3);
  EXPECT_EQ(MODLXResult(0), 3);
  EXPECT_EQ(MODLXResult(1), 3);
  EXPECT_EQ(MODLXResult(0), 0);
  EXPECT_EQ(MODLXSetResult(0x12345), 0x2345);  // kept as 16 bits
  EXPECT_EQ(MODLXSetResult(-1), -1);
  MODLXResult(1);
}

// The growth rules of the string buffers, one row per case:
// start buffer (caller array of `array` bytes, or an engine block, or none),
// operation, text, minimum; expected capacity, whether a new block is made,
// and the resulting text.
TEST(StringBufferTest, GrowthRules) {
  enum Op { kCpy, kCat };
  struct Case {
    const char* name;
    int array;          // >0: caller array of that size holding `start`; 0: no buffer; -1: engine block
    const char* start;  // initial contents
    Op op;
    const char* text;
    uint32_t minimum;
    uint32_t want_capacity;
    bool want_new;
    const char* want;
  } cases[] = {
      {"null buffer makes a block of text+1", 0, "", kCpy, "abc", 0, 4, true, "abc"},
      {"null buffer honours the minimum", 0, "", kCat, "abc", 32, 32, true, "abc"},
      {"null text counts as empty", 0, "", kCpy, nullptr, 0, 1, true, ""},
      {"fits in the caller array", 16, "x", kCpy, "0123456789", 0, 16, false, "0123456789"},
      {"exact fit", 11, "x", kCpy, "0123456789", 0, 11, false, "0123456789"},
      {"40 chars into 16 bytes", 16, "x", kCpy, "0123456789012345678901234567890123456789", 0, 41, true,
       "0123456789012345678901234567890123456789"},
      {"append in place", 16, "abc", kCat, "def", 0, 16, false, "abcdef"},
      {"append grows to exactly the need", 8, "abcd", kCat, "efgh", 0, 9, true, "abcdefgh"},
      {"minimum 256 grows at once", 16, "a", kCat, "b", 256, 256, true, "ab"},
      {"minimum not above capacity keeps", 16, "a", kCat, "b", 16, 16, false, "ab"},
      {"engine block is freed on growth", -1, "abc", kCat, "0123456789", 0, 14, true, "abc0123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char array[64];
    char* buffer = nullptr;
    char* owned = nullptr;
    uint32_t capacity = 0;
    if (c.array > 0) {
      std::strcpy(array, c.start);
      buffer = array;
      capacity = static_cast<uint32_t>(c.array);
    } else if (c.array < 0) {
      buffer = MODLXStrDup(c.start, 0, &capacity, &owned);
    }
    int64_t live = qv::engine::heap::LiveBlocks();
    char* before = buffer;
    char* r = c.op == kCpy ? MODLXStrCpy(buffer, c.text, c.minimum, &capacity, &owned)
                           : MODLXStrCat(buffer, c.text, c.minimum, &capacity, &owned);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, c.want);
    EXPECT_EQ(capacity, c.want_capacity);
    EXPECT_EQ(r != before, c.want_new);
    if (c.want_new) {
      EXPECT_EQ(owned, r);
    }
    // A growth frees the old engine block, so the live count rises by at
    // most one block.
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live + (c.want_new && c.array >= 0 ? 1 : 0));
    MODLXDisposeEx(owned);
  }
}

TEST(StringBufferTest, SecondCopyKeepsTheGrownBlock) {
  char array[16];
  uint32_t capacity = sizeof array;
  char* owned = nullptr;
  std::string forty(40, 'z');
  char* b = MODLXStrCpy(array, forty.c_str(), 0, &capacity, &owned);
  ASSERT_NE(b, array);
  EXPECT_EQ(capacity, 41u);
  char* again = MODLXStrCpy(b, "0123456789", 0, &capacity, &owned);
  EXPECT_EQ(again, b);
  EXPECT_EQ(capacity, 41u);
  MODLXDisposeEx(owned);
}

TEST(StringBufferTest, RefusedGrowthLeavesEverythingAsItWas) {
  char array[4] = "ab";
  uint32_t capacity = sizeof array;
  char* owned = nullptr;
  qv::engine::heap::FailAllocation(1);
  MODLXResult(1);
  EXPECT_EQ(MODLXStrCat(array, "cdefgh", 0, &capacity, &owned), nullptr);
  EXPECT_EQ(MODLXResult(1), 1);
  EXPECT_EQ(capacity, 4u);
  EXPECT_EQ(owned, nullptr);
  EXPECT_STREQ(array, "ab");
}

TEST(StringBufferTest, StrDup) {
  uint32_t capacity = 99;
  char* owned = reinterpret_cast<char*>(1);
  EXPECT_EQ(MODLXStrDup("", 0, &capacity, &owned), nullptr);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(MODLXStrDup(nullptr, 0, &capacity, &owned), nullptr);
  char* b = MODLXStrDup("", 8, &capacity, &owned);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(capacity, 8u);
  EXPECT_STREQ(b, "");
  MODLXDisposeEx(b);
  b = MODLXStrDup("hello", 0, &capacity, &owned);
  EXPECT_STREQ(b, "hello");
  EXPECT_EQ(capacity, 6u);
  EXPECT_EQ(owned, b);
  MODLXDisposeEx(b);
}

TEST(OwnerPrefixTest, EightUpperCaseHexDigitsDistinctForLiveOwners) {
  int a = 0, b = 0;
  char* pa = qv::engine::OwnerPrefixNew(&a);
  char* pb = qv::engine::OwnerPrefixNew(&b);
  ASSERT_TRUE(pa && pb);
  for (const char* p : {pa, pb}) {
    ASSERT_EQ(std::strlen(p), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(std::isdigit(p[i]) || (p[i] >= 'A' && p[i] <= 'F')) << p;
  }
  EXPECT_STRNE(pa, pb);
  EXPECT_EQ(pa[0], '0');  // leading zeros are kept
  qv::engine::OwnerPrefixRelease(&a);
  qv::engine::OwnerPrefixRelease(&b);
  MODLXDisposeEx(pa);
  MODLXDisposeEx(pb);
}

TEST(EngineStringsTest, LoadsTheWarningTexts) {
  char buf[512];
  int n = MODLXLoadString(28744, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)),
            "Vector brush pattern is unrealistically detailed.\rTry again with a larger brush scale.\r"
            "You will not see this warning again during this session.");
  n = MODLXLoadString(28743, buf, 20);
  EXPECT_EQ(n, 19);
  EXPECT_STREQ(buf, "This drawing contai");
  EXPECT_EQ(MODLXLoadString(1, buf, sizeof buf), 0);
}

TEST(RunAssertTest, TrueConditionOrUnknownKindShowsNothing) {
  qv::win::ClearRecorded();
  static char record[64];
  auto* fake = reinterpret_cast<DrawingRecord*>(record);
  RUNASSERT(1, 1, fake);
  RUNASSERT(1, 2, fake);
  RUNASSERT(0, 3, fake);
  RUNASSERT(0, 0, fake);
  EXPECT_TRUE(qv::win::RecordedMessageBoxes().empty());
}

}  // namespace

namespace {

TEST(WinIniChangedTest, ReadsTheDecimalSeparatorFromTheSystemSettings) {
  std::string ini = qv::win::SettingsFolder() + "/win.ini";
  ASSERT_TRUE(WriteProfileString("intl", "sDecimal", ","));
  MODLXWinIniChanged();
  EXPECT_STREQ(qv::engine::DecimalSeparator(), ",");
  ASSERT_TRUE(WriteProfileString("intl", "sDecimal", "abcdef"));
  MODLXWinIniChanged();
  EXPECT_STREQ(qv::engine::DecimalSeparator(), "abc");  // at most 3 characters
  ASSERT_TRUE(WriteProfileString("intl", nullptr, nullptr));
  MODLXWinIniChanged();
  EXPECT_STREQ(qv::engine::DecimalSeparator(), ".");
}

}  // namespace
