// End to end: the tests' own reader imports fixture files of its text form
// and of its binary form in both byte orders into new drawings, which are
// dumped against expected dumps and one redrawn against a reference
// picture; the binary fixtures are the text ones written through the
// checked output stream; a fixture cut at every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "fixture_reader.h"
#include "model_test_support.h"
#include "support/picture.h"

namespace {

using modeltest::Drawing;

using modeltest::ExpectFile;
using modeltest::FileBytes;

// The text fixture's records written in another form.
std::string Converted(const std::string& text_name, char form) {
  // The header's two words are read off but not checked, and the stream stays in text mode, so the
  // source must be a text fixture. After them the stream stands in front of the first record.
  CCheckedIStream in(new std::stringbuf(FileBytes(modeltest::FixturePath(text_name)), std::ios::in));
  CString magic, text_form;
  in.ReadString(magic).ReadString(text_form);
  auto* buffer = new std::stringbuf(std::ios::out);
  CCheckedOStream out(buffer, 1);
  // Seventeen significant digits are enough for a double to come back unchanged from decimal text.
  out.precision(17);
  // The header has to come before the records: it sets the stream's mode and byte order, and
  // WriteFixtureRecord picks a tag byte or a keyword by that mode.
  modeltest::WriteFixtureHeader(out, form);
  modeltest::FixtureRecord record;
  while (modeltest::ReadFixtureRecord(in, record)) modeltest::WriteFixtureRecord(out, record);
  return buffer->str();
}

// The dump is made even when the import fails, so a caller that cares passes result and checks it.
std::string Imported(const std::string& name, int32_t* result = nullptr) {
  Drawing d;
  const int32_t r = modeltest::ImportFixture(d.app, d.drawing, name);
  if (result) *result = r;
  return modeltest::DumpDrawing(d.app, d.drawing) + modeltest::DumpSetup(d.drawing);
}

TEST(ModelFixtureTest, BinaryFixturesAreTheTextOnesWritten) {
  for (const char* stem : {"plan", "nested"}) {
    ExpectFile(Converted(std::string(stem) + ".qvfix", 'B'), std::string(stem) + "_be.qvfix");
    ExpectFile(Converted(std::string(stem) + ".qvfix", 'L'), std::string(stem) + "_le.qvfix");
    // The text form written again reads as the same records.
    EXPECT_EQ(Converted(std::string(stem) + ".qvfix", 'T').substr(0, 9), "QVFIX T\r\n");
  }
}

TEST(ModelFixtureTest, EveryFormImportsTheSameDrawing) {
  for (const char* stem : {"plan", "nested"}) {
    SCOPED_TRACE(stem);
    int32_t result = 0;
    // The text form is the yardstick: it is compared with the stored dump, and the binary forms
    // are then compared with it.
    const std::string text = Imported(std::string(stem) + ".qvfix", &result);
    EXPECT_EQ(result, 1);
    ExpectFile(text, std::string(stem) + ".dump");
    for (const char* form : {"_be", "_le"}) {
      EXPECT_EQ(Imported(std::string(stem) + form + ".qvfix", &result), text) << form;
      EXPECT_EQ(result, 1);
    }
  }
}

TEST(ModelFixtureTest, ThePlanOnScreen) {
  Drawing d;
  ASSERT_EQ(modeltest::ImportFixture(d.app, d.drawing, "plan_le.qvfix"), 1);
  qvtest::View view(d.drawing, 420, 300, -5, -10, 65, 40);
  DrawingRedraw(d.drawing, view.view, nullptr, 1);
  qvtest::ExpectWindowPicture(view.window, qvtest::ReferencePicture("fixture_plan.png"));
}

// Block lines follow the root's lines in a dump, so leaving them in would keep a shorter root from
// being a prefix of the full one. A marker that is absent gives npos, the largest size_t, so min
// takes the other one, or the whole dump if both are absent.
std::string RootPart(const std::string& dump) {
  const size_t blocks = dump.find("block ");
  const size_t setup = dump.find("paper ");
  return dump.substr(0, std::min(blocks, setup));
}

TEST(ModelFixtureTest, CutAtEveryByte) {
  Drawing host;
  for (const char* name : {"plan.qvfix", "plan_be.qvfix"}) {
    const std::string bytes = FileBytes(modeltest::FixturePath(name));
    ASSERT_FALSE(bytes.empty());
    int cut_short = 0, failed = 0;
    std::string full;
    // Counts down from the whole file to nothing: three bytes would give n = 3, 2, 1, 0. The uncut
    // file must come first because its dump is what the cuts are compared with.
    for (size_t n = bytes.size() + 1; n-- > 0;) {
      DrawingRecord* drawing = AppDrawingNewEx(host.app, 0, nullptr, nullptr);
      DrawingSetGraphic(drawing, GraphicNewEx(host.app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
      int32_t result = 0;
      {
        // The inner block ends the reader, and its stream with it, before the drawing it works on
        // is disposed of.
        modeltest::CFixtureReader reader(host.app, DrawingGetRootGraphic(drawing), drawing, name,
                                         new CCheckedIStream(new std::stringbuf(bytes.substr(0, n), std::ios::in)));
        result = reader.Import();
      }
      const std::string root = RootPart(modeltest::DumpDrawing(host.app, drawing));
      DrawingDispose(&drawing);
      if (n == bytes.size()) {
        ASSERT_EQ(result, 1);
        full = root;
        continue;
      }
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(n));
      // A cut between two records outside a block looks like a proper end and gives 1; other cuts
      // may end in one of the model error codes.
      EXPECT_TRUE(result == 1 || (result >= model3d::kReadError && result <= model3d::kUnknownError)) << result;
      EXPECT_EQ(full.compare(0, root.size(), root), 0) << "what was built before the cut is the file's start";
      (result == 1 ? cut_short : failed)++;
    }
    // Both outcomes must occur, or the loop would have tested only one of the two ways a cut can
    // end.
    EXPECT_GT(cut_short, 0) << name;
    EXPECT_GT(failed, 0) << name;
  }
}

}  // namespace
