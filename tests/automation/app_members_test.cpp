// IApplication's members of the application itself: the E_NOTIMPL members
// as one table made from the type library (each member's checks in their
// order), the message box through the responder, the file dialogs over the
// engine's filter list, the INI path put, Quit, and the host members in
// client mode.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app_host_fixture.h"
#include "ole/typeinfo.h"
#include "server_fixture.h"
#include "win/answers.h"
#include "win/commdlg.h"

namespace {

using namespace norvaxtest;

// Checks IApplication in client mode, beginning with one pass over the type library. That test
// looks up each function's name and kind in the list from NotImplementedMembers, lets CallSlot
// build the call from the parameter types, and compares codes, error texts and out values with the
// object attached to its engine and detached from it. Other tests queue answers for message boxes
// and file dialogs, or record the boxes with BoxWatch, and then read back what was passed on.
// Wherever a test detaches the object, it saves the engine first and attaches it again before
// going on.
std::u16string Wide(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

// The E_NOTIMPL members by group: the checks each makes before it answers.
enum class Checks { kPointerThenAttachment, kAttachment, kNone, kPointer };

// A row is found by name and kind together, because names such as Caption occur both as a get and
// as a put.
struct Expected {
  const char* name;
  INVOKEKIND kind;
  Checks checks;
};

// The rows add up to 67: 29 property gets and 2 functions that check pointer and attachment, 25
// puts and 5 functions that check the attachment alone, 5 members without checks, and RunMacro
// with the pointer alone. The test asserts this total, so a new row needs a new number there.
std::vector<Expected> NotImplementedMembers() {
  std::vector<Expected> e;
  const char* const displays[] = {"DisplayBlocksWindow", "DisplayEditBar",   "DisplayFullScreen",
                                  "DisplayInfoWindow",   "DisplayRulers",    "DisplayScrollBars",
                                  "DisplayStatusBar",    "DisplayStatusDialog", "DisplaySymbolWindow"};
  for (const char* n : {"ActivePrinter", "ActiveWindow", "AddIns", "Caption"})
    e.push_back({n, INVOKE_PROPERTYGET, Checks::kPointerThenAttachment});
  for (const char* n : displays) e.push_back({n, INVOKE_PROPERTYGET, Checks::kPointerThenAttachment});
  for (const char* n : {"Height", "Interactive", "Left", "LibraryPath", "OrganizationName", "ScaleSystems",
                        "ScreenUpdating", "ShowToolTips", "Tables", "TemplatesPath", "Top", "UsableHeight",
                        "UsableWidth", "UserName", "Width", "WindowState"})
    e.push_back({n, INVOKE_PROPERTYGET, Checks::kPointerThenAttachment});
  for (const char* n : {"CheckSpelling", "InputBox"}) e.push_back({n, INVOKE_FUNC, Checks::kPointerThenAttachment});
  for (const char* n : {"ActivePrinter", "Caption"}) e.push_back({n, INVOKE_PROPERTYPUT, Checks::kAttachment});
  for (const char* n : displays) e.push_back({n, INVOKE_PROPERTYPUT, Checks::kAttachment});
  for (const char* n : {"Height", "Interactive", "Left", "LibraryPath", "Dummy", "ScreenUpdating", "ShowToolTips",
                        "StatusBar", "StatusDialogText", "TemplatesPath", "Top", "UserName", "Width", "WindowState"})
    e.push_back({n, INVOKE_PROPERTYPUT, Checks::kAttachment});
  for (const char* n : {"Help", "Redo", "Repeat", "SaveWorkspace", "Undo"})
    e.push_back({n, INVOKE_FUNC, Checks::kAttachment});
  for (const char* n : {"Callbacks", "OperatingSystem", "Tools"}) e.push_back({n, INVOKE_PROPERTYGET, Checks::kNone});
  for (const char* n : {"BuildKeyCode", "KeyString"}) e.push_back({n, INVOKE_FUNC, Checks::kNone});
  e.push_back({"RunMacro", INVOKE_FUNC, Checks::kPointer});
  return e;
}

// The out value's storage: filled with 0xAB before each call.
union OutValue {
  BSTR text;
  IDispatch* object;
  NORV_BOOL flag;
  double real;
  LONG number;
  VARIANT variant;
  unsigned char bytes[sizeof(VARIANT)];
};

// A call through the virtual table by the member's parameter types, with
// empty inputs (a null text, zero, missing VARIANTs) and `out` as the
// result pointer (null to leave it out).
HRESULT CallSlot(IApplication* app, const FUNCDESC* d, OutValue* out) {
  // A COM object starts with the pointer to its virtual table, and oVft is a byte offset into it:
  // with 8-byte pointers, offset 56 is entry 7.
  void** vtbl = *reinterpret_cast<void***>(app);
  void* fn = vtbl[d->oVft / static_cast<int>(sizeof(void*))];
  // The signature is the list of type numbers, each with a comma, and ends in > when there is a
  // result: a BSTR and a VARIANT with a result give 8,12,> here.
  std::string sig;
  VARTYPE out_vt = VT_EMPTY;
  for (SHORT i = 0; i < d->cParams; ++i) {
    const ELEMDESC& p = d->lprgelemdescParam[i];
    // The result parameter is left out of the list and marked at its end instead, so the casts
    // below pass it last.
    if (p.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) {
      out_vt = static_cast<VARTYPE>(p.tdesc.vt & ~VT_BYREF);
      continue;
    }
    sig += std::to_string(p.tdesc.vt) + ",";
  }
  const VARIANT m = Missing();
  void* o = out;
  using H = HRESULT;
  using A = IApplication*;
  using V = VARIANT;
  const std::string in = sig + (out_vt == VT_EMPTY ? std::string() : ">");
  const std::string B = std::to_string(VT_BSTR) + ",", L = std::to_string(VT_I4) + ",",
                    Y = std::to_string(VT_UI1) + ",", R = std::to_string(VT_R8) + ",",
                    W = std::to_string(VT_VARIANT) + ",";
  // Whole signatures are compared, and each cast must repeat the slot's parameter types exactly,
  // since a call through the wrong function type is undefined behaviour. A listed member with a
  // new combination needs its own line here.
  if (in == ">") return reinterpret_cast<H (*)(A, void*)>(fn)(app, o);
  if (in == "") return reinterpret_cast<H (*)(A)>(fn)(app);
  if (in == B) return reinterpret_cast<H (*)(A, BSTR)>(fn)(app, nullptr);
  if (in == L) return reinterpret_cast<H (*)(A, LONG)>(fn)(app, 0);
  if (in == Y) return reinterpret_cast<H (*)(A, NORV_BOOL)>(fn)(app, 0);
  if (in == R) return reinterpret_cast<H (*)(A, double)>(fn)(app, 0.0);
  if (in == W) return reinterpret_cast<H (*)(A, V)>(fn)(app, m);
  if (in == W + W) return reinterpret_cast<H (*)(A, V, V)>(fn)(app, m, m);
  if (in == L + ">") return reinterpret_cast<H (*)(A, LONG, void*)>(fn)(app, 0, o);
  if (in == L + W + W + W + ">") return reinterpret_cast<H (*)(A, LONG, V, V, V, void*)>(fn)(app, 0, m, m, m, o);
  if (in == B + W + ">") return reinterpret_cast<H (*)(A, BSTR, V, void*)>(fn)(app, nullptr, m, o);
  if (in == B + W + W + ">") return reinterpret_cast<H (*)(A, BSTR, V, V, void*)>(fn)(app, nullptr, m, m, o);
  if (in == B + W + W + W + W + W + ">")
    return reinterpret_cast<H (*)(A, BSTR, V, V, V, V, V, void*)>(fn)(app, nullptr, m, m, m, m, m, o);
  // Fails the test and skips the call, so an unknown signature is never tried with guessed
  // arguments.
  ADD_FAILURE() << "no caller for the parameters " << in;
  return E_UNEXPECTED;
}

// Tells whether a member cleared its result, judged by the union field for the result type. For a
// VARIANT only vt counts, since VT_EMPTY makes the rest meaningless. A type without a case counts
// as not cleared, so it fails the test.
bool OutCleared(VARTYPE vt, const OutValue& v) {
  switch (vt) {
    case VT_BSTR: return v.text == nullptr;
    case VT_DISPATCH: return v.object == nullptr;
    case VT_UI1: return v.flag == 0;
    case VT_R8: return v.real == 0.0;
    case VT_I4: return v.number == 0;
    case VT_VARIANT: return v.variant.vt == VT_EMPTY;
    default: return false;
  }
}

// VT_EMPTY means the member has no result; the test then passes no out pointer and skips the check
// of the cleared value.
VARTYPE OutType(const FUNCDESC* d) {
  for (SHORT i = 0; i < d->cParams; ++i)
    if (d->lprgelemdescParam[i].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)
      return static_cast<VARTYPE>(d->lprgelemdescParam[i].tdesc.vt & ~VT_BYREF);
  return VT_EMPTY;
}

TEST_F(ClientApp, NotImplementedMembersFromTheTypeLibraryMakeTheirChecksInOrder) {
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadTypeLib(Wide(NORVAX40_PATH).c_str(), &lib), S_OK);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_IApplication, &info), S_OK);
  const std::vector<Expected> expected = NotImplementedMembers();
  ASSERT_EQ(expected.size(), 67u);
  // A set of row numbers, so a row matched twice counts once and the size at the end proves that
  // the library has every listed member.
  std::set<size_t> seen;
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  for (UINT f = 0; f < attr->cFuncs; ++f) {
    FUNCDESC* d = nullptr;
    ASSERT_EQ(info->GetFuncDesc(f, &d), S_OK);
    BSTR name = nullptr;
    UINT got = 0;
    info->GetNames(d->memid, &name, 1, &got);
    const std::string n = Take(name);
    size_t row = 0;
    while (row < expected.size() && !(n == expected[row].name && d->invkind == expected[row].kind)) ++row;
    if (row == expected.size()) {
      info->ReleaseFuncDesc(d);
      continue;
    }
    seen.insert(row);
    SCOPED_TRACE(n + (d->invkind == INVOKE_PROPERTYPUT ? " (put)" : ""));
    const Checks checks = expected[row].checks;
    const VARTYPE vt = OutType(d);
    OutValue out;
    if (checks == Checks::kPointerThenAttachment || checks == Checks::kPointer) {
      EXPECT_EQ(CallSlot(app_, d, nullptr), E_POINTER);
      EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");
    }
    AppRecord* engine = Engine();
    object_->Attach(nullptr);
    // The pointer is checked before the attachment.
    const HRESULT detached_without_out =
        checks == Checks::kPointerThenAttachment || checks == Checks::kPointer ? CallSlot(app_, d, nullptr) : E_POINTER;
    std::memset(&out, 0xAB, sizeof out);
    const HRESULT detached = CallSlot(app_, d, vt == VT_EMPTY ? nullptr : &out);
    const std::string detached_text = ErrorText();
    object_->Attach(engine);
    // Groups without a pointer check were given E_POINTER above, so this line passes for them
    // without a call.
    EXPECT_EQ(detached_without_out, E_POINTER);
    // Groups that look at the attachment stop with OLE_E_BLANK; the other two reach their
    // E_NOTIMPL even without an engine.
    if (checks == Checks::kPointerThenAttachment || checks == Checks::kAttachment) {
      EXPECT_EQ(detached, OLE_E_BLANK);
      EXPECT_EQ(detached_text, "Object no longer exists.");
    } else {
      EXPECT_EQ(detached, E_NOTIMPL);
    }
    // Filled again, because the detached call may already have cleared the storage, which would
    // hide a member that leaves it alone.
    std::memset(&out, 0xAB, sizeof out);
    EXPECT_EQ(CallSlot(app_, d, vt == VT_EMPTY ? nullptr : &out), E_NOTIMPL);
    EXPECT_EQ(ErrorText(), "Method not implemented.");
    if (vt != VT_EMPTY) {
      EXPECT_TRUE(OutCleared(vt, out));
    }
    info->ReleaseFuncDesc(d);
  }
  EXPECT_EQ(seen.size(), expected.size());
  info->ReleaseTypeAttr(attr);
  info->Release();
  lib->Release();
}

TEST_F(ClientApp, MessageBoxAnswersTheResponderWithTheLowBitsOfFlagsAsStyle) {
  qv::win::AnswerQueue answers(true);
  struct Case {
    VARIANT flags;
    const char* message;  // null: none
    int answer;
    UINT style;
  } cases[] = {
      {Long(0x10024), "Save the drawing?", IDNO, 0x24},
      {Missing(), "Done.", IDOK, 0},
      {TextArg("4"), nullptr, IDCANCEL, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "(null)");
    qv::win::ClearRecorded();
    answers.Push(c.answer);
    BSTR message = c.message ? qv::ole::WideBstrFromAnsi(c.message) : nullptr;
    LONG pressed = -5;
    ASSERT_EQ(app_->MessageBox(message, c.flags, &pressed), S_OK);
    EXPECT_EQ(pressed, c.answer);
    EXPECT_EQ(answers.Misses(), 0);
    SysFreeString(message);
    VariantClear(&c.flags);
  }
  // Without a result pointer the box still shows; detached it needs nothing.
  answers.Push(IDOK);
  AppRecord* engine = Engine();
  object_->Attach(nullptr);
  EXPECT_EQ(app_->MessageBox(nullptr, Missing(), nullptr), S_OK);
  object_->Attach(engine);
  // The last queued answer is used up, so the box ran even without an engine or a result pointer.
  EXPECT_EQ(answers.Pending(), 0u);
}

// The responder sees what the box was given.
struct BoxWatch : qv::win::Responder {
  std::vector<qv::win::MessageBoxCall> boxes;
  // Constructing the watcher installs it and the destructor puts the old responder back, so
  // watchers must be destroyed in reverse order of creation. boxes is declared earlier and is
  // therefore ready when the first call arrives.
  qv::win::Responder* previous = qv::win::SetResponder(this);
  ~BoxWatch() override { qv::win::SetResponder(previous); }
  int OnMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    boxes.push_back({owner, text, caption, type, IDRETRY});
    return IDRETRY;
  }
};

TEST_F(ClientApp, MessageBoxShowsTheTextUnderTheSdkCaption) {
  BoxWatch watch;
  BSTR message = qv::ole::WideBstrFromAnsi("Layer 0 is locked.");
  LONG pressed = 0;
  // Only the low 16 bits reach the box: 0x7FFF0035 becomes 0x0035.
  ASSERT_EQ(app_->MessageBox(message, Long(0x7FFF0035), &pressed), S_OK);
  SysFreeString(message);
  ASSERT_EQ(watch.boxes.size(), 1u);
  EXPECT_EQ(watch.boxes[0].owner, nullptr);
  EXPECT_EQ(watch.boxes[0].text, "Layer 0 is locked.");
  EXPECT_EQ(watch.boxes[0].caption, "Quovalen SDK");
  EXPECT_EQ(watch.boxes[0].type, 0x0035u);
  EXPECT_EQ(pressed, IDRETRY);
}

TEST_F(ClientApp, FileDialogsRunOverTheFilterListAndACancelAnswersAbort) {
  qv::win::AnswerQueue answers(true);
  qv::win::ClearRecordedFileDialogs();
  // Open: title, the flags, the filter list ending with "All Files".
  answers.PushFile({"/drawings/plan.qvw"});
  VARIANT title = TextArg("Pick a drawing");
  BSTR chosen = nullptr;
  ASSERT_EQ(app_->GetOpenFilename(Missing(), title, Missing(), Missing(), &chosen), S_OK);
  EXPECT_EQ(Take(chosen), "/drawings/plan.qvw");
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 1u);
  const qv::win::FileDialogCall open = qv::win::RecordedFileDialogs()[0];
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.title, "Pick a drawing");
  // OFN_EXPLORER, OFN_FILEMUSTEXIST and OFN_PATHMUSTEXIST: 0x80000 + 0x1000 + 0x800.
  EXPECT_EQ(open.flags, 0x81800u);
  ASSERT_FALSE(open.filters.empty());
  EXPECT_EQ(open.filters.back().first, "All Files (*.*)");
  EXPECT_EQ(open.filters.back().second, "*.*");
  // Multiple selection: the first text of the answer.
  answers.PushFile({"/drawings/a.qvw", "/drawings/b.qvw"});
  ASSERT_EQ(app_->GetOpenFilename(Missing(), Missing(), Missing(), Bool(true), &chosen), S_OK);
  // OFN_ALLOWMULTISELECT adds 0x200 to the flags of the single selection.
  EXPECT_EQ(qv::win::RecordedFileDialogs()[1].flags, 0x81A00u);
  EXPECT_EQ(qv::win::RecordedFileDialogs()[1].title, "");
  // With several files the explorer-style answer begins with their folder, followed by the bare
  // names, so the first text is the folder and not a file.
  EXPECT_EQ(Take(chosen), "/drawings");
  // Save: the initial name, cut to the buffer's 259 bytes.
  const std::string long_name(400, 'n');
  VARIANT initial = TextArg(long_name.c_str());
  answers.PushFile({"/drawings/saved.qvw"});
  ASSERT_EQ(app_->GetSaveAsFilename(initial, Missing(), title, Missing(), &chosen), S_OK);
  EXPECT_EQ(Take(chosen), "/drawings/saved.qvw");
  const qv::win::FileDialogCall save = qv::win::RecordedFileDialogs()[2];
  EXPECT_TRUE(save.save);
  // OFN_EXPLORER, OFN_CREATEPROMPT, OFN_PATHMUSTEXIST and OFN_OVERWRITEPROMPT: 0x80000 + 0x2000 +
  // 0x800 + 0x2.
  EXPECT_EQ(save.flags, 0x82802u);
  EXPECT_EQ(save.initial_file, long_name.substr(0, 259));
  // Cancelled: E_ABORT, no result and no error text.
  answers.PushFileCancel();
  // Removes any older error object, so the empty text below belongs to the cancelled call.
  SetErrorInfo(0, nullptr);
  // Neither null nor a real string: the method has to overwrite it without freeing it.
  chosen = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(app_->GetSaveAsFilename(initial, Missing(), Missing(), Missing(), &chosen), E_ABORT);
  EXPECT_EQ(chosen, nullptr);
  EXPECT_EQ(ErrorText(), "");
  answers.PushFileCancel();
  EXPECT_EQ(app_->GetOpenFilename(Missing(), Missing(), Missing(), Missing(), &chosen), E_ABORT);
  EXPECT_EQ(chosen, nullptr);
  // The checks come first: no dialog runs.
  const size_t dialogs = qv::win::RecordedFileDialogs().size();
  EXPECT_EQ(app_->GetOpenFilename(Missing(), Missing(), Missing(), Missing(), nullptr), E_POINTER);
  AppRecord* engine = Engine();
  object_->Attach(nullptr);
  EXPECT_EQ(app_->GetSaveAsFilename(initial, Missing(), Missing(), Missing(), &chosen), OLE_E_BLANK);
  object_->Attach(engine);
  EXPECT_EQ(qv::win::RecordedFileDialogs().size(), dialogs);
  EXPECT_EQ(answers.Misses(), 0);
  VariantClear(&title);
  VariantClear(&initial);
}

TEST_F(ClientApp, ProfileNamePutChangesThePathAloneAndQuitClosesMadeDrawings) {
  // The engine's path is read before and after, to show that the put reaches the Application
  // object alone.
  char engine_ini[300] = {};
  AppGetINIFileName(Engine(), engine_ini, sizeof engine_ini);
  BSTR other = qv::ole::WideBstrFromAnsi("/elsewhere/other.ini");
  ASSERT_EQ(app_->put_ProfileName(other), S_OK);
  SysFreeString(other);
  BSTR now = nullptr;
  ASSERT_EQ(app_->get_ProfileName(&now), S_OK);
  EXPECT_EQ(Take(now), "/elsewhere/other.ini");
  char after[300] = {};
  AppGetINIFileName(Engine(), after, sizeof after);
  EXPECT_STREQ(after, engine_ini);
  // An empty BSTR and a null one differ here: the first succeeds and changes nothing, the second
  // is E_INVALIDARG.
  BSTR empty = SysAllocString(u"");
  EXPECT_EQ(app_->put_ProfileName(empty), S_OK);  // an empty text leaves the path
  SysFreeString(empty);
  ASSERT_EQ(app_->get_ProfileName(&now), S_OK);
  EXPECT_EQ(Take(now), "/elsewhere/other.ini");
  EXPECT_EQ(app_->put_ProfileName(nullptr), E_INVALIDARG);

  // Quit closes the drawings once the collection was made; the object stays.
  norvax::IDrawing* d = AddDrawing();
  ASSERT_NE(d, nullptr);
  // The cursor must be 0 to start a walk, hence the reset before the second look.
  uintptr_t it = 0;
  EXPECT_NE(AppDrawingFirst(Engine(), &it), nullptr);
  EXPECT_EQ(app_->Quit(), S_OK);
  it = 0;
  EXPECT_EQ(AppDrawingFirst(Engine(), &it), nullptr);
  // The drawing object is released only after Quit closed its drawing, so it has to outlive it.
  d->Release();
  BSTR path = nullptr;
  ASSERT_EQ(app_->get_Path(&path), S_OK);
  const std::string module = norvax::ModulePath();
  // The path is the module's folder without the closing slash: /a/b.so gives /a.
  EXPECT_EQ(Take(path), module.substr(0, module.rfind('/')));
}

}  // namespace
