// The summary-information property set of compound files (title, author,
// keywords, creation time, thumbnail ...): a set held in memory with typed
// properties, and its read and write as the standard property-set stream
// "\005SummaryInformation" (one section, code page 1252 strings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ole/storage.h"
#include "ole/types.h"

namespace qv::ole {

// {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
extern const GUID kSummaryInformationFormat;
// The stream's name: the character 5, then "SummaryInformation".
extern const OLECHAR kSummaryInformationStream[];

// Property ids of the summary-information section.
enum SummaryPropertyId : uint32_t {
  kSummaryCodePage = 1,
  kSummaryTitle = 2,
  kSummarySubject = 3,
  kSummaryAuthor = 4,
  kSummaryKeywords = 5,
  kSummaryComments = 6,
  kSummaryTemplate = 7,
  kSummaryLastAuthor = 8,
  kSummaryRevision = 9,
  kSummaryEditTime = 10,
  kSummaryLastPrinted = 11,
  kSummaryCreated = 12,
  kSummaryLastSaved = 13,
  kSummaryPageCount = 14,
  kSummaryWordCount = 15,
  kSummaryCharCount = 16,
  kSummaryThumbnail = 17,
  kSummaryApplication = 18,
  kSummarySecurity = 19,
};

// A summary-information set.  Made with NewSummaryInfo, freed with
// FreeSummaryInfo; not shared between threads.
struct SummaryInfo;

// The stored clipboard data of a thumbnail as the drawing code reads it:
// the picture's byte size, the format marker (-1 for a Windows clipboard
// format), the clipboard format (its first byte is the format number) and
// the picture bytes.  The pointers point into the set and stay valid until
// the set changes or is freed.
struct SummaryThumbnail {
  uint32_t size = 0;
  int32_t marker = 0;
  const uint8_t* format = nullptr;
  const uint8_t* data = nullptr;
};

// An empty set (null when there is no memory).
SummaryInfo* NewSummaryInfo();
// Frees the set and clears the handle; a null handle is fine.
void FreeSummaryInfo(SummaryInfo** set);
// Removes every property.
void ClearSummaryInfo(SummaryInfo* set);
// The number of properties the set holds.
size_t SummaryPropertyCount(const SummaryInfo* set);
bool SummaryHasProperty(const SummaryInfo* set, uint32_t id);
// Removes the property; false when the set had none of that id.
bool RemoveSummaryProperty(SummaryInfo* set, uint32_t id);

// Setters: false for a null set, an id below 2 (the code page is the set's
// own) or an id of 0x80000000 and above.  A null or empty text removes the
// property.  Texts are code page 1252 bytes.
bool SetSummaryString(SummaryInfo* set, uint32_t id, const char* text);
bool SetSummaryInt32(SummaryInfo* set, uint32_t id, int32_t value);
bool SetSummaryFileTime(SummaryInfo* set, uint32_t id, FILETIME time);
// Local calendar fields (year as 2026, month 1 to 12) stored as the file
// time of that moment (UTC, as file times are); false for fields that name
// no time.
bool SetSummaryDate(SummaryInfo* set, uint32_t id, int year, int month, int day, int hour, int minute,
                    int second);
// Clipboard data: the marker, the 32-bit clipboard format and a copy of
// the bytes.  E_FAIL when an existing property of the id has another type
// or the data is too large; E_INVALIDARG for a null set or null bytes
// with a size.
HRESULT SetSummaryClipboard(SummaryInfo* set, uint32_t id, int32_t marker, uint32_t format, const void* bytes,
                            size_t size);

// Getters: false when the set has no property of the id or it has another
// type.
bool GetSummaryString(const SummaryInfo* set, uint32_t id, std::string* text);
bool GetSummaryInt32(const SummaryInfo* set, uint32_t id, int32_t* value);
bool GetSummaryFileTime(const SummaryInfo* set, uint32_t id, FILETIME* time);
bool GetSummaryThumbnail(const SummaryInfo* set, SummaryThumbnail* thumbnail);

// Reads the set from the stream (from its start): S_OK, E_FAIL for bytes
// that are no summary-information stream (a wrong header, a section past
// the stream, counts, offsets or lengths out of range, a property of an
// unknown type or of another type than its id has), or the stream's own
// failure.  The set is left unchanged on failure.  Texts stored under
// another code page (65001, 1200, ...) are converted to code page 1252.
HRESULT ReadSummaryInfo(IStream* stream, SummaryInfo* set);
// Writes the set to the stream at its position: S_OK or the stream's
// failure (E_FAIL for a short write).
HRESULT WriteSummaryInfo(IStream* stream, const SummaryInfo* set);
// The same over bytes held in memory.
HRESULT ReadSummaryInfoBytes(const uint8_t* bytes, size_t size, SummaryInfo* set);
bool WriteSummaryInfoBytes(const SummaryInfo* set, std::string* bytes);

}  // namespace qv::ole
