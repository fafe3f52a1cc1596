// For tests of other folders that show their windows through the back end:
// attaching it around a test, and screenshots of peers against reference
// pictures (Qt draws with the platform plug-in's fonts, so the references
// are the offscreen platform's; on another platform the comparison is
// skipped).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "comctl/commctrl.h"
#include "gdi/headless.h"
#include "qtpeer/backend.h"
#include "support/test_env.h"
#include "win/ui.h"

namespace qttest {

// The back end for one test: attached before its first window is made,
// taken off (with the peers) after its last window went.
inline void AttachForTest() {
  InitCommonControls();
  qv::win::ResetInput();
  ASSERT_TRUE(qv::qt::AttachBackEnd());
}
inline void DetachAfterTest() {
  qv::qt::DetachBackEnd();
  qv::win::ResetInput();
  QCoreApplication::processEvents();
}

// Where a screenshot of this test program is written: a folder of the
// process's own, since the whole and the shuffled runs of one program run
// side by side and would otherwise read each other's half-written files.
inline std::string ScreenshotPath(const std::string& name) { return qvtest::TempDir() + "/" + name; }

// The peer's screenshot against `reference_dir`/`name`
// (QV_WRITE_REFERENCES=1 writes it anew): all but one pixel in 200 within
// a small tolerance.
inline void ExpectScreenshotLikeReference(HWND top, const std::string& reference_dir, const std::string& name) {
  const std::string out = ScreenshotPath(name);
  ASSERT_TRUE(qv::qt::SaveScreenshot(top, out));
  const std::string ref = reference_dir + "/" + name;
  if (std::getenv("QV_WRITE_REFERENCES")) {
    ASSERT_TRUE(qv::qt::SaveScreenshot(top, ref));
  }
  if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "references are of the offscreen platform";
  int32_t w = 0, h = 0, rw = 0, rh = 0;
  const std::vector<uint32_t> got = qv::gdi::ReadPng(out, &w, &h), want = qv::gdi::ReadPng(ref, &rw, &rh);
  ASSERT_FALSE(want.empty()) << ref;
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  size_t off = 0;
  for (size_t i = 0; i < got.size(); ++i)
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int>((got[i] >> shift) & 0xFF) - static_cast<int>((want[i] >> shift) & 0xFF)) > 48) {
        ++off;
        break;
      }
  EXPECT_LE(off, got.size() / 200) << name << ": pixels off: " << off;
}

}  // namespace qttest
