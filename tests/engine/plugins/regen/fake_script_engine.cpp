// A stand-in for the BASIC script engine that reads its "scripts" as
// lines of the form
//   <function>=I4:<number> | BSTR:<text> | R8:<number> | FAIL
//   compile=fail
// A function answers its line's value (FAIL or a missing line fails the
// call); "compile=fail" makes compiling fail.  Contexts are counted, so a
// test sees that every context made is freed.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "fixture_common.h"

namespace {

// Plays a script engine behind a C interface in which 0 means success and other codes name the
// step that failed. enaCreateContext makes a Context, enaAddFile fills its map from a text file,
// and enaCallFunction turns a stored line into a VARIANT. The callbacks must be registered before
// enaCompile, which otherwise answers 3. The entries that answer a bare 0 ignore their arguments.
struct Context {
  std::map<std::string, std::string> lines;
  bool callbacks = false;
};

// Goes up in enaCreateContext and down in enaFreeContext, so a balanced run ends at 0.
int g_live = 0;

}  // namespace

FIXTURE_EXPORT int32_t fakeScriptLiveContexts() { return g_live; }

FIXTURE_EXPORT int32_t enaCreateContext(const char* name, void* module, intptr_t, void** context) {
  // A refused request returns before anything is allocated, so *context and the live count stay as
  // they were.
  if (!context || !module || std::string(name) != "enaExecString") return 1;
  *context = new Context;
  ++g_live;
  return 0;
}

FIXTURE_EXPORT int32_t enaRegisterCallback(void* context, int32_t (*callback)(void*, int32_t, intptr_t, intptr_t)) {
  // The callback is tried at once with 1, 2, 3 and has to answer 0; only then is the flag set that
  // enaCompile asks for.
  if (!callback || callback(context, 1, 2, 3) != 0) return 1;
  static_cast<Context*>(context)->callbacks = true;
  return 0;
}

FIXTURE_EXPORT int32_t enaRegisterGetProcAddrCallback(void* context, void* (*callback)(void*, const char*)) {
  // Succeeds only when the callback answers null for this name.
  return callback && callback(context, "Anything") == nullptr ? 0 : 1;
}

FIXTURE_EXPORT int32_t enaAppendText(void*, const char*) { return 0; }

FIXTURE_EXPORT int32_t enaAddFile(void* context, const char* path) {
  std::ifstream in(path);
  if (!in) return 2;
  std::string line;
  while (std::getline(in, line)) {
    // The split is at the first '=', so a value may hold more of them: "f=BSTR:a=b" stores
    // "BSTR:a=b" under "f". Lines without '=' are skipped, and a repeated key keeps its last
    // value.
    auto eq = line.find('=');
    if (eq != std::string::npos) static_cast<Context*>(context)->lines[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return 0;
}

FIXTURE_EXPORT int32_t enaCompile(void* context) {
  auto* c = static_cast<Context*>(context);
  if (!c->callbacks) return 3;
  auto it = c->lines.find("compile");
  return it != c->lines.end() && it->second == "fail" ? 4 : 0;
}

FIXTURE_EXPORT int32_t enaLoadCompiledCode(void*, const void*) { return 0; }
FIXTURE_EXPORT int32_t enaSetGlobalStringVar(void*, const char*, const char*) { return 0; }
FIXTURE_EXPORT int32_t enaExecute(void*) { return 0; }

FIXTURE_EXPORT int32_t enaFreeContext(void* context) {
  delete static_cast<Context*>(context);
  --g_live;
  return 0;
}

FIXTURE_EXPORT int32_t enaCallFunction(void* context, const char* name, void* arguments, void* result) {
  auto* params = static_cast<DISPPARAMS*>(arguments);
  // Calls take no arguments, but the DISPPARAMS block itself must still be passed.
  if (!params || params->cArgs != 0 || !result) return 5;
  auto* c = static_cast<Context*>(context);
  auto it = c->lines.find(name);
  if (it == c->lines.end() || it->second == "FAIL") return 6;
  const std::string& v = it->second;
  auto* out = static_cast<VARIANT*>(result);
  // rfind from position 0 is a prefix test. "I4:12" gives VT_I4 with 12, since the text is read
  // from behind the three prefix characters.
  if (v.rfind("I4:", 0) == 0) {
    V_VT(out) = VT_I4;
    V_I4(out) = std::atoi(v.c_str() + 3);
  } else if (v.rfind("BSTR:", 0) == 0) {
    V_VT(out) = VT_BSTR;
    // This string is newly made and handed over in the result, so the caller has to free it.
    V_BSTR(out) = qv::ole::AnsiBstr(v.c_str() + 5);
  } else if (v.rfind("R8:", 0) == 0) {
    V_VT(out) = VT_R8;
    V_R8(out) = std::atof(v.c_str() + 3);
  } else {
    return 7;
  }
  return 0;
}
