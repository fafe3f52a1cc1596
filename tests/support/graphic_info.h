// A graphic's "Info" text read and written through the engine's property
// calls, for tests that check what a sheet or a command wrote.  The test
// links MODLX40 and platole.
#pragma once

#include <string>

#include "modlx40.h"
#include "ole/bstr.h"

namespace qvtest {

inline std::string GraphicInfo(GraphicRecord* g) {
  BSTR b = nullptr;
  GraphicGetPropertyEx(g, PROPERTY_INFO, 0, VT_BSTR, &b);
  std::string s = qv::ole::AnsiFromBstr(b);
  BStringNULL(&b);
  return s;
}

inline void SetGraphicInfo(GraphicRecord* g, const char* text) {
  BSTR b = qv::ole::AnsiBstr(text);
  GraphicSetProperty(g, PROPERTY_INFO, VT_BSTR, &b);
  BStringNULL(&b);
}

}  // namespace qvtest
