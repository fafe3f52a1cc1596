// Fuzz target: texts typed into a page's controls as the property sheet
// library's exchange functions read them.  The first byte chooses the
// member (integers of each width, float and double, length, angle, paper,
// scale, font size) and whether failures are reported; the rest is the
// text, put into an edit (or the scale combo and the font-size picker) and
// saved, then loaded back.  One application, drawing and window set for
// the process.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "mfc/afxmsg.h"
#include "mfc/exceptions.h"
#include "modlx40.h"
#include "propsheet/exchange.h"
#include "propsheet/pickers.h"
#include "win/controls.h"
#include "win/ui.h"
#include "win/window.h"

namespace {

// Setup creates the child windows under these ids, and the target finds them again by the same
// ids, both through GetDlgItem and in the DDX calls.
constexpr int kEdit = 10, kScale = 21, kSizes = 32001;

// Pointers that stay null mark a step of Setup that failed; the target gives up on an input when
// the drawing or the dialog is null.
struct World {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  TableRecord* vars = nullptr;
  CWnd* dialog = nullptr;
};

// The lambda runs on the first call only. Later inputs share the same windows and variable table,
// so what one input leaves in them is there for the next.
World& Setup() {
  static World w = [] {
    // Static, because its destructor removes the folder and the INI file has to outlast this
    // lambda.
    static const qvfuzz::TempFile ini("exchange_text_fuzz", "host.ini");
    World made;
    // The whole text goes in as the head; the data part is empty, and a null pointer with size 0
    // makes fwrite return 0, which Write accepts. It must be written before AppNewEx is handed the
    // path.
    ini.Write("[LUnit_Table]\nmm=1\ncm=10\nin=25.4\nft=304.8\n", nullptr, 0);
    PropPageInit();
    made.app = AppNewEx(nullptr, nullptr, ini.path().c_str(), nullptr, "fuzz", 0, nullptr, nullptr);
    made.drawing = made.app ? AppDrawingNewEx(made.app, 0, nullptr, nullptr) : nullptr;
    made.vars = made.drawing ? DrawingGetTable(made.drawing, "_DrawingDefaults_") : nullptr;
    HWND host = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    CreateWindowEx(0, "Edit", "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 100, 20, host,
                   reinterpret_cast<HMENU>(static_cast<intptr_t>(kEdit)), nullptr, nullptr);
    CreateWindowEx(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWN, 0, 30, 100, 80, host,
                   reinterpret_cast<HMENU>(static_cast<intptr_t>(kScale)), nullptr, nullptr);
    HWND sizes = CreateWindowEx(0, "QVComboBox", "", WS_CHILD | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0,
                                60, 100, 80, host, reinterpret_cast<HMENU>(static_cast<intptr_t>(kSizes)), nullptr,
                                nullptr);
    if (made.vars) {
      for (uint16_t unit : {20531, 20532, 20533, 20534}) TableSetStringVar(made.vars, unit, "mm");
      // The request can live on the stack because SendMessage returns only after the window has
      // handled it.
      TableFillRequest request{nullptr, {}, 0};
      request.value.number = 10.0f;
      SendMessage(sizes, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
    }
    made.dialog = CWnd::FromHandle(host);
    return made;
  }();
  return w;
}

// Saves then loads one member; a failed exchange is the framework's
// exception, caught here as UpdateData would.
template <class F>
void Exchange(CWnd* dialog, F member) {
  // Saving has to come first: it reads the typed text into the variable, while loading writes the
  // variable back over that text. A failed save does not stop the load, which then runs with
  // whatever the variable holds.
  for (BOOL save : {TRUE, FALSE}) {
    CDataExchange dx(dialog, save);
    try {
      member(&dx);
    } catch (CUserException* e) {
      // The exception is thrown by pointer, so the catcher has to free it. Other exception types
      // are not caught and end the run.
      e->Delete();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = Setup();
  if (size < 1 || !w.drawing || !w.dialog) return 0;
  // The low four bits choose the member and bit 4 the reporting: 0x1C gives choice 12 with report
  // 1. The top three bits are ignored.
  const int choice = data[0] % 16;
  const int report = (data[0] >> 4) & 1;
  // The size check above keeps size - 1 from wrapping; a one-byte input gives an empty text.
  const std::string text(reinterpret_cast<const char*>(data + 1), std::min<size_t>(size - 1, 300));
  const std::string typed = text.c_str();  // up to the first zero, as a control keeps it
  HWND edit = GetDlgItem(w.dialog->m_hWnd, kEdit);
  SetWindowText(edit, typed.c_str());
  SetWindowText(GetDlgItem(w.dialog->m_hWnd, kScale), typed.c_str());
  SetWindowText(GetDlgItem(w.dialog->m_hWnd, kSizes), typed.c_str());
  // Fresh zeros for each input, so a result does not depend on the value an earlier input left.
  uint8_t byte = 0;
  int integer = 0;
  uint16_t word = 0;
  UINT unsigned_value = 0;
  float single = 0;
  double real = 0;
  CString scale;
  switch (choice) {
    case 0: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_Text(report, dx, kEdit, byte); }); break;
    case 1: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_Text(report, dx, kEdit, integer); }); break;
    case 2: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_Text(report, dx, kEdit, word); }); break;
    case 3: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_Text(report, dx, kEdit, unsigned_value); }); break;
    case 4: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_Text(report, dx, kEdit, single); }); break;
    case 5: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_Text(report, dx, kEdit, real); }); break;
    case 6: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_TextBlank(report, dx, kEdit, real); }); break;
    case 7:
      Exchange(w.dialog, [&](CDataExchange* dx) { DDX_TextLinear(report, dx, kEdit, real, w.drawing, HUGE_VAL, 0, 0); });
      break;
    case 8: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_TextAngular(report, dx, kEdit, real, w.drawing, 1); }); break;
    case 9: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_TextPaper(report, dx, kEdit, real, w.drawing, 0); }); break;
    case 10:
      Exchange(w.dialog, [&](CDataExchange* dx) { DDX_TextPaperWorld(report, dx, kEdit, real, w.drawing, 2.0, 0); });
      break;
    case 11: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_TextRadians(report, dx, kEdit, real); }); break;
    case 12:
      Exchange(w.dialog, [&](CDataExchange* dx) { DDX_CBScale(report, dx, kScale, scale, w.vars, &real); });
      // This combo was created without entries, so emptying it restores its first state.
      SendDlgItemMessage(w.dialog->m_hWnd, kScale, CB_RESETCONTENT, 0, 0);
      break;
    case 13: {
      HWND sizes = GetDlgItem(w.dialog->m_hWnd, kSizes);
      // The picker was filled in Setup and must keep those entries, so only the surplus goes. With
      // 12 entries before and 14 after, index 12 is deleted twice.
      const LRESULT before = SendMessage(sizes, CB_GETCOUNT, 0, 0);
      Exchange(w.dialog, [&](CDataExchange* dx) { DDX_CBFontSize(report, dx, kSizes, real); });
      while (SendMessage(sizes, CB_GETCOUNT, 0, 0) > before) SendMessage(sizes, CB_DELETESTRING, static_cast<WPARAM>(before), 0);
      break;
    }
    case 14:
      Exchange(w.dialog, [&](CDataExchange* dx) { DDX_TextVarNumeric(report, dx, kEdit, w.vars, 20540, 0, 100); });
      break;
    // Reached by choice 15 alone, since the remainder covers 0 to 15.
    default: Exchange(w.dialog, [&](CDataExchange* dx) { DDX_TextVarInt(report, dx, kEdit, w.vars, 20529, 0, 8); }); break;
  }
  // These records belong to the process, so they are dropped before the next input.
  qv::mfc::ClearRecordedAfxMessageBoxes();
  qv::win::ClearRecorded();
  return 0;
}
