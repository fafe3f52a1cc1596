// The values of the BASIC machine: numbers, byte strings and arrays, with
// the memory meter that caps what one context may hold, the conversions
// between the types and the number texts of Print and Str.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::enable {

// Declared and run-time types.  Variant is a declared type only: a Variant
// variable holds a value of any of the others.  Ref appears only in the
// parameter slots of a frame (a by-reference argument).
enum class VT : uint8_t { Empty = 0, Integer, Long, Single, Double, String, Boolean, Array, Variant, Ref };

const char* TypeName(VT t);

// A run-time error: ends the run with its text.
struct RunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Counts the bytes of strings and arrays of one context against its cap.
struct MemoryMeter {
  int64_t used = 0;
  int64_t cap = 0;
  int64_t string_cap = 0;
  int64_t array_cap = 0;  // elements of one array
  // Bytes a run may still make, copy or search (-1: no bound); runs out as
  // the statement budget does, so long strings cannot stretch a run.
  int64_t work_left = -1;
  void Charge(int64_t bytes);
  void Release(int64_t bytes) { used -= bytes; }
  void Work(int64_t bytes);
};
// Work on the current meter (none: nothing counted).
void CountWork(int64_t bytes);

// The meter that new strings and arrays are charged to (that of the
// context being worked on); none outside the entry points.
MemoryMeter* CurrentMeter();
class MeterScope {
 public:
  explicit MeterScope(MemoryMeter* m);
  ~MeterScope();

 private:
  MemoryMeter* saved_;
};

struct StrRep {
  int32_t refs;
  int32_t size;
  MemoryMeter* meter;
  char data[1];
};

struct Value;
struct ArrRep {
  int32_t refs;
  VT element;
  MemoryMeter* meter;
  std::vector<int32_t> lower, upper;
  std::vector<Value> items;
};

struct Value {
  VT t = VT::Empty;
  union {
    int32_t i;  // Integer, Long, Boolean (0 or -1)
    float f;
    double d;
    StrRep* s;
    ArrRep* a;
    Value* r;
    int64_t bits;
  };

  Value() : bits(0) {}
  ~Value() { Drop(); }
  Value(const Value& o) : t(o.t), bits(o.bits) { Keep(); }
  Value(Value&& o) noexcept : t(o.t), bits(o.bits) { o.t = VT::Empty; }
  Value& operator=(const Value& o) {
    if (this != &o) {
      Value copy(o);
      Swap(copy);
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Drop();
      t = o.t;
      bits = o.bits;
      o.t = VT::Empty;
    }
    return *this;
  }
  void Swap(Value& o) {
    std::swap(t, o.t);
    std::swap(bits, o.bits);
  }

  static Value Int(int32_t v) { Value x; x.t = VT::Integer; x.i = v; return x; }
  static Value Lng(int32_t v) { Value x; x.t = VT::Long; x.i = v; return x; }
  static Value Sng(float v) { Value x; x.t = VT::Single; x.f = v; return x; }
  static Value Dbl(double v) { Value x; x.t = VT::Double; x.d = v; return x; }
  static Value Bool(bool v) { Value x; x.t = VT::Boolean; x.i = v ? -1 : 0; return x; }
  static Value Str(std::string_view text);
  static Value Reference(Value* target) { Value x; x.t = VT::Ref; x.r = target; return x; }

  bool IsNumeric() const { return t == VT::Integer || t == VT::Long || t == VT::Single || t == VT::Double || t == VT::Boolean; }
  std::string_view Text() const { return t == VT::String && s ? std::string_view(s->data, s->size) : std::string_view(); }

 private:
  void Keep() {
    if (t == VT::String && s) ++s->refs;
    else if (t == VT::Array) ++a->refs;
  }
  void Drop() {
    if (t == VT::String) { if (s && --s->refs == 0) FreeStr(s); }
    else if (t == VT::Array) { if (--a->refs == 0) FreeArr(a); }
  }
  static void FreeStr(StrRep* s);
  static void FreeArr(ArrRep* a);
};

// A new array of the element type with the given bounds (each lower <= upper).
Value NewArray(VT element, const std::vector<int32_t>& lower, const std::vector<int32_t>& upper);
// An array with no dimensions yet (a dynamic array before its ReDim).
Value EmptyArray(VT element);
// The array held by v, unshared first (copy on write).
ArrRep* WritableArray(Value& v);
// The flat index of the indexes in the array; throws when out of range.
size_t FlatIndex(const ArrRep* a, const Value* indexes, int count);

// The initial value of a variable of the type.
Value InitialValue(VT type);

// Conversions; each throws RunError("Type mismatch") or ("Overflow").
double ToDouble(const Value& v);
int32_t ToLong(const Value& v);
int16_t ToInteger(const Value& v);
bool ToBool(const Value& v);
std::string ToText(const Value& v);
Value ConvertTo(const Value& v, VT type);

// Number texts: no leading blank, "." always, 15 significant digits
// (7 for Single), exponents as "1E+20".
std::string NumberText(double v, int digits = 15);
// Parses a whole number text (blanks around allowed, &H/&O forms); false
// when it is not one.
bool ParseNumber(std::string_view text, double* out);
// Val: the number at the start of the text, 0 when none.
double LeadingNumber(std::string_view text);

}  // namespace qv::enable
