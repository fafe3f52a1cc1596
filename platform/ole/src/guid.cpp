// GUID text, the well-known interface ids and the task allocator.
#include "ole/guid.h"

#include <cstdlib>

#include "ole/unknown.h"

// Converts GUIDs to and from their braced text and supplies the task allocator that carries such
// text to callers. Writing goes through PutHex into a buffer of fixed length; reading walks a
// pointer over the text with Expect and GetHex, which advance only past characters they accept.
// Text from StringFromCLSID and StringFromIID belongs to the caller, who frees it with
// CoTaskMemFree.
const IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// 32 hex digits, 4 dashes and 2 braces.
constexpr int kGuidChars = 38;  // without the NUL

// Writes the highest digit first, padded with zeros: 0x2B in 4 digits gives 002B. Leaves out just
// past the last digit.
void PutHex(OLECHAR*& out, uint64_t value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) *out++ = static_cast<OLECHAR>(kHex[(value >> (4 * i)) & 0xF]);
}

// Reads `digits` hex digits; stops (false) at anything else, the NUL
// included, so that it never reads past the end of the text.
bool GetHex(const OLECHAR*& p, int digits, uint64_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    OLECHAR c = *p;
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    value = value << 4 | static_cast<uint64_t>(d);
    ++p;
  }
  return true;
}

bool Expect(const OLECHAR*& p, OLECHAR c) {
  if (*p != c) return false;
  ++p;
  return true;
}

HRESULT AllocText(REFGUID guid, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  *out = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidChars + 1) * sizeof(OLECHAR)));
  if (!*out) return E_OUTOFMEMORY;
  StringFromGUID2(guid, *out, kGuidChars + 1);
  return S_OK;
}

}  // namespace

// Returns the characters written with the NUL, 39, or 0 with the buffer untouched when it is too
// small.
int StringFromGUID2(REFGUID guid, LPOLESTR out, int size) {
  if (!out || size < kGuidChars + 1) return 0;
  OLECHAR* p = out;
  *p++ = u'{';
  PutHex(p, guid.Data1, 8);
  *p++ = u'-';
  PutHex(p, guid.Data2, 4);
  *p++ = u'-';
  PutHex(p, guid.Data3, 4);
  *p++ = u'-';
  // The fourth group is the first two bytes of Data4; the other six form the last group.
  PutHex(p, guid.Data4[0], 2);
  PutHex(p, guid.Data4[1], 2);
  *p++ = u'-';
  for (int i = 2; i < 8; ++i) PutHex(p, guid.Data4[i], 2);
  *p++ = u'}';
  *p = 0;
  return kGuidChars + 1;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* out) { return AllocText(clsid, out); }
HRESULT StringFromIID(REFIID iid, LPOLESTR* out) { return AllocText(iid, out); }

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  // Null text is not an error but means the null GUID.
  if (!text) {
    *clsid = CLSID_NULL;
    return S_OK;
  }
  const OLECHAR* p = text;
  // Parsed into a local, so that bad text leaves the caller's value as it was.
  GUID g;
  uint64_t v;
  if (!Expect(p, u'{') || !GetHex(p, 8, v)) return CO_E_CLASSSTRING;
  g.Data1 = static_cast<uint32_t>(v);
  if (!Expect(p, u'-') || !GetHex(p, 4, v)) return CO_E_CLASSSTRING;
  g.Data2 = static_cast<uint16_t>(v);
  if (!Expect(p, u'-') || !GetHex(p, 4, v)) return CO_E_CLASSSTRING;
  g.Data3 = static_cast<uint16_t>(v);
  if (!Expect(p, u'-')) return CO_E_CLASSSTRING;
  for (int i = 0; i < 8; ++i) {
    if (i == 2 && !Expect(p, u'-')) return CO_E_CLASSSTRING;
    if (!GetHex(p, 2, v)) return CO_E_CLASSSTRING;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  // The text must end right after the brace; trailing spaces are refused.
  if (!Expect(p, u'}') || *p != 0) return CO_E_CLASSSTRING;
  *clsid = g;
  return S_OK;
}

// Same parser, but malformed text is reported as E_INVALIDARG.
HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
  HRESULT hr = CLSIDFromString(text, iid);
  return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

// A request for 0 bytes still gets a real block, so null means only that memory ran out.
void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }

void* CoTaskMemRealloc(void* block, size_t size) {
  // Size 0 frees the block, and the null returned is then no failure. When a real resize fails,
  // null also comes back but the old block is still valid.
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

void CoTaskMemFree(void* block) { std::free(block); }
