// The printing stand-in: the default printer through PrintDlg without a
// dialog (PD_RETURNDEFAULT, with PD_RETURNIC or PD_RETURNDC for a device
// context), its device mode and device names in moveable global memory, and
// DeviceCapabilities for the papers a printer offers.
//
// The printers come from a printers file of our own (outside input, read
// afresh on every call): "printers.ini" of the settings folder unless
// qv::gdi::SetPrintersFile names another.  No file, or a file without a
// printer, means no default printer.  Format, one item a line ('#' or ';'
// starts a comment line; blanks around names and values are dropped):
//
//   [Printer name]                 a printer (at most 31 bytes of name)
//   port = LPT1:                   its port (default "LPT1:")
//   default = 1                    the default printer (else the first one)
//   paper = 9                      the device mode's paper id (1 .. 32767)
//   orientation = landscape        or portrait (the default)
//   size = 9, 2100, 2970           a paper it offers: id, width, length in
//                                  tenths of a millimetre (1 .. 32767 each)
//
// A malformed line, or one with a value out of range, is skipped; the
// device mode's paper width and length are those of its paper's size line,
// else the first size line's.  Not thread-safe (user-interface thread).
#pragma once

#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "win/memory.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// Device mode fields (dmFields).
#define DM_ORIENTATION 0x00000001u
#define DM_PAPERSIZE 0x00000002u
#define DM_PAPERLENGTH 0x00000004u
#define DM_PAPERWIDTH 0x00000008u

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMPAPER_USER 256

struct DEVMODEA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;  // tenths of a millimetre
  int16_t dmPaperWidth;
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
  int16_t dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
static_assert(sizeof(DEVMODEA) == 124, "DEVMODEA keeps its Win32 size");

// Offsets in characters from the block's start to three texts.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
#define DN_DEFAULTPRN 0x0001

#define PD_RETURNDC 0x00000100u
#define PD_RETURNIC 0x00000200u
#define PD_RETURNDEFAULT 0x00000400u

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  void* lpfnPrintHook;
  void* lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};

// Without PD_RETURNDEFAULT no dialog can be shown here: FALSE.  With it:
// FALSE when there is no default printer (or hDevMode / hDevNames are not
// null on entry); else TRUE with new moveable blocks in hDevMode and
// hDevNames (the caller frees them) and, with PD_RETURNIC or PD_RETURNDC,
// a device context of the printer in hDC (the caller deletes it; the
// information context is one without a page, which draws nothing).
BOOL PrintDlgA(PRINTDLGA* dialog);
#define PrintDlg PrintDlgA

#define DC_PAPERS 2
#define DC_PAPERSIZE 3

// DC_PAPERS: the paper ids the named printer offers (WORDs); DC_PAPERSIZE:
// their sizes in tenths of a millimetre (POINTs, x the width).  With a null
// output the count; -1 for an unknown printer or capability.  The port is
// not compared; the device mode is not read.
int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output, const DEVMODEA* devmode);
#define DeviceCapabilities DeviceCapabilitiesA

namespace qv::gdi {

// The printers file read from now on (empty: printers.ini of the settings
// folder).
void SetPrintersFile(const std::string& path);
std::string PrintersFile();

struct PrinterPaper {
  int id = 0;
  int width = 0;   // tenths of a millimetre
  int length = 0;
};
struct PrinterEntry {
  std::string name;
  std::string port = "LPT1:";
  bool is_default = false;
  int paper = 0;  // 0: none given
  bool landscape = false;
  std::vector<PrinterPaper> papers;
};
// The printers of a printers file's text, in file order (the parser behind
// PrintDlg and DeviceCapabilities).
std::vector<PrinterEntry> ParsePrinters(const std::string& text);

}  // namespace qv::gdi
