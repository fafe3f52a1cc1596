// RegenInit in a process without an application object links nothing.
#include <gtest/gtest.h>

#include "mfc/app.h"
#include "mfc/module.h"
#include "modlx40.h"

namespace {

TEST(RegenInitWithoutApplication, LinksNothing) {
  // The test needs a process in which no CWinApp was ever constructed, hence its own executable.
  ASSERT_EQ(AfxGetApp(), nullptr);
  const int before = qv::mfc::ResourceChainLinks();
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "DimNoApp", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(RegenMethodCount(app) >= 6, true);
  EXPECT_NE(RegenMethodFromName(app, "QVW25DimLead"), 0);
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), before);
  char text[32] = "";
  // The plug-in is loaded and its kinds are registered, yet its string 4210 is not found, because
  // its module never joined the resource chain.
  EXPECT_EQ(AfxLoadString(4210, text, sizeof text), 0);
  AppDispose(&app);
}

}  // namespace
