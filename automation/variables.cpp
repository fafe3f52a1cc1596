// Reading and writing variables as property values: the declared type and
// element count come from the engine's built-in defaults, the value from
// the variable's text (vector elements separated by commas).
#include "variables.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "modlx40.h"

namespace norvax {
namespace {

constexpr int32_t kVectorFlag = 0x1000;
constexpr int32_t kTextBuffer = 256;

struct Declared {
  VARTYPE type = VT_EMPTY;
  int32_t count = 1;
};

// The declared type and element count of the entry's variable.
HRESULT DeclaredOf(TableRecord* table, uint16_t id, Declared* out) {
  char name[kTextBuffer] = {};
  if (TableEntryGetName(table, id, name, sizeof name) <= 0) return E_UNEXPECTED;
  // The built-in defaults do not change while the library is loaded: each
  // variable's answer is kept (there are a few hundred variables; names of
  // any other entries are not kept).
  static thread_local std::unordered_map<std::string, Declared> kept;
  if (auto found = kept.find(name); found != kept.end()) {
    *out = found->second;
    return S_OK;
  }
  int32_t size = 0, type = 0, count = 0;
  if (!TableGetProperty(name, &size, &type, &count)) return E_UNEXPECTED;
  out->type = static_cast<VARTYPE>(type & ~kVectorFlag);
  out->count = count < 1 ? 1 : count;
  if (kept.size() < 1024) kept.emplace(name, *out);
  return S_OK;
}

enum class Element { kFloating, kSigned, kUnsigned, kNone };

Element ElementOf(VARTYPE type) {
  switch (type) {
    case VT_R4:
    case VT_R8:
      return Element::kFloating;
    case VT_I2:
    case VT_I4:
    case VT_I1:
      return Element::kSigned;
    case VT_BOOL:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
      return Element::kUnsigned;
    default:
      return Element::kNone;
  }
}

// A base-10 integer at the start of the piece (0 when none).
int64_t ParseInteger(const std::string& piece, bool is_signed) {
  const char* p = piece.c_str();
  errno = 0;
  if (is_signed) return std::strtoll(p, nullptr, 10);
  // strtoull takes a sign; an unsigned piece with one reads as 0.
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '-') return 0;
  return static_cast<int64_t>(std::strtoull(p, nullptr, 10) & 0xFFFFFFFFu);
}

void PutElement(SAFEARRAY* array, LONG index, VARTYPE type, const std::string& piece) {
  switch (ElementOf(type)) {
    case Element::kFloating: {
      const double d = StringToDouble('.', piece.c_str(), nullptr);
      if (type == VT_R4) {
        float f = static_cast<float>(d);
        SafeArrayPutElement(array, &index, &f);
      } else {
        SafeArrayPutElement(array, &index, const_cast<double*>(&d));
      }
      return;
    }
    case Element::kSigned:
    case Element::kUnsigned: {
      const int64_t n = ParseInteger(piece, ElementOf(type) == Element::kSigned);
      int16_t s16 = static_cast<int16_t>(n);
      int32_t s32 = static_cast<int32_t>(n);
      int8_t s8 = static_cast<int8_t>(n);
      uint8_t u8 = static_cast<uint8_t>(n);
      uint16_t u16 = static_cast<uint16_t>(n);
      uint32_t u32 = static_cast<uint32_t>(n);
      VARIANT_BOOL b = n ? VARIANT_TRUE : VARIANT_FALSE;
      void* at = type == VT_I2 ? static_cast<void*>(&s16)
                 : type == VT_I4 ? static_cast<void*>(&s32)
                 : type == VT_I1 ? static_cast<void*>(&s8)
                 : type == VT_UI1 ? static_cast<void*>(&u8)
                 : type == VT_UI2 ? static_cast<void*>(&u16)
                 : type == VT_UI4 ? static_cast<void*>(&u32)
                                  : static_cast<void*>(&b);
      SafeArrayPutElement(array, &index, at);
      return;
    }
    case Element::kNone:
      return;
  }
}

HRESULT ParseVector(VARTYPE type, int32_t count, const char* text, VARIANT* out) {
  if (ElementOf(type) == Element::kNone) return E_FAIL;
  SAFEARRAYBOUND bound{static_cast<ULONG>(count), 0};
  SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
  if (!array) return E_OUTOFMEMORY;
  const char* p = text;
  for (LONG i = 0; i < count; ++i) {
    std::string piece;
    if (p) {
      const char* comma = std::strchr(p, ',');
      piece.assign(p, comma ? static_cast<size_t>(comma - p) : std::strlen(p));
      p = comma ? comma + 1 : nullptr;
    }
    PutElement(array, i, type, piece);  // a missing piece leaves the element 0
  }
  out->vt = static_cast<VARTYPE>(VT_ARRAY | type);
  out->parray = array;
  return S_OK;
}

// The value as an unsigned decimal number (false: not convertible).
bool UnsignedText(const VARIANT& value, std::string* text) {
  // A boolean is stored as its bits: true as 0xFFFFFFFF.
  if (value.vt == VT_BOOL) {
    *text = value.boolVal ? "4294967295" : "0";
    return true;
  }
  VARIANT u;
  VariantInit(&u);
  if (FAILED(VariantChangeType(&u, const_cast<VARIANT*>(&value), 0, VT_UI4))) return false;
  *text = std::to_string(u.ulVal);
  return true;
}

bool DoubleText(const VARIANT& value, std::string* text) {
  VARIANT d;
  VariantInit(&d);
  if (FAILED(VariantChangeType(&d, const_cast<VARIANT*>(&value), 0, VT_R8))) return false;
  char buffer[64] = {};
  DoubleToString('.', d.dblVal, 10, buffer, nullptr, 0, 1);
  *text = buffer;
  return true;
}

// The 8-bit text of an engine string (a BSTR carrying bytes), at most limit.
std::string ByteText(BSTR s, size_t limit) {
  if (!s) return std::string();
  std::string bytes(reinterpret_cast<const char*>(s), SysStringByteLen(s));
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

bool IsIntegerType(VARTYPE t) {
  return t == VT_I2 || t == VT_I4 || t == VT_BOOL || t == VT_I1 || t == VT_UI1 || t == VT_UI2 || t == VT_UI4;
}

// One vector element in text form; E_FAIL when it cannot be written.
HRESULT ElementText(SAFEARRAY* array, VARTYPE type, LONG index, size_t room, std::string* text) {
  text->clear();
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(array, 1, &lo);
  SafeArrayGetUBound(array, 1, &hi);
  const int64_t at = int64_t{lo} + index;
  if (at > hi) return S_OK;  // past the array's end: an empty piece, read back as 0
  LONG i = static_cast<LONG>(at);
  VARIANT item;
  VariantInit(&item);
  if (type == VT_BSTR) {
    BSTR s = nullptr;
    if (FAILED(SafeArrayGetElement(array, &i, &s))) return E_FAIL;
    *text = ByteText(s, room);
    SysFreeString(s);
    return S_OK;
  }
  if (!IsIntegerType(type) && type != VT_R4 && type != VT_R8) return E_UNEXPECTED;
  item.vt = type;
  if (FAILED(SafeArrayGetElement(array, &i, &item.llVal))) return E_FAIL;
  const bool ok = type == VT_R4 || type == VT_R8 ? DoubleText(item, text) : UnsignedText(item, text);
  return ok ? S_OK : E_FAIL;
}

}  // namespace

HRESULT VariableTypeOf(TableRecord* table, uint16_t id, VARTYPE* out) {
  Declared d;
  HRESULT hr = DeclaredOf(table, id, &d);
  if (FAILED(hr)) return hr;
  VARTYPE t;
  switch (d.type) {
    case VT_EMPTY:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_BOOL:
      t = d.type;
      break;
    case VT_I1:
      t = VT_UI1;
      break;
    case VT_UI2:
      t = VT_I2;
      break;
    case VT_UI4:
      t = VT_I4;
      break;
    default:
      return E_UNEXPECTED;
  }
  if (d.count > 1) t = static_cast<VARTYPE>(t | VT_ARRAY);
  *out = t;
  return S_OK;
}

HRESULT VariableGetValue(TableRecord* table, uint16_t id, VARIANT* out) {
  VariantInit(out);
  Declared d;
  HRESULT hr = DeclaredOf(table, id, &d);
  if (FAILED(hr)) return hr;
  char text[kTextBuffer] = {};
  TableGetStringVar(table, id, text, sizeof text);
  const bool vector = d.count > 1;
  switch (d.type) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_I1:
    case VT_BOOL:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4: {
      if (vector) return ParseVector(d.type, d.count, text, out);
      // Signed and floating types are read as a number with "." as decimal
      // character, the unsigned ones (booleans too) as an unsigned decimal.
      VARIANT r;
      VariantInit(&r);
      if (ElementOf(d.type) == Element::kUnsigned) {
        r.vt = VT_UI4;
        r.ulVal = static_cast<ULONG>(ParseInteger(text, false));
      } else {
        r.vt = VT_R8;
        r.dblVal = StringToDouble('.', text, nullptr);
      }
      return VariantChangeType(out, &r, 0, d.type);
    }
    case VT_BSTR:
    case VT_LPSTR:
      if (vector) return E_FAIL;
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocStringByteLen(text, static_cast<UINT>(std::strlen(text)));
      return out->bstrVal ? S_OK : E_OUTOFMEMORY;
    case VT_EMPTY:
      return S_OK;
    default:
      return E_UNEXPECTED;
  }
}

HRESULT VariableSetValue(TableRecord* table, uint16_t id, const VARIANT* value) {
  if (!value) return E_POINTER;
  Declared d;
  HRESULT hr = DeclaredOf(table, id, &d);
  if (FAILED(hr)) return hr;
  VARIANT v;
  VariantInit(&v);
  hr = VariantCopyInd(&v, const_cast<VARIANT*>(value));
  if (FAILED(hr)) return hr;
  std::string text;
  if (v.vt & VT_ARRAY) {
    const VARTYPE element = static_cast<VARTYPE>(v.vt & ~VT_ARRAY);
    if (!v.parray || SafeArrayGetDim(v.parray) != 1) hr = E_FAIL;
    for (int32_t i = 0; i < d.count && SUCCEEDED(hr); ++i) {
      if (i > 0) text += ',';
      if (text.size() >= kVectorTextLimit) {
        hr = E_FAIL;
        break;
      }
      std::string piece;
      hr = ElementText(v.parray, element, i, kScalarTextLimit - text.size(), &piece);
      text += piece;
    }
  } else if (IsIntegerType(v.vt)) {
    if (!UnsignedText(v, &text)) hr = E_FAIL;
  } else if (v.vt == VT_R4 || v.vt == VT_R8) {
    if (!DoubleText(v, &text)) hr = E_FAIL;
  } else if (v.vt == VT_BSTR) {
    text = ByteText(v.bstrVal, kScalarTextLimit);
  } else {
    hr = E_UNEXPECTED;
  }
  VariantClear(&v);
  if (FAILED(hr)) return hr;
  if (text.size() > kScalarTextLimit) text.resize(kScalarTextLimit);
  // The engine refusing the text is a failure, not a success.
  return TableSetStringVar(table, id, text.c_str()) ? S_OK : E_FAIL;
}

}  // namespace norvax
