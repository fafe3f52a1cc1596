// Property values built from the input, written into every drawing and
// system variable through the Properties collections by automation name
// and read back.  Input: a type byte, a shape byte (bit 7: an array, low 4
// bits: its element count), then the values (numbers in their own width,
// texts as a length byte and the bytes).  One Application object and one
// drawing live for the run, over a private registry and INI file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "application.h"
#include "client_profile.h"
#include "drawing.h"
#include "drawings.h"
#include "fuzz_temp_file.h"
#include "modlx/automation.h"
#include "module.h"
#include "ole/bstr.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t left;
  template <class T>
  T Take() {
    T v{};
    const size_t n = left < sizeof v ? left : sizeof v;
    std::memcpy(&v, p, n);
    p += n;
    left -= n;
    return v;
  }
  std::string Text() {
    size_t n = Take<uint8_t>();
    if (n > left) n = left;
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
};

constexpr VARTYPE kTypes[] = {VT_EMPTY, VT_I2,  VT_I4,  VT_R4,  VT_R8,   VT_BSTR,
                              VT_BOOL,  VT_I1,  VT_UI1, VT_UI2, VT_UI4, VT_DATE, VT_VARIANT};

// One scalar of the type into v (a VARIANT element of mixed types reads
// its own type byte).
void Scalar(Reader& r, VARTYPE type, VARIANT* v, int depth) {
  VariantInit(v);
  if (type == VT_VARIANT) type = depth ? VT_I4 : kTypes[r.Take<uint8_t>() % 12];
  v->vt = type;
  switch (type) {
    case VT_I2: v->iVal = r.Take<int16_t>(); break;
    case VT_I4: v->lVal = r.Take<int32_t>(); break;
    case VT_R4: v->fltVal = r.Take<float>(); break;
    case VT_R8: v->dblVal = r.Take<double>(); break;
    case VT_DATE: v->date = r.Take<double>(); break;
    case VT_BOOL: v->boolVal = r.Take<uint8_t>() & 1 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_I1: v->cVal = r.Take<char>(); break;
    case VT_UI1: v->bVal = r.Take<uint8_t>(); break;
    case VT_UI2: v->uiVal = r.Take<uint16_t>(); break;
    case VT_UI4: v->ulVal = r.Take<uint32_t>(); break;
    case VT_BSTR: v->bstrVal = qv::ole::WideBstrFromAnsi(r.Text().c_str()); break;
    default: v->vt = VT_EMPTY; break;
  }
}

void Build(Reader& r, VARIANT* v) {
  const VARTYPE type = kTypes[r.Take<uint8_t>() % 13];
  const uint8_t shape = r.Take<uint8_t>();
  if (!(shape & 0x80) || type == VT_EMPTY) {
    Scalar(r, type == VT_VARIANT ? VT_I4 : type, v, 0);
    return;
  }
  SAFEARRAYBOUND bound{static_cast<ULONG>(shape & 0x0F), 0};
  SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
  VariantInit(v);
  if (!array) return;
  for (LONG i = 0; i < static_cast<LONG>(bound.cElements); ++i) {
    VARIANT item;
    Scalar(r, type, &item, 0);
    if (type == VT_VARIANT) SafeArrayPutElement(array, &i, &item);
    else if (type == VT_BSTR) SafeArrayPutElement(array, &i, item.bstrVal);
    else SafeArrayPutElement(array, &i, &item.llVal);
    VariantClear(&item);
  }
  v->vt = static_cast<VARTYPE>(VT_ARRAY | type);
  v->parray = array;
}

struct Server {
  qvfuzz::TempFile ini{"variable_value_fuzz", "client.ini"};
  IApplication* app = nullptr;
  IProperties* collections[2] = {};
  Server() {
    const std::string folder = ini.path().substr(0, ini.path().rfind('/') + 1);
    norvaxtest::UsePrivateProfile(folder + "registry", ini.path());
    norvax::InstallObjectMakers();
    if (FAILED(norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app), nullptr)))
      return;
    IDispatch* drawings = nullptr;
    app->get_Drawings(&drawings);
    IDispatch* drawing = nullptr;
    if (drawings) reinterpret_cast<norvax::IDrawings*>(drawings)->Add(norvax::MissingArgument(), &drawing);
    if (drawing) reinterpret_cast<::IDrawing*>(drawing)->get_Properties(reinterpret_cast<IDispatch**>(&collections[0]));
    app->get_Properties(reinterpret_cast<IDispatch**>(&collections[1]));
    // The Drawing object (and with it its Properties) is kept for the run.
    if (drawings) drawings->Release();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Server server;
  if (!server.app || size > 4096) return 0;
  Reader r{data, size};
  VARIANT value;
  Build(r, &value);
  for (IProperties* properties : server.collections) {
    if (!properties) continue;
    LONG count = 0;
    properties->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      VARIANT at;
      VariantInit(&at);
      at.vt = VT_I4;
      at.lVal = i;
      IDispatch* item = nullptr;
      if (FAILED(properties->Item(at, &item)) || !item) continue;
      BSTR name = nullptr;
      reinterpret_cast<IProperty*>(item)->get_Name(&name);
      item->Release();
      // By automation name, as clients write them.
      VARIANT by_name;
      VariantInit(&by_name);
      by_name.vt = VT_BSTR;
      by_name.bstrVal = name;
      item = nullptr;
      if (SUCCEEDED(properties->Item(by_name, &item)) && item) {
        auto* p = reinterpret_cast<IProperty*>(item);
        p->put_Value(0, value);
        VARIANT back;
        VariantInit(&back);
        p->get_Value(0, &back);
        VariantClear(&back);
        int16_t type = 0;
        p->get_Type(&type);
        item->Release();
      }
      VariantClear(&by_name);
    }
  }
  VariantClear(&value);
  return 0;
}
