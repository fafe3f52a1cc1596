// DXFREAD with the default options over files that others wrote: the
// independent DXF library's drawings of every release (the binary one and
// cut copies refused) and the sample drawings that packaged drafting
// programs ship (found through the package manager's file lists), each
// giving the entity count that the library's reading predicts.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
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

// The oracle's count of every file (see count_entities.py): path to
// (count, reason).
struct Expected {
  long count;
  std::string reason;
};
std::vector<std::pair<std::string, Expected>> OracleCounts(const std::vector<std::string>& files) {
  std::vector<std::pair<std::string, Expected>> out;
  const std::string list = qvtest::NewTempDir("dxfcount") + "/files.txt";
  {
    std::ofstream o(list);
    for (const std::string& f : files) o << f << "\n";
  }
  const std::string cmd =
      std::string("/usr/bin/python3 ") + QV_TEST_SOURCE_DIR + "/count_entities.py < '" + list + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return out;
  char line[4096];
  while (fgets(line, sizeof line, p.get())) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const size_t a = s.find(' '), b = a == std::string::npos ? a : s.find(' ', a + 1);
    if (b == std::string::npos) continue;
    const std::string n = s.substr(0, a);
    out.push_back({s.substr(b + 1), Expected{n == "-" ? -1 : std::stol(n), s.substr(a + 1, b - a - 1)}});
  }
  return out;
}

// Every generated and packaged file gives the entity count that the rule
// of the reader computes from the independent library's reading, or a
// refusal for a reason named here: a binary file (not DXF text to the
// library) is refused as a format error, and so is a text whose style
// the STYLE table lacks.
TEST(DxfRealFiles, EntityCountsMatchTheIndependentReading) {
  std::vector<std::string> files = PackagedDrawings();
  const std::string dir = dxftest::GeneratedFiles();
  if (!dir.empty()) {
    for (const std::string& f : ListDxf(dir, "drawing_")) files.push_back(f);
    files.push_back(dir + "/binary_R2010.dxf");
  }
  if (files.empty()) GTEST_SKIP() << "neither generated nor packaged drawings";
  const auto expected = OracleCounts(files);
  if (expected.empty()) GTEST_SKIP() << "the independent DXF library (python3-ezdxf) is not installed";
  ASSERT_EQ(expected.size(), files.size());
  int checked = 0, refused = 0, mismatches = 0;
  dxftest::Drawing host;
  for (const auto& [path, want] : expected) {
    // A fresh drawing of one application for each file.
    DrawingRecord* drawing = AppDrawingNewEx(host.app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    DrawingSetGraphic(drawing, GraphicNewEx(host.app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    const int32_t r = DXFREAD(path.c_str(), nullptr, DrawingGetRootGraphic(drawing), drawing, host.app, 0, 0);
    DrawingDispose(&drawing);
    bool ok;
    if (want.count < 0) {
      ok = r == -6 || r == -7;  // not DXF text
      ++refused;
    } else if (want.reason == "nostyle") {
      ok = r == -7;  // a text of an unknown style
      ++refused;
    } else {
      ok = r == want.count;
      ++checked;
    }
    if (!ok && ++mismatches < 20)
      ADD_FAILURE() << path << ": " << r << ", the rule gives " << want.count << " (" << want.reason << ")";
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(checked, 0);
  RecordProperty("checked", checked);
  RecordProperty("refused", refused);
}

}  // namespace
