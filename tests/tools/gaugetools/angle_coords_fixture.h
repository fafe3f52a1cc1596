// What the tests of the angle and coordinates tools share: a measuring
// tool started, the results the host got, the variables of the drawing
// and of the application, and the drawing's variable table taken out of
// reach for a while.
#pragma once

#include <string>
#include <vector>

#include "gauge_fixture.h"
#include "utilities.h"

namespace gaugetest {

class AngleCoordsTest : public GaugeTest {
 protected:
  // Starts tool `index`; the reset's answer.
  int32_t Begin(int32_t index) {
    int32_t r = 0;
    EXPECT_NE(host->Start(plugin, index, &r, plugin.first_id), nullptr);
    host->UpdateWindow();
    return r;
  }
  TableRecord* Vars() { return DrawingGetTable(host->drawing, qv::tools::kDrawingVariables); }
  TableRecord* SystemVars() { return AppGetTable(host->app, qv::tools::kSystemVariables); }
  void SnapMode(int32_t mode) { TableSetIntVarEx(SystemVars(), "$SNAPMODE", mode); }
  // The texts of the result records (4521 with a record) since the log was cleared.
  std::vector<std::string> Results(int32_t kind) const {
    std::vector<std::string> r;
    for (const auto& m : host->log)
      if (m.message == 4521 && m.lparam && m.kind == kind) r.push_back(m.text);
    return r;
  }
  std::string LastResult(int32_t kind) const {
    const auto r = Results(kind);
    return r.empty() ? "<none>" : r.back();
  }
  size_t Count(uint32_t message, bool with_record = false) const {
    size_t n = 0;
    for (const auto& m : host->log) n += m.message == message && (!with_record || m.lparam);
    return n;
  }
  // The messages since the log was cleared, as "4520", "4521/0", "4521/4453" ...
  std::vector<std::string> Messages() const {
    std::vector<std::string> r;
    for (const auto& m : host->log) {
      if (m.message == 4521) r.push_back(m.lparam ? "4521/" + std::to_string(m.kind) : "4521/0");
      else r.push_back(std::to_string(m.message));
    }
    return r;
  }
  // The drawing's variables renamed out of reach until restored.
  void HideVariables() {
    hidden_ = Vars();
    ASSERT_NE(hidden_, nullptr);
    char name[128] = "";
    TableGetName(hidden_, name, sizeof name);
    hidden_name_ = name;
    ASSERT_NE(TableSetName(hidden_, (hidden_name_ + " hidden").c_str()), 0);
    ASSERT_EQ(Vars(), nullptr);
  }
  void RestoreVariables() {
    if (hidden_) TableSetName(hidden_, hidden_name_.c_str());
    hidden_ = nullptr;
  }
  void TearDown() override {
    RestoreVariables();
    GaugeTest::TearDown();
  }

 private:
  TableRecord* hidden_ = nullptr;
  std::string hidden_name_;
};

}  // namespace gaugetest
