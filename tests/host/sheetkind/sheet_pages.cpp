// The test kind's pages.  The box page edits the kind's "BoxWidth" and the
// graphic's "Info" (each through DDP_Text, then the framework's DDX_Text)
// and previews a line of the kind in the typed width; the picker page only notes how
// many items its pickers held when its WM_INITDIALOG began.  Neither has a
// run-time class of its own.
#include <cstdlib>

#include "propsheet/graphic_sheet.h"
#include "sheet_kind.h"

namespace qvsheetkind {

namespace {

int32_t g_layers_at_init = -1, g_colours_at_init = -1;

class CBoxPage : public CGraphicPropertyPage {
 public:
  CBoxPage() : CGraphicPropertyPage(kBoxPage, 0) {}

  GraphicRecord* CreatePreviewGraphic() override {
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    GraphicRecord* line = GraphicNewEx(sheet ? sheet->GetApp() : nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (!line) return nullptr;
    VertexRecord* v = VertexNewEx(0, 0, 0);
    if (v) {
      GraphicVertexAdd(line, v);
      VertexSet(v, 10, 10, 0);
      prVertexSetFlags(v, VertexGetFlags(v) | VERTEX_PEN_DOWN);
      GraphicVertexAdd(line, v);
      VertexDispose(&v);
    }
    // The sample is of this kind: the preview regenerates it before drawing.
    if (AppRecord* app = sheet ? sheet->GetApp() : nullptr) GraphicSetRegenMethod(line, RegenMethodFromName(app, kKindName));
    return line;
  }
  void SetPreviewProperties(BOOL) override {
    if (!m_hWnd) return;
    char text[64] = {};
    ::GetDlgItemText(m_hWnd, 10, text, sizeof text);
    char* end = nullptr;
    const double width = std::strtod(text, &end);
    if (end != text) SetPropText("PenWidth", width, 1);
  }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDP_Text(dx, 10, m_width, "BoxWidth");
    DDX_Text(dx, 10, m_width);
    DDP_Text(dx, 11, m_info, "Info");
    DDX_Text(dx, 11, m_info);
    DDP_PostProcessing(dx);
  }

 private:
  double m_width = 0;
  CString m_info;
};

class CPickerPage : public CGraphicPropertyPage {
 public:
  CPickerPage() : CGraphicPropertyPage(kPickerPage, 0) {}
  BOOL OnInitDialog() override {
    g_layers_at_init = static_cast<int32_t>(::SendDlgItemMessage(m_hWnd, 32008, CB_GETCOUNT, 0, 0));
    g_colours_at_init = static_cast<int32_t>(::SendDlgItemMessage(m_hWnd, 32005, CB_GETCOUNT, 0, 0));
    return CGraphicPropertyPage::OnInitDialog();
  }

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDP_PostProcessing(dx); }
};

}  // namespace

void* AddPages(GraphicRecord*, void* sheet_pointer) {
  auto* sheet = static_cast<CGraphicPropertySheet*>(sheet_pointer);
  if (!sheet) return nullptr;
  if (!sheet->FindPage(kBoxPage)) sheet->SheetAddPage(new CBoxPage);
  if (!sheet->FindPage(kPickerPage)) sheet->SheetAddPage(new CPickerPage);
  return sheet->FindPage(kBoxPage);
}

void PickerCountsAtInit(int32_t* layers, int32_t* colours) {
  if (layers) *layers = g_layers_at_init;
  if (colours) *colours = g_colours_at_init;
}

}  // namespace qvsheetkind
