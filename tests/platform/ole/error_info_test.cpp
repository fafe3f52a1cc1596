// The error object and the thread's error slot: fields set and read back,
// the slot handed out once, and references kept and released.
#include <gtest/gtest.h>

#include <thread>

#include "ole/bstr.h"
#include "ole/error_info.h"

namespace {

TEST(ErrorInfo, FieldsAndTheThreadSlot) {
  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  const GUID g = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  create->SetGUID(g);
  create->SetSource(const_cast<LPOLESTR>(u"Quovalen.Application"));
  create->SetDescription(const_cast<LPOLESTR>(u"Bad index"));
  create->SetHelpContext(42);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  EXPECT_EQ(create->Release(), 1u);

  ASSERT_EQ(SetErrorInfo(0, info), S_OK);
  EXPECT_EQ(info->Release(), 1u);  // the slot holds the other reference
  IErrorInfo* got = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
  ASSERT_EQ(got, info);
  BSTR text = nullptr;
  ASSERT_EQ(got->GetDescription(&text), S_OK);
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(text), "Bad index");
  SysFreeString(text);
  ASSERT_EQ(got->GetHelpFile(&text), S_OK);
  EXPECT_EQ(text, nullptr);
  GUID back{};
  got->GetGUID(&back);
  EXPECT_EQ(back, g);
  DWORD context = 0;
  got->GetHelpContext(&context);
  EXPECT_EQ(context, 42u);
  // The slot was cleared by the read.
  IErrorInfo* again = reinterpret_cast<IErrorInfo*>(1);
  EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
  EXPECT_EQ(again, nullptr);
  // Another thread has a slot of its own.
  SetErrorInfo(0, got);
  std::thread([] {
    IErrorInfo* other = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &other), S_FALSE);
  }).join();
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(got->Release(), 0u);
}

}  // namespace
