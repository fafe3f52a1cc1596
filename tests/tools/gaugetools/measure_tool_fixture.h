// What the tests of the distance and area tools share: the tool started on
// a drawing in millimetres with two decimals, the result texts the main
// frame received, the local menu by position and the accelerator keys.
#pragma once

#include <string>
#include <vector>

#include "gauge_fixture.h"
#include "measure.h"
#include "win/accel.h"

namespace gaugetest {

class MeasureToolTest : public GaugeTest {
 protected:
  TableRecord* Vars() { return DrawingGetTable(host->drawing, "_DrawingDefaults_"); }
  // The drawing in mm with two decimals, then the tool started.
  int32_t Begin(int32_t index) {
    UnitsSetLinearUnit(Vars(), "mm");
    UnitsSetLinearSystem(Vars(), 2);
    TableSetIntVarEx(Vars(), "$LUPREC", 2);
    int32_t r = 0;
    EXPECT_NE(host->Start(plugin, index, &r, plugin.first_id), nullptr);
    host->UpdateWindow();
    ClearRecorded();
    return r;
  }
  template <class T>
  T* As() const {
    return static_cast<T*>(static_cast<qv::tools::CDragger*>(host->dragger));
  }
  // The texts of the result records (4521 with a record) since the log was cleared.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& m : host->log)
      if (m.message == kMsgMeasureResult && m.lparam) out.push_back(m.text);
    return out;
  }
  std::string Last() const {
    const auto t = Texts();
    return t.empty() ? std::string() : t.back();
  }
  // The messages to the main frame as 4520, 4521 (0) and "4521 kind".
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : host->log) {
      if (m.message == kMsgClearResults) out.push_back("4520");
      if (m.message == kMsgMeasureResult)
        out.push_back(m.lparam ? "4521 " + std::to_string(m.kind) : "4521");
    }
    return out;
  }
  int32_t Item(int32_t position) {
    return Fn<int32_t (*)(void*, int32_t, int32_t, void*)>("EDDonLocalMenu")(host->dragger, position, 0, nullptr);
  }
  // The accelerator of the key (no modifier) run as the host runs it.
  int32_t Key(char key) {
    for (const ACCEL& a : host->Accelerators())
      if (a.key == key && !(a.fVirt & (FCONTROL | FSHIFT | FALT))) return host->ChooseAccelerator(a);
    ADD_FAILURE() << "no key " << key;
    return -1;
  }
  std::string Length(double v) {
    char b[128] = "";
    qv::tools::FormatMeasureLength(host->drawing, v, b, 128, 2, "mm");
    return b;
  }
  std::string Paper(double v) {
    char b[128] = "";
    qv::tools::FormatPaperLength(host->drawing, v, b, 128);
    return b;
  }
  std::string Angle(double v) {
    char b[128] = "";
    qv::tools::FormatMeasureAngle(host->drawing, v, b, 128);
    return b;
  }
};

}  // namespace gaugetest
