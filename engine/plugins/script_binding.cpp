// The script engine binding.
#include "plugins/script_binding.h"

#include "modlx/app.h"
#include "modlx/script.h"
#include "ole/types.h"
#include "win/module.h"

namespace {

// The engine's entry types exactly: a call through a pointer of another
// function type is undefined, even where the arguments agree in size.
using CreateContextFn = int32_t (*)(const char*, void*, intptr_t, void**);
using RegisterCallbackFn = int32_t (*)(void*, ENABLECallbackProc);
using RegisterGetProcAddrFn = int32_t (*)(void*, ENABLEGetProcAddrProc);
using ContextTextFn = int32_t (*)(void*, const char*);
using ContextFn = int32_t (*)(void*);
using LoadCompiledFn = int32_t (*)(void*, const char*);
using SetGlobalStringVarFn = int32_t (*)(void*, const char*, const char*);
using CallFunctionFn = int32_t (*)(void*, const char*, DISPPARAMS*, VARIANT*);

// Binds the script engine library at run time and forwards the exported ENABLE functions to it.
// LoadFrom resolves the entry points into a local Entries and copies it to g_enable once they are
// all found, so the shared table is either complete or empty. The forwarding functions read that
// table and answer -1 while it is empty. A caller therefore runs ENABLE::Load first, then creates
// a context, registers callbacks, adds and compiles code, calls into it and frees the context.
struct Entries {
  HMODULE library;
  CreateContextFn create_context;
  RegisterCallbackFn register_callback;
  RegisterGetProcAddrFn register_get_proc_addr;
  ContextTextFn append_text;
  ContextTextFn add_file;
  ContextFn compile;
  LoadCompiledFn load_compiled;
  SetGlobalStringVarFn set_global_string_var;
  ContextFn execute;
  ContextFn free_context;
  CallFunctionFn call_function;
};

Entries g_enable = {};

// F is deduced from the slot, so the address is cast to the type of the field it fills. A missing
// export leaves null there and gives false.
template <typename F>
bool Resolve(HMODULE m, const char* name, F& slot) {
  slot = reinterpret_cast<F>(GetProcAddress(m, name));
  return slot != nullptr;
}

}  // namespace

namespace qv::engine::script {

bool Bound() {
  const Entries& e = g_enable;
  return e.create_context && e.register_callback && e.register_get_proc_addr && e.append_text && e.add_file &&
         e.compile && e.load_compiled && e.set_global_string_var && e.execute && e.free_context && e.call_function;
}

// The table is emptied before the library goes, so no entry points into unloaded code. Contexts
// must be freed earlier, because ENABLEFreeContext can no longer reach the engine afterwards.
void Unload() {
  HMODULE m = g_enable.library;
  g_enable = Entries{};
  if (m) FreeLibrary(m);
}

int LoadFrom(const char* library) {
  // A complete binding wins over the argument: asking for a different library then returns 1 and
  // keeps the first one until Unload.
  if (Bound()) return 1;
  Unload();
  HMODULE m = LoadLibraryCWD(library);
  if (!m) return 0;
  Entries e = {};
  e.library = m;
  bool all = Resolve(m, "enaCreateContext", e.create_context);
  all &= Resolve(m, "enaRegisterCallback", e.register_callback);
  all &= Resolve(m, "enaRegisterGetProcAddrCallback", e.register_get_proc_addr);
  all &= Resolve(m, "enaAppendText", e.append_text);
  all &= Resolve(m, "enaAddFile", e.add_file);
  all &= Resolve(m, "enaCompile", e.compile);
  all &= Resolve(m, "enaLoadCompiledCode", e.load_compiled);
  all &= Resolve(m, "enaSetGlobalStringVar", e.set_global_string_var);
  all &= Resolve(m, "enaExecute", e.execute);
  all &= Resolve(m, "enaFreeContext", e.free_context);
  all &= Resolve(m, "enaCallFunction", e.call_function);
  // Nothing has been published yet, so dropping the module is enough and g_enable stays empty.
  if (!all) {
    FreeLibrary(m);
    return 0;
  }
  g_enable = e;
  return 1;
}

}  // namespace qv::engine::script

// A failed load stores nothing, so the next call tries again; after a success, further calls
// return at once.
int ENABLE::Load() { return qv::engine::script::LoadFrom("ENABLE32.DLL"); }

MODLX_API int32_t MODLX_CALL ENABLELoad() { return ENABLE::Load(); }

// While unbound, the context pointer is left as it was, so a caller should set it to null
// beforehand, as BindScript does. The engine's own codes are passed through, with 0 taken as
// success by the callers.
MODLX_API int32_t MODLX_CALL ENABLECreateContext(const char* name, HMODULE module, intptr_t value, void** context) {
  return g_enable.create_context ? g_enable.create_context(name, module, value, context) : -1;
}

MODLX_API int32_t MODLX_CALL ENABLERegisterCallback(void* context, ENABLECallbackProc callback) {
  return g_enable.register_callback ? g_enable.register_callback(context, callback) : -1;
}

MODLX_API int32_t MODLX_CALL ENABLERegisterGetProcAddrCallback(void* context, ENABLEGetProcAddrProc callback) {
  return g_enable.register_get_proc_addr ? g_enable.register_get_proc_addr(context, callback) : -1;
}

MODLX_API int32_t MODLX_CALL ENABLEAppendText(void* context, const char* text) {
  return g_enable.append_text ? g_enable.append_text(context, text) : -1;
}

MODLX_API int32_t MODLX_CALL ENABLEAddFile(void* context, const char* path) {
  return g_enable.add_file ? g_enable.add_file(context, path) : -1;
}

MODLX_API int32_t MODLX_CALL ENABLECompile(void* context) {
  return g_enable.compile ? g_enable.compile(context) : -1;
}

// The engine's entry takes a character pointer; the cast changes the type alone and the bytes are
// handed on as they are.
MODLX_API int32_t MODLX_CALL ENABLELoadCompiled(void* context, const void* code) {
  return g_enable.load_compiled ? g_enable.load_compiled(context, static_cast<const char*>(code)) : -1;
}

MODLX_API int32_t MODLX_CALL ENABLESetGlobalStringVar(void* context, const char* name, const char* value) {
  return g_enable.set_global_string_var ? g_enable.set_global_string_var(context, name, value) : -1;
}

MODLX_API int32_t MODLX_CALL ENABLEExecute(void* context) {
  return g_enable.execute ? g_enable.execute(context) : -1;
}

MODLX_API int32_t MODLX_CALL ENABLEFreeContext(void* context) {
  return g_enable.free_context ? g_enable.free_context(context) : -1;
}

// The untyped pointers must really be a DISPPARAMS and a VARIANT, since they are cast without a
// check.
MODLX_API int32_t MODLX_CALL ENABLECallFunction(void* context, const char* name, void* arguments, void* result) {
  return g_enable.call_function ? g_enable.call_function(context, name, static_cast<DISPPARAMS*>(arguments), static_cast<VARIANT*>(result)) : -1;
}
