// The query language of QVDB, the product's graphic query library as this
// platform ships it: a query names the graphics it matches.
//
//   query   := or
//   or      := and { "or" and }
//   and     := unary { "and" unary }
//   unary   := "not" unary | primary
//   primary := "(" query ")" | "selected"
//            | "kind" kindname | "layer" name | "regen" name
//   kindname:= arc | mesh | viewport | text | polyline | data | ole | eed
//            | insert | surface | root | a number 0 to 255
//   name    := a word (letters, digits, "_", "$", ".", "-") or a text in
//              double quotes ("" stands for one quote inside it)
//
// Keywords and kind names are matched without regard to case; layer and
// regen method names as the drawing compares them.  A query is at most
// kMaxQueryLength bytes and nests at most kMaxDepth levels; anything else
// fails to compile with a message, never more.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvdb {

constexpr size_t kMaxQueryLength = 4096;
constexpr int kMaxDepth = 64;

// What a query asks of one graphic.
struct GraphicFacts {
  int32_t kind = 0;
  bool selected = false;
  // Whether the graphic lies on the layer / has the regen method of the name.
  std::function<bool(const std::string&)> on_layer;
  std::function<bool(const std::string&)> has_regen;
};

class Query {
 public:
  // The compiled query, or null with the reason in `error`.
  static std::unique_ptr<Query> Compile(std::string_view text, std::string* error);
  bool Matches(const GraphicFacts& facts) const;

  enum class Op : uint8_t { kAnd, kOr, kNot, kSelected, kKind, kLayer, kRegen };
  struct Node {
    Op op = Op::kSelected;
    int32_t kind = 0;  // kKind
    std::string name;  // kLayer, kRegen
    int32_t left = -1, right = -1;
  };

 private:
  bool Eval(int32_t node, const GraphicFacts& facts) const;
  std::vector<Node> nodes_;
  int32_t root_ = -1;
  friend class Parser;
};

}  // namespace qvdb
