// The layers section: delta coding from one layer to the next, a round trip
// of every attribute, a layer of an existing name updated in place, and a
// section cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "native_file.h"
#include "ole/storage.h"
#include "support/test_env.h"
#include "table_sections.h"
#include "win/ui.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Round-trips the layers section between two drawings of one app. Write serialises the layers of
// drawing_ into a memory stream, and Read feeds such bytes to other_, so a test can compare raw
// bytes or the attributes that arrive. Both go through Context, which differs only in archive and
// drawing. Tests add their layers with LayerNew before calling Write.
class LayersSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ini = qvtest::NewTempDir("qvwlay") + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    other_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    ASSERT_NE(other_, nullptr);
    qv::win::ClearRecorded();
  }
  // The drawings go before the app they were created in.
  void TearDown() override {
    DrawingDispose(&other_);
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qv::win::ClearRecorded();
  }
  qvw::NativeFileContext Context(qvw::NativeArchive* a, DrawingRecord* d) {
    qvw::NativeFileContext c;
    c.archive = a;
    c.app = app_;
    c.drawing = d;
    c.settings = 7;
    return c;
  }
  Bytes Write() {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    {
      // The inner scope ends the archive before the stream under it is released.
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, drawing_);
      EXPECT_EQ(qvw::WriteLayersSection(c), 0);
    }
    Bytes b = s->Bytes();
    s->Release();
    return b;
  }
  int32_t Read(const Bytes& b) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
    int32_t r;
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, other_);
      r = qvw::ReadLayersSection(c);
    }
    s->Release();
    return r;
  }
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  DrawingRecord* other_ = nullptr;
};

// Builds a name field: tag, a 1, a one-byte length, then the characters without a terminating
// null. Named(1, "LB") gives 1, 1, 2, 'L', 'B'. The length byte limits text to 255 characters.
Bytes Named(uint8_t tag, const char* text) {
  const size_t n = std::strlen(text);
  Bytes b(3 + n);
  b[0] = tag;
  b[1] = 1;
  b[2] = static_cast<uint8_t>(n);
  std::memcpy(b.data() + 3, text, n);
  return b;
}

TEST_F(LayersSectionTest, SecondLayerDifferingInColourCarriesColourAndName) {
  LayerNew(drawing_, "LA", 1, 0, 0, 0x10, 0, 3);
  LayerNew(drawing_, "LB", 1, 0, 0, 0x20, 0, 3);
  Bytes b = Write();
  // Only colour and name differ from LA, so visibility, order and the rest must leave no bytes
  // here. The colour 0x20 takes four bytes, lowest first.
  Bytes tail{5, 7, 0x20, 0, 0, 0};
  Bytes name = Named(1, "LB");
  tail.insert(tail.end(), name.begin(), name.end());
  // Everything after the first layer's name is the second layer's record.
  const Bytes first = Named(1, "LA");
  auto at = std::search(b.begin(), b.end(), first.begin(), first.end());
  ASSERT_NE(at, b.end());
  EXPECT_EQ(Bytes(at + static_cast<std::ptrdiff_t>(first.size()), b.end()), tail);
}

TEST_F(LayersSectionTest, RoundTripAndUpdateInPlace) {
  LayerNew(drawing_, "Walls", 0, 1, 1, 0x123456, 0, 9);
  // Each attribute checked below starts with a different value here, so a match can only come from
  // the read.
  LayerNew(other_, "Walls", 1, 0, 0, 0, 0, 0);
  const int32_t before = TableCount(DrawingGetTable(other_, "_Layers_"));
  const int32_t written = TableCount(DrawingGetTable(drawing_, "_Layers_"));
  ASSERT_EQ(Read(Write()), 0);
  // A second "Walls" appended instead of updated would push the count above both.
  EXPECT_EQ(TableCount(DrawingGetTable(other_, "_Layers_")),
            std::max(before, written));
  uint16_t id = LayerGetID(other_, "Walls");
  ASSERT_NE(id, 0);
  EXPECT_EQ(LayerGetVisible(other_, id), 0);
  EXPECT_NE(LayerGetFrozen(other_, id), 0);
  EXPECT_NE(LayerGetReadOnly(other_, id), 0);
  EXPECT_EQ(LayerGetColor(other_, id), 0x123456);
  EXPECT_EQ(LayerGetOrder(other_, id), 9);
}

TEST_F(LayersSectionTest, EveryCutFails) {
  LayerNew(drawing_, "Walls", 0, 1, 1, 0x123456, 0, 9);
  Bytes b = Write();
  // Starts at 0, so empty input must fail too. Every read goes into the same other_, so earlier
  // failed reads must not change later results.
  for (size_t n = 0; n < b.size(); ++n)
    EXPECT_EQ(Read(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n))), -8196) << n;
}

}  // namespace
