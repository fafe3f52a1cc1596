// Pinned system metrics, system colours and system parameters.
#include "win/metrics.h"

#include <array>
#include <cstring>

#include "win/message.h"
#include "win/system.h"

namespace {

// Answers queries for system metrics, colours and parameters from fixed tables copied into one
// process-wide state. The getters read that live copy, the setters change it, and a reset copies
// the tables in again, which undoes changes to metrics and colours alike. The work area is
// computed from the metrics, so overriding the screen size moves it too.
struct Metric {
  int index, value;
};
constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, 1920},   {SM_CYSCREEN, 1080},     {SM_CXVSCROLL, 16},    {SM_CYHSCROLL, 16},
    {SM_CYCAPTION, 19},    {SM_CXBORDER, 1},        {SM_CYBORDER, 1},      {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},    {SM_CYVTHUMB, 16},       {SM_CXHTHUMB, 16},     {SM_CXICON, 32},
    {SM_CYICON, 32},       {SM_CXCURSOR, 32},       {SM_CYCURSOR, 32},     {SM_CYMENU, 19},
    {SM_CXFULLSCREEN, 1920}, {SM_CYFULLSCREEN, 1061}, {SM_CYVSCROLL, 16},  {SM_CXHSCROLL, 16},
    {SM_SWAPBUTTON, 0},    {SM_CXMIN, 112},         {SM_CYMIN, 27},        {SM_CXSIZE, 18},
    {SM_CYSIZE, 18},       {SM_CXFRAME, 4},         {SM_CYFRAME, 4},       {SM_CXMINTRACK, 112},
    {SM_CYMINTRACK, 27},   {SM_CXDOUBLECLK, 4},     {SM_CYDOUBLECLK, 4},   {SM_CXICONSPACING, 75},
    {SM_CYICONSPACING, 75}, {SM_CMOUSEBUTTONS, 3},  {SM_CXEDGE, 2},        {SM_CYEDGE, 2},
    {SM_CXSMICON, 16},     {SM_CYSMICON, 16},       {SM_CXMAXIMIZED, 1928}, {SM_CYMAXIMIZED, 1088},
    {SM_CXDRAG, 4},        {SM_CYDRAG, 4},          {SM_CXVIRTUALSCREEN, 1920}, {SM_CYVIRTUALSCREEN, 1080},
    {SM_CMONITORS, 1},
};
// Array size and exclusive bound: indexes 0 to 99 are accepted. Reset stores table entries without
// checking them, so a metric numbered 100 or above needs this raised first.
constexpr int kMaxIndex = 100;

// Indexed directly by colour number, so the order matters. COLOR_MAX is itself a valid index,
// hence the + 1.
constexpr COLORREF kColours[COLOR_MAX + 1] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
};

struct State {
  std::array<int, kMaxIndex> value{};
  // Tells a listed metric whose value is 0, such as SM_SWAPBUTTON, from an index the table lacks.
  std::array<bool, kMaxIndex> known{};
  std::array<COLORREF, COLOR_MAX + 1> colour{};
  State() { Reset(); }
  void Reset() {
    value.fill(0);
    known.fill(false);
    for (const Metric& m : kMetrics) {
      value[static_cast<size_t>(m.index)] = m.value;
      known[static_cast<size_t>(m.index)] = true;
    }
    for (size_t i = 0; i < colour.size(); ++i) colour[i] = kColours[i];
  }
};
State& S() {
  static State s;
  return s;
}

// The icon-title font as a LOGFONTA lays it out (60 bytes).
struct IconTitleFont {
  LONG height, width, escapement, orientation, weight;
  BYTE italic, underline, strike_out, char_set, out_precision, clip_precision, quality, pitch_and_family;
  CHAR face[32];
};
static_assert(sizeof(IconTitleFont) == 60, "the layout of LOGFONTA");

}  // namespace

int GetSystemMetrics(int index) {
  // An index in range but not in the table also gives 0, because Reset zero-fills the array.
  if (index < 0 || index >= kMaxIndex) return 0;
  return S().value[static_cast<size_t>(index)];
}

DWORD GetSysColor(int index) {
  if (index < 0 || index > COLOR_MAX) return 0;
  return S().colour[static_cast<size_t>(index)];
}

BOOL SetSysColors(int count, const int* indexes, const COLORREF* colours) {
  if (count < 0 || (count > 0 && (!indexes || !colours))) return FALSE;
  // Indexes out of range are skipped while the rest still apply. The mask clears the top byte:
  // 0x02112233 is stored as 0x00112233.
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] <= COLOR_MAX) S().colour[static_cast<size_t>(indexes[i])] = colours[i] & 0xFFFFFF;
  // Sent after the whole loop, so a handler calling GetSysColor sees the complete new set.
  SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
    case SPI_GETICONTITLELOGFONT: {
      // A size of 0 is taken as unspecified; other mismatches leave the switch for the shared
      // error exit.
      if (param != 0 && param != sizeof(IconTitleFont)) break;
      IconTitleFont f{};
      // 8 * 96 / 72 is 10.67, rounded to 11; a negative height asks for character height, not cell
      // height.
      f.height = -11;  // 8 points at 96 pixels per inch
      f.weight = 400;
      f.char_set = 0;  // ANSI
      f.pitch_and_family = 0;
      std::strcpy(f.face, "Tahoma");
      std::memcpy(data, &f, sizeof f);
      return TRUE;
    }
    case SPI_GETWORKAREA: {
      RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      std::memcpy(data, &r, sizeof r);
      return TRUE;
    }
    default: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

namespace qv::win {

int SetSystemMetric(int index, int value) {
  // Metrics outside the table cannot be overridden. The 0 returned then looks the same as an old
  // value of 0.
  if (index < 0 || index >= kMaxIndex || !S().known[static_cast<size_t>(index)]) return 0;
  int old = S().value[static_cast<size_t>(index)];
  S().value[static_cast<size_t>(index)] = value;
  return old;
}

void ResetSystemMetrics() { S().Reset(); }

}  // namespace qv::win
