// Filters served by automation servers: the binding of a server file's
// first creatable class as a filter (its members and its "Info"
// descriptor), "Initialize" at the end of the application's start, the
// read and write setups, and the trial of such a filter on a file
// ("CheckFlat", "PreviewFlat" with a picture or a DIB on the clipboard,
// "ReadFlat", "WriteFlat", "LastError").
//
// Server answers are outside input: only answers of the expected type
// count, texts are copied into the caller's buffer cut and terminated, and
// a DIB on the clipboard is checked by the bitmap conversion.
#include <string>

#include "modlx/automation.h"
#include "modlx/device.h"
#include "modlx/graphic.h"
#include "modlx/regen.h"
#include "modlx/table.h"
#include "ole/bstr.h"
#include "ole/dispatch.h"
#include "ole/typeinfo.h"
#include "ole/variant.h"
#include "plugins/filter.h"
#include "win/memory.h"
#include "win/win.h"

namespace qv::engine::filters {
namespace {

// The picture interface a filter may answer instead of a DIB.
constexpr IID kIIDPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

bool Resolved(const FilterRecord* r, Member m) { return r->object && r->dispids[m] != DISPID_UNKNOWN; }

// Calls a resolved method of the filter; false when the call fails.
bool Call(const FilterRecord* r, Member m, VARIANT* result, std::initializer_list<ole::Arg> args) {
  if (result) VariantInit(result);
  return SUCCEEDED(ole::InvokeById(r->object, r->dispids[m], DISPATCH_METHOD, result, args));
}

// A long answer of a call; false for a failed call or another type.
bool CallLong(const FilterRecord* r, Member m, LONG* answer, std::initializer_list<ole::Arg> args) {
  VARIANT v;
  bool ok = Call(r, m, &v, args) && V_VT(&v) == VT_I4;
  if (ok) *answer = V_I4(&v);
  VariantClear(&v);
  return ok;
}

// The text of a string property, false when it is none.
bool GetText(IDispatch* object, DISPID id, std::string* text) {
  VARIANT v;
  VariantInit(&v);
  bool ok = SUCCEEDED(ole::InvokeById(object, id, DISPATCH_PROPERTYGET, &v)) && V_VT(&v) == VT_BSTR;
  if (ok) *text = ole::AnsiFromWideBstr(V_BSTR(&v));
  VariantClear(&v);
  return ok;
}

void BindFile(TableRecord* table, const char* path) {
  if (!table || !path) return;
  // Only the first creatable class of the file serves.
  int32_t index = 0, flag = 0;
  CLSID clsid{};
  ITypeLib* lib = nullptr;
  ITypeInfo* info = nullptr;
  int32_t found = GetServerTypeInfo(path, &index, &clsid, &lib, &info, &flag);
  if (info) info->Release();
  if (lib) lib->Release();
  if (!found) return;
  IDispatch* object = nullptr;
  if (FAILED(GetServerDispatchInstance(clsid, &object)) || !object) return;
  int32_t dispids[kMemberCount];
  for (int32_t i = 0; i < kMemberCount; ++i) dispids[i] = ole::DispatchIdOfName(object, kMemberNames[i]);
  std::string descriptor;
  if (dispids[kInfo] == DISPID_UNKNOWN || !GetText(object, dispids[kInfo], &descriptor) || descriptor.empty()) {
    object->Release();
    return;
  }
  std::string name;
  FilterRecord* r = FilterRecordNew(FILTER_KIND_SERVER, descriptor.c_str(), &name, nullptr, object, dispids);
  if (!r) {
    object->Release();
    return;
  }
  // The record holds the object from here on.
  if (TableEntryNew(table, name.c_str(), reinterpret_cast<intptr_t>(r)) == 0) FilterRecordFree(r);
}

void InitializeAll(AppRecord* app, TableRecord* table) {
  if (!app || !table) return;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    FilterRecord* r = FilterGetRecord(table, id);
    if (!r || r->kind != FILTER_KIND_SERVER || !Resolved(r, kInitialize)) continue;
    IDispatch* filter = FilterGetAutomationObject(app, id);
    if (!filter) continue;
    Call(r, kInitialize, nullptr, {filter});
    filter->Release();
  }
}

bool Setup(AppRecord* app, uint16_t id, FilterRecord* r, int32_t read, int32_t* result) {
  Member m = read ? kReadSetup : kWriteSetup;
  if (!r || r->kind != FILTER_KIND_SERVER || !Resolved(r, m)) return false;
  IDispatch* filter = FilterGetAutomationObject(app, id);
  if (!filter) return false;
  VARIANT v;
  bool done = Call(r, m, &v, {filter}) && V_VT(&v) == VT_BOOL && V_BOOL(&v) != VARIANT_FALSE;
  VariantClear(&v);
  filter->Release();
  if (result) *result = done ? 1 : 0;
  return true;
}

// The DIB a filter put on the clipboard as the run's bitmap (the slot is
// the caller's: what it held before is not ours to delete).
void BitmapFromClipboard(FilterRun& run) {
  if (!OpenClipboard(nullptr)) return;
  if (HANDLE dib = GetClipboardData(CF_DIB)) {
    if (HBITMAP made = BitmapFromDib(static_cast<HGLOBAL>(dib), nullptr, nullptr, nullptr, 0)) *run.bitmap = made;
  }
  CloseClipboard();
}

// "PreviewFlat": true when it answered a long of 0 or more; its message
// goes into the buffer, its picture (when a bitmap is wanted) into the
// run's bitmap slot.
bool Preview(FilterRun& run, const FilterRecord* r, IDispatch* filter, BSTR path, bool* delivered) {
  BSTR message = nullptr;
  VARIANT picture;
  VariantInit(&picture);
  LONG code = 0;
  bool answered = CallLong(r, kPreviewFlat, &code,
                           {filter, static_cast<const OLECHAR*>(path), static_cast<LONG>(run.width),
                            static_cast<LONG>(run.height), &message, &picture});
  bool success = answered && code >= 0;
  if (answered) run.code = code;
  if (success) {
    std::string text = ole::AnsiFromWideBstr(message);
    if (!text.empty()) PutMessage(run, text.c_str());
    if (run.bitmap) {
      if (V_VT(&picture) == VT_BOOL && V_BOOL(&picture) != VARIANT_FALSE) {
        BitmapFromClipboard(run);
        *delivered = *run.bitmap != nullptr;
      } else if ((V_VT(&picture) == VT_DISPATCH || V_VT(&picture) == VT_UNKNOWN) && V_UNKNOWN(&picture)) {
        IUnknown* answer = nullptr;
        if (SUCCEEDED(V_UNKNOWN(&picture)->QueryInterface(kIIDPicture, reinterpret_cast<void**>(&answer))) &&
            answer) {
          answer->Release();
          *delivered = *run.bitmap != nullptr;
        }
      }
    }
  }
  SysFreeString(message);
  VariantClear(&picture);
  return success;
}

bool TryCandidate(FilterRun& run, uint16_t id, FilterRecord* r, bool* delivered) {
  *delivered = false;
  if (run.storage || !r || r->kind != FILTER_KIND_SERVER || !r->object) return false;
  if (!Resolved(r, run.open ? kCheckFlat : kWriteFlat)) return false;
  IDispatch* graphics = nullptr;
  IDispatch* root = run.root ? GraphicGetDispatch(run.root, &graphics) : nullptr;
  IDispatch* filter = root && graphics ? FilterGetAutomationObject(run.app, id) : nullptr;
  BSTR path = filter ? ole::WideBstrFromAnsi(run.path) : nullptr;
  bool success = false;
  if (path) {
    LONG preview = run.preview ? 1 : 0;
    if (run.open) {
      LONG check = 0;
      if (CallLong(r, kCheckFlat, &check,
                   {filter, static_cast<const OLECHAR*>(path), preview, ole::Arg::Missing()})) {
        if (check < 0) {
          run.code = kNoAnswer;  // the filter declines the file
        } else {
          if (run.preview && Resolved(r, kPreviewFlat)) success = Preview(run, r, filter, path, delivered);
          if (!success && Resolved(r, kReadFlat)) {
            GraphicRecord* noted = LastChild(run.root);
            LONG code = 0;
            if (CallLong(r, kReadFlat, &code,
                         {static_cast<const OLECHAR*>(path), preview, graphics, ole::Arg::Missing()})) {
              run.code = code;
              success = code >= 0;
            }
            if (!success) TakeOutAdded(run.root, noted);
          }
        }
      }
    } else {
      LONG code = 0;
      if (CallLong(r, kWriteFlat, &code,
                   {static_cast<const OLECHAR*>(path), LONG{0}, graphics, ole::Arg::Missing()})) {
        run.code = code;
        success = code >= 0;
      }
    }
    if (!success && run.code < 0 && run.code != kNoAnswer && r->dispids[kLastError] != DISPID_UNKNOWN) {
      std::string text;
      if (GetText(r->object, r->dispids[kLastError], &text)) {
        PutMessage(run, text.c_str());
        run.kept = run.code;
      }
    }
  }
  SysFreeString(path);
  if (filter) filter->Release();
  if (graphics) graphics->Release();
  if (root) root->Release();
  return success;
}

}  // namespace

void InstallFilterServerSeams() {
  FilterServerSeams s;
  s.bind_file = &BindFile;
  s.initialize = &InitializeAll;
  s.setup = &Setup;
  s.try_candidate = &TryCandidate;
  SetFilterServerSeams(s);
}

}  // namespace qv::engine::filters
