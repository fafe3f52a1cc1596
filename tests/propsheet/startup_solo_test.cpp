// PropPageInit links the library's resources once per process, however many
// plug-ins call it, and answers 1 every time.
#include <gtest/gtest.h>

#include "mfc/module.h"
#include "propsheet/propsheet.h"

namespace {

TEST(PropPageInit, LinksOnceAndAnswersOneEveryTime) {
  const int before = qv::mfc::ResourceChainLinks();
  EXPECT_EQ(PropPageInit(), 1);
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), before + 1);
  EXPECT_EQ(PropPageInit(), 1);
  EXPECT_EQ(PropPageInit(), 1);
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), before + 1);
}

}  // namespace
