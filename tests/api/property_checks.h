// Checks of the property script functions that hold for any automation
// server answering Properties: the test automation library's and the real
// server's (NORVAX40) are both run through them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cmdlib_fixture.h"
#include "ole/bstr.h"
#include "results.h"
#include "property_results.h"
#include "script_fixture.h"

namespace cmdlib_test {

// A name as the functions take it (property_results.h).
using PropertyName = Name;

// A double variable of the drawing and a whole-number one of the
// application are written and read back by their names; a negative whole
// number is refused.
inline void CheckVariablesReadAndWritten(DrawingRecord* drawing, AppRecord* app) {
  using Name = PropertyName;
  auto ExpectGlobal = [](int32_t category, int32_t message) {
    const ApiErrorRecord& e = cmdlib::GlobalError();
    EXPECT_EQ(e.category, category);
    EXPECT_EQ(e.error_number, message);
    EXPECT_EQ(e.message_id, message);
    EXPECT_EQ(e.result, E_FAIL);
  };
  // A double variable of the drawing and a whole-number one of the
  // application, found by their declared types.
  auto find = [](TableRecord* t, int want) {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) {
      char name[256] = "";
      TableEntryGetName(t, id, name, sizeof name);
      int32_t size = 0, type = 0, count = 0;
      if (TableGetProperty(name, &size, &type, &count) && type == want && count == 1) return std::string(name);
    }
    return std::string();
  };
  TableRecord* dt = DrawingGetTable(drawing, "_DrawingDefaults_");
  TableRecord* at = AppGetTable(app, "_SystemDefaults_");
  ASSERT_TRUE(dt && at);
  const std::string dbl = find(dt, VT_R8);
  std::string whole = find(at, VT_I4);
  int whole_code = 3;
  if (whole.empty()) {
    whole = find(at, VT_I2);
    whole_code = 2;
  }
  ASSERT_FALSE(dbl.empty());
  ASSERT_FALSE(whole.empty());
  ASSERT_EQ(QVWDrawingPropertySetDbl(Name(dbl), 7), 0);
  char text[64] = "";
  TableGetStringVarEx(dt, dbl.c_str(), text, sizeof text);
  EXPECT_STREQ(text, "7");
  EXPECT_EQ(QVWDrawingPropertyGetX(Name(dbl)), 5);
  EXPECT_EQ(QVWGetDoubleResult(), 7.0);
  ASSERT_EQ(QVWAppPropertySetLong(Name(whole), 42), 0);
  EXPECT_EQ(QVWAppPropertyGetX(Name(whole)), whole_code);
  EXPECT_EQ(whole_code == 3 ? QVWGetLongResult() : QVWGetIntResult(), 42);
  // A negative whole number is refused and the variable stays.
  EXPECT_EQ(QVWAppPropertySetLong(Name(whole), -1), E_FAIL);
  ExpectGlobal(1, 18);
  EXPECT_EQ(QVWAppPropertyGetX(Name(whole)), whole_code);
  EXPECT_EQ(whole_code == 3 ? QVWGetLongResult() : QVWGetIntResult(), 42);
}

}  // namespace cmdlib_test
