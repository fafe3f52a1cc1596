// End to end: the divide dialog from a resource script, run modally by
// DialogBoxParam with a procedure keeping the count rules (label and title
// from the request, the value shown all selected, OK enabled only for a
// count within the bounds, checked again on every EN_CHANGE; OK answers the
// count, Cancel and the window menu's close 0), driven by typed messages.
#include <gtest/gtest.h>

#include <cstring>

#include "win/controls.h"
#include "win/dialog.h"
#include "win/message.h"
#include "win/module.h"
#include "win/ui.h"

namespace {

// The function passes its own address, so the module found is the one holding this test, and
// DialogBoxParam looks for template 2000 there.
HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

struct CountRequest {
  char title[32];
  char label[32];
  int32_t value, minimum, maximum;
};

struct CountState {
  CountRequest* request = nullptr;
  bool valid = false;
};
// Shared between messages because only WM_INITDIALOG carries the request pointer. The request
// itself belongs to the test, so TearDown resets this before another test can see a stale pointer.
CountState g_state;

INT_PTR CALLBACK CountProc(HWND d, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_INITDIALOG: {
      // Stored before any control is touched: the EN_CHANGE branch ignores notifications while
      // this is null and reads the bounds through it afterwards.
      g_state.request = reinterpret_cast<CountRequest*>(l);
      CountRequest& r = *g_state.request;
      SetDlgItemText(d, 101, r.label);
      SetWindowText(d, r.title);
      g_state.valid = r.minimum <= r.value && r.value <= r.maximum;
      SetDlgItemInt(d, 102, static_cast<UINT>(r.value), FALSE);
      SendDlgItemMessage(d, 102, EM_SETSEL, 0, -1);
      EnableWindow(GetDlgItem(d, IDOK), g_state.valid);
      SetFocus(GetDlgItem(d, 102));
      // FALSE keeps the focus just set on 102; TRUE would let the dialog manager choose the focus
      // control.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(w) == 102 && HIWORD(w) == EN_CHANGE && g_state.request) {
        BOOL ok = FALSE;
        UINT v = GetDlgItemInt(d, 102, &ok, FALSE);
        CountRequest& r = *g_state.request;
        // Both sides are widened to long long, since comparing a UINT with a negative int32_t
        // bound would turn -1 into 4294967295. Empty or non-numeric text clears ok and so counts
        // as invalid.
        g_state.valid = ok && static_cast<long long>(v) >= r.minimum && static_cast<long long>(v) <= r.maximum;
        // Only a valid count is stored, so the request keeps the last good one. Typing 1001 over
        // the selection passes through 1 (rejected), 10 and 100 (stored) and 1001 (rejected),
        // leaving 100 with OK disabled.
        if (g_state.valid) r.value = static_cast<int32_t>(v);
        EnableWindow(GetDlgItem(d, IDOK), g_state.valid);
        return TRUE;
      }
      if (LOWORD(w) == IDOK) {
        // An OK that arrives while the text is invalid gets an answer distinct from both Cancel's
        // 0 and the counts 2 to 1000.
        EndDialog(d, g_state.valid ? g_state.request->value : -32666);
        return TRUE;
      }
      // Default dialog handling turns WM_CLOSE into an IDCANCEL command, so the window menu's
      // close ends here too.
      if (LOWORD(w) == IDCANCEL) {
        EndDialog(d, 0);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

CountRequest Request() {
  CountRequest r{};
  std::strcpy(r.title, "Divide Segment By...");
  std::strcpy(r.label, "Number of Parts");
  r.value = 2;
  r.minimum = 2;
  r.maximum = 1000;
  return r;
}

// Types into the focus window as a user would: select all, then the characters.
void Type(const char* text) {
  // The messages are posted, not sent, so they are handled by the modal loop after the driver
  // returns. The effect of the typing is therefore checked in the driver's next step.
  HWND f = GetFocus();
  PostMessage(f, EM_SETSEL, 0, -1);
  for (const char* c = text; *c; ++c) PostMessage(f, WM_CHAR, static_cast<unsigned char>(*c), 0);
}

// Keeps the driver found at the start and puts it back at the end, because the tests install
// lambdas that capture their locals by reference.
class DivideDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { old_ = qv::win::SetDialogDriver(nullptr); }
  void TearDown() override {
    qv::win::SetDialogDriver(old_);
    g_state = CountState{};
  }
  qv::win::DialogDriver old_;
};

}  // namespace

TEST_F(DivideDialogTest, TypingEnablesOkOnlyForACountInRange) {
  CountRequest r = Request();
  std::vector<std::string> seen;
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    auto ok_state = [&] { return std::string(IsWindowEnabled(GetDlgItem(d, IDOK)) ? "enabled" : "disabled"); };
    // Each driver call runs one step: it records what the previous typing did to OK, then queues
    // the next input.
    switch (step++) {
      case 0: {
        char title[64], label[64], value[16];
        GetWindowText(d, title, sizeof title);
        GetDlgItemText(d, 101, label, sizeof label);
        GetDlgItemText(d, 102, value, sizeof value);
        DWORD a = 0, b = 0;
        SendDlgItemMessage(d, 102, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        seen.push_back(std::string(title) + "|" + label + "|" + value + "|" + std::to_string(a) + "-" +
                       std::to_string(b) + "|" + ok_state() + "|focus " + std::to_string(GetDlgCtrlID(GetFocus())));
        Type("0");
        break;
      }
      case 1: seen.push_back("0 " + ok_state()); Type("1001"); break;
      case 2: seen.push_back("1001 " + ok_state()); Type("3"); break;
      case 3: seen.push_back("3 " + ok_state()); SendDlgItemMessage(d, IDOK, BM_CLICK, 0, 0); break;
      // Ends the modal loop if the click on OK did not, so a failure shows up as a wrong result
      // and not as a hang.
      default: ADD_FAILURE() << "still running"; EndDialog(d, -1);
    }
  });
  INT_PTR result = DialogBoxParam(Self(), MAKEINTRESOURCE(2000), nullptr, CountProc, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(result, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"Divide Segment By...|Number of Parts|2|0-1|enabled|focus 102",
                                            "0 disabled", "1001 disabled", "3 enabled"}));
}

TEST_F(DivideDialogTest, CancelAndTheWindowMenuCloseAnswerZero) {
  for (bool from_menu : {false, true}) {
    CountRequest r = Request();
    qv::win::SetDialogDriver([&](HWND d) {
      if (from_menu) PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0);
      else SendDlgItemMessage(d, IDCANCEL, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(DialogBoxParam(Self(), MAKEINTRESOURCE(2000), nullptr, CountProc, reinterpret_cast<LPARAM>(&r)), 0)
        << from_menu;
  }
  // Without a driver the dialog does not wait: cancelled at once.
  qv::win::SetDialogDriver(nullptr);
  CountRequest r = Request();
  EXPECT_EQ(DialogBoxParam(Self(), MAKEINTRESOURCE(2000), nullptr, CountProc, reinterpret_cast<LPARAM>(&r)), 0);
}
