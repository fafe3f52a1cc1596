// Sets the system decimal character through the platform's settings, as a
// user's regional settings would, and restores '.' afterwards.
#pragma once

#include "modlx40.h"
#include "win/profile.h"

namespace qvtest {

class SystemDecimal {
 public:
  explicit SystemDecimal(const char* decimal) { Set(decimal); }
  ~SystemDecimal() { Set("."); }
  SystemDecimal(const SystemDecimal&) = delete;
  SystemDecimal& operator=(const SystemDecimal&) = delete;

 private:
  static void Set(const char* decimal) {
    WriteProfileString("intl", "sDecimal", decimal);
    MODLXWinIniChanged();
  }
};

}  // namespace qvtest
