// The query language: what compiles, what fails with a message, and what a
// compiled query matches.
#include <gtest/gtest.h>

#include <string>

#include "qvdb/query.h"

namespace {

// Hand-made facts for two graphics are matched against compiled queries, and malformed queries
// must give a null result and a message. The layer and regen facts are predicates, not names, so a
// query can only ask whether a name fits; here the fit is exact, case included. Each lambda copies
// its string, so the facts outlive the arguments.
qvdb::GraphicFacts Facts(int32_t kind, bool selected, const std::string& layer, const std::string& regen) {
  qvdb::GraphicFacts f;
  f.kind = kind;
  f.selected = selected;
  f.on_layer = [layer](const std::string& n) { return n == layer; };
  f.has_regen = [regen](const std::string& n) { return n == regen; };
  return f;
}

TEST(QueryTest, QueriesMatchTheFactsTheyName) {
  const qvdb::GraphicFacts line = Facts(11, true, "Walls", "");
  const qvdb::GraphicFacts text = Facts(6, false, "Notes", "QVW40TEXT");
  const struct {
    const char* query;
    bool line, text;
  } cases[] = {
      {"kind polyline", true, false},
      {"KIND Text", false, true},
      {"kind 11", true, false},
      {"selected", true, false},
      {"not selected", false, true},
      {"layer Walls", true, false},
      {"layer \"Notes\"", false, true},
      {"regen QVW40TEXT", false, true},
      {"kind text or kind polyline", true, true},
      {"kind text and selected", false, false},
      {"not (kind text or selected)", false, false},
      {"selected or kind text and layer Notes", true, true},  // and binds tighter
      {"(selected or kind text) and layer Notes", false, true},
      {"not not selected", true, false},
      {"layer \"Wa\"\"lls\"", false, false},
  };
  // Precedence shows on the line: "selected or kind text and layer Notes" matches it through
  // selected alone, while the parenthesised form also demands layer Notes and rejects it. The
  // doubled quote must compile, yet not name the layer Walls.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    std::string error;
    const auto q = qvdb::Query::Compile(c.query, &error);
    // Stops the test on a null query, which the calls below would dereference.
    ASSERT_NE(q, nullptr) << error;
    EXPECT_EQ(q->Matches(line), c.line);
    EXPECT_EQ(q->Matches(text), c.text);
  }
}

TEST(QueryTest, MalformedQueriesFailWithAMessage) {
  const std::string deep_parens = std::string(100, '(') + "selected" + std::string(100, ')');
  std::string deep_nots;
  for (int i = 0; i < 100; ++i) deep_nots += "not ";
  deep_nots += "selected";
  // Valid but for its length: 8 characters plus kMaxQueryLength spaces.
  const std::string too_long = "selected" + std::string(qvdb::kMaxQueryLength, ' ');
  for (const std::string& bad : {std::string(""), std::string("   "), std::string("kind"), std::string("kind wall"),
                                 std::string("kind 256"), std::string("layer"), std::string("(selected"),
                                 std::string("selected)"), std::string("selected and"), std::string("or selected"),
                                 std::string("layer \"open"), std::string("selected selected"),
                                 std::string("kind text & selected"), std::string("nothing"), deep_parens, deep_nots,
                                 too_long, std::string("layer ") + std::string(300, 'x')}) {
    SCOPED_TRACE(bad.substr(0, 40));
    // Fresh for each query, so an earlier message cannot satisfy the check below.
    std::string error;
    EXPECT_EQ(qvdb::Query::Compile(bad, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  // Nesting within the limit compiles.
  std::string error;
  // With the 100 levels refused above, this places the parenthesis limit from 30 to 99.
  EXPECT_NE(qvdb::Query::Compile(std::string(30, '(') + "selected" + std::string(30, ')'), &error), nullptr) << error;
}

}  // namespace
