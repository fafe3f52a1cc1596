// The fuzz seeds: the project's own scripts compile; the example programs
// of other BASIC dialects are refused with an error naming file and line
// (those few that are plain structured BASIC compile and run).
#include <filesystem>
#include <regex>

#include "engine_fixture.h"

namespace {

using enatest::Engine;

TEST(DialectTest, OwnScriptsCompileOtherDialectsAreRefusedWithFileAndLine) {
  std::string dir = std::string(QV_SOURCE_ROOT) + "/fuzz/seeds/basic_run";
  int own = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string path = entry.path().string(), name = entry.path().filename().string();
    Engine e;
    ASSERT_EQ(enaAddFile(e.ctx(), path.c_str()), 0) << name;
    if (name.rfind("own_", 0) == 0) {
      EXPECT_EQ(e.Compile(), 0) << name << "\n" << e.Text();
      ++own;
      continue;
    }
    if (e.Compile() == 0) {  // a few are plain structured BASIC
      e.Execute();
      continue;
    }
    std::string shown = e.Text();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(shown, m, std::regex("\\[compile (\\d+)\\] (.+)\\((\\d+)\\): (.+)"))) << shown;
    EXPECT_EQ(m[2].str(), name);
    EXPECT_EQ(std::stoi(m[1].str()), 1 + std::stoi(m[3].str()));  // no script: N = 0
    EXPECT_GE(std::stoi(m[3].str()), 1) << shown;
    ++refused;
  }
  EXPECT_GE(own, 5);
  EXPECT_GE(refused, 40);
}

}  // namespace
