// CMySpinButtonCtrl: a spin button that steps the angle in its buddy edit
// in the active drawing's angle format without losing the format.
#include <cctype>
#include <string>

#include "modlx40.h"
#include "profile_values.h"
#include "propsheet/controls.h"

namespace {

// A press on the spin button changes the buddy edit's text by one of two routes. Text that reads
// as an angle in the drawing's angular system is cut down to its degrees while the base handling
// runs, then put together again. Other text is stepped as it stands and rewritten through the
// drawing's standard angle conversion.
constexpr int kAngleChars = 63;

// The buffer has one character more than the reported length for the terminator; the result is
// then cut to the count really copied.
std::string WindowText(HWND window) {
  const int length = ::GetWindowTextLength(window);
  std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
  const int got = ::GetWindowText(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

bool IsPrefixChar(char c) { return c == ' ' || std::isalpha(static_cast<unsigned char>(c)); }

}  // namespace

IMPLEMENT_DYNCREATE(CMySpinButtonCtrl, CSpinButtonCtrl)

BEGIN_MESSAGE_MAP(CMySpinButtonCtrl, CSpinButtonCtrl)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
END_MESSAGE_MAP()

CMySpinButtonCtrl::CMySpinButtonCtrl() = default;
CMySpinButtonCtrl::~CMySpinButtonCtrl() = default;

LRESULT CMySpinButtonCtrl::OnLButtonDown(WPARAM, LPARAM) {
  DrawingRecord* drawing = AppGetActiveDrawing(AppGetCurrentApp());
  CWnd* buddy_object = GetBuddy();
  HWND buddy = buddy_object ? buddy_object->m_hWnd : nullptr;
  // Without a buddy the click is not handled at all.
  if (!buddy) return 0;
  const std::string text = WindowText(buddy);
  TableRecord* variables = qv::propsheet::DrawingVariables(drawing);
  const int16_t system = UnitsGetAngularSystem(variables);
  const int16_t direction = UnitsGetAngularDirection(variables);
  double value = 0, factor = 0;
  char* end = nullptr;
  if (AngularTextToUnit(static_cast<uint16_t>(system), text.c_str(), &value, &factor, &end, direction)) {
    // Bearing letters before the degrees, the degrees, and the rest.
    size_t p = 0;
    while (p < text.size() && IsPrefixChar(text[p])) ++p;
    // The character at p joins the number unchecked, so a sign stays with its digits: "N 45d30' E"
    // splits into "N ", "45" and "d30' E", and "-45.5" into "-45" and ".5".
    size_t n = p < text.size() ? p + 1 : p;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
    const std::string prefix = text.substr(0, p), number = text.substr(p, n - p), rest = text.substr(n);
    ::SetWindowText(buddy, number.c_str());
    const LRESULT result = Default();
    ::SetWindowText(buddy, (prefix + WindowText(buddy) + rest).c_str());
    return result;
  }
  const LRESULT result = Default();
  double radians = 0;
  char angle[kAngleChars + 1] = "";
  // When either conversion fails, the edit keeps the text the base handling left.
  if (DrawingStdTextToAngle(drawing, WindowText(buddy).c_str(), &radians, 0) &&
      DrawingStdAngleToText(drawing, radians, angle, sizeof angle, 0) > 0)
    ::SetWindowText(buddy, angle);
  return result;
}
