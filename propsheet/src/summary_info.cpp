// The summary-information exports: the time stamp, the setters, the set's
// creation and filling, and its load and save through a drawing file's
// storage.
#include <ctime>
#include <string>

#include "propsheet/summary.h"
#include "win/memory.h"

using namespace qv::ole;

// Fills the caller's record with local time, not UTC, so the fields follow the time zone of the
// process.
ATTRSHEET_API void TimeStamp(struct tm* record) {
  if (!record) return;
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, record);
}

ATTRSHEET_API int32_t SetSumInfoDate(SummaryInfoHandle set, uint32_t id, const struct tm* record) {
  if (!set || !record) return 0;
  // struct tm counts years from 1900 and months from 0, so 124 and 0 are passed as 2024 and 1.
  return SetSummaryDate(set, id, record->tm_year + 1900, record->tm_mon + 1, record->tm_mday, record->tm_hour,
                        record->tm_min, record->tm_sec)
             ? 1
             : 0;
}

ATTRSHEET_API int32_t SetSumInfoString(SummaryInfoHandle set, uint32_t id, const char* text) {
  return SetSummaryString(set, id, text) ? 1 : 0;
}

ATTRSHEET_API HRESULT CreateSummaryInfo(SummaryInfoHandle* set) {
  if (!set) return E_FAIL;
  // A set already in the variable is freed first, so the caller must have initialised the
  // variable, to null or to a set it owns.
  FreeSummaryInfo(set);
  *set = NewSummaryInfo();
  if (!*set) return E_FAIL;
  struct tm now {};
  TimeStamp(&now);
  SetSumInfoDate(*set, kSummaryCreated, &now);
  return 0;
}

ATTRSHEET_API HRESULT SetSummaryInfoFields1(SummaryInfoHandle set, const char* title, const char* subject,
                                            const char* author, const char* keywords, const char* comments,
                                            const char* application, const char* revision) {
  // The setters' results are dropped, so the 0 at the end does not tell whether a field was
  // stored.
  SetSumInfoString(set, kSummaryTitle, title);
  SetSumInfoString(set, kSummarySubject, subject);
  SetSumInfoString(set, kSummaryAuthor, author);
  SetSumInfoString(set, kSummaryLastAuthor, author);
  SetSumInfoString(set, kSummaryKeywords, keywords);
  SetSumInfoString(set, kSummaryComments, comments);
  SetSumInfoString(set, kSummaryApplication, application);
  SetSumInfoString(set, kSummaryRevision, revision);
  SetSummaryInt32(set, kSummarySecurity, 0);
  return 0;
}

ATTRSHEET_API HRESULT SetSummaryInfoThumbnail(SummaryInfoHandle set, uint32_t format, HGLOBAL picture, uint32_t size,
                                              int32_t) {
  if (!set) return E_FAIL;
  // No picture and no size together mean removal; a null picture with a size is an error, caught
  // below.
  if (!picture && size == 0) {
    RemoveSummaryProperty(set, kSummaryThumbnail);
    return 0;
  }
  if (!picture) return E_FAIL;
  // The bytes are read from the block only as far as it reaches.
  if (size > GlobalSize(picture)) return E_FAIL;
  const void* bytes = GlobalLock(picture);
  if (!bytes) return E_FAIL;
  // The marker -1 goes with a format number, and DrawThumbnail draws only thumbnails that carry
  // this marker.
  const HRESULT hr = SetSummaryClipboard(set, kSummaryThumbnail, -1, format, bytes, size);
  GlobalUnlock(picture);
  return hr == S_OK ? 0 : E_FAIL;
}

ATTRSHEET_API HRESULT LoadSummaryInfo(IStorage* storage, SummaryInfoHandle set) {
  if (!set || !storage) return E_FAIL;
  IStream* stream = nullptr;
  const HRESULT opened =
      storage->OpenStream(kSummaryInformationStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
  // The storage's own code goes back, so a caller can tell a stream that did not open from one
  // that could not be read, which gives E_FAIL.
  if (FAILED(opened)) return opened;
  const HRESULT read = ReadSummaryInfo(stream, set);
  stream->Release();
  return read == S_OK ? opened : E_FAIL;
}

ATTRSHEET_API HRESULT SaveSummaryInfo(IStorage* storage, SummaryInfoHandle set) {
  if (!set || !storage) return E_FAIL;
  // The bytes are made first, so that a set that cannot be written leaves
  // the storage's stream as it was.
  std::string bytes;
  if (!WriteSummaryInfoBytes(set, &bytes)) return E_FAIL;
  IStream* stream = nullptr;
  // STGM_CREATE replaces a stream of that name. Nothing is committed here, so with a transacted
  // storage the change lasts only once the caller commits it.
  const HRESULT created = storage->CreateStream(kSummaryInformationStream,
                                                STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
  if (FAILED(created)) return created;
  ULONG written = 0;
  const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  stream->Release();
  // A short write is a failure too: 100 of 120 bytes with a success code still gives E_FAIL.
  return SUCCEEDED(hr) && written == bytes.size() ? created : E_FAIL;
}

// On success the caller owns both the open storage, to be released, and the set, to be freed. A
// failed open leaves the set as it came; a failed load frees it, even one the caller passed in.
ATTRSHEET_API HRESULT GetFileSummaryInfo(const char* path, IStorage** storage, SummaryInfoHandle* set) {
  if (!storage || !set) return E_FAIL;
  *storage = nullptr;
  HRESULT hr = OpenStorageFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, storage);
  if (FAILED(hr)) {
    *storage = nullptr;
    return hr;
  }
  if (!*set) *set = NewSummaryInfo();
  hr = *set ? LoadSummaryInfo(*storage, *set) : E_FAIL;
  if (FAILED(hr)) {
    (*storage)->Release();
    *storage = nullptr;
    FreeSummaryInfo(set);
  }
  return hr;
}
