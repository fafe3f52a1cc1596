// Extension modules and the resource chain.
#include "mfc/module.h"

#include <gtest/gtest.h>

#include "mfc/afxmsg.h"
#include "mfc/cstring.h"
#include "string_modules.h"
#include "win/module.h"

namespace {

// The keeper module is found from an address inside it and its state is set up anew for each test.
// TearDown ends that state, which also deletes a link still on the chain, so the tests don't
// delete linked objects themselves. Some tests end the state early, so a second
// AfxTermExtensionModule on it has to be harmless.
class ResourceChain : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = {};
    keeper_ = qv::win::ModuleFromAddress(KeeperAnchor());
    ASSERT_TRUE(AfxInitExtensionModule(state_, keeper_));
  }
  void TearDown() override { AfxTermExtensionModule(state_); }
  AFX_EXTENSION_MODULE state_;
  HMODULE keeper_ = nullptr;
};

TEST_F(ResourceChain, StringsAndTemplatesOfALinkedModule) {
  EXPECT_EQ(state_.hModule, keeper_);
  EXPECT_EQ(state_.hResource, keeper_);
  CString s;
  EXPECT_FALSE(s.LoadString(400));  // not linked yet
  EXPECT_EQ(AfxFindStringResourceHandle(400), nullptr);
  // The two lookups differ when nothing is found: the string lookup gives null, while this one
  // falls back to the program's own resource handle.
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(401), RT_DIALOG), AfxGetResourceHandle());
  // The new object puts itself on the chain and belongs to it from then on, so no pointer is kept.
  new CDynLinkLibrary(state_);
  EXPECT_TRUE(s.LoadString(400));
  EXPECT_STREQ(s, "Kept in the keeper");
  EXPECT_EQ(AfxFindStringResourceHandle(400), keeper_);
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(401), RT_DIALOG), keeper_);
  // The program's own strings come first, the library's own last.
  EXPECT_EQ(AfxFindStringResourceHandle(300), AfxGetResourceHandle());
  EXPECT_NE(AfxFindStringResourceHandle(0xF110), nullptr);
  char buf[8];
  // Eight bytes hold seven characters and the closing zero, so the text is cut after "Kept in" and
  // the count leaves out the zero.
  EXPECT_EQ(AfxLoadString(400, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Kept in");
  // A missing string empties the buffer, so the text of the previous load doesn't linger.
  EXPECT_EQ(AfxLoadString(4999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  AfxTermExtensionModule(state_);
  EXPECT_FALSE(s.LoadString(400));
}

TEST_F(ResourceChain, TwoRequestsMakeOneLink) {
  // Counts are compared with the starting one, so links made elsewhere don't matter.
  int before = qv::mfc::ResourceChainLinks();
  auto* first = new CDynLinkLibrary(state_);
  auto* second = new CDynLinkLibrary(state_);
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), before + 1);
  EXPECT_TRUE(first->IsLinked());
  EXPECT_FALSE(second->IsLinked());
  // The second object never joined the chain, so ending the module state would not delete it and
  // the test has to.
  delete second;  // leaves the first link in place
  CString s;
  EXPECT_TRUE(s.LoadString(400));
  EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  AfxTermExtensionModule(state_);  // deletes the first
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), before);
}

TEST_F(ResourceChain, MessageBoxByIdFromALinkedModule) {
  new CDynLinkLibrary(state_);
  qv::mfc::ClearRecordedAfxMessageBoxes();
  // The unsigned id selects the overload that loads the text through the chain, and the same id
  // serves as the help id.
  AfxMessageBox(400u, MB_OK | MB_ICONINFORMATION);
  auto calls = qv::mfc::RecordedAfxMessageBoxes();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "Kept in the keeper");
  EXPECT_EQ(calls[0].help_id, 400u);
}

TEST(Modules, HandlesWithoutAnApplication) {
  EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandle(nullptr));
  // The resource handle is shared by the whole program. It is put back at the end, or later tests
  // would search the keeper first.
  HINSTANCE saved = AfxGetResourceHandle();
  EXPECT_EQ(saved, GetModuleHandle(nullptr));
  HMODULE keeper = qv::win::ModuleFromAddress(KeeperAnchor());
  AfxSetResourceHandle(keeper);
  CString s;
  EXPECT_TRUE(s.LoadString(400));
  EXPECT_FALSE(s.LoadString(300));  // the program is no longer searched
  AfxSetResourceHandle(saved);
  EXPECT_TRUE(s.LoadString(300));
}

}  // namespace
