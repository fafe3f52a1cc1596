// The headless side of the GDI layer: the pixel buffers of platform/win's
// windows, recording DCs for tests, device capabilities that tests set, a
// log of object creation and deletion, and PNG output of pixel buffers.
#pragma once

#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace qv::gdi {

// The screen that GetDC(0) stands for is GetSystemMetrics' SM_CXSCREEN by
// SM_CYSCREEN (win/metrics.h); it has no pixels of its own: output on the
// screen DC succeeds and draws nothing.
// Pixels per inch every display DC reports unless a test sets another.
constexpr int32_t kDefaultDpi = 96;
// The largest bitmap side and pixel count accepted; larger requests fail.
constexpr int32_t kMaxBitmapSide = 32767;
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;

// Every window of platform/win has a client-area pixel buffer here, white
// when made and when resized (a client area larger than the largest bitmap
// gets an empty buffer).  These are shorthands for the window calls:
// a visible, borderless popup window at (0, 0) whose client area is the
// given size, with nothing to paint yet (0 by 0 and oversized windows are
// refused with a null handle) ...
HWND NewWindow(int32_t width, int32_t height);
// ... DestroyWindow, IsWindow ...
BOOL DisposeWindow(HWND window);
BOOL IsHeadlessWindow(HWND window);
// ... SetWindowPos to a new size (the buffer is cleared to white and all
// of it is to be painted) ...
BOOL ResizeWindow(HWND window, int32_t width, int32_t height);
// ... GetClientRect: (0, 0, width, height) ...
BOOL WindowClientRect(HWND window, RECT* out);
// ... and whether the window's update region is to be erased first.
BOOL WindowUpdateErase(HWND window);

// Logging.  A recording DC or a recording window's DC logs each call made
// on it as one line: the call's name and its arguments, objects by their
// names ("BLACK_PEN", "pen#12"), colours as RGB(r,g,b), points as (x,y),
// raster codes in hex.  The plain readers of drawing state (GetROP2,
// GetBkColor, GetMapMode, GetCurrentObject, GetWindowExtEx ...) are not
// logged; GetDeviceCaps, GetClipBox, GetPixel and the conversions are.
// The DC still works and answers queries like any other.
//
// A recording DC: a memory DC with a colour bitmap of the given size (at
// least 1 by 1) selected and a log of its own.
HDC CreateRecordingDC(int32_t width, int32_t height);
// The log of a recording DC (or of a window DC of a recording window).
const std::vector<std::string>& RecordedCalls(HDC dc);
void ClearRecordedCalls(HDC dc);
// Makes the window's DCs log into the window's log, which also gets a line
// "GetDC" and "ReleaseDC" for each DC handed out and given back.
BOOL SetWindowRecording(HWND window, BOOL on);
const std::vector<std::string>& WindowRecordedCalls(HWND window);
void ClearWindowRecordedCalls(HWND window);

// The name of an object as logs show it ("" for an unknown handle).
std::string ObjectName(HGDIOBJ object);
// While set, every object creation and DeleteObject call appends a line to
// the given log ("CreatePen 0 1 RGB(0,0,0) -> pen#5", "DeleteObject pen#5";
// fonts with face, height, width and escapement: "CreateFontIndirect Arial
// 20 0 0 -> font#6").
void SetObjectLog(std::vector<std::string>* log);
// GDI objects alive (created and not yet freed), stock objects excluded.
int64_t LiveObjectCount();
BOOL IsStockObject(HGDIOBJ object);

// Device capabilities.  A value set on a DC overrides what it reports; a
// value set on a window (0 = the screen) is taken over by every DC got from
// it and by the memory DCs made compatible with those.
BOOL SetDeviceCaps(HDC dc, int index, int value);
BOOL SetWindowDeviceCaps(HWND window, int index, int value);
void ClearScreenDeviceCaps();

// The pixels of a DC's surface (its window's buffer or its selected bitmap)
// as 0x00RRGGBB values, row by row; empty for the screen DC.
std::vector<uint32_t> CopyPixels(HDC dc, int32_t* width = nullptr, int32_t* height = nullptr);
std::vector<uint32_t> CopyWindowPixels(HWND window, int32_t* width = nullptr,
                                       int32_t* height = nullptr);
// Writes a PNG picture of the DC's surface, of a window or of a bitmap.
BOOL SavePng(HDC dc, const std::string& path);
BOOL SaveWindowPng(HWND window, const std::string& path);
BOOL SaveBitmapPng(HBITMAP bitmap, const std::string& path);
// A picture of a window as a screen would show it: its whole window
// rectangle with the frame (border, dialog frame, caption with its text,
// client edges, the window's own scroll bars) drawn in the system colours,
// its client pixels, and its visible children on top, bottom of the
// z-order first (group boxes, which paint only their frame and label,
// beneath their siblings), each clipped to its parent's client area.  Windows with
// a pending update region are painted first (UpdateWindow).
std::vector<uint32_t> CopyWindowTreePixels(HWND window, int32_t* width = nullptr, int32_t* height = nullptr);
BOOL SaveWindowTreePng(HWND window, const std::string& path);
// Reads a PNG file as 0x00RRGGBB values row by row (alpha dropped); empty
// when the file cannot be read.
std::vector<uint32_t> ReadPng(const std::string& path, int32_t* width = nullptr,
                              int32_t* height = nullptr);

// A printer DC writing its pages into a PDF file: pages of the given size
// in device pixels at the given resolution (both axes).
HDC CreatePdfPrinterDC(const std::string& pdf_path, int32_t width, int32_t height, int32_t dpi);
// The pages a printer DC has written so far.
int32_t PrinterPagesWritten(HDC dc);

}  // namespace qv::gdi
