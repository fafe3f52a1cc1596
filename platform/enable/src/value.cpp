// Values: strings and arrays on the context's memory meter, conversions
// between the types and the locale-independent number texts.
#include "value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qv::enable {
namespace {

// Creates, shares, converts and parses the machine's values, charging the memory of strings and
// arrays to a meter. That meter is the one g_meter names for the current thread; a MeterScope sets
// it, and with none set only the fixed size limits apply. Value::Str and MakeArr charge before
// they allocate and store the meter in the new block, so FreeStr and FreeArr return the bytes to
// the same meter whichever is current by then. A meter must therefore outlive the blocks charged
// to it. Text becomes a number through ReadNumber, whether the whole text must match or just its
// start.
thread_local MemoryMeter* g_meter = nullptr;

}  // namespace

const char* TypeName(VT t) {
  switch (t) {
    case VT::Empty: return "Empty";
    case VT::Integer: return "Integer";
    case VT::Long: return "Long";
    case VT::Single: return "Single";
    case VT::Double: return "Double";
    case VT::String: return "String";
    case VT::Boolean: return "Boolean";
    case VT::Array: return "Array";
    case VT::Variant: return "Variant";
    case VT::Ref: return "Ref";
  }
  return "?";
}

void MemoryMeter::Charge(int64_t bytes) {
  // A cap of 0 means no cap. Both this test and Work may throw, so used is raised last and a
  // failed charge leaves nothing to release.
  if (cap > 0 && used + bytes > cap) throw RunError("Out of memory: the script's memory limit is reached");
  Work(bytes);
  used += bytes;
}

void MemoryMeter::Work(int64_t bytes) {
  if (work_left < 0) return;
  work_left -= bytes;
  // Using up the budget exactly is allowed; going past it throws. The rest is set back to 0
  // because a negative work_left means no bound: with 10 left, Work(25) reaches -15, and leaving
  // that would lift the limit for later calls.
  if (work_left < 0) {
    work_left = 0;
    throw RunError("the statement limit of the run is reached");
  }
}

void CountWork(int64_t bytes) {
  if (g_meter) g_meter->Work(bytes);
}

MemoryMeter* CurrentMeter() { return g_meter; }
// The previous meter is saved before the new one is set, so scopes nest and must end in reverse
// order. An exception restores it too, through the destructor.
MeterScope::MeterScope(MemoryMeter* m) : saved_(g_meter) { g_meter = m; }
MeterScope::~MeterScope() { g_meter = saved_; }

Value Value::Str(std::string_view text) {
  Value x;
  x.t = VT::String;
  x.s = nullptr;
  // An empty string is a null s: it allocates and charges nothing, and code that uses s must
  // expect null, as Text() does.
  if (text.empty()) return x;
  MemoryMeter* m = g_meter;
  if (m && m->string_cap > 0 && static_cast<int64_t>(text.size()) > m->string_cap)
    throw RunError("String too long");
  if (text.size() > 0x7FFFFFF0u) throw RunError("String too long");
  // StrRep already contains one byte of data, which leaves room for the closing zero. FreeStr must
  // compute the same sum, or the meter's count drifts.
  int64_t bytes = static_cast<int64_t>(sizeof(StrRep) + text.size());
  if (m) m->Charge(bytes);
  auto* rep = static_cast<StrRep*>(std::malloc(bytes));
  if (!rep) {
    if (m) m->Release(bytes);
    throw RunError("Out of memory");
  }
  rep->refs = 1;
  rep->size = static_cast<int32_t>(text.size());
  rep->meter = m;
  std::memcpy(rep->data, text.data(), text.size());
  rep->data[text.size()] = 0;
  x.s = rep;
  return x;
}

void Value::FreeStr(StrRep* s) {
  if (s->meter) s->meter->Release(static_cast<int64_t>(sizeof(StrRep) + s->size));
  std::free(s);
}

void Value::FreeArr(ArrRep* a) {
  // The size is read from items, so an array's item count must not change after MakeArr charged
  // it. Strings held by the elements are charged separately and are dropped by the delete.
  if (a->meter) a->meter->Release(static_cast<int64_t>(sizeof(ArrRep) + a->items.size() * sizeof(Value)));
  delete a;
}

namespace {

ArrRep* MakeArr(VT element, size_t count) {
  MemoryMeter* m = g_meter;
  if (m && m->array_cap > 0 && static_cast<int64_t>(count) > m->array_cap) throw RunError("Array too large");
  if (count > (1u << 28)) throw RunError("Array too large");
  int64_t bytes = static_cast<int64_t>(sizeof(ArrRep) + count * sizeof(Value));
  if (m) m->Charge(bytes);
  ArrRep* a = nullptr;
  try {
    a = new ArrRep;
    a->items.resize(count);
  } catch (const std::bad_alloc&) {
    delete a;
    if (m) m->Release(bytes);
    throw RunError("Out of memory");
  }
  a->refs = 1;
  a->element = element;
  a->meter = m;
  return a;
}

}  // namespace

Value NewArray(VT element, const std::vector<int32_t>& lower, const std::vector<int32_t>& upper) {
  int64_t count = 1;
  for (size_t k = 0; k < lower.size(); ++k) {
    int64_t n = static_cast<int64_t>(upper[k]) - lower[k] + 1;
    if (n < 1) throw RunError("Subscript out of range");
    count *= n;
    // Checked after every dimension, so count is at most 2^28 before the next factor of at most
    // 2^32 and the product fits 64 bits. Bounds are inclusive: (1 To 3, 0 To 4) gives 3 * 5 = 15
    // items.
    if (count > (1 << 28)) throw RunError("Array too large");
  }
  // Without dimensions the product would stay 1; a dynamic array before its ReDim has no items.
  if (lower.empty()) count = 0;
  ArrRep* a = MakeArr(element, static_cast<size_t>(count));
  a->lower = lower;
  a->upper = upper;
  Value init = InitialValue(element);
  for (Value& item : a->items) item = init;
  Value v;
  v.t = VT::Array;
  v.a = a;
  return v;
}

Value EmptyArray(VT element) { return NewArray(element, {}, {}); }

// Needs v to hold an array. A sole owner gets its array back as it is; otherwise the items are
// copied, with strings shared by reference count. MakeArr can throw on a limit, but v is changed
// only after the copy is complete, so it still holds the old array then.
ArrRep* WritableArray(Value& v) {
  ArrRep* a = v.a;
  if (a->refs == 1) return a;
  ArrRep* copy = MakeArr(a->element, a->items.size());
  copy->lower = a->lower;
  copy->upper = a->upper;
  copy->items = a->items;
  --a->refs;  // a stays alive: another value still holds it
  v.a = copy;
  return copy;
}

size_t FlatIndex(const ArrRep* a, const Value* indexes, int count) {
  if (count != static_cast<int>(a->lower.size())) throw RunError("Subscript out of range");
  size_t flat = 0;
  for (int k = 0; k < count; ++k) {
    int32_t i = ToLong(indexes[k]);
    if (i < a->lower[k] || i > a->upper[k]) throw RunError("Subscript out of range");
    // The last index varies fastest. With bounds (1 To 3, 0 To 4), the indexes (2, 3) give 0 * 3 +
    // 1 = 1, then 1 * 5 + 3 = 8. The 64-bit casts keep the differences from overflowing when a
    // lower bound is far below zero.
    flat = flat * static_cast<size_t>(static_cast<int64_t>(a->upper[k]) - a->lower[k] + 1) +
           static_cast<size_t>(static_cast<int64_t>(i) - a->lower[k]);
  }
  return flat;
}

Value InitialValue(VT type) {
  switch (type) {
    case VT::Integer: return Value::Int(0);
    case VT::Long: return Value::Lng(0);
    case VT::Single: return Value::Sng(0);
    case VT::Double: return Value::Dbl(0);
    case VT::String: return Value::Str({});
    case VT::Boolean: return Value::Bool(false);
    default: return Value();
  }
}

// --- conversions --------------------------------------------------------------

double ToDouble(const Value& v) {
  switch (v.t) {
    case VT::Empty: return 0;
    case VT::Integer:
    case VT::Long:
    case VT::Boolean: return v.i;
    case VT::Single: return v.f;
    case VT::Double: return v.d;
    case VT::String: {
      double d;
      // Parsing is charged by length, so repeated conversion of a long string uses up the run's
      // budget.
      CountWork(v.Text().size());
      if (!ParseNumber(v.Text(), &d)) throw RunError("Type mismatch");
      return d;
    }
    default: throw RunError("Type mismatch");
  }
}

namespace {

int64_t RoundToInteger(double d, double lo, double hi) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(d)) throw RunError("Overflow");
  double r = std::nearbyint(d);  // half to even, as the conversions round
  // The range applies to the rounded value: for an Integer, 32767.4 becomes 32767 and passes,
  // while 32767.5 becomes 32768 and throws.
  if (r < lo || r > hi) throw RunError("Overflow");
  return static_cast<int64_t>(r);
}

}  // namespace

int32_t ToLong(const Value& v) {
  switch (v.t) {
    case VT::Integer:
    case VT::Long:
    case VT::Boolean: return v.i;
    case VT::Empty: return 0;
    default: return static_cast<int32_t>(RoundToInteger(ToDouble(v), -2147483648.0, 2147483647.0));
  }
}

int16_t ToInteger(const Value& v) {
  if (v.t == VT::Integer || v.t == VT::Boolean) return static_cast<int16_t>(v.i);
  if (v.t == VT::Long) {
    if (v.i < -32768 || v.i > 32767) throw RunError("Overflow");
    return static_cast<int16_t>(v.i);
  }
  return static_cast<int16_t>(RoundToInteger(ToDouble(v), -32768.0, 32767.0));
}

bool ToBool(const Value& v) {
  switch (v.t) {
    case VT::Boolean:
    case VT::Integer:
    case VT::Long: return v.i != 0;
    case VT::Empty: return false;
    case VT::String: {
      std::string_view t = v.Text();
      auto eq = [&](const char* w) {
        size_t n = std::strlen(w);
        if (t.size() != n) return false;
        for (size_t k = 0; k < n; ++k)
          if ((t[k] | 0x20) != w[k]) return false;
        return true;
      };
      if (eq("true")) return true;
      if (eq("false")) return false;
      return ToDouble(v) != 0;
    }
    default: return ToDouble(v) != 0;
  }
}

std::string NumberText(double v, int digits) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  // Also catches negative zero, which would otherwise print with a sign.
  if (v == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  std::string out(buf, res.ptr);
  // to_chars writes "1e+20"; the text is split at the "e" and rebuilt as "1E+20". With 15 digits
  // this form starts at 1E+15, while 1E14 is written out in full.
  size_t e = out.find('e');
  if (e != std::string::npos) {
    std::string mant = out.substr(0, e), exp = out.substr(e + 1);
    char sign = exp[0];
    exp = exp.substr(1);
    while (exp.size() > 2 && exp[0] == '0') exp.erase(0, 1);
    out = mant + "E" + sign + exp;
  }
  return out;
}

std::string ToText(const Value& v) {
  switch (v.t) {
    case VT::Empty: return {};
    case VT::Integer:
    case VT::Long: return std::to_string(v.i);
    case VT::Boolean: return v.i ? "True" : "False";
    case VT::Single: return NumberText(v.f, 7);
    case VT::Double: return NumberText(v.d, 15);
    case VT::String: return std::string(v.Text());
    default: throw RunError("Type mismatch");
  }
}

Value ConvertTo(const Value& v, VT type) {
  if (v.t == type) return v;
  switch (type) {
    case VT::Variant: return v;
    case VT::Integer: return Value::Int(ToInteger(v));
    case VT::Long: return Value::Lng(ToLong(v));
    case VT::Single: {
      double d = ToDouble(v);
      if (std::isfinite(d) && std::fabs(d) > 3.402823466e38) throw RunError("Overflow");
      return Value::Sng(static_cast<float>(d));
    }
    case VT::Double: return Value::Dbl(ToDouble(v));
    case VT::String: return Value::Str(ToText(v));
    case VT::Boolean: return Value::Bool(ToBool(v));
    case VT::Array:
      if (v.t == VT::Array) return v;
      throw RunError("Type mismatch");
    default: throw RunError("Type mismatch");
  }
}

// --- number parsing -----------------------------------------------------------

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads a number at text[pos]; the count of bytes used, 0 when none.
size_t ReadNumber(std::string_view text, size_t pos, double* out) {
  size_t p = pos;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  if (p + 1 < text.size() && text[p] == '&' && (text[p + 1] == 'H' || text[p + 1] == 'h' || text[p + 1] == 'O' || text[p + 1] == 'o')) {
    int base = (text[p + 1] | 0x20) == 'h' ? 16 : 8;
    size_t q = p + 2;
    uint64_t n = 0;
    size_t digits = 0;
    while (q < text.size()) {
      int d;
      char c = text[q];
      if (c >= '0' && c <= '9') d = c - '0';
      else if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
      else break;
      if (d >= base) break;
      n = n * base + d;
      // Testing after each digit keeps n within 32 bits before the next multiplication, so it
      // cannot wrap.
      if (n > 0xFFFFFFFFull) return 0;
      ++q;
      ++digits;
    }
    if (!digits) return 0;
    // The number of digits written decides the width, as well as the value: &HFFFF is read as 16
    // bits and gives -1, while &H0FFFF has five digits and gives 65535. &HFFFFFFFF gives -1 as a
    // 32-bit number.
    double v = digits <= (base == 16 ? 4u : 6u) && n <= 0xFFFF ? static_cast<int16_t>(n) : static_cast<int32_t>(n);
    *out = negative ? -v : v;
    return q - pos;
  }
  size_t start = p;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
  }
  // At least one digit is needed: "5." and ".5" are numbers, a lone "." is not.
  if (p == start || (p == start + 1 && text[start] == '.')) return 0;
  size_t mant_end = p;
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E' || text[p] == 'd' || text[p] == 'D')) {
    size_t q = p + 1;
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
    size_t ds = q;
    while (q < text.size() && text[q] >= '0' && text[q] <= '9') ++q;
    // The exponent is taken only when digits follow, so "12E+" reads as 12 and leaves "E+" unused.
    if (q > ds) p = q;
  }
  // The sign is left out because from_chars does not accept a leading "+"; it is applied to the
  // result.
  std::string num(text.substr(start, p - start));
  for (char& c : num)
    if (c == 'd' || c == 'D') c = 'e';
  (void)mant_end;
  double v = 0;
  auto res = std::from_chars(num.data(), num.data() + num.size(), v);
  if (res.ec == std::errc::result_out_of_range) v = HUGE_VAL;
  else if (res.ec != std::errc()) return 0;
  *out = negative ? -v : v;
  return p - pos;
}

}  // namespace

// The caller must test the result before using out: "12x" stores 12 and still returns false.
bool ParseNumber(std::string_view text, double* out) {
  size_t p = 0;
  while (p < text.size() && IsBlank(text[p])) ++p;
  size_t n = ReadNumber(text, p, out);
  if (!n) return false;
  p += n;
  while (p < text.size() && IsBlank(text[p])) ++p;
  return p == text.size();
}

double LeadingNumber(std::string_view text) {
  std::string compact;
  // Blanks are removed everywhere, not just in front, so "1 2 3abc" gives 123.
  for (char c : text)
    if (!IsBlank(c)) compact += c;
  double v = 0;
  return ReadNumber(compact, 0, &v) ? v : 0;
}

}  // namespace qv::enable
