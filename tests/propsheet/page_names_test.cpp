// The page names an automation kind reports: null elements skipped, a
// count beyond the array cut to it, long names whole, characters outside
// code page 1252 replaced.
#include <gtest/gtest.h>

#include <string>

#include "ole/bstr.h"
#include "page_names.h"

namespace {

TEST(ReportedPageNames, ConvertsWhatTheArrayHoldsAndNothingBeyond) {
  const std::u16string long_name(1000, u'x');
  const std::u16string texts[] = {u"Beta", u"", long_name, u"caf\u00e9 \u4e2d"};
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, 5);
  ASSERT_NE(a, nullptr);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
  auto* elements = static_cast<BSTR*>(data);
  elements[0] = SysAllocString(texts[0].c_str());
  elements[1] = nullptr;  // skipped
  elements[2] = SysAllocString(texts[2].c_str());
  elements[3] = SysAllocString(texts[3].c_str());
  elements[4] = SysAllocString(texts[0].c_str());
  SafeArrayUnaccessData(a);
  const auto names = attrsheet::ReportedPageNames(a, 10);  // the count runs past the array
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], (std::pair<int32_t, std::string>{0, "Beta"}));
  EXPECT_EQ(names[1].first, 2);
  EXPECT_EQ(names[1].second, std::string(1000, 'x'));
  EXPECT_EQ(names[2].second, "caf\xE9 ?");
  EXPECT_EQ(names[3].first, 4);
  EXPECT_EQ(attrsheet::ReportedPageNames(a, 1).size(), 1u);
  EXPECT_TRUE(attrsheet::ReportedPageNames(a, 0).empty());
  EXPECT_TRUE(attrsheet::ReportedPageNames(nullptr, 3).empty());
  SafeArrayDestroy(a);
}

}  // namespace
