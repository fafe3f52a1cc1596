// The reference host's drawing-file summary: `qvhost --summary` saves the
// sample drawing with the native filter, stores its summary information
// with a metafile thumbnail through the property sheet library, reads it
// back with GetFileSummaryInfo and draws the thumbnail; the picture equals
// the kept one (QV_WRITE_REFERENCES=1 writes it afresh: look at it once),
// and the independent olefile reader sees the same title, author and
// creation time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gdi/headless.h"
#include "support/test_env.h"

namespace {

std::string Shell(const std::string& cmd) { return qvtest::CommandOutput(cmd); }

std::string LineAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return "<missing>";
  const size_t start = at + key.size();
  return text.substr(start, text.find('\n', start) - start);
}

TEST(HostSummaryTest, StoredReadBackDrawnAndSeenByTheIndependentReader) {
  const std::string dir = qvtest::NewTempDir("host_summary");
  const std::string file = dir + "/summary.qvw", png = dir + "/thumbnail.png";
  const std::string out = Shell(std::string(QV_HOST_PROGRAM) + " --summary '" + file + "' '" + png + "' 2>&1");
  EXPECT_NE(out.find("saved " + file + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("summary stored\n"), std::string::npos) << out;
  EXPECT_EQ(LineAfter(out, "summary read: "), "0x00000000") << out;
  EXPECT_EQ(LineAfter(out, "summary title: "), "Sample plan");
  EXPECT_EQ(LineAfter(out, "summary author: "), "Quovalen host");
  EXPECT_EQ(LineAfter(out, "summary keywords: "), "sample, plan");
  EXPECT_EQ(LineAfter(out, "thumbnail drawn: "), "1");
  const std::string created = LineAfter(out, "summary created: ");
  ASSERT_EQ(created.size(), 23u) << out;

  // The thumbnail's picture against the kept one.
  const std::string kept = std::string(QV_TEST_SOURCE_DIR) + "/reference/summary_thumbnail.png";
  int32_t w = 0, h = 0, kw = 0, kh = 0;
  const std::vector<uint32_t> got = qv::gdi::ReadPng(png, &w, &h);
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 150);
  size_t inked = 0;
  for (uint32_t p : got) inked += p != 0xFFFFFF;
  EXPECT_GT(inked, 1000u) << "the drawing shows in the thumbnail";
  if (std::getenv("QV_WRITE_REFERENCES")) {
    std::system(("cp '" + png + "' '" + kept + "'").c_str());
  } else {
    const std::vector<uint32_t> want = qv::gdi::ReadPng(kept, &kw, &kh);
    ASSERT_EQ(kw, w);
    ASSERT_EQ(kh, h);
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
    EXPECT_LE(differing, got.size() / 500) << png;
  }

  if (Shell("/usr/bin/python3 -c 'import olefile; print(1)' 2>/dev/null") != "1\n")
    GTEST_SKIP() << "the independent reader (python3-olefile) is not installed";
  const std::string oracle = Shell("/usr/bin/python3 " + std::string(QV_OLEFILE_SUMMARY) + " '" + file + "' 2>&1");
  EXPECT_EQ(LineAfter(oracle, "title "), "Sample plan") << oracle;
  EXPECT_EQ(LineAfter(oracle, "author "), "Quovalen host");
  EXPECT_EQ(LineAfter(oracle, "created "), created.substr(0, 19)) << "the same creation time, in UTC";
  EXPECT_NE(oracle.find("stream Contents\n"), std::string::npos) << "the drawing stays in the file";
}

}  // namespace
