// The test kind "QVTestBox": one property of its own, "BoxWidth" (a real
// kept in the graphic's pen width), and two pages that its GetPropPage
// adds to a graphic property sheet once each.  Its regeneration only
// counts the calls (testBoxRegenCount).
#pragma once

#include "modlx40.h"

namespace qvsheetkind {

constexpr const char* kKindName = "QVTestBox";
constexpr UINT kBoxPage = 29950, kPickerPage = 29951;

// Adds the kind's pages to the sheet unless it has them; the box page.
void* AddPages(GraphicRecord* graphic, void* sheet);
// The item counts of the picker page's layer and colour pickers when the
// page's WM_INITDIALOG began (-1 before the page was made).
void PickerCountsAtInit(int32_t* layers, int32_t* colours);

}  // namespace qvsheetkind
