// Compiled program files: "QVBASIC1", then the units, constants, module
// variables, procedures, declared routines and instructions, every number
// little-endian of fixed width and every count checked against what is
// left of the file.  A loaded program is verified whole before it is used.
#include <cmath>
#include <cstring>

#include "context.h"

namespace qv::enable {
namespace {

// Eight characters with no terminating zero, so each use has to pass the length 8.
constexpr char kMagic[8] = {'Q', 'V', 'B', 'A', 'S', 'I', 'C', '1'};

// Appends to one growing string. Values carry no tags or padding, so the order of the calls is the
// format, and Reader has to make the matching calls in the same order.
class Writer {
 public:
  void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
  void I32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    // The lowest byte goes first whatever the host's byte order: 258 becomes 02 01 00 00.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
  }
  void F64(double d) {
    uint64_t u;
    // Copies the bit pattern instead of converting the number, so the double comes back exactly, a
    // negative zero included.
    std::memcpy(&u, &d, 8);
    for (int k = 0; k < 8; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
  }
  void Str(const std::string& s) {
    // The length goes in front, so a string may hold zero bytes; an empty one is just four zero
    // bytes.
    I32(static_cast<int32_t>(s.size()));
    out += s;
  }
  std::string out;
};

// Failure is sticky: once a read runs short, ok stays false and later reads return 0 or an empty
// string without moving. Callers can therefore read several fields in a row and test ok
// afterwards. The bytes are held by reference and must outlive the reader.
class Reader {
 public:
  explicit Reader(const std::string& b) : b_(b) {}
  bool ok = true;
  uint8_t U8() {
    if (!Need(1)) return 0;
    return static_cast<uint8_t>(b_[p_++]);
  }
  int32_t I32() {
    if (!Need(4)) return 0;
    uint32_t u = 0;
    // The cast to uint8_t comes first because char may be signed; a byte of FF would otherwise
    // widen to FFFFFFFF and overwrite the higher bytes.
    for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(static_cast<uint8_t>(b_[p_ + k])) << (8 * k);
    p_ += 4;
    return static_cast<int32_t>(u);
  }
  double F64() {
    if (!Need(8)) return 0;
    uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u |= static_cast<uint64_t>(static_cast<uint8_t>(b_[p_ + k])) << (8 * k);
    p_ += 8;
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  std::string Str() {
    int32_t n = I32();
    // A negative length never reaches Need, where it would turn into a huge size_t, so ok is
    // cleared here for both cases.
    if (n < 0 || !Need(static_cast<size_t>(n))) {
      ok = false;
      return {};
    }
    std::string s = b_.substr(p_, n);
    p_ += n;
    return s;
  }
  // A count of items of at least `size` bytes each.
  int32_t Count(size_t size) {
    int32_t n = I32();
    // Bounds the count before a caller loops or reserves by it. With 20 bytes left and items of at
    // least 9, 20 / 9 allows 2, so a count of 3 fails. After a failure it returns 0 and the
    // caller's loop doesn't run.
    if (n < 0 || static_cast<size_t>(n) > (b_.size() - p_) / size) {
      ok = false;
      return 0;
    }
    return n;
  }
  bool AtEnd() const { return p_ == b_.size(); }
  bool Magic() {
    // Has to be the first read, since it compares from the start of the bytes and then sets the
    // position to 8.
    if (!Need(8) || std::memcmp(b_.data(), kMagic, 8) != 0) return ok = false;
    p_ = 8;
    return true;
  }

 private:
  bool Need(size_t n) {
    // p_ never passes the size, so the subtraction can't wrap, whereas p_ + n could for a large n.
    if (!ok || b_.size() - p_ < n) {
      ok = false;
      return false;
    }
    return true;
  }
  const std::string& b_;
  size_t p_ = 0;
};

// Tested on the raw byte before it is cast to VT, so that values above Variant never get into a
// program.
bool KnownType(uint8_t t) { return t <= static_cast<uint8_t>(VT::Variant); }

void WriteParams(Writer& w, const std::vector<ParamInfo>& params) {
  w.I32(static_cast<int32_t>(params.size()));
  for (const ParamInfo& pi : params) {
    w.U8(static_cast<uint8_t>(pi.type));
    w.U8(pi.by_ref);
    w.U8(pi.array);
  }
}

bool ReadParams(Reader& r, std::vector<ParamInfo>* out) {
  // A parameter takes exactly three bytes: the type and two flags.
  int32_t n = r.Count(3);
  for (int32_t k = 0; k < n && r.ok; ++k) {
    ParamInfo pi;
    uint8_t t = r.U8();
    if (!KnownType(t)) return false;
    pi.type = static_cast<VT>(t);
    pi.by_ref = r.U8() != 0;
    pi.array = r.U8() != 0;
    out->push_back(pi);
  }
  return r.ok;
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

}  // namespace

// Writes the sections in the order LoadImage reads them; a change to a field here needs the same
// change there, and in the minimum size given to Count. The lower-cased keys are not stored, as
// loading derives them from the names.
std::string SaveImage(const Program& p) {
  Writer w;
  w.out.assign(kMagic, 8);
  w.I32(static_cast<int32_t>(p.units.size()));
  for (const UnitInfo& u : p.units) {
    w.Str(u.name);
    w.U8(u.file);
    w.I32(u.offset);
  }
  w.I32(static_cast<int32_t>(p.constants.size()));
  for (const Value& c : p.constants) {
    w.U8(static_cast<uint8_t>(c.t));
    switch (c.t) {
      case VT::Integer:
      case VT::Long:
      case VT::Boolean: w.I32(c.i); break;
      // Widening a float to a double is exact, so narrowing it on loading restores the same value.
      case VT::Single: w.F64(c.f); break;
      case VT::Double: w.F64(c.d); break;
      case VT::String: w.Str(std::string(c.Text())); break;
      default: break;
    }
  }
  w.I32(static_cast<int32_t>(p.globals.size()));
  for (const GlobalInfo& g : p.globals) {
    w.Str(g.name);
    w.U8(static_cast<uint8_t>(g.type));
    w.U8(g.array);
    w.I32(static_cast<int32_t>(g.lower.size()));
    for (size_t k = 0; k < g.lower.size(); ++k) {
      w.I32(g.lower[k]);
      w.I32(g.upper[k]);
    }
  }
  w.I32(static_cast<int32_t>(p.procs.size()));
  for (const ProcInfo& proc : p.procs) {
    w.Str(proc.name);
    w.U8(proc.function);
    w.U8(static_cast<uint8_t>(proc.result));
    WriteParams(w, proc.params);
    w.I32(static_cast<int32_t>(proc.locals.size()));
    for (const LocalInfo& l : proc.locals) {
      w.Str(l.name);
      w.U8(static_cast<uint8_t>(l.type));
      w.U8(l.array);
    }
    w.I32(proc.entry);
    w.I32(proc.end);
    w.I32(proc.unit);
    w.I32(proc.line);
  }
  w.I32(static_cast<int32_t>(p.declares.size()));
  for (const DeclareInfo& d : p.declares) {
    w.Str(d.name);
    w.Str(d.library);
    w.Str(d.entry);
    w.U8(d.function);
    w.U8(static_cast<uint8_t>(d.result));
    WriteParams(w, d.params);
  }
  w.I32(static_cast<int32_t>(p.code.size()));
  for (const Instr& in : p.code) {
    w.I32(in.op);
    w.I32(in.a);
    w.I32(in.b);
    w.I32(in.c);
  }
  return w.out;
}

// Builds the program in a local and moves it to the caller only after the last check, so a failed
// load leaves *out as it was.
bool LoadImage(const std::string& bytes, Program* out, std::string* error) {
  Program p;
  Reader r(bytes);
  auto fail = [&](const char* what) {
    *error = what;
    return false;
  };
  if (!r.Magic()) return fail("not a compiled BASIC program");
  // The argument is the smallest size of a unit: 4 for the name's length, 1 for the flag and 4 for
  // the offset.
  int32_t n = r.Count(9);
  for (int32_t k = 0; k < n && r.ok; ++k) {
    UnitInfo u;
    u.name = r.Str();
    u.file = r.U8() != 0;
    u.offset = r.I32();
    p.units.push_back(u);
  }
  n = r.Count(1);
  for (int32_t k = 0; k < n && r.ok; ++k) {
    uint8_t t = r.U8();
    switch (static_cast<VT>(t)) {
      case VT::Integer: p.constants.push_back(Value::Int(static_cast<int16_t>(r.I32()))); break;
      case VT::Long: p.constants.push_back(Value::Lng(r.I32())); break;
      case VT::Boolean: p.constants.push_back(Value::Bool(r.I32() != 0)); break;
      case VT::Single: {
        double d = r.F64();
        // Written as a negated <= so that NaN, which fails every comparison, is refused along with
        // infinities. The check precedes the cast because narrowing a double beyond float's range
        // is undefined.
        if (!(std::fabs(d) <= 3.402823466e38)) return fail("a Single constant out of range");
        p.constants.push_back(Value::Sng(static_cast<float>(d)));
        break;
      }
      case VT::Double: p.constants.push_back(Value::Dbl(r.F64())); break;
      case VT::String: {
        std::string s = r.Str();
        // Leaves only the switch; the loop then ends on r.ok, and the error is reported after the
        // last section.
        if (!r.ok) break;
        p.constants.push_back(Value::Str(s));
        break;
      }
      default: return fail("a constant of an unknown type");
    }
  }
  n = r.Count(10);
  for (int32_t k = 0; k < n && r.ok; ++k) {
    GlobalInfo g;
    g.name = r.Str();
    g.key = Lower(g.name);
    uint8_t t = r.U8();
    if (!KnownType(t)) return fail("a module variable of an unknown type");
    g.type = static_cast<VT>(t);
    g.array = r.U8() != 0;
    int32_t dims = r.Count(8);
    // Each dimension is a lower and an upper bound, 8 bytes together; this 8 is a separate limit
    // on their number.
    if (dims > 8) return fail("too many dimensions");
    for (int32_t d = 0; d < dims && r.ok; ++d) {
      g.lower.push_back(r.I32());
      g.upper.push_back(r.I32());
    }
    p.globals.push_back(g);
  }
  // An empty procedure takes 30 bytes: three 4-byte lengths or counts, two single bytes and four
  // 4-byte numbers.
  n = r.Count(30);
  for (int32_t k = 0; k < n && r.ok; ++k) {
    ProcInfo proc;
    proc.name = r.Str();
    proc.key = Lower(proc.name);
    proc.function = r.U8() != 0;
    uint8_t t = r.U8();
    if (!KnownType(t)) return fail("a result of an unknown type");
    proc.result = static_cast<VT>(t);
    if (!ReadParams(r, &proc.params)) return fail("bad parameters");
    int32_t locals = r.Count(6);
    for (int32_t l = 0; l < locals && r.ok; ++l) {
      LocalInfo info;
      info.name = r.Str();
      uint8_t lt = r.U8();
      if (!KnownType(lt)) return fail("a local of an unknown type");
      info.type = static_cast<VT>(lt);
      info.array = r.U8() != 0;
      proc.locals.push_back(info);
    }
    proc.entry = r.I32();
    proc.end = r.I32();
    proc.unit = r.I32();
    proc.line = r.I32();
    p.procs.push_back(proc);
  }
  n = r.Count(18);
  for (int32_t k = 0; k < n && r.ok; ++k) {
    DeclareInfo d;
    d.name = r.Str();
    d.key = Lower(d.name);
    d.library = r.Str();
    d.entry = r.Str();
    d.function = r.U8() != 0;
    uint8_t t = r.U8();
    if (!KnownType(t)) return fail("a result of an unknown type");
    d.result = static_cast<VT>(t);
    if (!ReadParams(r, &d.params)) return fail("bad parameters");
    p.declares.push_back(d);
  }
  n = r.Count(16);
  // Count never returns a negative number, so the cast is harmless, and the limit applies before
  // memory is reserved.
  if (static_cast<size_t>(n) > kMaxInstructions) return fail("the program is too large");
  p.code.reserve(n);
  for (int32_t k = 0; k < n && r.ok; ++k) {
    Instr in;
    in.op = r.I32();
    in.a = r.I32();
    in.b = r.I32();
    in.c = r.I32();
    p.code.push_back(in);
  }
  // Tested before AtEnd, because a failed read leaves the position short of the end and would give
  // the wrong message.
  if (!r.ok) return fail("the file is cut short or its counts are wrong");
  if (!r.AtEnd()) return fail("bytes follow the program");
  // The reads above check form only; entry points, unit numbers and instruction operands are still
  // as the file gave them, so this has to pass before the program is handed over.
  std::string bad = VerifyProgram(p);
  if (!bad.empty()) {
    *error = "the program is unsound: " + bad;
    return false;
  }
  *out = std::move(p);
  return true;
}

}  // namespace qv::enable
