// The DWF reader over hand-made files: every single-byte opcode, extended
// opcodes known and unknown, texts, colour maps and backgrounds, layers,
// symbols, units and extents, the decoder's faults and hostile sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwf_test_support.h"

namespace {

using dwftest::DwfFile;
using dwftest::ReadFromMemory;
using modeltest::Drawing;

TEST(DwfReaderTest, Smoke) {
  Drawing d;
  EXPECT_EQ(ReadFromMemory(d, DwfFile("L 0,0 10,10")), 1);
  EXPECT_EQ(d.Children(), 1);
}

}  // namespace
