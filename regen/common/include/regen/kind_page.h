// What the property pages of the regen kinds share: the GetPropPage road
// (the sheet, reading the graphic's values by name, merging them into the
// kind's page or adding a new one), exchanges run inside a refresh, the
// three-state box that a click never leaves undecided, and the pieces of
// the preview samples (paths, pen-up extents points, filled squares).
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "mfc/exceptions.h"
#include "modlx40.h"
#include "propsheet/exchange.h"
#include "propsheet/graphic_sheet.h"

namespace qv::regen {

// The sheet a GetPropPage export was given; null without one or when no
// application object existed when the plug-in started (no pages then).
CGraphicPropertySheet* PageSheet(void* sheet);

// A property of the graphic read by name as the type (VT_UI2 into a
// uint16_t, VT_R8 into a double); false when the graphic's kind lacks it
// (the value is then left as it was).
bool ReadProperty(GraphicRecord* graphic, const char* name, VARTYPE type, void* value);

// A value merged into a page value: the no-value marker where they differ
// (reals under the engine's tolerant comparison).
inline void MergeValue(uint16_t& page, uint16_t value) {
  if (page != value) page = 0xFFFF;
}
inline void MergeValue(double& page, double value) {
  if (DoubleVsDouble(&page, &value) != 0) page = HUGE_VAL;
}

// The GetPropPage road of a kind: the page made from `template_id` takes
// the graphic's values merged in (Page::Merge), else a new page takes them
// (Page::Take) and is added to the sheet.  The page, or null without a
// sheet or an application at start-up.
template <class Page, class Values>
void* FindOrAddPage(void* sheet_pointer, UINT template_id, const Values& values) {
  CGraphicPropertySheet* sheet = PageSheet(sheet_pointer);
  if (!sheet) return nullptr;
  if (auto* page = dynamic_cast<Page*>(sheet->FindPage(template_id))) {
    page->Merge(values);
    return page;
  }
  auto* page = new Page;
  page->Take(values);
  sheet->SheetAddPage(page);
  return page;
}

// Runs an exchange step of a refresh; false when it failed the exchange.
template <class F>
bool Guarded(F step) {
  try {
    step();
    return true;
  } catch (CUserException* e) {
    e->Delete();
    return false;
  }
}

// Whether a refresh takes the control: a full one, or the control changed.
inline bool Refreshes(CGraphicPropertyPage* page, BOOL all, int id) { return all || page->GetControlStatus(id) != 0; }

// A three-state box read by a refresh: a definite state is remembered and
// written; the third state in a refresh of that one control becomes the
// opposite of the state remembered (set on the box, remembered, written);
// in a full refresh it writes nothing.  The state to write, -1 for none.
int DefiniteState(CGraphicPropertyPage* page, int id, BOOL all, uint16_t* remembered);

// Reads a check box or radio group quietly; 0xFFFF for the third state or
// no button.
uint16_t ReadCheck(CGraphicPropertyPage* page, int id);
uint16_t ReadRadio(CGraphicPropertyPage* page, int id);

// One control's refresh onto the samples, when the refresh takes it
// (Refreshes): a radio group's index or a check box's state written by
// name with the preview flag.  The value written; 0xFFFF when the control
// was not refreshed or had no value (nothing written then).
uint16_t RefreshRadio(CGraphicPropertyPage* page, BOOL all, int id, const char* name);
uint16_t RefreshCheck(CGraphicPropertyPage* page, BOOL all, int id, const char* name);
// The same for a three-state box, through DefiniteState.
void RefreshThreeState(CGraphicPropertyPage* page, BOOL all, int id, const char* name, uint16_t* remembered);

// Enables or disables a control of the page.
void EnableControl(CWnd* page, int id, bool on);

// One point of a sample path.
struct SamplePoint {
  double x, y;
  bool pen_down;
};
// A new vertex graphic of the application along the points, of the regen
// kind `method` (0 for none).
GraphicRecord* NewSamplePath(AppRecord* app, int32_t method, std::initializer_list<SamplePoint> points);
// The application of the page's sheet (null without one).
AppRecord* SheetApp(CGraphicPropertyPage* page);
// A sample of the named kind in the sheet's application along the points,
// marked for regeneration (a plain path when the kind is unknown).
GraphicRecord* NewKindSample(AppRecord* app, const char* kind, std::initializer_list<SamplePoint> points);
// Adds to `parent` a child of pen-up points that only widens the extents.
void AddExtentsPoints(AppRecord* app, GraphicRecord* parent, std::initializer_list<SamplePoint> points);
// Adds to `parent` a closed square of side `side` centred on (x, y), filled
// solid in the colour (its pen the same colour).
void AddFilledSquare(AppRecord* app, GraphicRecord* parent, double x, double y, double side, int32_t colour);

// The colour a sample of the selection is drawn in: the selection's
// "PenColor", the no-value marker taken as 0.
int32_t SelectionPenColour(CGraphicPropertyPage* page);
// A page's activation that gives its sample the selection's pen colour
// after the base's: the base's answer.
BOOL ActivateInSelectionColour(CGraphicPropertyPage* page, BOOL active);

}  // namespace qv::regen
