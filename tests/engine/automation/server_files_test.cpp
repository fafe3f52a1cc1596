// The classes of a server file without type library: an executable's
// "ProgIDs" resource (two ProgIDs give two classes in order; every
// malformed or truncated image gives none) and a library's
// GetServerProgIDs export.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modlx40.h"
#include "ole/ole.h"
#include "support/test_env.h"
#include "win/win.h"

namespace {

void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A small executable image with one ".rsrc" section holding RCDATA
// "ProgIDs" (the name as given) with the list bytes.
std::string Image(const std::string& name, const std::string& list) {
  std::string b(0x300, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, 0x40);
  std::memcpy(&b[0x40], "PE\0\0", 4);
  Put16(b, 0x46, 1);   // one section
  Put16(b, 0x54, 0);   // no optional header
  std::memcpy(&b[0x58], ".rsrc", 5);
  Put32(b, 0x58 + 12, 0x1000);  // its address
  Put32(b, 0x58 + 16, 0x200);   // its raw size
  Put32(b, 0x58 + 20, 0x100);   // its file offset
  const size_t s = 0x100;
  Put16(b, s + 14, 1);  // root: one id entry, type 10
  Put32(b, s + 16, 10);
  Put32(b, s + 20, 0x80000000u | 0x18);
  Put16(b, s + 0x18 + 12, 1);  // names: one named entry
  Put32(b, s + 0x28, 0x80000000u | 0x60);
  Put32(b, s + 0x2C, 0x80000000u | 0x30);
  Put16(b, s + 0x30 + 14, 1);  // languages: one
  Put32(b, s + 0x40, 0x409);
  Put32(b, s + 0x44, 0x50);
  Put32(b, s + 0x50, 0x1000 + 0x80);  // data entry
  Put32(b, s + 0x54, static_cast<uint32_t>(list.size()));
  Put16(b, s + 0x60, static_cast<uint16_t>(name.size()));
  for (size_t i = 0; i < name.size(); ++i) Put16(b, s + 0x62 + 2 * i, static_cast<uint8_t>(name[i]));
  std::memcpy(&b[s + 0x80], list.data(), list.size());
  return b;
}

const std::string kList("QvTest.Kind\0QvTest.BadKind\0\0", 28);

// The class ids GetServerTypeInfo yields for the file.
std::vector<CLSID> Classes(const std::string& path) {
  std::vector<CLSID> out;
  int32_t index = 0, flag = -1;
  ITypeLib* lib = nullptr;
  CLSID id{};
  for (int guard = 0; guard < 10 && GetServerTypeInfo(path.c_str(), &index, &id, &lib, nullptr, &flag); ++guard) {
    out.push_back(id);
    EXPECT_EQ(index, static_cast<int32_t>(out.size()));
    EXPECT_EQ(flag, 0);
  }
  if (lib) lib->Release();
  return out;
}

CLSID FromProgId(const char* prog_id) {
  CLSID id{};
  BSTR wide = qv::ole::WideBstrFromAnsi(prog_id);
  CLSIDFromProgID(wide, &id);
  SysFreeString(wide);
  return id;
}

class ServerFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::NewTempDir("server_files");
    // The ProgIDs are registered as the test server registers them.
    char path[4096];
    DWORD n = GetModuleFileName(nullptr, path, sizeof path);
    std::string folder(path, n);
    server_ = folder.substr(0, folder.find_last_of('/') + 1) + "servers/libtest_kind_server.so";
    HMODULE m = LoadLibrary(server_.c_str());
    ASSERT_NE(m, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg(), S_OK);
    FreeLibrary(m);
  }
  std::string dir_, server_;
};

TEST_F(ServerFilesTest, TheProgIDsResourceOfAnExecutableGivesItsClassesInOrder) {
  for (const char* name : {"ProgIDs", "PROGIDS"}) {
    std::string exe = qvtest::WriteFile(dir_ + "/server.exe", Image(name, kList));
    std::vector<CLSID> got = Classes(exe);
    ASSERT_EQ(got.size(), 2u) << name;
    EXPECT_TRUE(got[0] == FromProgId("QvTest.Kind"));
    EXPECT_TRUE(got[1] == FromProgId("QvTest.BadKind"));
  }
  // The library's export gives the same two.
  std::vector<CLSID> exported = Classes(server_);
  ASSERT_EQ(exported.size(), 2u);
  EXPECT_TRUE(exported[0] == FromProgId("QvTest.Kind"));
}

TEST_F(ServerFilesTest, AMalformedExecutableGivesNoClasses) {
  std::string good = Image("ProgIDs", kList);
  // Every truncation.
  for (size_t n = 0; n < 0x300; n += 7)
    EXPECT_TRUE(Classes(qvtest::WriteFile(dir_ + "/cut.exe", good.substr(0, n))).empty()) << n;
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"no PE signature", 0x40, 0},
      {"PE offset past the end", 0x3C, 0x7FFFFFF0u},
      {"section count past the end", 0x46, 0xFFFF},
      {"section raw size past the end", 0x58 + 16, 0x10000},
      {"entry count past the section", 0x100 + 14, 0xFFFF},
      {"type pointing at a data entry", 0x100 + 20, 0x18},
      {"type directory looping to the root", 0x100 + 20, 0x80000000u},
      {"name string past the section", 0x100 + 0x28, 0x80000000u | 0x1FF},
      {"name directory past the section", 0x100 + 0x2C, 0x80000000u | 0x7FFFFF},
      {"language leading to a directory", 0x100 + 0x44, 0x80000000u | 0x30},
      {"data address outside the section", 0x100 + 0x50, 0x10},
      {"data size past the section", 0x100 + 0x54, 0x1000},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    if (c.at == 0x46) Put16(bad, c.at, static_cast<uint16_t>(c.value));
    else Put32(bad, c.at, c.value);
    EXPECT_TRUE(Classes(qvtest::WriteFile(dir_ + "/bad.exe", bad)).empty()) << c.what;
  }
  // A list without its ending empty string, and another resource name.
  EXPECT_TRUE(Classes(qvtest::WriteFile(dir_ + "/open.exe", Image("ProgIDs", std::string("QvTest.Kind\0QvTest.BadKind", 26)))).empty());
  EXPECT_TRUE(Classes(qvtest::WriteFile(dir_ + "/other.exe", Image("ProgIDz", kList))).empty());
}

}  // namespace
