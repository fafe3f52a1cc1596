// CWnd: message maps (derived over base), the handle maps, subclassing with
// the super procedure, reflection of owner-draw messages, messages to every
// descendant, auto-delete after WM_NCDESTROY and exceptions dropped by the
// window procedure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comctl/common.h"
#include "mfc/controls.h"
#include "mfc/exceptions.h"
#include "mfc/wnd.h"
#include "win/ui.h"

namespace {

// Sends messages to small CWnd classes and checks which handlers ran by the strings they append to
// one shared list. The message maps route each message to a handler, the handler pushes a line,
// and the test compares the list and the returned result with what it expects. The list is a
// function-local static that outlives a test, so the fixture empties it first and longer tests
// clear it between steps. The fixture also compares the number of live windows before and after,
// so a test must destroy the windows it creates.
std::vector<std::string>& Trace() {
  static std::vector<std::string> t;
  return t;
}

class BaseWnd : public CWnd {
 public:
  // The 7 is returned so that a test can tell this handler's result from the 0 of a message nobody
  // handled.
  LRESULT OnPing(WPARAM w, LPARAM) {
    Trace().push_back("base ping " + std::to_string(w));
    return 7;
  }
  void OnSave() { Trace().push_back("base save"); }
  void OnOpen() { Trace().push_back("base open"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
  ON_MESSAGE(WM_USER + 1, OnPing)
  ON_COMMAND(100, OnSave)
  ON_COMMAND(101, OnOpen)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
 public:
  // Command 100 is in both maps and this entry wins because the derived map is searched first; 101
  // is only in the base map and still reaches OnOpen.
  void OnSaveHere() { Trace().push_back("derived save"); }
  void OnRange(UINT id) { Trace().push_back("range " + std::to_string(id)); }
  void OnEditChange() { Trace().push_back("edit change"); }
  // The code is unsigned in NMHDR, so -12 is logged as 4294967284 (2^32 - 12). The answer goes
  // back through the result pointer, not a return value.
  void OnItem(NMHDR* hdr, LRESULT* result) {
    Trace().push_back("notify " + std::to_string(hdr->code));
    *result = 33;
  }
  // Control leaves by the exception and no LRESULT is produced here, so the 0 the sender sees
  // comes from the window procedure.
  LRESULT OnThrowUser(WPARAM, LPARAM) {
    Trace().push_back("throwing");
    AfxThrowUserException();
  }
  // Logs nothing, which is why the exception test finds a single "throwing" after two throwing
  // messages.
  LRESULT OnThrowNotSupported(WPARAM, LPARAM) { AfxThrowNotSupportedException(); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
  ON_COMMAND(100, OnSaveHere)
  ON_COMMAND_RANGE(200, 209, OnRange)
  ON_EN_CHANGE(300, OnEditChange)
  ON_NOTIFY(-12, 301, OnItem)
  ON_MESSAGE(WM_USER + 2, OnThrowUser)
  ON_MESSAGE(WM_USER + 3, OnThrowNotSupported)
END_MESSAGE_MAP()

class WndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace().clear();
    // A baseline is kept instead of expecting zero, so windows that existed before the test do not
    // make it fail.
    live_ = qv::win::LiveWindowCount();
  }
  void TearDown() override {
    // Temporary objects made by FromHandle are dropped here; the handle map test expects exact
    // counts and needs to start from none.
    CWnd::DeleteTempMap();
    EXPECT_EQ(qv::win::LiveWindowCount(), live_);
  }
  size_t live_ = 0;
};

TEST_F(WndTest, MessageMapFindsTheMostDerivedHandlerThenTheBase) {
  DerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "map", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  NMHDR hdr{nullptr, 301, static_cast<UINT>(-12)};
  NMHDR other{nullptr, 302, static_cast<UINT>(-12)};
  struct Case {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT result;
    std::vector<std::string> trace;
  } cases[] = {
      {WM_USER + 1, 5, 0, 7, {"base ping 5"}},
      {WM_COMMAND, 100, 0, 0, {"derived save"}},
      {WM_COMMAND, MAKEWPARAM(101, 1), 0, 0, {"base open"}},  // an accelerator
      {WM_COMMAND, 204, 0, 0, {"range 204"}},
      {WM_COMMAND, 210, 0, 0, {}},
      {WM_COMMAND, MAKEWPARAM(300, EN_CHANGE), 0, 0, {}},  // no control: a command 300
      {WM_NOTIFY, 301, reinterpret_cast<LPARAM>(&hdr), 33, {"notify 4294967284"}},
      {WM_NOTIFY, 302, reinterpret_cast<LPARAM>(&other), 0, {}},
  };
  // An empty trace with result 0 means that no handler was found. Command 210 is one past the
  // range 200 to 209, and the notification from 302 differs from the handled one only in its id.
  for (const Case& c : cases) {
    Trace().clear();
    EXPECT_EQ(w.SendMessage(c.message, c.wparam, c.lparam), c.result) << c.message << " " << c.wparam;
    EXPECT_EQ(Trace(), c.trace) << c.message << " " << c.wparam;
  }
  // A control's notification by code and id.
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 50, 12), &w, 300));
  // Clearing after Create keeps whatever creation may have sent to the parent out of the
  // comparison.
  Trace().clear();
  // The same wParam found no handler in the table above, where lParam was 0. With the edit's
  // handle in lParam it counts as a notification, and the EN_CHANGE entry for 300 matches.
  w.SendMessage(WM_COMMAND, MAKEWPARAM(300, EN_CHANGE), reinterpret_cast<LPARAM>(edit.m_hWnd));
  EXPECT_EQ(Trace(), std::vector<std::string>{"edit change"});
  edit.DestroyWindow();
  w.DestroyWindow();
  EXPECT_EQ(w.m_hWnd, nullptr);
}

TEST_F(WndTest, AWindowKeepsItsPermanentObjectAndOthersGetTemporaryOnes) {
  // Created through the API and not through a CWnd, so no object belongs to this window yet.
  HWND plain = CreateWindowEx(0, "Static", "plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(plain);
  CWnd* temp = CWnd::FromHandle(plain);
  ASSERT_TRUE(temp);
  EXPECT_EQ(CWnd::FromHandle(plain), temp);
  // The permanent lookup ignores temporary objects and does not create one.
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  EXPECT_EQ(qv::mfc::TempWindowObjects(), 1u);

  CWnd owner;
  // From here on temp must not be used: attaching a permanent object removed the temporary it
  // pointed to.
  ASSERT_TRUE(owner.Attach(plain));
  EXPECT_EQ(qv::mfc::TempWindowObjects(), 0u);  // the temporary gave way
  EXPECT_EQ(CWnd::FromHandle(plain), &owner);
  CWnd second;
  EXPECT_FALSE(second.Attach(plain));  // the first object stays the window's
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), &owner);
  // Attaching again is refused even for the object that already owns the window.
  EXPECT_FALSE(owner.Attach(plain));
  // Detach gives the handle back and leaves the window alive, so the steps below can look it up
  // again.
  EXPECT_EQ(owner.Detach(), plain);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

  // Makes a fresh temporary, so that the destruction on the next line leaves a stale entry for the
  // lookup to find.
  CWnd::FromHandle(plain);
  DestroyWindow(plain);
  // The temporary of a destroyed window goes at the next lookup.
  EXPECT_EQ(CWnd::FromHandle(plain), nullptr);
  EXPECT_EQ(qv::mfc::TempWindowObjects(), 0u);
}

// An edit subclassed from its dialog: the map handles one message, all the
// others go to the edit's own procedure.
class UpperEdit : public CEdit {
 public:
  // Lower-case ASCII letters are moved up by 32 ('a' 97 becomes 'A' 65) and '1' passes unchanged.
  // The character must be handed on through DefWindowProc, because the edit's own procedure is
  // what inserts it into the text.
  LRESULT OnChar(WPARAM ch, LPARAM l) {
    ++chars;
    return DefWindowProc(WM_CHAR, (ch >= 'a' && ch <= 'z') ? ch - 32 : ch, l);
  }
  int chars = 0;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(UpperEdit, CEdit)
  ON_MESSAGE(WM_CHAR, OnChar)
END_MESSAGE_MAP()

TEST_F(WndTest, SubclassDlgItemKeepsTheControlsOwnHandling) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD, 0, 0, 80, 12, parent.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(50)), nullptr, nullptr);
  ASSERT_TRUE(edit);
  // Read before subclassing, to be compared later with the saved super procedure and with the
  // procedure put back at the end.
  auto edit_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC));
  UpperEdit e;
  // No child has id 51, so the call fails and leaves the object free for the real control.
  EXPECT_FALSE(e.SubclassDlgItem(51, &parent));
  ASSERT_TRUE(e.SubclassDlgItem(50, &parent));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC)), &CWnd::AfxWndProc);
  EXPECT_EQ(*e.GetSuperWndProcAddr(), edit_proc);
  for (char c : std::string("ab1")) e.SendMessage(WM_CHAR, static_cast<WPARAM>(c), 0);
  CString text;
  e.GetWindowText(text);
  EXPECT_STREQ(text, "AB1");
  EXPECT_EQ(e.chars, 3);
  e.SetWindowText("plain");  // WM_SETTEXT: the edit's own procedure
  e.GetWindowText(text);
  EXPECT_STREQ(text, "plain");
  // Unsubclassing returns the handle and restores the edit's procedure; the window itself lives on
  // until its parent is destroyed.
  EXPECT_EQ(e.UnsubclassWindow(), edit);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC)), edit_proc);
  parent.DestroyWindow();
}

class DrawnButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemAction); }
  std::vector<UINT> drawn;
};
// Answers a measure request by writing the height into the sender's structure, and records the
// index of each deleted item.
class MeasuredList : public CListBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT m) override { m->itemHeight = 21; }
  void DeleteItem(LPDELETEITEMSTRUCT d) override { deleted.push_back(d->itemID); }
  std::vector<UINT> deleted;
};

TEST_F(WndTest, OwnerDrawMessagesAreReflectedToTheControlObject) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  DrawnButton button;
  ASSERT_TRUE(button.Create("draw", BS_OWNERDRAW, CRect(0, 0, 50, 14), &parent, 60));
  MeasuredList list;
  ASSERT_TRUE(list.Create(LBS_OWNERDRAWVARIABLE, CRect(0, 20, 80, 80), &parent, 61));
  // The test fills the structures itself and sends them to the parent, playing the part of the
  // control.
  DRAWITEMSTRUCT draw{ODT_BUTTON, 60, 0, ODA_DRAWENTIRE, 0, button.m_hWnd, nullptr, {0, 0, 50, 14}, 0};
  EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, 60, reinterpret_cast<LPARAM>(&draw)), TRUE);
  EXPECT_EQ(button.drawn, std::vector<UINT>{ODA_DRAWENTIRE});
  // This structure carries no window handle, so the parent can find the list only by its id, 61.
  MEASUREITEMSTRUCT measure{ODT_LISTBOX, 61, 0, 0, 0, 0};
  EXPECT_EQ(parent.SendMessage(WM_MEASUREITEM, 61, reinterpret_cast<LPARAM>(&measure)), TRUE);
  EXPECT_EQ(measure.itemHeight, 21u);
  DELETEITEMSTRUCT del{ODT_LISTBOX, 61, 4, list.m_hWnd, 0};
  parent.SendMessage(WM_DELETEITEM, 61, reinterpret_cast<LPARAM>(&del));
  EXPECT_EQ(list.deleted, std::vector<UINT>{4});
  // A window with no object: nothing is reflected.
  HWND bare = CreateWindowEx(0, "Button", "", WS_CHILD | BS_OWNERDRAW, 0, 0, 5, 5, parent.m_hWnd, nullptr,
                             nullptr, nullptr);
  // Only the handle changes; the id is still 60. The button is not called again, so the handle
  // decides who receives the message.
  draw.hwndItem = bare;
  EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw)), 0);
  EXPECT_EQ(button.drawn.size(), 1u);
  parent.DestroyWindow();
}

class InitLogger : public CWnd {
 public:
  explicit InitLogger(std::string n) : name(std::move(n)) {}
  LRESULT OnInitialUpdate(WPARAM, LPARAM) {
    Trace().push_back(name);
    return 0;
  }
  std::string name;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(InitLogger, CWnd)
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
END_MESSAGE_MAP()

TEST_F(WndTest, SendMessageToDescendantsReachesEveryDepth) {
  // The tree is top with children a and b, then a1 under a, and a1x under a1.
  InitLogger top("top"), a("a"), a1("a1"), a1x("a1x"), b("b");
  ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(a.Create(nullptr, "", 0, CRect(0, 0, 10, 10), &top, 1));
  ASSERT_TRUE(a1.Create(nullptr, "", 0, CRect(0, 0, 10, 10), &a, 2));
  ASSERT_TRUE(a1x.Create(nullptr, "", 0, CRect(0, 0, 10, 10), &a1, 3));
  ASSERT_TRUE(b.Create(nullptr, "", 0, CRect(0, 0, 10, 10), &top, 4));
  // The first TRUE asks for all depths, the second for permanent objects only.
  top.SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  std::vector<std::string> deep = Trace();
  // Sorting keeps the test independent of the order in which siblings are visited.
  std::sort(deep.begin(), deep.end());
  EXPECT_EQ(deep, (std::vector<std::string>{"a", "a1", "a1x", "b"}));
  Trace().clear();
  // Without the deep flag the message stops at the direct children, so a1 and a1x are missing. The
  // sender itself is in neither list.
  top.SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, FALSE);
  std::vector<std::string> shallow = Trace();
  std::sort(shallow.begin(), shallow.end());
  EXPECT_EQ(shallow, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a1x.GetTopLevelParent(), &top);
  top.DestroyWindow();
  EXPECT_EQ(a1x.m_hWnd, nullptr);  // every object detached with its window
}

// Must be created with new, since it deletes itself once its window is gone. The flag belongs to
// the test and outlives the object.
class SelfDeleting : public CWnd {
 public:
  explicit SelfDeleting(bool* gone) : gone_(gone) {}
  ~SelfDeleting() override { *gone_ = true; }
  void PostNcDestroy() override {
    EXPECT_EQ(m_hWnd, nullptr);
    // No member may be touched after this statement.
    delete this;
  }
  bool* gone_;
};

TEST_F(WndTest, AnAutoDeleteObjectGoesAfterNcDestroy) {
  bool gone = false;
  auto* w = new SelfDeleting(&gone);
  ASSERT_TRUE(w->CreateEx(0, nullptr, "auto", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The handle is saved because w is dangling after DestroyWindow, and the last lookup still needs
  // it.
  HWND h = w->m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(h), w);
  DestroyWindow(h);
  EXPECT_TRUE(gone);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(WndTest, AFrameworkExceptionLeavingAHandlerIsDroppedByTheWindowProcedure) {
  DerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "throws", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  // Both exceptions end inside the window procedure, and the sender just gets 0.
  EXPECT_EQ(w.SendMessage(WM_USER + 2), 0);
  EXPECT_EQ(w.SendMessage(WM_USER + 3), 0);
  EXPECT_EQ(Trace(), std::vector<std::string>{"throwing"});
  // The window goes on working.
  EXPECT_EQ(w.SendMessage(WM_USER + 1, 9), 7);
  w.DestroyWindow();
}

class Helper : public CWnd {
 public:
  // A nonzero answer ends the climb; FALSE passes the request to the parent.
  LRESULT OnCommandHelp(WPARAM, LPARAM) {
    Trace().push_back("help " + std::to_string(GetDlgCtrlID()));
    return answer;
  }
  LRESULT answer = FALSE;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Helper, CWnd)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

TEST_F(WndTest, HelpGoesUpTheParentsUntilOneAnswers) {
  Helper top, middle, inner;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(middle.Create(nullptr, "", 0, CRect(0, 0, 50, 50), &top, 2));
  ASSERT_TRUE(inner.Create(nullptr, "", 0, CRect(0, 0, 10, 10), &middle, 3));
  // Inner (3) refuses and middle (2) answers, so top is not asked and WinHelp is not called.
  middle.answer = TRUE;
  // The recorded calls are global, so earlier ones are cleared before counting.
  qv::win::ClearRecorded();
  inner.OnHelp();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"help 3", "help 2"}));
  EXPECT_TRUE(qv::win::RecordedWinHelp().empty());
  // Now all refuse. The climb ends at top, which logs 0 because it was created without an id, and
  // a single WinHelp call follows.
  middle.answer = FALSE;
  Trace().clear();
  inner.OnHelp();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"help 3", "help 2", "help 0"}));
  ASSERT_EQ(qv::win::RecordedWinHelp().size(), 1u);
  EXPECT_EQ(qv::win::RecordedWinHelp()[0].command, static_cast<UINT>(HELP_FINDER));
  qv::win::ClearRecorded();
  top.DestroyWindow();
}

}  // namespace
