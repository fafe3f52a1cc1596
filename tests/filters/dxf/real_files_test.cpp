// DXFREAD with the default options over files that others wrote: the
// independent DXF library's drawings of every release (the binary one and
// cut copies refused) and the sample drawings that packaged drafting
// programs ship (found through the package manager's file lists).
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dxf_exports.h"
#include "dxf_test_support.h"

namespace {

std::vector<std::string> ListDxf(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.rfind(prefix, 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".dxf") out.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  return out;
}

std::vector<std::string> PackagedDrawings() {
  std::vector<std::string> out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen("dpkg -L librecad-data 2>/dev/null", "r"), pclose);
  if (!p) return out;
  char line[4096];
  while (fgets(line, sizeof line, p.get())) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.size() > 4 && (s.substr(s.size() - 4) == ".dxf" || s.substr(s.size() - 4) == ".DXF")) out.push_back(s);
  }
  return out;
}

int32_t Read(const std::string& path) {
  dxftest::Drawing d;
  return DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
}

TEST(DxfRealFiles, GeneratedFilesOfEveryReleaseRead) {
  const std::string dir = dxftest::GeneratedFiles();
  if (dir.empty()) GTEST_SKIP() << "the independent DXF library (python3-ezdxf) is not installed";
  const auto files = ListDxf(dir, "drawing_");
  ASSERT_EQ(files.size(), 7u);
  for (const std::string& f : files) {
    const int32_t r = Read(f);
    EXPECT_GT(r, 10) << f << " line " << dxf::LastReadLineCount();
  }
}

TEST(DxfRealFiles, BinaryFileAndCutCopiesAreRefused) {
  const std::string dir = dxftest::GeneratedFiles();
  if (dir.empty()) GTEST_SKIP() << "the independent DXF library (python3-ezdxf) is not installed";
  const int32_t binary = Read(dir + "/binary_R2010.dxf");
  EXPECT_TRUE(binary == -6 || binary == -7) << binary;
  std::ifstream in(dir + "/drawing_R2000.dxf", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1000u);
  dxftest::Drawing d;
  for (size_t cut : {size_t{1}, size_t{7}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 6}) {
    const std::string path = dxftest::WriteFile(d.dir, "cut.dxf", bytes.substr(0, cut));
    const int32_t r = DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
    EXPECT_TRUE(r == -6 || r == -7) << cut << ": " << r;
  }
}

TEST(DxfRealFiles, PackagedSampleDrawingsRead) {
  const auto files = PackagedDrawings();
  if (files.empty()) GTEST_SKIP() << "no packaged sample drawings (librecad-data) installed";
  int failures = 0;
  dxftest::Drawing d;
  for (const std::string& f : files) {
    const int32_t r = DXFREAD(f.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
    if (r < 0 && ++failures < 20) ADD_FAILURE() << f << ": " << r << " line " << dxf::LastReadLineCount();
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
