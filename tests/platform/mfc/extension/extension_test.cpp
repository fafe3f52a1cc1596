// A program with an application object loads the two extension plug-ins:
// the first links its resources, the second finds its string through the
// chain, and a string of the program passes through both.
#include <gtest/gtest.h>

#include "extension_util.h"
#include "mfc/afxmsg.h"
#include "mfc/app.h"
#include "mfc/module.h"

namespace {

CWinApp the_app("Extension Host");

class Answering : public qv::win::Responder {
 public:
  int OnMessageBox(HWND, const std::string&, const std::string&, UINT) override { return IDCANCEL; }
};

TEST(ExtensionModules, LinkAndFindThroughTheChain) {
  ASSERT_EQ(AfxGetApp(), &the_app);
  int links = qv::mfc::ResourceChainLinks();
  ExtensionPlugins p;
  p.Load();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(p.start(), 1);
  EXPECT_EQ(p.start(), 1);  // a second start makes no second link
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), links + 1);

  Answering responder;
  qv::win::Responder* previous = qv::win::SetResponder(&responder);
  qv::mfc::ClearRecordedAfxMessageBoxes();
  long buffers = qv::mfc::LiveStringBuffers();
  {
    auto* s = new CString("host");
    p.append(s);
    EXPECT_EQ(p.show(s), IDCANCEL);
    EXPECT_STREQ(*s, "host +regen +tool");
    delete s;
  }
  EXPECT_EQ(qv::mfc::LiveStringBuffers(), buffers);
  qv::win::SetResponder(previous);
  auto calls = qv::mfc::RecordedAfxMessageBoxes();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "Found through the chain");
  EXPECT_EQ(calls[0].caption, "Extension Host");
  EXPECT_EQ(calls[0].type, MB_OKCANCEL | MB_ICONINFORMATION);
  EXPECT_EQ(calls[0].help_id, EXT_STRING_ID);
  EXPECT_EQ(calls[0].answer, IDCANCEL);
  // Unloading the first plug-in ends its extension module and its link.
  FreeLibrary(p.regen);
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), links);
  FreeLibrary(p.tool);
}

}  // namespace
