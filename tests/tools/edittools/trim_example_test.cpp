// host/examples/trim.qvs as a test: its transcript equals the one kept
// beside it and its picture the kept picture within the examples' pixel
// tolerance.  QV_WRITE_REFERENCES=1 writes both afresh (look at them once).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "gdi/headless.h"
#include "script.h"
#include "toolhost.h"

namespace edittest {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pixels whose channels differ by more than the tolerance.
size_t Off(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    bool off = false;
    for (int shift = 0; shift < 24 && !off; shift += 8)
      off = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)) > tolerance;
    n += off;
  }
  return n;
}

TEST(TrimExampleTest, TranscriptAndPictureAsKept) {
  const std::string base = std::string(QV_EXAMPLES_DIR) + "/trim";
  std::vector<qv::toolhost::ScriptStep> steps;
  std::string error, transcript;
  ASSERT_TRUE(qv::toolhost::ParseToolScript(Slurp(base + ".qvs"), &steps, &error)) << error;
  qv::toolhost::ToolHost host;
  ASSERT_TRUE(qv::toolhost::RunToolScript(host, steps, &transcript, &error)) << error << "\n" << transcript;
  host.UpdateWindow();
  int32_t w = 0, h = 0, rw = 0, rh = 0;
  const std::vector<uint32_t> got = qv::gdi::CopyWindowPixels(host.view_window, &w, &h);
  const std::vector<uint32_t> kept = qv::gdi::ReadPng(base + ".png", &rw, &rh);
  const size_t allowed = static_cast<size_t>(w) * h / 500;
  if (std::getenv("QV_WRITE_REFERENCES")) {
    std::ofstream(base + ".transcript", std::ios::binary) << transcript;
    EXPECT_TRUE(qv::gdi::SaveWindowPng(host.view_window, base + ".png"));
    return;
  }
  EXPECT_EQ(transcript, Slurp(base + ".transcript"));
  ASSERT_EQ(rw, w);
  ASSERT_EQ(rh, h);
  EXPECT_LE(Off(got, kept, 8), allowed);
}

}  // namespace
}  // namespace edittest
