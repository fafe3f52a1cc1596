// The process-wide property-id counter from its start value (this program
// runs in a process of its own, so nothing has taken ids before).
#include "regen_test_util.h"

namespace {

using namespace regentest;

TEST(RegenCounterTest, TwoKindsOfThreeAndFivePropertiesTakeBasesOneHundredAndOneHundredFour) {
  EXPECT_EQ(regen::PropertyIdCounter(), 100);
  Folder folder("counter");
  folder.Library("RegenTwo", "libRegenTwo.so");
  {
    App first;
    first.Scan(folder.path);
    ASSERT_EQ(first.Names(), (std::vector<std::string>{"TwoA", "TwoB"}));
    EXPECT_EQ(RegenMethodGetBaseID(first.app(), first.Id("TwoA")), 100);  // owns 101 to 103
    EXPECT_EQ(RegenMethodPropertyCount(first.app(), first.Id("TwoA"), nullptr), 3);
    EXPECT_EQ(RegenMethodGetBaseID(first.app(), first.Id("TwoB")), 104);  // owns 105 to 109
    EXPECT_EQ(RegenMethodPropertyCount(first.app(), first.Id("TwoB"), nullptr), 5);
    EXPECT_EQ(regen::PropertyIdCounter(), 110);
  }
  // The counter outlives the application: a second one gets other bases.
  App second("0000ABCE");
  second.Scan(folder.path);
  EXPECT_EQ(RegenMethodGetBaseID(second.app(), second.Id("TwoA")), 110);
  EXPECT_EQ(RegenMethodGetBaseID(second.app(), second.Id("TwoB")), 114);
  EXPECT_EQ(regen::PropertyIdCounter(), 120);
}

}  // namespace
