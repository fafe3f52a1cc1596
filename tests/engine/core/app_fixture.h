// A host INI file with every section the engine reads, and an application
// made over it, for the application, drawing and paper tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/heap_internal.h"
#include "modlx40.h"
#include "support/test_env.h"

namespace qvtest {

inline const char* kHostIni =
    "[System_Defaults]\r\n"
    "$PAGECOLOR=0\r\n"
    "$USERNAME=Drafter\r\n"
    "\r\n"
    "[Paper_Table]\r\n"
    "P1=ANSI A Size (8.5 in x 11 in)\r\n"
    "P2=ISO A4 Size (210 mm x 297 mm)\r\n"
    "\r\n"
    "[LUnit_Table]\r\n"
    "in=25.4,1\r\n"
    "ft=304.8,1\r\n"
    "mm=1,2\r\n"
    "cm=10,2\r\n"
    "\"=25.4,1\r\n"
    "'=304.8,1\r\n"
    "pt=0.3527777777777778,4\r\n"
    "\r\n"
    "[ScaleSystem_Table]\r\n"
    "Architectural=ArchScales,4,1,Architectural scales,arch\r\n"
    "Metric=MetricScales,2\r\n"
    "\r\n"
    "[ArchScales]\r\n"
    "S1=1 : 1\r\n"
    "S2=1 : 2\r\n"
    "S3=1 : 10\r\n"
    "\r\n"
    "[MetricScales]\r\n"
    "M1=1 : 100\r\n"
    "\r\n"
    "[Template_Table]\r\n"
    "Symbols=C:\\Symbols\r\n"
    "\r\n"
    "[Color_Palette]\r\n"
    "RGB1=Red,255,0,0\r\n"
    "RGB2=No Color,-1,-1,-1\r\n"
    "RGB3=Too Bright,256,0,0\r\n"
    "RGB4=Half,-1,128,0\r\n"
    "\r\n"
    "[LineStyle_Table]\r\n"
    "DASHED=2,0.5,-0.25\r\n"
    "DOTS=0\r\n"
    "\r\n"
    "[Layer_Table]\r\n"
    "WALLS=1,255,DASHED,2\r\n"
    "HIDDEN=3,16711680,NOSUCHSTYLE,1\r\n"
    "\r\n"
    "[Drawing_Defaults]\r\n"
    "$PAPERW=4200\r\n";

// Writes the INI text into a new folder and answers its path.
inline std::string WriteHostIni(const std::string& text = kHostIni) {
  return WriteFile(NewTempDir("ini") + "/host.ini", text);
}

// The entries of a table as name -> text datum.
inline std::map<std::string, std::string> TextEntries(TableRecord* t) {
  std::map<std::string, std::string> out;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) {
    char name[256];
    TableEntryGetName(t, id, name, sizeof name);
    const char* text = reinterpret_cast<const char*>(TableEntryGetData(t, id));
    out[name] = text ? text : "(null)";
  }
  return out;
}

inline std::string StringVar(TableRecord* t, const char* name) {
  char buffer[256] = "";
  TableGetStringVarEx(t, name, buffer, sizeof buffer);
  return buffer;
}

// Checks that a test gives back every engine block it made.
class LeakCheck : public ::testing::Test {
 protected:
  void SetUp() override { live_ = qv::engine::heap::LiveBlocks(); }
  void TearDown() override { EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_); }

 private:
  int64_t live_ = 0;
};

}  // namespace qvtest
