// The same extension plug-ins in a program without an application object:
// AfxGetApp is null for them, nothing is linked and the second plug-in's
// string lookup finds nothing.
#include <gtest/gtest.h>

#include "extension_util.h"
#include "mfc/afxmsg.h"
#include "mfc/app.h"
#include "mfc/module.h"

namespace {

TEST(ExtensionModulesWithoutApplication, LinkNothing) {
  ASSERT_EQ(AfxGetApp(), nullptr);
  int links = qv::mfc::ResourceChainLinks();
  ExtensionPlugins p;
  p.Load();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(p.start(), 0);
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), links);
  qv::mfc::ClearRecordedAfxMessageBoxes();
  CString s("host");
  p.append(&s);
  p.show(&s);
  EXPECT_STREQ(s, "host +regen +tool");
  auto calls = qv::mfc::RecordedAfxMessageBoxes();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "");  // string 500 is not on the chain
  EXPECT_EQ(calls[0].caption, AfxGetAppName());
  FreeLibrary(p.regen);
  FreeLibrary(p.tool);
}

}  // namespace
