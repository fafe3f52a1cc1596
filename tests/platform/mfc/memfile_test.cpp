// CMemFile: growth in steps, replaced storage hooks and their failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mfc/file.h"

namespace {

// A memory file whose storage hooks are counted and can be made to fail,
// as a trace file replaces them with its own storage.
class CCountingFile : public CMemFile {
 public:
  explicit CCountingFile(UINT grow) : CMemFile(grow) {}
  ~CCountingFile() override { Close(); }
  std::vector<DWORD> sizes;
  int frees = 0;
  bool fail_alloc = false;
  bool fail_realloc = false;
  UINT buffer_size() const { return m_nBufferSize; }

 protected:
  BYTE* Alloc(DWORD bytes) override {
    sizes.push_back(bytes);
    return fail_alloc ? nullptr : CMemFile::Alloc(bytes);
  }
  BYTE* Realloc(BYTE* block, DWORD bytes) override {
    sizes.push_back(bytes);
    return fail_realloc ? nullptr : CMemFile::Realloc(block, bytes);
  }
  void Free(BYTE* block) override {
    ++frees;
    CMemFile::Free(block);
  }
};

TEST(CMemFile, GrowsInSteps) {
  CCountingFile f(20000);
  std::vector<BYTE> data(25000, 7);
  f.Write(data.data(), 100);
  f.Write(data.data(), 25000);
  EXPECT_EQ(f.sizes, (std::vector<DWORD>{20000, 40000}));
  EXPECT_EQ(f.GetLength(), 25100u);
  EXPECT_EQ(f.GetPosition(), 25100u);
  f.Close();
  EXPECT_EQ(f.frees, 1);
  EXPECT_EQ(f.GetLength(), 0u);
}

TEST(CMemFile, FailingAllocRaisesMemoryException) {
  CCountingFile f(1024);
  f.fail_alloc = true;
  char b[4] = {1, 2, 3, 4};
  EXPECT_EQ(f.Read(b, 4), 0u);  // no storage yet: nothing to read
  EXPECT_THROW(f.Write(b, 4), CMemoryException*);
  EXPECT_EQ(f.GetLength(), 0u);
  f.fail_alloc = false;
  f.Write(b, 4);
  f.fail_realloc = true;
  std::vector<char> more(2000);
  try {
    f.Write(more.data(), 2000);
    ADD_FAILURE();
  } catch (CException* e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
    e->Delete();
  }
  // The file keeps what it had.
  EXPECT_EQ(f.GetLength(), 4u);
  f.SeekToBegin();
  char back[4];
  EXPECT_EQ(f.Read(back, 4), 4u);
  EXPECT_EQ(std::memcmp(back, b, 4), 0);
}

TEST(CMemFile, SeeksAndRecords) {
  CMemFile f(64);
  // Records written at record numbers, as trace files do.
  for (int n = 3; n >= 0; --n) {
    int rec[2] = {n, n * 10};
    f.Seek(n * static_cast<LONG>(sizeof rec), CFile::begin);
    f.Write(rec, sizeof rec);
  }
  EXPECT_EQ(f.GetLength(), 32u);
  int rec[2];
  f.Seek(16, CFile::begin);
  EXPECT_EQ(f.Read(rec, sizeof rec), 8u);
  EXPECT_EQ(rec[1], 20);
  // Writing past the end leaves zeros in the gap.
  f.Seek(40, CFile::begin);
  f.Write("z", 1);
  f.Seek(32, CFile::begin);
  char gap[8];
  EXPECT_EQ(f.Read(gap, 8), 8u);
  for (char c : gap) EXPECT_EQ(c, 0);
  EXPECT_EQ(f.Seek(-1, CFile::end), 40);
  try {
    f.Seek(-1, CFile::begin);
    ADD_FAILURE();
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    e->Delete();
  }
  EXPECT_EQ(f.GetPosition(), 40u);
  f.Seek(100, CFile::begin);
  EXPECT_EQ(f.Read(gap, 8), 0u);
}

TEST(CMemFile, AttachedBufferIsFixed) {
  BYTE buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  CMemFile f(buffer, sizeof buffer);
  EXPECT_EQ(f.GetLength(), 8u);
  f.Seek(6, CFile::begin);
  f.Write("XY", 2);
  EXPECT_EQ(buffer[7], 'Y');
  EXPECT_THROW(f.Write("Z", 1), CMemoryException*);
  EXPECT_EQ(f.Detach(), buffer);
}

}  // namespace
