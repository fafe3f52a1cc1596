// The items of list boxes and combo boxes: strings with their data, kept
// sorted or in order, the case-folded searches that start after an item and
// wrap round, and the owner-draw messages for the parent.
#pragma once

#include <string>
#include <vector>

#include "ctl_internal.h"

namespace qv::win::ctl {

struct Item {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
  UINT height = kLineHeight;
};

struct Items {
  std::vector<Item> items;
  bool sorted = false;
  bool strings = true;  // false for owner-drawn items without strings: lParam is the data

  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(intptr_t i) const { return i >= 0 && i < Count(); }
  // Adds at the sorted place or at the end; answers the index.
  int Add(LPARAM l);
  // Inserts at the index (-1 for the end); LB_ERR for a bad one.
  int Insert(intptr_t at, LPARAM l);
  // Searches from the item after `start` (-1 for the first), wrapping round.
  int Find(intptr_t start, const char* text, bool exact) const;
  // Copies the text (or the data) out; answers the length.
  LRESULT GetText(intptr_t i, char* out) const;
  LRESULT TextLength(intptr_t i) const;
};

// A DC on the window for drawing outside WM_PAINT (null without a surface).
HDC ControlDC(HWND h);
void ReleaseControlDC(HWND h, HDC dc);

// WM_MEASUREITEM for an item (-1 for a combo's face); answers the height.
UINT MeasureItem(HWND h, UINT type, int item, ULONG_PTR data, UINT height);
// WM_DRAWITEM for one item.
void DrawItem(HWND h, HDC dc, UINT type, int item, UINT action, UINT state, const RECT& rect, ULONG_PTR data);
// WM_DELETEITEM for one item.
void DeleteItem(HWND h, UINT type, int item, ULONG_PTR data);

}  // namespace qv::win::ctl
