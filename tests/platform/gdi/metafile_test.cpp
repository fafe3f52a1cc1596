// Metafile DCs: the records they write, their device answers, and a
// metafile read back by an independent reader (libwmf's wmf2svg).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "gdi_test_util.h"
#include "support/test_env.h"

namespace {

// Records drawing calls into metafile DCs and checks the resulting bytes, directly or by having
// wmf2svg convert them. The bytes exist once CloseMetaFile has ended the DC; Bytes then copies
// them out and checks that the two size answers agree. Word reads their little-endian fields, and
// Functions walks the records by their sizes. Sizes inside a metafile count 16-bit words, so a
// record's byte offset is 18, the header, plus twice the words before it.
std::vector<uint8_t> Bytes(HMETAFILE mf) {
  std::vector<uint8_t> b(GetMetaFileBitsEx(mf, 0, nullptr));
  EXPECT_EQ(GetMetaFileBitsEx(mf, static_cast<UINT>(b.size()), b.data()), b.size());
  return b;
}
// There is no range check: byte + 1 must still lie inside the vector.
uint16_t Word(const std::vector<uint8_t>& b, size_t byte) {
  return static_cast<uint16_t>(b[byte] | (b[byte + 1] << 8));
}
// The function numbers of the records after the header, in order.
std::vector<uint16_t> Functions(const std::vector<uint8_t>& b) {
  std::vector<uint16_t> out;
  size_t at = 18;
  // Six bytes are the smallest record, two words of size and the function, so the reads below stay
  // inside the vector.
  while (at + 6 <= b.size()) {
    uint32_t size = Word(b, at) | (uint32_t{Word(b, at + 2)} << 16);
    out.push_back(Word(b, at + 4));
    // A size below 3 cannot hold the record's own head, and 0 would keep the loop in place. The
    // function is noted beforehand, so such a record is still listed; the end record has size 3
    // and appears as the closing 0x0000.
    if (size < 3) break;
    at += size_t{size} * 2;
  }
  return out;
}

TEST(MetafileTest, DeviceAnswers) {
  HDC dc = CreateMetaFileA(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_METAFILE);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), RGN_ERROR);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  EXPECT_FALSE(BeginPath(dc));
  // This ends the DC and hands over the metafile, which is a separate object to delete.
  HMETAFILE mf = CloseMetaFile(dc);
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), 0);  // the DC is gone
  EXPECT_TRUE(DeleteMetaFile(mf));
}

TEST(MetafileTest, PolyPolylineIsOnePolylineRecordPerPart) {
  HDC dc = CreateMetaFileA(nullptr);
  const POINT pts[] = {{0, 0}, {5, 5}, {1, 6}, {6, 1}, {7, 7}};
  const DWORD counts[] = {2, 3};
  EXPECT_TRUE(PolyPolyline(dc, pts, counts, 2));
  HMETAFILE mf = CloseMetaFile(dc);
  const std::vector<uint8_t> b = Bytes(mf);
  EXPECT_EQ(Functions(b), (std::vector<uint16_t>{0x0325, 0x0325, 0x0000}));
  EXPECT_EQ(Word(b, 18 + 6), 2);               // the first part's count
  // The first record is 3 head words, 1 count and 4 coordinates, 8 words in all, so the second
  // starts at byte 34 and its count is at 40.
  EXPECT_EQ(Word(b, 18 + 2 * (3 + 1 + 4) + 6), 3);  // the second's
  DeleteMetaFile(mf);
}

TEST(MetafileTest, HeaderRecordsAndObjectSlots) {
  HDC dc = CreateMetaFileA(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 1, 2, nullptr);
  LineTo(dc, -40000, 5);  // clamped to 16 bits
  // Selecting the stock pen back is recorded like any other pen, with a create and a select
  // record; that accounts for the second 0x02FA and 0x012D.
  SelectObject(dc, old);
  DeleteObject(pen);
  Rectangle(dc, 0, 0, 10, 20);
  HMETAFILE mf = CloseMetaFile(dc);
  std::vector<uint8_t> b = Bytes(mf);
  ASSERT_GE(b.size(), 18u);
  EXPECT_EQ(Word(b, 0), 1);        // memory metafile
  EXPECT_EQ(Word(b, 2), 9);        // header words
  EXPECT_EQ(Word(b, 4), 0x0300);   // version
  EXPECT_EQ(Word(b, 6) | (uint32_t{Word(b, 8)} << 16), b.size() / 2);
  EXPECT_EQ(Word(b, 10), 2);       // object slots: the pen and BLACK_PEN
  EXPECT_EQ(Functions(b), (std::vector<uint16_t>{0x02FA, 0x012D, 0x0214, 0x0213, 0x02FA, 0x012D, 0x01F0,
                                                 0x041B, 0x0000}));
  // The line's end point, y then x, clamped: the fourth record, after the
  // pen (8 words), its selection (4) and the move (5).
  size_t line = 18 + 2 * (8 + 4 + 5);
  // The line record starts at byte 18 + 2 * 17 = 52, and its parameters 6 bytes later: y at 58, x
  // at 60.
  EXPECT_EQ(Word(b, line + 6), 5);
  EXPECT_EQ(static_cast<int16_t>(Word(b, line + 8)), -32768);
  std::vector<uint8_t> small(4);
  // A short buffer gets nothing and a return of 0, not a cut-off copy.
  EXPECT_EQ(GetMetaFileBitsEx(mf, 4, small.data()), 0u);  // too small
  HMETAFILE copy = SetMetaFileBitsEx(static_cast<UINT>(b.size()), b.data());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Bytes(copy), b);
  // Ten bytes cannot hold even the 18-byte header.
  EXPECT_EQ(SetMetaFileBitsEx(10, b.data()), nullptr);
  DeleteMetaFile(copy);
  DeleteMetaFile(mf);
}

TEST(MetafileTest, CopiesInMemoryAndToDisk) {
  HDC dc = CreateMetaFileA(nullptr);
  ASSERT_NE(dc, nullptr);
  MoveToEx(dc, 1, 2, nullptr);
  LineTo(dc, 30, 40);
  HMETAFILE mf = CloseMetaFile(dc);
  ASSERT_NE(mf, nullptr);
  std::vector<uint8_t> bytes(GetMetaFileBitsEx(mf, 0, nullptr));
  ASSERT_GT(bytes.size(), 18u);
  GetMetaFileBitsEx(mf, static_cast<UINT>(bytes.size()), bytes.data());
  const std::string dir = qvtest::NewTempDir("wmfcopy");
  const std::string file = dir + "/copy.wmf";
  HMETAFILE disk = CopyMetaFile(mf, file.c_str());
  ASSERT_NE(disk, nullptr);
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file holds the same bytes as the metafile in memory, with nothing put in front.
  EXPECT_EQ(written, bytes);
  HMETAFILE memory = CopyMetaFile(mf, nullptr);
  ASSERT_NE(memory, nullptr);
  EXPECT_NE(memory, mf);
  EXPECT_EQ(GetMetaFileBitsEx(memory, 0, nullptr), bytes.size());
  // A file that cannot be written: no copy.
  EXPECT_EQ(CopyMetaFile(mf, (dir + "/missing/copy.wmf").c_str()), nullptr);
  EXPECT_EQ(CopyMetaFile(nullptr, nullptr), nullptr);
  DeleteMetaFile(disk);
  DeleteMetaFile(memory);
  DeleteMetaFile(mf);
}

TEST(MetafileTest, Wmf2svgReadsLineEllipseAndText) {
  // The test needs an outside program, so it is skipped where the shell cannot find it.
  if (std::system("command -v wmf2svg > /dev/null 2>&1") != 0) GTEST_SKIP() << "wmf2svg (libwmf-bin) missing";
  std::string dir = qvtest::NewTempDir("wmf");
  std::string wmf = dir + "/picture.wmf", svg = dir + "/picture.svg", err = dir + "/err.txt";
  // With a name the records go to that file, which wmf2svg reads later.
  HDC dc = CreateMetaFileA(wmf.c_str());
  ASSERT_NE(dc, nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 200, 100, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  SelectObject(dc, pen);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 190, 90);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, 20, 20, 80, 60);
  LOGFONTA lf{};
  lf.lfHeight = -12;
  lf.lfWeight = 400;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 100, 40, "Hello", 5);
  // Stock objects replace the pen and the font so that both are out of the DC when they are
  // deleted; the brush is a stock one and needs no deletion.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(pen);
  DeleteObject(font);
  HMETAFILE mf = CloseMetaFile(dc);
  ASSERT_NE(mf, nullptr);
  // This drops the handle and leaves the file on disk. CloseMetaFile has to come before the
  // converter runs, as it completes the file.
  DeleteMetaFile(mf);
  std::string cmd = "wmf2svg -o '" + svg + "' '" + wmf + "' > '" + err + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << qvtest::ReadFile(err);
  std::string messages = qvtest::ReadFile(err);
  // Messages are searched as well, since an exit code of 0 does not rule out errors printed on the
  // way.
  EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages;
  std::string text = qvtest::ReadFile(svg);
  EXPECT_NE(text.find("<line"), std::string::npos) << text;
  EXPECT_NE(text.find("<ellipse"), std::string::npos) << text;
  EXPECT_NE(text.find("Hello"), std::string::npos) << text;
}

}  // namespace
