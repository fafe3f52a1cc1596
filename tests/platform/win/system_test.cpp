// Small system services, resources and the responder.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/test_env.h"
#include "win/win.h"

namespace {

// Checks small platform services that stand apart from each other: scaled division, the tick
// clock, environment variables, code pages, GUIDs, message boxes and module loading. There is no
// fixture, yet some of the state is process-wide. The clock, the GUID source and the responder are
// swapped through setters that return the previous one, and the test that swaps one puts it back
// at its end.
TEST(MulDivTest, RoundsHalfAwayFromZero) {
  struct Case {
    INT a, b, c, want;
  } cases[] = {
      {5, 1, 2, 3},   {-5, 1, 2, -3},  {5, -1, 2, -3}, {-5, -1, 2, 3},   {7, 3, 4, 5},
      {1, 1, 3, 0},   {2, 1, 3, 1},    {10, 10, 0, -1}, {0x7FFFFFFF, 2, 1, -1},
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  // 5*1/2 is 2.5 and gives 3, and -2.5 gives -3. The product may exceed 32 bits as long as the
  // quotient fits; a zero divisor or a quotient that does not fit gives -1.
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(TickCountTest, InjectableClock) {
  DWORD t = 1000;
  // The clock reads t by reference, so assigning t moves the time; t must outlive its use as the
  // source.
  auto before = qv::win::SetTickCountSource([&] { return t; });
  EXPECT_EQ(GetTickCount(), 1000u);
  t = 0xFFFFFFFFu;
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
  EXPECT_TRUE(static_cast<bool>(qv::win::SetTickCountSource(nullptr)));  // the injected clock
  DWORD a = GetTickCount(), b = GetTickCount();
  // The unsigned difference stays right even if the counter wraps between the two calls.
  EXPECT_LE(b - a, 1000u);
  qv::win::SetTickCountSource(before);
}

TEST(EnvironmentTest, Win32Lengths) {
  ASSERT_TRUE(SetEnvironmentVariable("QV_TEST_VAR", "abc"));
  char buf[8];
  EXPECT_EQ(GetEnvironmentVariable("QV_TEST_VAR", buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "abc");
  // Success returns the length without the terminator, 3 above, but a short buffer returns the
  // size needed with it.
  EXPECT_EQ(GetEnvironmentVariable("QV_TEST_VAR", buf, 3), 4u);  // needs 4 with the terminator
  ASSERT_TRUE(SetEnvironmentVariable("QV_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariable("QV_TEST_VAR", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

TEST(CodePageTest, Ansi1252RoundTrip) {
  const char text[] = "\x80\xB0\x9F\xE9z";  // euro, degree, Y diaeresis, e acute
  char16_t w[8];
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, w, 8);
  // Length -1 converts up to and including the terminator: five characters plus one.
  ASSERT_EQ(n, 6);
  EXPECT_EQ(w[0], 0x20AC);
  EXPECT_EQ(w[1], 0x00B0);
  EXPECT_EQ(w[2], 0x0178);
  EXPECT_EQ(w[3], 0x00E9);
  char back[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, w, -1, back, 8, nullptr, nullptr), 6);
  EXPECT_STREQ(back, text);
  // UTF-8 of the same text, and a character 1252 lacks.
  char u8[16];
  // With an explicit length of 5 no terminator is written, so the string below is built from the
  // returned count.
  n = WideCharToMultiByte(CP_UTF8, 0, w, 5, u8, sizeof u8, nullptr, nullptr);
  EXPECT_EQ(std::string(u8, static_cast<size_t>(n)), "\xE2\x82\xAC\xC2\xB0\xC5\xB8\xC3\xA9z");
  char16_t omega[] = {0x03A9, 0};
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, omega, -1, back, 8, nullptr, &used), 2);
  EXPECT_EQ(back[0], '?');
  EXPECT_TRUE(used);
  // Too small a buffer fails.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, w, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(GuidTest, VersionFourAndDistinct) {
  GUID a{}, b{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.Data3 >> 12, 4);
  // The top two bits of this byte are the variant and must be binary 10.
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
  auto before = qv::win::SetGuidSource([](uint8_t*) { return false; });
  EXPECT_EQ(CoCreateGuid(&a), E_FAIL);
  qv::win::SetGuidSource(before);
}

TEST(ResponderTest, MessageBoxesAnswerTheDefaultButtonAndAreRecorded) {
  qv::win::ClearRecorded();
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "t", nullptr, MB_RETRYCANCEL), IDRETRY);
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 4u);
  // A null caption is recorded as "Error", the Win32 default.
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[3].caption, "Error");

  struct Always : qv::win::Responder {
    int OnMessageBox(HWND, const std::string&, const std::string&, UINT) override { return IDCANCEL; }
    int beeps = 0;
    void OnBeep(UINT) override { ++beeps; }
  } always;
  qv::win::Responder* before = qv::win::SetResponder(&always);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_OKCANCEL), IDCANCEL);
  MessageBeep(MB_ICONWARNING);
  EXPECT_EQ(always.beeps, 1);
  // always is a local object, so it must be unhooked before it goes out of scope.
  EXPECT_EQ(qv::win::SetResponder(before), &always);
  EXPECT_EQ(qv::win::RecordedBeeps().size(), 1u);
  // Boxes are recorded even when a custom responder answers them: four before and one after.
  EXPECT_EQ(qv::win::RecordedMessageBoxes().size(), 5u);
}

TEST(ModuleTest, WindowsNamesMapToBuiltFiles) {
  struct Case {
    const char *in, *out;
  } cases[] = {{"NORVAX40.DLL", "libNORVAX40.so"},
               {"dir\\Sub\\X.dll", "dir/Sub/libX.so"},
               {"ENABLE32", "libENABLE32.so"},
               {"/abs/libfoo.so", "/abs/libfoo.so"},
               {"Regens/RULEGEN40.dll", "Regens/libRULEGEN40.so"}};
  // Backslashes become slashes, a .dll ending in either case is dropped, and lib and .so go around
  // the last path component only. A name that already ends in .so is unchanged.
  for (const auto& c : cases) EXPECT_EQ(qv::win::MapLibraryName(c.in), c.out) << c.in;
}

TEST(ModuleTest, LoadsByNameAndFindsExports) {
  // The platform library itself is found by the system's search.
  HMODULE m = LoadLibrary("platwin.dll");
  ASSERT_NE(m, nullptr);
  // The exports are C++ functions, so the lookup needs the mangled name, parameter types included.
  EXPECT_NE(GetProcAddress(m, "_Z10MessageBoxP6HWND__PKcS2_j"), nullptr);
  EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  char path[4096];
  DWORD n = GetModuleFileName(m, path, sizeof path);
  EXPECT_GT(n, 0u);
  EXPECT_NE(std::string(path).find("libplatwin.so"), std::string::npos);
  char small[4];
  // A cut path returns the full buffer size, although only 3 characters and a terminator were
  // written.
  EXPECT_EQ(GetModuleFileName(m, small, sizeof small), 4u);
  EXPECT_EQ(std::string(small), std::string(path, 3));
  EXPECT_EQ(GetModuleHandle("PLATWIN.DLL"), m);
  // A second load shares the handle; the module stays until the last free.
  EXPECT_EQ(LoadLibrary("platwin.dll"), m);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandle("PLATWIN.DLL"), m);
  EXPECT_TRUE(FreeLibrary(m));
  // Two loads allow two frees. That the third fails also shows that GetModuleHandle added nothing
  // to the count.
  EXPECT_FALSE(FreeLibrary(m));
  EXPECT_EQ(LoadLibrary("NoSuchLibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
