// The drawing-file summary information exports of ATTRSHEET40: creating,
// filling, loading and saving the summary-information set of a native
// drawing file, and drawing its thumbnail (a metafile picture or a packed
// DIB) into a device context.  No function shows a message; failures come
// back as result codes (storage errors unchanged, else E_FAIL) or 0.
#pragma once

#include <cstdint>
#include <ctime>

#include "gdi/gdi.h"
#include "ole/storage.h"
#include "ole/summary_info.h"
#include "propsheet/propsheet.h"

// The set handle of the exports.
using SummaryInfoHandle = qv::ole::SummaryInfo*;

// The current local time, broken down.
ATTRSHEET_API void TimeStamp(struct tm* record);
// Stores the record's date and time (year + 1900, month + 1) under the id;
// 1 stored, 0 failed.
ATTRSHEET_API int32_t SetSumInfoDate(SummaryInfoHandle set, uint32_t id, const struct tm* record);
// Stores the text under the id (an empty text removes it); 1 or 0.
ATTRSHEET_API int32_t SetSumInfoString(SummaryInfoHandle set, uint32_t id, const char* text);
// Frees the set the address holds and makes a new one stamped with the
// creation time; 0, or E_FAIL (null address, no memory).
ATTRSHEET_API HRESULT CreateSummaryInfo(SummaryInfoHandle* set);
// Title, subject, author (also as the last author), keywords, comments,
// application name and revision number; empty texts remove their
// properties; the security property becomes 0.  Returns 0.
ATTRSHEET_API HRESULT SetSummaryInfoFields1(SummaryInfoHandle set, const char* title, const char* subject,
                                            const char* author, const char* keywords, const char* comments,
                                            const char* application, const char* revision);
// The thumbnail: clipboard data of the format made of the first `size`
// bytes of the global block; a null block with size 0 removes it.  0, or
// E_FAIL (a block that cannot be locked or is smaller than the size, a
// thumbnail property of another type).  The last value is not used.
ATTRSHEET_API HRESULT SetSummaryInfoThumbnail(SummaryInfoHandle set, uint32_t format, HGLOBAL picture, uint32_t size,
                                              int32_t unused);
// The summary stream of the storage read into the set: the stream's
// opening result, or E_FAIL (null set or storage, a bad stream).
ATTRSHEET_API HRESULT LoadSummaryInfo(IStorage* storage, SummaryInfoHandle set);
// The set written as the storage's summary stream (replacing one): the
// stream's creation result, or E_FAIL.
ATTRSHEET_API HRESULT SaveSummaryInfo(IStorage* storage, SummaryInfoHandle set);
// Opens the compound file read-only and loads its summary (making a set
// when *set is null).  On success the caller releases the storage and
// frees the set.  A file that does not open gives the storage's failure
// (the set untouched); a summary that does not load releases the storage
// and frees the set (both null) and gives the stream's failure or E_FAIL.
ATTRSHEET_API HRESULT GetFileSummaryInfo(const char* path, IStorage** storage, SummaryInfoHandle* set);

// Draws the thumbnail (format 3, a metafile picture, or 8, a packed DIB)
// fitted into the rectangle with its aspect kept; the picture is checked
// against the record's size first.  1 drawn, 0 not (nothing drawn).
ATTRSHEET_API int32_t DrawThumbnail(const qv::ole::SummaryThumbnail* thumbnail, HDC dc, const RECT* rect);
// The packed DIB stretched into the rectangle (aspect kept when asked):
// the drawing's result, 0 on bad input.
ATTRSHEET_API int32_t DrawDIB(const void* dib, HDC dc, const RECT* rect, int32_t keep_aspect);
// The metafile picture (16-bit or 32-bit layout) played into the
// rectangle: 1 drawn, 0 not.
ATTRSHEET_API int32_t DrawMetaFilePict(const void* picture, HDC dc, const RECT* rect, int32_t keep_aspect);
// Plays the record unless it realises a palette; returns 1.
ATTRSHEET_API int32_t MetaEnumProc(HDC dc, HANDLETABLE* table, METARECORD* record, int32_t objects, LPARAM data);
// A new screen-compatible bitmap of the size, white, with the picture
// drawn into it (aspect kept); null for a null picture or no bitmap.
ATTRSHEET_API HBITMAP CreateBitmapFromMetaFilePict(const void* picture, SIZE size);
