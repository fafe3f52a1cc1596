// The operators: the result type follows the wider operand (Integer, Long,
// Single, Double; Long with Single gives Double), whole-number results that
// leave the Long range are an overflow (Integer results widen to Long), "+" of two strings joins them.
#include <cmath>
#include <cstring>

#include "compiler.h"

namespace qv::enable {
namespace {

// Evaluates the BASIC machine's binary and unary operators on tagged values. BinaryOp settles
// joining, comparison and the logical operators first, then ranks both operands, and the larger
// rank picks 64-bit whole-number or double arithmetic. The raw result passes through IntResult or
// RealResult, which check its range and choose its type. Empty and Boolean rank with Integer and
// String ranks with Double, so "5" - 2 gives the Double 3.
int Rank(VT t) {
  switch (t) {
    case VT::Empty:
    case VT::Boolean:
    case VT::Integer: return 1;
    case VT::Long: return 2;
    case VT::Single: return 3;
    case VT::Double:
    case VT::String: return 4;
    default: throw RunError("Type mismatch");
  }
}

// With rank 1, 32767 + 1 becomes the Long 32768, while 2147483647 + 1 throws. Callers compute in
// 64 bits so that the true result arrives here to be checked.
Value IntResult(int64_t v, int rank) {
  // Integer results that leave the Integer range widen to Long; a store
  // into an Integer variable checks the range again.
  if (rank == 1 && v >= -32768 && v <= 32767) return Value::Int(static_cast<int32_t>(v));
  if (v < INT32_MIN || v > INT32_MAX) throw RunError("Overflow");
  return Value::Lng(static_cast<int32_t>(v));
}

Value RealResult(double v, bool single) {
  if (!std::isfinite(v)) throw RunError("Overflow");
  if (single) {
    // Tested on the double, because casting a value beyond float's range is undefined: 3E38 + 3E38
    // as Singles arrives as 6E38 and throws.
    if (std::fabs(v) > 3.402823466e38) throw RunError("Overflow");
    return Value::Sng(static_cast<float>(v));
  }
  return Value::Dbl(v);
}

int64_t Whole(const Value& v) {
  if (v.t == VT::Integer || v.t == VT::Long || v.t == VT::Boolean) return v.i;
  return ToLong(v);
}

int CompareValues(const Value& a, const Value& b) {
  if (a.t == VT::Array || b.t == VT::Array) throw RunError("Type mismatch");
  bool as = a.t == VT::String, bs = b.t == VT::String;
  if ((as && (bs || b.t == VT::Empty)) || (bs && a.t == VT::Empty)) {
    std::string_view x = a.Text(), y = b.Text();
    CountWork(static_cast<int64_t>(std::min(x.size(), y.size())));
    int c = x.compare(y);
    return c < 0 ? -1 : c > 0;
  }
  if ((a.t == VT::Integer || a.t == VT::Long || a.t == VT::Boolean || a.t == VT::Empty) &&
      (b.t == VT::Integer || b.t == VT::Long || b.t == VT::Boolean || b.t == VT::Empty)) {
    // Empty must not be read through i: a moved-from value turns Empty but keeps its old bits.
    int32_t x = a.t == VT::Empty ? 0 : a.i, y = b.t == VT::Empty ? 0 : b.i;
    return x < y ? -1 : x > y;
  }
  double x = ToDouble(a), y = ToDouble(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

Value BinaryOp(int32_t op, const Value& a, const Value& b) {
  switch (op) {
    case OP_CAT: {
      if (a.t == VT::Array || b.t == VT::Array) throw RunError("Type mismatch");
      std::string s = ToText(a);
      s += ToText(b);
      return Value::Str(s);
    }
    case OP_EQ: return Value::Bool(CompareValues(a, b) == 0);
    case OP_NE: return Value::Bool(CompareValues(a, b) != 0);
    case OP_LT: return Value::Bool(CompareValues(a, b) < 0);
    case OP_GT: return Value::Bool(CompareValues(a, b) > 0);
    case OP_LE: return Value::Bool(CompareValues(a, b) <= 0);
    case OP_GE: return Value::Bool(CompareValues(a, b) >= 0);
    case OP_AND:
    case OP_OR:
    case OP_XOR: {
      // Two Booleans stay Boolean; other pairs work on bits. True is -1, all bits set, so True And
      // 6 gives 6.
      if (a.t == VT::Boolean && b.t == VT::Boolean) {
        bool x = a.i != 0, y = b.i != 0;
        return Value::Bool(op == OP_AND ? (x && y) : op == OP_OR ? (x || y) : (x != y));
      }
      int rank = std::max(Rank(a.t), Rank(b.t)) > 1 ? 2 : 1;
      int64_t x = a.t == VT::String ? ToLong(a) : Whole(a), y = b.t == VT::String ? ToLong(b) : Whole(b);
      int64_t r = op == OP_AND ? (x & y) : op == OP_OR ? (x | y) : (x ^ y);
      return IntResult(r, rank);
    }
    default: break;
  }
  if (op == OP_ADD && a.t == VT::String && b.t == VT::String) {
    std::string s(a.Text());
    s += b.Text();
    return Value::Str(s);
  }
  int ra = Rank(a.t), rb = Rank(b.t);
  int rank = std::max(ra, rb);
  // A float has 24 significant bits, too few for a Long such as 16777217.
  if ((ra == 2 && rb == 3) || (ra == 3 && rb == 2)) rank = 4;
  switch (op) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL: {
      if (rank <= 2) {
        // Two 32-bit operands cannot overflow 64 bits; the largest product is 2^62.
        int64_t x = Whole(a), y = Whole(b);
        int64_t r = op == OP_ADD ? x + y : op == OP_SUB ? x - y : x * y;
        return IntResult(r, rank);
      }
      double x = ToDouble(a), y = ToDouble(b);
      double r = op == OP_ADD ? x + y : op == OP_SUB ? x - y : x * y;
      return RealResult(r, rank == 3);
    }
    case OP_DIV: {
      double x = ToDouble(a), y = ToDouble(b);
      if (y == 0) throw RunError("Division by zero");
      return RealResult(x / y, false);
    }
    case OP_IDIV:
    case OP_MOD: {
      int irank = rank >= 2 ? 2 : 1;
      int64_t x = ToLong(a), y = ToLong(b);
      if (irank == 1) {
        x = ToInteger(a);
        y = ToInteger(b);
      }
      if (y == 0) throw RunError("Division by zero");
      return IntResult(op == OP_IDIV ? x / y : x % y, irank);
    }
    case OP_POW: {
      double x = ToDouble(a), y = ToDouble(b);
      if (x == 0 && y < 0) throw RunError("Division by zero");
      double r = std::pow(x, y);
      // A negative base with a fractional exponent, as in (-8) ^ 0.5, gives NaN, which RealResult
      // would report as an overflow.
      if (std::isnan(r)) throw RunError("Invalid procedure call or argument");
      return RealResult(r, false);
    }
    default: throw RunError("Type mismatch");
  }
}

Value UnaryOp(int32_t op, const Value& a) {
  if (op == OP_NOT) {
    if (a.t == VT::Boolean) return Value::Bool(a.i == 0);
    int rank = Rank(a.t) > 1 ? 2 : 1;
    return IntResult(~(a.t == VT::String ? ToLong(a) : Whole(a)), rank);
  }
  switch (a.t) {
    case VT::Empty: return Value::Int(0);
    case VT::Boolean:
    // Widening first makes the lowest value negatable: Integer -32768 becomes the Long 32768.
    // True, stored as -1, gives the Integer 1.
    case VT::Integer: return IntResult(-static_cast<int64_t>(a.i), 1);
    case VT::Long: return IntResult(-static_cast<int64_t>(a.i), 2);
    case VT::Single: return Value::Sng(-a.f);
    case VT::Double: return Value::Dbl(-a.d);
    case VT::String: return Value::Dbl(-ToDouble(a));
    default: throw RunError("Type mismatch");
  }
}

}  // namespace qv::enable
