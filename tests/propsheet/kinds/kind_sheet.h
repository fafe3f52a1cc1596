// The host's sheet road over graphics of the curve, double-line and point
// kinds: one application object for the program (made before the first
// engine application, so that the plug-ins start with their pages), the
// kinds' graphics, their properties by name, their generated children,
// and the kind pages of a running sheet.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host_sheet.h"
#include "mfc/app.h"
#include "propsheet/pickers.h"

namespace kindsheet {

constexpr UINT kCurvePage = 10010, kDoubleLinePage = 10020, kPointPage = 10040;

inline CWinApp& TheApp() {
  static CWinApp app("KindPages");
  return app;
}

struct Pt {
  double x, y;
};

class KindSheetTest : public sheettest::HostSheetTest {
 protected:
  void SetUp() override {
    TheApp();
    HostSheetTest::SetUp();
    curve = RegenMethodFromName(app, "QVW30CURVE");
    dline = RegenMethodFromName(app, "QVW25DblLine");
    point = RegenMethodFromName(app, "QVW30POINT");
    ASSERT_NE(curve, 0);
    ASSERT_NE(dline, 0);
    ASSERT_NE(point, 0);
  }

  // A selected graphic of the kind along the points (the first pen up).
  GraphicRecord* AddKind(int32_t method, const std::vector<Pt>& points, bool selected = true) {
    GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    EXPECT_NE(g, nullptr);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (size_t i = 0; i < points.size(); ++i) {
      VertexSet(v, points[i].x, points[i].y, 0);
      prVertexSetFlags(v, i == 0 ? 0xF2 : 0xF3);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    GraphicAdd(root, g);
    if (selected) GraphicSetSelected(g, 1);
    return g;
  }
  GraphicRecord* AddCurve() { return AddKind(curve, {{0, 0}, {10, 5}, {20, -5}, {30, 0}}); }
  GraphicRecord* AddDoubleLine() { return AddKind(dline, {{0, 10}, {0, 0}, {20, 0}}); }
  GraphicRecord* AddPoint() { return AddKind(point, {{5, 5}}); }

  // Properties by name: the kinds' own ("$..."; reals for the widths and
  // sizes, else words) and "PenColor".
  static VARTYPE TypeOf(const std::string& name) {
    if (name == "$DLINEWID" || name == "$POINTSIZE") return VT_R8;
    if (name == "PenColor") return VT_I4;
    return VT_UI2;
  }
  static int32_t IdOf(GraphicRecord* g, const char* name) {
    char* names[1] = {const_cast<char*>(name)};
    int32_t id = -1;
    EXPECT_NE(GraphicGetIDsOfNames(g, names, 1, 0, &id), 0) << name;
    return id;
  }
  static double Get(GraphicRecord* g, const char* name) {
    const int32_t id = IdOf(g, name);
    switch (TypeOf(name)) {
      case VT_R8: {
        double v = 0;
        GraphicGetPropertyEx(g, id, 0, VT_R8, &v);
        return v;
      }
      case VT_I4: {
        int32_t v = 0;
        GraphicGetPropertyEx(g, id, 0, VT_I4, &v);
        return v;
      }
      default: {
        uint16_t v = 0;
        GraphicGetPropertyEx(g, id, 0, VT_UI2, &v);
        return v;
      }
    }
  }
  static void Set(GraphicRecord* g, const char* name, double value) {
    const int32_t id = IdOf(g, name);
    switch (TypeOf(name)) {
      case VT_R8:
        GraphicSetProperty(g, id, VT_R8, &value);
        break;
      case VT_I4: {
        int32_t v = static_cast<int32_t>(value);
        GraphicSetProperty(g, id, VT_I4, &v);
        break;
      }
      default: {
        uint16_t v = static_cast<uint16_t>(value);
        GraphicSetProperty(g, id, VT_UI2, &v);
      }
    }
  }

  // The generated children after a regeneration, as text: kind, closed,
  // brush, pen colour and every vertex with its pen-down flag.
  std::vector<std::string> Generated(GraphicRecord* g) {
    RegenMethodRegen(app, GraphicGetRegenMethod(g) & 0xFFFF, g);
    std::vector<std::string> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED); c; c = GraphicNext(g, &it, 0, GRAPHIC_GENERATED)) {
      char head[96];
      std::snprintf(head, sizeof head, "kind %d closed %d brush %d pen %d:", GraphicGetKind(c), GraphicGetClosed(c),
                    GraphicGetBrushStyle(c), GraphicGetPenColor(c));
      std::string line = head;
      uintptr_t vi = 0;
      for (VertexRecord* v = GraphicVertexFirst(c, &vi, 0, 0); v; v = GraphicVertexNext(c, &vi, 0, 0)) {
        char point_text[80];
        std::snprintf(point_text, sizeof point_text, " %.6g,%.6g%s", VertexGetX(v), VertexGetY(v),
                      (VertexGetFlags(v) & VERTEX_PEN_DOWN) ? "" : "u");
        line += point_text;
      }
      out.push_back(line);
    }
    return out;
  }

  // Helpers over a running sheet.
 public:
  // The kind page of a running sheet, made active.
  static CGraphicPropertyPage* ActivePage(CGraphicPropertySheet* sheet, UINT id) {
    auto* page = static_cast<CGraphicPropertyPage*>(sheet->FindPage(id));
    if (!page || !sheet->SetActivePage(page)) return nullptr;
    return page;
  }
  static void Click(CWnd* page, int id) { SendDlgItemMessage(page->m_hWnd, id, BM_CLICK, 0, 0); }
  static LRESULT CheckOf(CWnd* page, int id) { return SendDlgItemMessage(page->m_hWnd, id, BM_GETCHECK, 0, 0); }
  static bool Enabled(CWnd* page, int id) { return IsWindowEnabled(GetDlgItem(page->m_hWnd, id)) != 0; }
  static void Type(CWnd* page, int id, const char* text) { SetDlgItemText(page->m_hWnd, id, text); }
  // The picker item of a colour key chosen as a click does; false when
  // the picker has no such item.
  static bool ChooseKey(CWnd* page, int id, uint32_t key) {
    auto* picker = dynamic_cast<CComboControl*>(CWnd::FromHandlePermanent(GetDlgItem(page->m_hWnd, id)));
    const int item = picker ? picker->FindItem(key) : -1;
    if (item < 0) return false;
    SendDlgItemMessage(page->m_hWnd, id, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    Notify(page, id, CBN_SELCHANGE);
    return true;
  }
  // The key of the picker's selected item (its text's leading hex digits),
  // -1 without a selection.
  static int64_t SelectedKey(CWnd* page, int id) {
    HWND combo = GetDlgItem(page->m_hWnd, id);
    const LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return -1;
    char text[256] = "";
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return static_cast<int64_t>(std::strtoul(text, nullptr, 16));
  }
  // Presses the sheet's own OK button.
  static void PressOk(HWND sheet) { SendMessage(sheet, WM_COMMAND, IDOK, 0); }

 protected:

  int32_t curve = 0, dline = 0, point = 0;
};

}  // namespace kindsheet
