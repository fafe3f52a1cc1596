// The library line of an interface description: its optional locale and
// help text, and the forms the reader refuses.
#include <gtest/gtest.h>

#include <string>

#include "ole/ole.h"
#include "ole/typeinfo.h"

namespace {

// Reads library lines from a table and compares the result code and, for accepted lines, the
// locale, major version and help text with the expected row. A refused line leaves the library
// pointer null, and the loop then goes on to the next row without asking for attributes. The
// length limit on the help text is checked separately after the loop.
TEST(TypeLibLine, LocaleAndHelpText) {
  // The locale may be decimal or hexadecimal, and a line without one reads back as 0. The value
  // 70000, which does not fit in 16 bits, is refused. An empty help text is accepted but reads
  // back as none.
  struct Case {
    const char* line;
    HRESULT hr;
    LCID lcid;
    const char* help;  // null: none
  } cases[] = {
      {"library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1", S_OK, 0, nullptr},
      {"library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1 lcid 1033", S_OK, 1033, nullptr},
      {"library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1 lcid 0x407 help \"Some Library 2.1\"", S_OK, 0x407,
       "Some Library 2.1"},
      {"library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1 help \"\"", S_OK, 0, nullptr},
      {"library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1 help \"open", TYPE_E_INVDATAREAD, 0, nullptr},
      {"library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1 help \"a\" extra", TYPE_E_INVDATAREAD, 0, nullptr},
      {"library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1 lcid", TYPE_E_INVDATAREAD, 0, nullptr},
      {"library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1 lcid 70000", TYPE_E_INVDATAREAD, 0, nullptr},
      {"library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1 locale 1033", TYPE_E_INVDATAREAD, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = std::string(c.line) + "\n";
    ITypeLib* lib = nullptr;
    ASSERT_EQ(qv::ole::TypeLibFromDescription(text.data(), text.size(), nullptr, &lib), c.hr);
    if (!lib) continue;
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->lcid, c.lcid);
    EXPECT_EQ(attr->wMajorVerNum, 2);
    lib->ReleaseTLibAttr(attr);
    BSTR help = nullptr;
    // Index -1 asks for the documentation of the library itself, not of one of its types.
    ASSERT_EQ(lib->GetDocumentation(-1, nullptr, &help, nullptr, nullptr), S_OK);
    if (c.help) {
      ASSERT_NE(help, nullptr);
      EXPECT_EQ(qv::ole::AnsiFromWideBstr(help), c.help);
    } else {
      EXPECT_EQ(help, nullptr);
    }
    // SysFreeString accepts null, so rows without a help text need no branch here.
    SysFreeString(help);
    lib->Release();
  }
  // A help text longer than a name is refused.
  std::string text = "library L {5C1D0303-7A11-4E2B-9D00-00A0241580F1} 2.1 help \"" + std::string(256, 'h') + "\"\n";
  ITypeLib* lib = nullptr;
  EXPECT_EQ(qv::ole::TypeLibFromDescription(text.data(), text.size(), nullptr, &lib), TYPE_E_INVDATAREAD);
}

}  // namespace
