// Files written by the test tree's generator (make_dwf_files.py) from the
// format's opcode tables, apart from the filter's code: every one reads
// whole, with the number of graphics the generator expects; and through
// the plug-in's DWFREAD as the engine calls it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "dwf_test_support.h"
#include "support/test_env.h"
#include "win/module.h"

namespace {

using modeltest::Drawing;

std::string Generate() {
  static const std::string dir = [] {
    const std::string d = qvtest::NewTempDir("dwf_generated");
    const std::string command = "/usr/bin/python3 " QV_TEST_SOURCE_DIR "/make_dwf_files.py " + d;
    EXPECT_EQ(std::system(command.c_str()), 0);
    return d;
  }();
  return dir;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(DwfGeneratedTest, EveryGeneratedFileReads) {
  const std::string dir = Generate();
  std::ifstream manifest(dir + "/manifest.txt");
  std::string name;
  int graphics = 0, files = 0;
  dwftest::RecordingOle ole;
  while (manifest >> name >> graphics) {
    SCOPED_TRACE(name);
    Drawing d;
    AppSetOleHandler(d.app, &ole);
    EXPECT_EQ(dwftest::ReadFromMemory(d, ReadAll(dir + "/" + name + ".dwf")), 1);
    EXPECT_EQ(d.Children(), graphics);
    ++files;
  }
  EXPECT_GE(files, 100);
}

// Each generated file cut before its end opcode is whole fails: at every
// byte of its first and last 256, every 17th in between.
TEST(DwfGeneratedTest, EveryCutGeneratedFileFails) {
  const std::string dir = Generate();
  std::ifstream manifest(dir + "/manifest.txt");
  std::string name;
  int graphics = 0;
  dwftest::RecordingOle ole;
  while (manifest >> name >> graphics) {
    const std::string file = ReadAll(dir + "/" + name + ".dwf");
    const size_t end = file.rfind("(EndOfDWF)") + 10;
    Drawing into;
    AppSetOleHandler(into.app, &ole);
    for (size_t n = 0; n < end; n += (n < 256 || n + 256 > end) ? 1 : 17) {
      GraphicRecord* group = GraphicNewEx(nullptr, 0xFFFF, 1, nullptr, 1);
      ASSERT_LT(dwftest::ReadFromMemory(into, file.substr(0, n), group), 0) << name << " cut at " << n;
      GraphicDispose(&group);
    }
  }
}

TEST(DwfGeneratedTest, ThroughThePlugin) {
  const std::string dir = Generate();
  HMODULE module = LoadLibraryPath(DWF_PLUGIN_PATH);
  ASSERT_NE(module, nullptr);
  using Read = int32_t (*)(const char*, void*, GraphicRecord*, DrawingRecord*, AppRecord*);
  auto read = reinterpret_cast<Read>(GetProcAddress(module, "DWFREAD"));
  ASSERT_NE(read, nullptr);
  {
    Drawing d;
    EXPECT_EQ(read((dir + "/lz_body_v0100.dwf").c_str(), nullptr, d.Root(), d.drawing, d.app), 1);
    EXPECT_EQ(d.Children(), 200);
    // A missing file, a folder and a file of another kind.
    EXPECT_EQ(read((dir + "/none.dwf").c_str(), nullptr, d.Root(), d.drawing, d.app), -32765);
    EXPECT_LT(read(dir.c_str(), nullptr, d.Root(), d.drawing, d.app), 0);
    EXPECT_EQ(read((dir + "/manifest.txt").c_str(), nullptr, d.Root(), d.drawing, d.app), -32762);
    EXPECT_EQ(d.Children(), 200);
  }
  FreeLibrary(module);
}

}  // namespace
