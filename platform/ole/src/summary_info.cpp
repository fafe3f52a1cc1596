// The summary-information set and its property-set stream: the 28-byte
// stream header, the table of one (format id, offset) pair and the section
// (read and written by property_section.cpp).  The section always carries
// the code page (1252) and no dictionary; texts read under another code
// page are converted to 1252.
#include "ole/summary_info.h"

#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "ole/property_section.h"
#include "win/system.h"

namespace qv::ole {

// Keeps document properties as a list of values, each an id, a type and raw little-endian bytes,
// and moves that list to and from a byte stream. Setters encode their argument and hand it to
// Store; getters look the id up and decode the bytes after checking type and length. Reading runs
// from the IStream through a buffer into ReadSummaryInfoBytes, which replaces the set's values
// once a whole section has passed its checks. Writing builds the complete byte string first and
// then sends it to the stream in one call. A null set is answered with false, zero or
// E_INVALIDARG.
const GUID kSummaryInformationFormat = {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
const OLECHAR kSummaryInformationStream[] = u"\005SummaryInformation";

// The values have unique ids, since Store overwrites and the reader refuses duplicates. Id 0, the
// code page and ids from 0x80000000 up are kept out by SettableId and by the reading loop.
struct SummaryInfo {
  PropertySection section;  // without the code page, which is written always
};

namespace {

// The numbers are the automation constants VT_I2, VT_I4, VT_LPSTR, VT_FILETIME and VT_CF; they go
// into the stream as they stand, so they must not be renumbered.
constexpr VARTYPE kI2 = 2, kI4 = 3, kLpstr = 30, kFileTime = 64, kClipboard = 71;
constexpr uint16_t kCodePage1252 = 1252;
constexpr size_t kStreamHead = 28, kFormatEntry = 20;
// Summary streams larger than this are taken for damage.
constexpr uint64_t kMaxSummaryStream = 64u << 20;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeEpoch = 11644473600;

// Builds the number byte by byte, so p needs no alignment: 30 00 00 00 gives 48. Each byte is
// widened before its shift, because shifting a promoted int left by 24 could run into the sign
// bit.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void Put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v));
  out->push_back(static_cast<char>(v >> 8));
}
// Appends the low byte first, whatever the host's byte order: 0x00020006 becomes 06 00 02 00. The
// string version serves the stream header, the vector version the property values.
void Put32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The type each known id must have; 0 for ids of any type.
VARTYPE ExpectedType(uint32_t id) {
  switch (id) {
    case kSummaryCodePage: return kI2;
    case kSummaryTitle: case kSummarySubject: case kSummaryAuthor: case kSummaryKeywords:
    case kSummaryComments: case kSummaryTemplate: case kSummaryLastAuthor: case kSummaryRevision:
    case kSummaryApplication: return kLpstr;
    case kSummaryEditTime: case kSummaryLastPrinted: case kSummaryCreated: case kSummaryLastSaved:
      return kFileTime;
    case kSummaryPageCount: case kSummaryWordCount: case kSummaryCharCount: case kSummarySecurity: return kI4;
    case kSummaryThumbnail: return kClipboard;
    default: return 0;
  }
}

// Setters use this to refuse ids 0 and 1, which belong to the dictionary and the code page, and
// ids with the top bit set, which the reader drops as well.
bool SettableId(uint32_t id) { return id >= 2 && id < 0x80000000u; }

// A linear scan. The pointer refers into the values vector, so it is good only until a value is
// added or removed.
PropertySectionValue* Find(SummaryInfo* set, uint32_t id) {
  for (auto& v : set->section.values)
    if (v.id == id) return &v;
  return nullptr;
}
const PropertySectionValue* Find(const SummaryInfo* set, uint32_t id) {
  for (const auto& v : set->section.values)
    if (v.id == id) return &v;
  return nullptr;
}

// Overwrites type and bytes in place when the id exists, so the value keeps its position and the
// id stays unique; otherwise appends. Running out of memory while appending is reported as false.
bool Store(SummaryInfo* set, uint32_t id, VARTYPE type, std::vector<uint8_t> data) {
  try {
    if (PropertySectionValue* v = Find(set, id)) {
      v->type = type;
      v->data = std::move(data);
    } else {
      set->section.values.push_back(PropertySectionValue{id, type, std::move(data)});
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A string of another code page (UTF-16 for 1200) as code page 1252
// bytes; false when the code page is unknown (the bytes are kept).
bool ToCodePage1252(uint16_t code_page, std::vector<uint8_t>* data) {
  // The bytes start with a 4-byte count that covers the text and its terminator. The caller must
  // pass a value whose count fits the bytes that follow it, as the loops below run up to that
  // count.
  const size_t count = Get32(data->data());
  const char* text = reinterpret_cast<const char*>(data->data() + 4);
  std::u16string wide;
  if (code_page == 1200) {
    // The count is in bytes here, two for each UTF-16 unit, low byte first; an odd last byte is
    // left out. Masking with 0xFF undoes the sign extension of a signed char.
    for (size_t i = 0; i + 1 < count; i += 2) wide.push_back(static_cast<char16_t>((text[i] & 0xFF) | (text[i + 1] & 0xFF) << 8));
  } else {
    size_t n = 0;
    while (n < count && text[n]) ++n;
    // An empty text reads the same in either code page, so its bytes stay. This also keeps a zero
    // length away from MultiByteToWideChar, which fails on it.
    if (n == 0) return true;
    // The first call only measures. The length excludes the terminator, so the wide text has none
    // either; it is added back at the end.
    const int need = MultiByteToWideChar(code_page, 0, text, static_cast<int>(n), nullptr, 0);
    if (need <= 0) return false;
    wide.resize(static_cast<size_t>(need));
    MultiByteToWideChar(code_page, 0, text, static_cast<int>(n), reinterpret_cast<LPWSTR>(wide.data()), need);
  }
  while (!wide.empty() && wide.back() == 0) wide.pop_back();
  std::string bytes;
  if (!wide.empty()) {
    const auto* w = reinterpret_cast<LPCWSTR>(wide.data());
    // Characters that code page 1252 lacks become "?", so the text is still converted, with a
    // loss.
    const int need = WideCharToMultiByte(CP_1252, 0, w, static_cast<int>(wide.size()), nullptr, 0, "?", nullptr);
    if (need <= 0) return false;
    bytes.resize(static_cast<size_t>(need));
    WideCharToMultiByte(CP_1252, 0, w, static_cast<int>(wide.size()), bytes.data(), need, "?", nullptr);
  }
  std::vector<uint8_t> out;
  // The count is rebuilt because the length may change: UTF-8 C3 A9 00 with count 3 becomes E9 00
  // with count 2.
  Put32(&out, static_cast<uint32_t>(bytes.size() + 1));
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.push_back(0);
  *data = std::move(out);
  return true;
}

}  // namespace

SummaryInfo* NewSummaryInfo() { return new (std::nothrow) SummaryInfo; }

// Takes the address of the caller's pointer so that it can be set to null; a second call then
// deletes null, which does nothing.
void FreeSummaryInfo(SummaryInfo** set) {
  if (!set) return;
  delete *set;
  *set = nullptr;
}

void ClearSummaryInfo(SummaryInfo* set) {
  if (set) set->section = PropertySection{};
}

size_t SummaryPropertyCount(const SummaryInfo* set) { return set ? set->section.values.size() : 0; }

bool SummaryHasProperty(const SummaryInfo* set, uint32_t id) { return set && Find(set, id); }

bool RemoveSummaryProperty(SummaryInfo* set, uint32_t id) {
  if (!set) return false;
  auto& values = set->section.values;
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it->id != id) continue;
    // Erasing invalidates the iterator, so the loop must end here; as ids are unique there is no
    // second match to look for.
    values.erase(it);
    return true;
  }
  return false;
}

bool SetSummaryString(SummaryInfo* set, uint32_t id, const char* text) {
  if (!set || !SettableId(id)) return false;
  // Null and empty text both mean removal, and this succeeds even when the property was not there.
  if (!text || !*text) {
    RemoveSummaryProperty(set, id);
    return true;
  }
  // The stored count includes the terminator: "Bob" becomes 04 00 00 00 42 6F 62 00.
  const size_t n = std::strlen(text) + 1;
  if (n > 0x7FFFFFFF) return false;
  std::vector<uint8_t> data;
  Put32(&data, static_cast<uint32_t>(n));
  data.insert(data.end(), text, text + n);
  return Store(set, id, kLpstr, std::move(data));
}

bool SetSummaryInt32(SummaryInfo* set, uint32_t id, int32_t value) {
  if (!set || !SettableId(id)) return false;
  std::vector<uint8_t> data;
  Put32(&data, static_cast<uint32_t>(value));
  return Store(set, id, kI4, std::move(data));
}

bool SetSummaryFileTime(SummaryInfo* set, uint32_t id, FILETIME time) {
  if (!set || !SettableId(id)) return false;
  std::vector<uint8_t> data;
  Put32(&data, time.dwLowDateTime);
  Put32(&data, time.dwHighDateTime);
  return Store(set, id, kFileTime, std::move(data));
}

// Takes local time and stores it as 100-nanosecond ticks since 1601 in UTC. The limit of 30000 on
// the year keeps the tick count below the 64-bit signed maximum: about 8.96e18 against 9.22e18.
bool SetSummaryDate(SummaryInfo* set, uint32_t id, int year, int month, int day, int hour, int minute,
                    int second) {
  if (year < 1601 || year > 30000 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 61)
    return false;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value makes mktime work out for itself whether daylight saving time applies on that
  // date.
  t.tm_isdst = -1;
  const std::time_t at = std::mktime(&t);
  if (at == static_cast<std::time_t>(-1)) return false;
  // Moves the start from 1970 to 1601, then scales seconds to ticks. For 1970-01-01 00:00 UTC, at
  // is 0 and ticks is 116444736000000000, split below into high 0x019DB1DE and low 0xD53E8000.
  const int64_t ticks = (static_cast<int64_t>(at) + kFileTimeEpoch) * 10000000;
  if (ticks < 0) return false;
  FILETIME ft{static_cast<uint32_t>(ticks), static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32)};
  return SetSummaryFileTime(set, id, ft);
}

HRESULT SetSummaryClipboard(SummaryInfo* set, uint32_t id, int32_t marker, uint32_t format, const void* bytes,
                            size_t size) {
  if (!set || !SettableId(id) || (!bytes && size)) return E_INVALIDARG;
  // Unlike the other setters, this one does not change the type of an existing value; the property
  // has to be removed first.
  if (const PropertySectionValue* v = Find(set, id); v && v->type != kClipboard) return E_FAIL;
  // Keeps the stored count, which is 8 more than size, within a signed 32-bit number.
  if (size > 0x7FFFFFFF - 8) return E_FAIL;
  std::vector<uint8_t> data;
  try {
    data.reserve(12 + size);
    // The count covers marker, format and picture but not itself: 100 picture bytes give a count
    // of 108 and a value of 112 bytes.
    Put32(&data, static_cast<uint32_t>(8 + size));
    Put32(&data, static_cast<uint32_t>(marker));
    Put32(&data, format);
    if (size) data.insert(data.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return Store(set, id, kClipboard, std::move(data)) ? S_OK : E_OUTOFMEMORY;
}

bool GetSummaryString(const SummaryInfo* set, uint32_t id, std::string* text) {
  const PropertySectionValue* v = set ? Find(set, id) : nullptr;
  if (!v || v->type != kLpstr || v->data.size() < 4 || !text) return false;
  const char* p = reinterpret_cast<const char*>(v->data.data() + 4);
  // Stops at the first zero byte or at the end of the data, so a text stored without a terminator
  // is still read within bounds.
  size_t n = 0;
  while (n < v->data.size() - 4 && p[n]) ++n;
  text->assign(p, n);
  return true;
}

bool GetSummaryInt32(const SummaryInfo* set, uint32_t id, int32_t* value) {
  const PropertySectionValue* v = set ? Find(set, id) : nullptr;
  if (!v || v->type != kI4 || v->data.size() != 4 || !value) return false;
  *value = static_cast<int32_t>(Get32(v->data.data()));
  return true;
}

bool GetSummaryFileTime(const SummaryInfo* set, uint32_t id, FILETIME* time) {
  const PropertySectionValue* v = set ? Find(set, id) : nullptr;
  if (!v || v->type != kFileTime || v->data.size() != 8 || !time) return false;
  time->dwLowDateTime = Get32(v->data.data());
  time->dwHighDateTime = Get32(v->data.data() + 4);
  return true;
}

// Hands out pointers into the set's own bytes, not a copy. They are good only until the thumbnail
// is replaced or removed, or the set is cleared, read into again or freed.
bool GetSummaryThumbnail(const SummaryInfo* set, SummaryThumbnail* thumbnail) {
  const PropertySectionValue* v = set ? Find(set, kSummaryThumbnail) : nullptr;
  if (!v || v->type != kClipboard || v->data.size() < 4 || !thumbnail) return false;
  // The stored count covers the marker, the format and the picture.
  const size_t count = v->data.size() - 4;
  SummaryThumbnail t;
  if (count >= 4) t.marker = static_cast<int32_t>(Get32(v->data.data() + 4));
  // A value too short for marker and format leaves the picture fields as the struct initialises
  // them. With 20 stored bytes, count is 16 and the picture takes 8.
  if (count >= 8) {
    t.format = v->data.data() + 8;
    t.data = v->data.data() + 12;
    t.size = static_cast<uint32_t>(count - 8);
  }
  *thumbnail = t;
  return true;
}

HRESULT ReadSummaryInfoBytes(const uint8_t* bytes, size_t size, SummaryInfo* set) {
  if (!set || (!bytes && size)) return E_INVALIDARG;
  if (size < kStreamHead + kFormatEntry) return E_FAIL;
  // The byte order mark 0xFFFE as stored low byte first.
  if (bytes[0] != 0xFE || bytes[1] != 0xFF) return E_FAIL;
  const uint16_t version = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  if (version > 1) return E_FAIL;
  const uint32_t sections = Get32(bytes + 24);
  // Divides instead of multiplying, so a huge section count cannot overflow: 48 bytes leave room
  // for (48 - 28) / 20 = 1 entry.
  if (sections == 0 || sections > (size - kStreamHead) / kFormatEntry) return E_FAIL;
  for (uint32_t i = 0; i < sections; ++i) {
    const uint8_t* entry = bytes + kStreamHead + kFormatEntry * size_t{i};
    if (std::memcmp(entry, &kSummaryInformationFormat, 16) != 0) continue;
    const uint32_t offset = Get32(entry + 16);
    // A section must start behind the whole table, at 48 or later with one entry and at 68 or
    // later with two.
    if (offset < kStreamHead + kFormatEntry * size_t{sections} || offset >= size) return E_FAIL;
    PropertySection section;
    if (!ReadPropertySection(bytes + offset, size - offset, &section)) return E_FAIL;
    // Values gather in a separate set, so a failure on a later one leaves the caller's set as it
    // was.
    SummaryInfo read;
    uint16_t code_page = kCodePage1252;
    for (PropertySectionValue& v : section.values) {
      if (v.id == 0) continue;  // a dictionary names nothing here
      const VARTYPE expected = ExpectedType(v.id);
      if (expected && v.type != expected) return E_FAIL;
      if (v.id == kSummaryCodePage) {
        code_page = static_cast<uint16_t>(v.data[0] | v.data[1] << 8);
        continue;
      }
      if (v.id >= 0x80000000u) continue;
      if (Find(&read, v.id)) return E_FAIL;
      try {
        read.section.values.push_back(std::move(v));
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
    }
    // Texts of another code page are kept as code page 1252, the set's own.
    if (code_page != kCodePage1252)
      for (PropertySectionValue& v : read.section.values)
        if (v.type == kLpstr) ToCodePage1252(code_page, &v.data);
    // Reached once the whole section was accepted; the conversion had to wait for the loop's end,
    // as the code page value may come after the texts.
    set->section = std::move(read.section);
    return S_OK;
  }
  return E_FAIL;
}

bool WriteSummaryInfoBytes(const SummaryInfo* set, std::string* out) {
  if (!set || !out) return false;
  PropertySection section;
  try {
    std::vector<uint8_t> code_page = {static_cast<uint8_t>(kCodePage1252), static_cast<uint8_t>(kCodePage1252 >> 8)};
    section.values.push_back(PropertySectionValue{kSummaryCodePage, kI2, std::move(code_page)});
    section.values.insert(section.values.end(), set->section.values.begin(), set->section.values.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::vector<uint8_t> body;
  if (!WritePropertySection(section, &body, false)) return false;
  std::string b;
  // Header fields in order: byte order mark, format version, system, class id and section count, 2
  // + 2 + 4 + 16 + 4 = 28 bytes. Then come the format id and the section's offset, 48.
  Put16(&b, 0xFFFE);
  Put16(&b, 0);
  Put32(&b, 0x00020006);  // written on a 32-bit Windows system, version 6
  b.append(16, '\0');     // no class id
  Put32(&b, 1);
  b.append(reinterpret_cast<const char*>(&kSummaryInformationFormat), 16);
  Put32(&b, static_cast<uint32_t>(kStreamHead + kFormatEntry));
  b.append(reinterpret_cast<const char*>(body.data()), body.size());
  *out = std::move(b);
  return true;
}

HRESULT ReadSummaryInfo(IStream* stream, SummaryInfo* set) {
  if (!stream || !set) return E_INVALIDARG;
  STATSTG st{};
  HRESULT hr = stream->Stat(&st, STATFLAG_NONAME);
  if (FAILED(hr)) return hr;
  // This limit also makes the size fit the ULONG that Read takes further down.
  if (st.cbSize.QuadPart > kMaxSummaryStream) return E_FAIL;
  LARGE_INTEGER zero{};
  hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  if (FAILED(hr)) return hr;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(st.cbSize.QuadPart));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  size_t done = 0;
  // Read may deliver less than asked, so it is repeated until the buffer is full. If the stream
  // ends early, only the bytes received are parsed.
  while (done < bytes.size()) {
    ULONG got = 0;
    hr = stream->Read(bytes.data() + done, static_cast<ULONG>(bytes.size() - done), &got);
    if (FAILED(hr)) return hr;
    if (got == 0) break;
    done += got;
  }
  return ReadSummaryInfoBytes(bytes.data(), done, set);
}

// Writes from the stream's current position, whereas ReadSummaryInfo seeks to the start itself. A
// short write counts as failure.
HRESULT WriteSummaryInfo(IStream* stream, const SummaryInfo* set) {
  if (!stream || !set) return E_INVALIDARG;
  std::string bytes;
  if (!WriteSummaryInfoBytes(set, &bytes)) return E_FAIL;
  if (bytes.size() > 0xFFFFFFFFu) return E_FAIL;
  ULONG written = 0;
  HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  if (FAILED(hr)) return hr;
  return written == bytes.size() ? S_OK : E_FAIL;
}

}  // namespace qv::ole
