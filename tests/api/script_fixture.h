// Scripts through QVWBasicRun on the tool host's drawing: the message
// boxes they show (recorded by the default responder) and the failure
// left in the global record.
#pragma once

#include <string>
#include <vector>

#include "basicrun.h"
#include "cmdlib_fixture.h"
#include "ole/bstr.h"
#include "win/ui.h"

namespace cmdlib_test {

class ScriptTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    saved_responder_ = qv::win::SetResponder(nullptr);
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    qv::win::ClearRecorded();
    qv::win::SetResponder(saved_responder_);
    CommandTest::TearDown();
  }
  // Runs the script text (a .bas path or statements).
  static HRESULT Run(const std::string& script) {
    BSTR s = qv::ole::AnsiBstr(script.c_str());
    const HRESULT r = QVWBasicRun(s);
    SysFreeString(s);
    return r;
  }
  // The texts of the boxes shown since the last call.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : qv::win::RecordedMessageBoxes()) out.push_back(b.text);
    qv::win::ClearRecorded();
    return out;
  }
  static void ExpectGlobal(int32_t category, int32_t message) {
    const ApiErrorRecord& e = cmdlib::GlobalError();
    EXPECT_EQ(e.category, category);
    EXPECT_EQ(e.error_number, message);
    EXPECT_EQ(e.message_id, message);
    EXPECT_EQ(e.result, E_FAIL);
  }

  qv::win::Responder* saved_responder_ = nullptr;
};

}  // namespace cmdlib_test
