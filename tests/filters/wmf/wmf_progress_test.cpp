// Progress of an import through the host's callbacks: the begin with the
// file's length and "Loading file : <path>..", a step at every 5 % of the
// file read, the conversion's steps ("Converting WMF file..") while the
// graphics move into the container, and one end.
#include <gtest/gtest.h>

#include <string>

#include "wmf_exports.h"
#include "wmf_records.h"
#include "wmf_test_support.h"

namespace {

using wmftest::Metafile;
using namespace wmf;

struct Seen {
  std::vector<std::pair<int32_t, std::string>> begins, steps;
  int ends = 0;
};
Seen* seen = nullptr;

void Begin(int32_t total, const char* text) { seen->begins.emplace_back(total, text); }
int16_t Step(int32_t position, const char* text) {
  seen->steps.emplace_back(position, text);
  return 1;
}
void End() { ++seen->ends; }

TEST(WmfProgress, ReadingAndConvertingReportInFivePercentSteps) {
  wmftest::Drawing d;
  Seen s;
  seen = &s;
  HostCallbacks callbacks{&Begin, &Step, &End, nullptr, nullptr};
  ASSERT_EQ(AppSetHostCallbacks(d.app, &callbacks), 1);
  // 100 rectangles of equal size: each record is under 1 % of the file.
  Metafile m;
  for (int i = 0; i < 100; ++i) m.Rec(kRectangle, {static_cast<int16_t>(i + 5), 5, static_cast<int16_t>(i), 0});
  const std::vector<uint8_t> bytes = m.Bytes();
  ASSERT_EQ(ReadMetafile(bytes.data(), bytes.size(), "/x/p.wmf", d.Root(), d.drawing, d.app), 0);
  ASSERT_EQ(s.begins.size(), 1u);
  EXPECT_EQ(s.begins[0].first, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(s.begins[0].second, "Loading file : /x/p.wmf..");
  EXPECT_EQ(s.ends, 1);
  std::vector<int32_t> reading, converting;
  for (const auto& [position, text] : s.steps) {
    if (text == "Loading file : /x/p.wmf..") reading.push_back(position);
    else if (text == "Converting WMF file..") converting.push_back(position);
    else ADD_FAILURE() << text;
  }
  // Reading: positions at least 5 % of the file apart (records of 14
  // bytes: a step every sixth), about 17 of them.
  ASSERT_GE(reading.size(), 16u);
  EXPECT_LE(reading.size(), 20u);
  for (size_t i = 1; i < reading.size(); ++i)
    EXPECT_GE((reading[i] - reading[i - 1]) * 100 / static_cast<int32_t>(bytes.size()), 5);
  // Converting: every fifth of the 100 graphics, at length / 100 × i.
  const int32_t unit = static_cast<int32_t>(bytes.size()) / 100;
  std::vector<int32_t> want;
  for (int32_t i = 5; i < 100; i += 5) want.push_back(unit * i);
  EXPECT_EQ(converting, want);
  // A file of length 0 reports no step.
  s = Seen{};
  EXPECT_EQ(ReadMetafile(bytes.data(), 0, "e.wmf", d.Root(), d.drawing, d.app), 0);
  EXPECT_TRUE(s.steps.empty());
  EXPECT_EQ(s.ends, 1);
  AppSetHostCallbacks(d.app, nullptr);
  seen = nullptr;
}

}  // namespace
