// A drawing with layers, line styles and brush styles, a colour table, a
// parent window for pickers, and helpers that make pickers through their
// window classes and paint items on recording DCs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "mfc/wnd.h"
#include "modlx40.h"
#include "propsheet/pickers.h"

namespace pickertest {

inline bool Logged(const std::vector<std::string>& log, const std::string& prefix) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}
inline int CountLogged(const std::vector<std::string>& log, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Pixels of two pictures differing by more than the tolerance in a channel.
inline size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)) > tolerance) {
        ++n;
        break;
      }
  return n;
}

// Compares the window (with its children) with the reference picture
// reference/<name> of the test folder: the same size, at most one pixel in
// 500 off by more than 8.  With QV_WRITE_REFERENCES set a missing or
// differing picture is written instead.
inline void ExpectReferencePicture(HWND window, const std::string& name) {
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> got = qv::gdi::CopyWindowTreePixels(window, &w, &h);
  const std::string path = std::string(QV_TEST_SOURCE_DIR) + "/reference/" + name;
  int32_t rw = 0, rh = 0;
  const std::vector<uint32_t> want = qv::gdi::ReadPng(path, &rw, &rh);
  const bool same_size = rw == w && rh == h && !want.empty();
  const size_t allowed = static_cast<size_t>(w) * h / 500;
  if (!(same_size && Differing(got, want, 8) <= allowed) && std::getenv("QV_WRITE_REFERENCES")) {
    EXPECT_TRUE(qv::gdi::SaveWindowTreePng(window, path));
    return;
  }
  ASSERT_TRUE(same_size) << path;
  EXPECT_LE(Differing(got, want, 8), allowed) << path;
}

// A parent window that records the commands and mouse messages it gets.
class RecordingParent : public CWnd {
 public:
  struct Message {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  std::vector<Message> got;
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    if (message == WM_COMMAND || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
        message == WM_MOUSEMOVE)
      got.push_back({message, wparam, lparam});
    return CWnd::OnWndMsg(message, wparam, lparam, result);
  }
  int Count(UINT message) const {
    return static_cast<int>(std::count_if(got.begin(), got.end(), [&](const Message& m) { return m.message == message; }));
  }
};

class PickerTest : public testing::Test {
 protected:
  void SetUp() override {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "PickerTest", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    parent = std::make_unique<RecordingParent>();
    ASSERT_TRUE(parent->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    parent->DestroyWindow();
    parent.reset();
    for (TableRecord*& t : own_tables) TableDispose(&t);
    DrawingDispose(&drawing);
    AppDispose(&app);
    CGdiObject::DeleteTempMap();
    CDC::DeleteTempMap();
    CWnd::DeleteTempMap();
  }

  // A picker made by its window class from the control id.
  HWND MakeControl(const char* window_class, int id, int width = 200, int height = 24, DWORD extra = 0) {
    const bool list = std::string(window_class) == "QVListBox";
    const DWORD style = WS_CHILD | WS_VISIBLE | extra |
                        (list ? (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL)
                              : (CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS));
    return CreateWindowEx(0, window_class, "", style, 10, 10, width, height, parent->m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  template <class T>
  T* Picker(HWND window) {
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(window));
  }

  // A colour table of named colours (the values live in the fixture).
  TableRecord* ColourTable(const std::vector<std::pair<std::string, uint32_t>>& colours) {
    TableRecord* t = TableNew(("_PickerColours" + std::to_string(own_tables.size()) + "_").c_str(), 0, 0);
    own_tables.push_back(t);
    for (const auto& [name, value] : colours) {
      values.push_back(std::make_unique<uint32_t>(value));
      TableEntryNew(t, name.c_str(), reinterpret_cast<intptr_t>(values.back().get()));
    }
    return t;
  }

  // Loads a picker through its message.
  static void Fill(HWND window, TableRecord* table, uint32_t current) {
    TableFillRequest request{table, {}, current};
    SendMessage(window, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
  }

  static std::vector<std::string> Items(HWND window, bool list = false) {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessage(window, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[512] = "";
      SendMessage(window, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      out.emplace_back(buffer);
    }
    return out;
  }

  // Paints one item of an owner-drawn picker on a fresh recording DC.
  struct Painted {
    HDC dc;
    std::vector<std::string> log;
  };
  static DRAWITEMSTRUCT Item(HWND window, int index, RECT rect, UINT action = ODA_DRAWENTIRE, UINT state = 0) {
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_COMBOBOX;
    d.CtlID = static_cast<UINT>(GetWindowLongPtr(window, GWLP_ID));
    d.itemID = static_cast<UINT>(index);
    d.itemAction = action;
    d.itemState = state;
    d.hwndItem = window;
    d.rcItem = rect;
    return d;
  }

  // Loads the pickers of the dialog PICKERDLG (pickers.rcs) with two
  // layers, a dashed line style, three named colours and the brush styles.
  void FillPickerDialog(HWND dialog) {
    LayerNew(drawing, "Walls", 1, 0, 0, RGB(200, 0, 0), 0, 0);
    const uint16_t doors = LayerNew(drawing, "Doors", 1, 0, 1, RGB(0, 0, 160), 0, 0);
    const double dashes[2] = {5, -2};
    const int16_t dashed = LineStyleNew(LineStyleGetHandle(drawing), "Dashed", 0, 0, 2, dashes);
    TableRecord* colours = ColourTable({{"Red", 0x0000FF}, {"Green", 0x00C000}, {"White", 0xFFFFFF}});
    Fill(GetDlgItem(dialog, 32008), LayerGetHandle(drawing), doors);
    Fill(GetDlgItem(dialog, 32005), colours, 0x00C000);
    Fill(GetDlgItem(dialog, 32004), LineStyleGetHandle(drawing), static_cast<uint32_t>(dashed));
    Fill(GetDlgItem(dialog, 32021), LineStyleGetHandle(drawing), static_cast<uint32_t>(dashed));
    Fill(GetDlgItem(dialog, 32024), BrushStyleGetHandle(drawing), 0xFFFF);
  }

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  std::unique_ptr<RecordingParent> parent;
  std::vector<TableRecord*> own_tables;
  std::vector<std::unique_ptr<uint32_t>> values;
};

}  // namespace pickertest
