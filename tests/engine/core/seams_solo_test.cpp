// The seams and hooks as the library installs them at start-up (a fresh
// process, nothing changed by another test): every slot of every table is
// filled unless it stands in the list of slots waiting for a later
// capability, and no listed slot is filled.  Also the copy that saves and
// restores every table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/seams.h"

namespace {

using namespace qv::engine;

TEST(EngineSeamsTest, EveryEmptySlotWaitsForALaterCapability) {
  const std::vector<SeamSlot> slots = EngineSeamSlots();
  ASSERT_GT(slots.size(), 100u);
  for (const SeamSlot& s : slots)
    if (!s.filled) {
      EXPECT_NE(PendingCapability(s.name), nullptr) << s.name << " is empty and not pending";
    }
}

TEST(EngineSeamsTest, EveryPendingSlotExistsAndIsStillEmpty) {
  std::set<std::string> names;
  const std::vector<SeamSlot> slots = EngineSeamSlots();
  for (size_t i = 0; i < kPendingSeamCount; ++i) {
    const PendingSeam& p = kPendingSeams[i];
    SCOPED_TRACE(p.slot);
    EXPECT_TRUE(names.insert(p.slot).second) << "listed twice";
    ASSERT_NE(p.waits_for, nullptr);
    EXPECT_STRNE(p.waits_for, "");
    bool found = false;
    for (const SeamSlot& s : slots)
      if (s.name == p.slot) {
        found = true;
        EXPECT_FALSE(s.filled) << "filled: remove it from the pending list";
      }
    EXPECT_TRUE(found) << "no such slot";
  }
}

TEST(EngineSeamsTest, SlotNamesAreUniqueAndQualified) {
  std::set<std::string> names;
  for (const SeamSlot& s : EngineSeamSlots()) {
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    EXPECT_NE(s.name.find('.'), std::string::npos) << s.name;
  }
}

// What a table looks like in the listing: the filled slots of one table.
std::set<std::string> Filled() {
  std::set<std::string> out;
  for (const SeamSlot& s : EngineSeamSlots())
    if (s.filled) out.insert(s.name);
  return out;
}

TEST(EngineSeamsTest, TheGuardPutsBackWhatATestCleared) {
  const std::set<std::string> shipped = Filled();
  {
    EngineSeamsGuard guard;
    RestoreEngineSeams(EngineSeams{});
    SetGraphicKindSeams({});
    EXPECT_TRUE(Filled().empty());
  }
  EXPECT_EQ(Filled(), shipped);
  // A reset gives the shipped state too, whatever was changed before.
  {
    EngineSeamsGuard guard;
    SetRenderSeams({});
    undo::SetUndoSeams({});
    ResetEngineSeams();
    EXPECT_EQ(Filled(), shipped);
  }
  EXPECT_EQ(Filled(), shipped);
}

}  // namespace
