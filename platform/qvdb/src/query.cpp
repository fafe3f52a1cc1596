// The query compiler (tokens, a recursive-descent parser with a depth
// limit, a node array) and its evaluation over one graphic's facts.
#include <strings.h>

#include <cctype>

#include "qvdb/query.h"

namespace qvdb {

namespace {

// Turns query text into an array of nodes and evaluates that array against one graphic's facts.
// Compile hands an empty Query to a Parser, whose Or, And, Unary and Primary methods call one
// another by precedence and append nodes, passing node indexes upward with -1 for failure. The
// parser looks one token ahead: a method starts on its first token and, on success, leaves the
// first token it did not use. Matches then walks the tree from the root by recursion.
struct KindName {
  const char* name;
  int32_t kind;
};
// Primary searches these names first and tries a number afterwards, so "kind arc" and "kind 2"
// give the same node. Kinds without a name here can be reached by number.
constexpr KindName kKinds[] = {{"root", 1},  {"arc", 2},  {"mesh", 3},  {"viewport", 4}, {"text", 6},
                               {"polyline", 11}, {"data", 14}, {"ole", 15}, {"eed", 16},      {"insert", 17},
                               {"surface", 18}};

Query::Node MakeNode(Query::Op op) {
  Query::Node n;
  n.op = op;
  return n;
}

bool WordChar(char c) {
  // The cast matters because isalnum is undefined for negative values, which bytes above 127 have
  // where char is signed.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' || c == '-';
}

}  // namespace

class Parser {
 public:
  Parser(std::string_view text, Query& query, std::string* error) : text_(text), q_(query), error_(error) {}

  bool Run() {
    if (text_.size() > kMaxQueryLength) return Fail("the query is too long");
    if (!Next()) return false;
    if (kind_ == Token::kEnd) return Fail("the query is empty");
    // Depth starts at 0 and grows in Unary and Primary, not along chains of "and" or "or".
    q_.root_ = Or(0);
    if (q_.root_ < 0) return false;
    // Or stops at a token it cannot use, so "selected )" parses well up to the bracket and is
    // refused here.
    if (kind_ != Token::kEnd) return Fail("unexpected text after the query");
    return true;
  }

 private:
  enum class Token { kEnd, kOpen, kClose, kWord, kText };

  bool Fail(const std::string& why) {
    // The first message is kept, being nearest the cause. Positions are 1-based and point at the
    // current token: "kind foo" reports position 6.
    if (error_ && error_->empty()) *error_ = why + " at " + std::to_string(start_ + 1);
    return false;
  }
  bool Keyword(const char* word) const {
    // A quoted text is a kText token, so "and" in quotes is never taken as a keyword.
    return kind_ == Token::kWord && strcasecmp(token_.c_str(), word) == 0;
  }

  bool Next() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // Set before the token is read, so an unclosed quote is reported at its opening quote.
    start_ = pos_;
    token_.clear();
    if (pos_ >= text_.size()) {
      kind_ = Token::kEnd;
      return true;
    }
    const char c = text_[pos_];
    if (c == '(' || c == ')') {
      kind_ = c == '(' ? Token::kOpen : Token::kClose;
      ++pos_;
      return true;
    }
    if (c == '"') {
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size()) return Fail("a quoted name is not closed");
        if (text_[pos_] == '"') {
          // A doubled quote adds one quote and the name goes on: "a""b" yields a"b. A single quote
          // ends it.
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
            token_ += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        token_ += text_[pos_++];
      }
      kind_ = Token::kText;
      return true;
    }
    if (!WordChar(c)) return Fail("unexpected character");
    while (pos_ < text_.size() && WordChar(text_[pos_])) token_ += text_[pos_++];
    kind_ = Token::kWord;
    return true;
  }

  // Nodes refer to each other by index, as the vector may move them when it grows. Operands are
  // added before their operator, so "not selected" makes node 0 for selected and node 1 for not,
  // and the root comes last.
  int32_t Add(Query::Node node) {
    q_.nodes_.push_back(std::move(node));
    return static_cast<int32_t>(q_.nodes_.size() - 1);
  }
  int32_t Binary(Query::Op op, int32_t left, int32_t right) {
    Query::Node n = MakeNode(op);
    n.left = left;
    n.right = right;
    return Add(std::move(n));
  }

  int32_t Or(int depth) {
    int32_t left = And(depth);
    while (left >= 0 && Keyword("or")) {
      if (!Next()) return -1;
      const int32_t right = And(depth);
      if (right < 0) return -1;
      // The result becomes the left operand of the next turn, so chains group to the left: a or b
      // or c is (a or b) or c.
      left = Binary(Query::Op::kOr, left, right);
    }
    return left;
  }
  int32_t And(int depth) {
    int32_t left = Unary(depth);
    while (left >= 0 && Keyword("and")) {
      if (!Next()) return -1;
      const int32_t right = Unary(depth);
      if (right < 0) return -1;
      left = Binary(Query::Op::kAnd, left, right);
    }
    return left;
  }
  int32_t Unary(int depth) {
    // Depths 0 to 63 pass: 63 "not" words before "selected" compile, 64 do not. Fail returns
    // false, which would convert to the valid index 0, hence the explicit -1 after the comma.
    if (depth >= kMaxDepth) return Fail("the query nests too deeply"), -1;
    if (Keyword("not")) {
      if (!Next()) return -1;
      // The operand is a Unary, not an And, so "not selected and kind arc" negates just
      // "selected".
      const int32_t operand = Unary(depth + 1);
      return operand < 0 ? -1 : Binary(Query::Op::kNot, operand, -1);
    }
    return Primary(depth);
  }
  int32_t Primary(int depth) {
    if (kind_ == Token::kOpen) {
      if (!Next()) return -1;
      const int32_t inner = Or(depth + 1);
      if (inner < 0) return -1;
      if (kind_ != Token::kClose) return Fail("a \")\" is missing"), -1;
      // Brackets leave no node of their own; the inner index is passed on once the closing bracket
      // is consumed.
      return Next() ? inner : -1;
    }
    if (Keyword("selected")) return Next() ? Add(MakeNode(Query::Op::kSelected)) : -1;
    if (Keyword("kind")) {
      if (!Next()) return -1;
      if (kind_ != Token::kWord) return Fail("a kind name is missing"), -1;
      int32_t kind = -1;
      for (const KindName& k : kKinds)
        if (strcasecmp(token_.c_str(), k.name) == 0) kind = k.kind;
      // Three digits at most keep stoi from overflowing. "007" is kind 7, while "256" is set back
      // to -1 and reported as unknown.
      if (kind < 0 && !token_.empty() && token_.size() <= 3 &&
          token_.find_first_not_of("0123456789") == std::string::npos) {
        kind = std::stoi(token_);
        if (kind > 255) kind = -1;
      }
      if (kind < 0) return Fail("unknown kind \"" + token_ + "\""), -1;
      Query::Node n = MakeNode(Query::Op::kKind);
      n.kind = kind;
      return Next() ? Add(std::move(n)) : -1;
    }
    if (Keyword("layer") || Keyword("regen")) {
      const Query::Op op = Keyword("layer") ? Query::Op::kLayer : Query::Op::kRegen;
      if (!Next()) return -1;
      // Any word is accepted, keywords included, so "layer selected" asks for a layer named
      // selected.
      if (kind_ != Token::kWord && kind_ != Token::kText) return Fail("a name is missing"), -1;
      if (token_.size() > 255) return Fail("the name is too long"), -1;
      Query::Node n = MakeNode(op);
      // The name must be copied before Next, which clears token_.
      n.name = token_;
      return Next() ? Add(std::move(n)) : -1;
    }
    if (kind_ == Token::kEnd) return Fail("the query ends too early"), -1;
    return Fail("unexpected \"" + token_ + "\""), -1;
  }

  std::string_view text_;
  Query& q_;
  std::string* error_;
  size_t pos_ = 0, start_ = 0;
  Token kind_ = Token::kEnd;
  std::string token_;
};

std::unique_ptr<Query> Query::Compile(std::string_view text, std::string* error) {
  if (error) error->clear();
  auto q = std::make_unique<Query>();
  // The parser writes straight into *q; on failure the partly built query is freed with it.
  Parser parser(text, *q, error);
  if (!parser.Run()) return nullptr;
  return q;
}

// A Query that was never compiled has root_ -1 and matches nothing.
bool Query::Matches(const GraphicFacts& facts) const { return root_ >= 0 && Eval(root_, facts); }

bool Query::Eval(int32_t index, const GraphicFacts& facts) const {
  const Node& n = nodes_[static_cast<size_t>(index)];
  switch (n.op) {
    // The right side is skipped when the left decides, so the layer and regen callbacks may not be
    // called. A chain adds one recursion level per operator, bounded by the query length rather
    // than kMaxDepth.
    case Op::kAnd: return Eval(n.left, facts) && Eval(n.right, facts);
    case Op::kOr: return Eval(n.left, facts) || Eval(n.right, facts);
    case Op::kNot: return !Eval(n.left, facts);
    case Op::kSelected: return facts.selected;
    case Op::kKind: return facts.kind == n.kind;
    // An unset callback counts as no match, so "not layer x" is then true.
    case Op::kLayer: return facts.on_layer && facts.on_layer(n.name);
    case Op::kRegen: return facts.has_regen && facts.has_regen(n.name);
  }
  return false;
}

}  // namespace qvdb
