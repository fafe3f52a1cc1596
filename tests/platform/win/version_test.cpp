// Version blocks of module files: the compiled VERSIONINFO read back with
// GetFileVersionInfo and walked with VerQueryValue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/version.h"
#include "win/win.h"

namespace {

std::string SelfPath() {
  std::string path(4096, '\0');
  path.resize(GetModuleFileName(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

std::vector<unsigned char> ReadBlock(const std::string& file) {
  DWORD handle = 7;
  DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<unsigned char> block(size);
  if (size) {
    EXPECT_TRUE(GetFileVersionInfo(file.c_str(), 0, size, block.data()));
  }
  return block;
}

std::string Text(const void* block, const char* path) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValue(block, path, &value, &length)) return "<none>";
  EXPECT_EQ(length, std::strlen(static_cast<const char*>(value)) + 1) << path;
  return static_cast<const char*>(value);
}

TEST(VersionInfoTest, FixedPartTranslationsAndTexts) {
  auto block = ReadBlock(SelfPath());
  ASSERT_FALSE(block.empty());
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00040000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00020011u);
  EXPECT_EQ(fixed->dwFileOS, 0x40004u);
  EXPECT_EQ(fixed->dwFileType, 1u);

  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 8u);
  const auto* pairs = static_cast<const WORD*>(value);
  EXPECT_EQ(pairs[0], 0x407);
  EXPECT_EQ(pairs[1], 1252);
  EXPECT_EQ(pairs[2], 0x409);
  EXPECT_EQ(pairs[3], 1252);

  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"\\StringFileInfo\\040904E4\\ProductName", "Test Product"},
      {"\\StringFileInfo\\040904e4\\productname", "Test Product"},  // keys ignore case
      {"\\StringFileInfo\\040904E4\\FileVersion", "4.0.2.17"},
      {"\\StringFileInfo\\040704E4\\ProductName", "Testprodukt"},
      {"\\StringFileInfo\\040904E4\\Empty", ""},
      {"\\StringFileInfo\\040904E4\\Accented", "caf\xE9 \x80"},  // code page 1252 both ways
      {"\\StringFileInfo\\040704E4\\FileVersion", "<none>"},
      {"\\StringFileInfo\\041104E4\\ProductName", "<none>"},
      {"\\StringFileInfo\\040904E4\\ProductNam", "<none>"},
      {"\\NoSuchBlock", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(block.data(), c.path), c.want) << c.path;
  // Reading a text twice gives the same copy.
  EXPECT_EQ(Text(block.data(), cases[0].path), "Test Product");
}

TEST(VersionInfoTest, FilesWithoutABlockAndShortBuffers) {
  DWORD handle = 1;
  EXPECT_EQ(GetFileVersionInfoSize("/nowhere/libnothing.so", &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A library with no version block (the dialog test's class library).
  EXPECT_EQ(GetFileVersionInfoSize(QV_DLG_CLASSES, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  unsigned char small[64] = {};
  EXPECT_FALSE(GetFileVersionInfo(QV_DLG_CLASSES, 0, sizeof small, small));
  EXPECT_FALSE(GetFileVersionInfo(nullptr, 0, sizeof small, small));

  // A buffer shorter than asked for holds a block cut to half of it: every
  // walk stays inside, and what lies past the cut is not found.
  std::string self = SelfPath();
  DWORD size = GetFileVersionInfoSize(self.c_str(), nullptr);
  ASSERT_GT(size, 200u);
  unsigned char tiny[8] = {};
  EXPECT_FALSE(GetFileVersionInfo(self.c_str(), 0, sizeof tiny, tiny));  // not even a root node
  for (DWORD cut : {DWORD{16}, DWORD{100}, DWORD{200}, size / 2, size - 4}) {
    std::vector<unsigned char> block(cut, 0xCD);
    ASSERT_TRUE(GetFileVersionInfo(self.c_str(), 0, cut, block.data())) << cut;
    EXPECT_LE(block[0] | block[1] << 8, static_cast<int>(cut / 2));
    void* value = nullptr;
    UINT length = 0;
    VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\ProductName", &value, &length);
    VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length);
  }
  // A block whose nodes claim more than the block holds is not walked.
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfo(self.c_str(), 0, size, block.data()));
  std::vector<unsigned char> bad = block;
  bad[0x5C] = 0xFF;  // a child's length past its parent
  bad[0x5D] = 0xFF;
  void* value = nullptr;
  UINT length = 9;
  EXPECT_FALSE(VerQueryValue(bad.data(), "\\StringFileInfo\\040904E4\\ProductName", &value, &length));
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(length, 0u);
}

}  // namespace
