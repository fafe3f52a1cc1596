// The printing stand-in: the printers file, PrintDlg's default printer with
// its device mode and device names, and DeviceCapabilities' paper lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/print.h"
#include "support/test_env.h"

namespace {

// The printers setting lives outside the fixture, so each test first calls Use, which writes its
// text to printers.ini in a new folder and points the setting there; the PrintDlg and
// DeviceCapabilities calls that follow answer from that text. TearDown replaces the path, or the
// next test would still see this one's printers.
class PrintDialog : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = qvtest::NewTempDir("printers"); }
  void TearDown() override { qv::gdi::SetPrintersFile(""); }
  void Use(const std::string& text) {
    qv::gdi::SetPrintersFile(qvtest::WriteFile(dir_ + "/printers.ini", text));
  }
  std::string dir_;
};

// Plotter is the default although it comes second, and its lines end in CRLF while Office Laser's
// end in LF. Code that took the first printer, or left a carriage return on a value, would fail
// the tests below. A size line holds the paper's id, then width and length in tenths of a
// millimetre.
const char kTwoPrinters[] =
    "# two printers\n"
    "[Office Laser]\n"
    "port = LPT1:\n"
    "paper = 1\n"
    "size = 1, 2159, 2794\n"
    "size = 9, 2100, 2970\n"
    "[Plotter]\r\n"
    "port = \\\\server\\plot\r\n"
    "default = 1\r\n"
    "paper = 8\r\n"
    "orientation = Landscape\r\n"
    "size = 8, 2970, 4200\r\n"
    "size = 66, 4200, 5940\r\n";

TEST_F(PrintDialog, DefaultPrinterComesWithDeviceModeNamesAndInformationContext) {
  Use(kTwoPrinters);
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNIC;
  ASSERT_TRUE(PrintDlg(&pd));
  ASSERT_NE(pd.hDevMode, nullptr);
  ASSERT_NE(pd.hDevNames, nullptr);
  ASSERT_NE(pd.hDC, nullptr);
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
  ASSERT_NE(mode, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(mode->dmDeviceName), "Plotter");
  // The width and length bits are set because paper 8 has a size line of its own, which gives 2970
  // by 4200. Landscape does not swap the two numbers.
  EXPECT_EQ(mode->dmFields, DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
  EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(mode->dmPaperSize, 8);
  EXPECT_EQ(mode->dmPaperWidth, 2970);
  EXPECT_EQ(mode->dmPaperLength, 4200);
  GlobalUnlock(pd.hDevMode);
  // The DEVNAMES offsets count characters from the start of the locked block. In the ANSI form a
  // character is one byte, so they can be added to a char pointer directly.
  auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
  const auto* dn = reinterpret_cast<const DEVNAMES*>(names);
  EXPECT_STREQ(names + dn->wDeviceOffset, "Plotter");
  EXPECT_STREQ(names + dn->wOutputOffset, "\\\\server\\plot");
  EXPECT_EQ(dn->wDefault, DN_DEFAULTPRN);
  GlobalUnlock(pd.hDevNames);
  // The caller owns both memory blocks and the information context. GlobalFree returns null when
  // it succeeds.
  EXPECT_EQ(GlobalFree(pd.hDevMode), nullptr);
  EXPECT_EQ(GlobalFree(pd.hDevNames), nullptr);
  EXPECT_TRUE(DeleteDC(pd.hDC));
}

TEST_F(PrintDialog, PaperListsOfThePrinterNamed) {
  Use(kTwoPrinters);
  ASSERT_EQ(DeviceCapabilities("Office Laser", "LPT1:", DC_PAPERS, nullptr, nullptr), 2);
  // The call takes no buffer size, so the caller asks for the count with a null output first and
  // then passes room for that many entries.
  WORD ids[2] = {};
  ASSERT_EQ(DeviceCapabilities("Office Laser", "LPT1:", DC_PAPERS, reinterpret_cast<LPSTR>(ids), nullptr), 2);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 9);
  POINT sizes[2] = {};
  ASSERT_EQ(DeviceCapabilities("Office Laser", "", DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes), nullptr), 2);
  EXPECT_EQ(sizes[1].x, 2100);
  EXPECT_EQ(sizes[1].y, 2970);
  // An unknown printer and an unknown capability both give -1, which differs from the 0 of a known
  // printer without sizes.
  EXPECT_EQ(DeviceCapabilities("No such printer", "", DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilities("Plotter", "", 99, nullptr, nullptr), -1);
}

TEST_F(PrintDialog, NoFileOrNoPrinterMeansNoDefaultPrinter) {
  // None of these texts names a printer: no text, only a comment, a key before any section, and an
  // empty name followed by an unclosed header.
  const std::vector<std::string> cases = {"", "# nothing here\n", "port = LPT1:\n", "[]\n[unclosed\n"};
  for (const std::string& text : cases) {
    Use(text);
    PRINTDLGA pd{};
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNIC;
    EXPECT_FALSE(PrintDlg(&pd)) << text;
    EXPECT_EQ(pd.hDevMode, nullptr);
    EXPECT_EQ(pd.hDC, nullptr);
  }
  qv::gdi::SetPrintersFile(dir_ + "/missing.ini");
  PRINTDLGA pd{};
  pd.Flags = PD_RETURNDEFAULT;
  EXPECT_FALSE(PrintDlg(&pd));
  // A dialog cannot be shown: without PD_RETURNDEFAULT nothing is asked.
  Use(kTwoPrinters);
  PRINTDLGA shown{};
  EXPECT_FALSE(PrintDlg(&shown));
}

TEST_F(PrintDialog, MalformedLinesAndSizesOutOfRangeAreSkipped) {
  const auto printers = qv::gdi::ParsePrinters(
      "[First]\n"
      "size = 1, 2159\n"          // too few fields
      "size = 2, 0, 2794\n"       // width below 1
      "size = 3, 2159, 32768\n"   // length above 32767
      "size = 4, -5, 100\n"
      "size = 5, 12x, 100\n"
      "size = 6, 1, 32767\n"      // the edges are accepted
      "paper = 0\n"
      "paper = 70000\n"
      "default = yes\n"
      "just words\n"
      "[A name far too long for a device name field]\n"
      "size = 7, 10, 10\n"
      "[Second]\n"
      "paper = 9\n");
  // The 43-character name does not fit the 32-byte device name field, so its whole section is
  // dropped. Its size 7 must not fall to First either, which keeps id 6 alone.
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0].name, "First");
  ASSERT_EQ(printers[0].papers.size(), 1u);
  EXPECT_EQ(printers[0].papers[0].id, 6);
  EXPECT_EQ(printers[0].paper, 0);
  EXPECT_FALSE(printers[0].is_default);
  EXPECT_EQ(printers[1].name, "Second");
  EXPECT_TRUE(printers[1].papers.empty());
  EXPECT_EQ(printers[1].paper, 9);
}

TEST_F(PrintDialog, DeviceModeWithoutSizesLeavesWidthAndLengthOut) {
  Use("[Bare]\npaper = 9\n");
  PRINTDLGA pd{};
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_EQ(pd.hDC, nullptr);
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
  // No size line describes paper 9, so the id is reported without the width and length bits.
  EXPECT_EQ(mode->dmFields, DM_ORIENTATION | DM_PAPERSIZE);
  EXPECT_EQ(mode->dmOrientation, DMORIENT_PORTRAIT);
  GlobalUnlock(pd.hDevMode);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  EXPECT_EQ(DeviceCapabilities("Bare", "", DC_PAPERS, nullptr, nullptr), 0);
}

}  // namespace
