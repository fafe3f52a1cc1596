// Real plot files of other programs (tests/data/hpgl, made by its script):
// each reads through EHPGLREAD with a non-negative result and graphics.
#include <filesystem>

#include "hpgl_exports.h"
#include "hpgl_test_support.h"

namespace {

TEST(HpglRealFiles, EachFileReads) {
  const std::filesystem::path dir = std::filesystem::path(QV_SOURCE_ROOT) / "tests/data/hpgl";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "PROVENANCE" || name == "make-plots.sh") continue;
    ++files;
    hpgltest::Drawing d;
    const int32_t r = EHPGLREAD(entry.path().c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
    EXPECT_GE(r, 0) << name;
    EXPECT_GT(d.Count(), 0) << name;
  }
  EXPECT_GE(files, 10);
}

}  // namespace
