// The DXF import and export dialogs shown through the Qt back end: each
// dialog's screenshot against its reference picture (looked at once and
// kept in reference/; QV_WRITE_REFERENCES=1 writes them anew).  The
// references are of the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <string>

#include "dxf_exports.h"
#include "dxf_test_support.h"
#include "gdi/headless.h"
#include "support/picture.h"
#include "support/test_env.h"
#include "qtpeer/backend.h"
#include "win/dialog.h"
#include "win/ui.h"
#include "win/window.h"

namespace {

void ExpectLikeReference(HWND top, const std::string& name) {
  const std::string out = qvtest::TempDir() + "/" + name;  // the process's own folder
  ASSERT_TRUE(qv::qt::SaveScreenshot(top, out));
  const std::string ref = qvtest::ReferencePicture(name);
  if (std::getenv("QV_WRITE_REFERENCES")) {
    ASSERT_TRUE(qv::qt::SaveScreenshot(top, ref));
  }
  if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "references are of the offscreen platform";
  int32_t w = 0, h = 0, rw = 0, rh = 0;
  const auto got = qv::gdi::ReadPng(out, &w, &h), want = qv::gdi::ReadPng(ref, &rw, &rh);
  ASSERT_FALSE(want.empty()) << ref;
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  const size_t off = qvtest::DifferingPixels(got, want, 48);
  EXPECT_LE(off, got.size() / 200) << name << ": pixels off: " << off;
}

TEST(DxfDialogsOnScreen, ScreenshotsOfBothDialogs) {
  ASSERT_TRUE(qv::qt::AttachBackEnd());
  dxftest::Drawing d;
  AppSetActiveDrawing(d.app, d.drawing);
  BlocksAddBlock(BlocksFromDrawing(d.drawing), "DOOR", GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  for (const int import : {1, 0}) {
    SCOPED_TRACE(import);
    bool shot = false;
    qv::win::SetDialogDriver([&](HWND dialog) {
      ShowWindow(dialog, SW_SHOW);
      qv::qt::PumpMessages();
      QCoreApplication::processEvents();
      ExpectLikeReference(dialog, import ? "import_dialog.png" : "export_dialog.png");
      shot = true;
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(DXFSETUP(d.app, import), 0);
    qv::win::SetDialogDriver(nullptr);
    EXPECT_TRUE(shot);
  }
  AppSetActiveDrawing(d.app, nullptr);
  qv::qt::DetachBackEnd();
  QCoreApplication::processEvents();
}

}  // namespace
