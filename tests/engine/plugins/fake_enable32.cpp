// A stand-in for the BASIC script engine: every entry point records its
// call with its arguments and answers a result made from them, so that a
// test sees that the engine's wrappers pass everything through unchanged.
// Built twice: complete, and (FAKE_ENABLE_PARTIAL) without enaCallFunction.
#include <cstdint>
#include <cstdio>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_last;
char g_context_tag;
}  // namespace

FAKE_EXPORT const char* fakeLastCall() { return g_last.c_str(); }

FAKE_EXPORT int32_t enaCreateContext(const char* name, void* module, intptr_t value, void** context) {
  g_last = std::string("create ") + name + (module ? " module " : " null ") + std::to_string(value);
  if (context) *context = &g_context_tag;
  return static_cast<int32_t>(value);
}

FAKE_EXPORT int32_t enaRegisterCallback(void* context, int32_t (*callback)(void*, int32_t, intptr_t, intptr_t)) {
  g_last = "callback";
  return callback ? callback(context, 4, 5, 6) : 1;
}

FAKE_EXPORT int32_t enaRegisterGetProcAddrCallback(void* context, void* (*callback)(void*, const char*)) {
  g_last = "getprocaddr";
  return callback && callback(context, "X") == context ? 0 : 1;
}

FAKE_EXPORT int32_t enaAppendText(void* context, const char* text) {
  g_last = std::string("append ") + text;
  return context == &g_context_tag ? 0 : 2;
}

FAKE_EXPORT int32_t enaAddFile(void* context, const char* path) {
  g_last = std::string("file ") + path;
  return context == &g_context_tag ? 0 : 2;
}

FAKE_EXPORT int32_t enaCompile(void* context) {
  g_last = "compile";
  return context == &g_context_tag ? 0 : 2;
}

FAKE_EXPORT int32_t enaLoadCompiledCode(void* context, const void* code) {
  g_last = std::string("loadcompiled ") + static_cast<const char*>(code);
  return 0;
}

FAKE_EXPORT int32_t enaSetGlobalStringVar(void* context, const char* name, const char* value) {
  g_last = std::string("setvar ") + name + "=" + value;
  return 0;
}

FAKE_EXPORT int32_t enaExecute(void* context) {
  g_last = "execute";
  return 7;
}

FAKE_EXPORT int32_t enaFreeContext(void* context) {
  g_last = "free";
  return context == &g_context_tag ? 0 : 2;
}

#ifndef FAKE_ENABLE_PARTIAL
FAKE_EXPORT int32_t enaCallFunction(void* context, const char* name, void* arguments, void* result) {
  g_last = std::string("call ") + name + (arguments ? " args" : " noargs");
  if (result) *static_cast<int32_t*>(result) = 42;
  return 0;
}
#endif
