// Library error codes, their string ids and texts, and the exception
// classes: thrown by pointer, run-time classes, the message box.
#include <gtest/gtest.h>

#include "filters/descriptor.h"
#include "model_test_support.h"
#include "win/resource.h"
#include "win/ui.h"

namespace {

// Passes its own address to the module lookup, so the strings are loaded from whichever module
// this test code is linked into.
HMODULE Self() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Self)); }

// Codes with a string count up from -32767 at id 20000, so -32760, seven further on, gives 20007.
// The codes -32768, 0 and -32756 give id 0 and stop after the id check, having no text to load.
TEST(ModelErrorsTest, StringIdsAndTexts) {
  struct Case {
    int32_t code;
    int32_t id;
    const char* text;
  } cases[] = {{-32768, 0, nullptr},           {0, 0, nullptr},          {-32756, 0, nullptr},
               {-32767, 20000, "Read Error"},  {-32766, 20001, "Write Error"},
               {-32760, 20007, "API error"},   {-32759, 20008, "OLE error"},
               {-32757, 20010, "Unknown Error"}};
  for (const Case& c : cases) {
    EXPECT_EQ(model3d::ErrorCodeToStringId(c.code), c.id) << c.code;
    if (!c.text) continue;
    char buffer[64] = {};
    ASSERT_GT(LoadString(Self(), static_cast<UINT>(c.id), buffer, sizeof buffer), 0) << c.id;
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(ModelErrorsTest, ThrownByPointerWithRuntimeClassAndText) {
  try {
    model3d::ThrowModelError(model3d::kApiError);
    // Reached only if the call returns normally; FAIL then ends the test.
    FAIL() << "nothing thrown";
  } catch (CException* e) {
    ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CExceptionD)));
    ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CExceptionQvw)));
    // The cast is unchecked, so the run-time class assertions have to come before it.
    auto* q = static_cast<CExceptionQvw*>(e);
    EXPECT_EQ(q->GetCode(), -32760);
    EXPECT_STREQ(q->GetErrorText(), "JJJ");
    EXPECT_STREQ(CExceptionQvw(-32767).GetErrorText(), "JJJ");
    // An exception thrown by pointer belongs to whoever catches it.
    e->Delete();
  }
}

TEST(ModelErrorsTest, ReportErrorBoxShowsTheText) {
  // The recorded boxes outlive a single test, so clearing here makes the count of one below mean
  // this call alone.
  qv::win::ClearRecorded();
  CExceptionQvw e(-32759);
  e.ReportErrorBox(nullptr, "Import", MB_OK | MB_ICONSTOP);
  const auto& calls = qv::win::RecordedMessageBoxes();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "JJJ");
  EXPECT_EQ(calls[0].caption, "Import");
  EXPECT_EQ(calls[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  qv::win::ClearRecorded();
}

}  // namespace
