// A picker of the property sheet library shown through its peer: a click on
// its face outside the button strip reaches the parent (the picker passes
// it on), one inside the strip opens its list, as for scripted clicks.
#include <memory>

#include "mfc/wnd.h"
#include "modlx40.h"
#include "propsheet/pickers.h"
#include "qt_fixture.h"

namespace {

// A parent that records the mouse messages the picker passes on.
class PickerParent : public CWnd {
 public:
  std::vector<qttest::MouseNote> got;
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    if (message == WM_LBUTTONDOWN) got.push_back({message, wparam, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    return CWnd::OnWndMsg(message, wparam, lparam, result);
  }
};

class PeerPicker : public qttest::PeerTest {
 protected:
  void SetUp() override {
    qttest::PeerTest::SetUp();
    // The classes are registered as the library loads.
    ASSERT_TRUE(qv::propsheet::PickerClassesRegistered());
    app_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "PeerPicker", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    parent_ = std::make_unique<PickerParent>();
    ASSERT_TRUE(parent_->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    parent_->DestroyWindow();
    parent_.reset();
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    CWnd::DeleteTempMap();
    qttest::PeerTest::TearDown();
  }
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  std::unique_ptr<PickerParent> parent_;
};

TEST_F(PeerPicker, FaceClickReachesTheParentAndTheStripOpensTheList) {
  // The layer picker, made by its window class from its control id.
  HWND picker = CreateWindowEx(0, "QVComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                               CBS_HASSTRINGS, 10, 10, 120, 24, parent_->m_hWnd, reinterpret_cast<HMENU>(32008),
                               nullptr, nullptr);
  ASSERT_NE(picker, nullptr);
  SendMessage(picker, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("00000001\tA"));
  ASSERT_NE(W(picker), nullptr);
  RECT client;
  GetClientRect(picker, &client);
  Click(picker, At(picker, 5, 6));
  ASSERT_EQ(parent_->got.size(), 1u);
  EXPECT_EQ(parent_->got[0], (qttest::MouseNote{WM_LBUTTONDOWN, MK_LBUTTON, 15, 16}));
  EXPECT_FALSE(SendMessage(picker, CB_GETDROPPEDSTATE, 0, 0));
  Click(picker, At(picker, client.right - 3, 6));
  EXPECT_EQ(parent_->got.size(), 1u);
  EXPECT_TRUE(SendMessage(picker, CB_GETDROPPEDSTATE, 0, 0));
  SendMessage(picker, CB_SHOWDROPDOWN, FALSE, 0);
  DestroyWindow(picker);
}

}  // namespace
