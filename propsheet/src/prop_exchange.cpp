// Property exchange by name: the page's GetProp*/SetProp* operations, which
// read one property of every graphic of the set (merging disagreeing values
// into the type's indeterminate marker) or write one value to all of them,
// and the DDP_ functions that queue a write for each control the user
// changed and run the queue at the end of a save.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "mfc/app.h"
#include "ole/bstr.h"
#include "modlx/records.h"
#include "propsheet/graphic_sheet.h"
#include "selection_walk.h"

namespace {

// One page-variable type: its engine type and indeterminate marker.
template <class T>
struct Kind;
// A page variable holding 0xFF counts as indeterminate, so a real 255 shared by the whole set
// looks the same as disagreement and SetValue will not write it. The same holds for each numeric
// type's own marker below.
template <>
struct Kind<uint8_t> {
  static constexpr VARTYPE vt = VT_UI1;
  static bool Marker(uint8_t v) { return v == 0xFF; }
  static uint8_t MakeMarker() { return 0xFF; }
  static bool Same(uint8_t a, uint8_t b) { return a == b; }
};
template <>
struct Kind<int> {
  static constexpr VARTYPE vt = VT_I4;
  static bool Marker(int v) { return v == INT32_MIN; }
  static int MakeMarker() { return INT32_MIN; }
  static bool Same(int a, int b) { return a == b; }
};
template <>
struct Kind<uint16_t> {
  static constexpr VARTYPE vt = VT_UI2;
  static bool Marker(uint16_t v) { return v == 0xFFFF; }
  static uint16_t MakeMarker() { return 0xFFFF; }
  static bool Same(uint16_t a, uint16_t b) { return a == b; }
};
template <>
struct Kind<UINT> {
  static constexpr VARTYPE vt = VT_UI4;
  static bool Marker(UINT v) { return v == 0xFFFFFFFFu; }
  static UINT MakeMarker() { return 0xFFFFFFFFu; }
  static bool Same(UINT a, UINT b) { return a == b; }
};
template <>
struct Kind<float> {
  static constexpr VARTYPE vt = VT_R4;
  static bool Marker(float v) { return v == FLT_MAX; }
  static float MakeMarker() { return FLT_MAX; }
  // Sameness is the engine's comparison (0 means equal), while the marker test above is an exact
  // ==; keep the two apart so that FLT_MAX alone means disagreement.
  static bool Same(float a, float b) { return FloatVsFloat(&a, &b) == 0; }
};
template <>
struct Kind<double> {
  static constexpr VARTYPE vt = VT_R8;
  // HUGE_VAL is positive infinity, which the exact == matches and ordinary finite values never do.
  static bool Marker(double v) { return v == HUGE_VAL; }
  static double MakeMarker() { return HUGE_VAL; }
  static bool Same(double a, double b) { return DoubleVsDouble(&a, &b) == 0; }
};

// The property's id on this graphic; false when its kind lacks the name.
bool Resolve(GraphicRecord* g, const char* name, int32_t* id) {
  // The engine call takes an array of non-const names; here it has a single entry.
  char* names[1] = {const_cast<char*>(name)};
  return name && GraphicGetIDsOfNames(g, names, 1, 0, id) != 0;
}

// The ids one walk found for its name by the graphics' kind, regen method
// and holder bit.  Only the built-in table's answers are kept: those the
// engine gives from the name and these three alone, whatever user
// properties a graphic has; every other answer is asked of each graphic.
class IdsOfKinds {
 public:
  // The name is not part of the key, so one object must serve one name only; Walk makes a new one
  // for each call. Reusing it for a second name would return the first name's ids.
  bool Resolve(GraphicRecord* g, const char* name, int32_t* id) {
    const Key key{GraphicGetKind(g), GraphicGetRegenMethod(g), prGraphicGetFlags(g) & GRAPHIC_PROPERTY_HOLDER};
    for (int i = 0; i < count_; ++i)
      if (known_[i].key == key) {
        *id = known_[i].id;
        return true;
      }
    // The global qualifier is needed: an unqualified Resolve would find this member and not the
    // free function that asks the engine.
    if (!::Resolve(g, name, id)) return false;
    // A graphic with the holder bit is never remembered, so it never matches above and is asked
    // afresh. Once eight keys are held, further kinds still resolve correctly, only without the
    // shortcut.
    if (!key.holder && *id >= 1 && *id <= PROPERTY_BUILT_IN_COUNT && count_ < kKept) known_[count_++] = {key, *id};
    return true;
  }

 private:
  struct Key {
    int32_t kind, regen;
    uint32_t holder;
    bool operator==(const Key&) const = default;
  };
  static constexpr int kKept = 8;
  struct Known {
    Key key;
    int32_t id;
  } known_[kKept]{};
  int count_ = 0;
};

// Walks the set; `visit` answers false to stop.  1 when a graphic had the name.
template <class F>
int Walk(CGraphicPropertyPage* page, const char* name, int preview, F visit) {
  // Stays 0 for a null name, an empty set or a set where no graphic has the property. It is 1 as
  // soon as one graphic has it, even if the visitor then stops the walk.
  int found = 0;
  IdsOfKinds ids;
  attrsheet::SelectionWalk walk(page->GetGraphicSheet(), preview);
  for (GraphicRecord* g = walk.First(); g; g = walk.Next()) {
    int32_t id = -1;
    if (!name || !ids.Resolve(g, name, &id)) continue;
    // True for the first graphic that has the property, which need not be the first of the set;
    // the readers take their starting value from it.
    const bool first = !found;
    found = 1;
    if (!visit(g, id, first)) break;
  }
  return found;
}

// The first graphic's value is stored and later ones are compared with it. For values 3, 3, 5 the
// third replaces the result with the marker and ends the walk, since no further graphic could undo
// the disagreement. When no graphic has the name, the variable keeps what it held and 0 is
// returned.
template <class T>
int GetValue(CGraphicPropertyPage* page, const char* name, T* value, int preview) {
  return Walk(page, name, preview, [&](GraphicRecord* g, int32_t id, bool first) {
    T local{};
    GraphicGetPropertyEx(g, id, 0, Kind<T>::vt, &local);
    if (first) {
      *value = local;
    } else if (!Kind<T>::Same(*value, local)) {
      *value = Kind<T>::MakeMarker();
      return false;
    }
    return true;
  });
}

// The marker is refused before the walk, so a control still showing mixed values leaves every
// graphic as it is, and the result is 0. Otherwise the result tells that a graphic had the name,
// not that the engine accepted the value.
template <class T>
int SetValue(CGraphicPropertyPage* page, const char* name, T value, int preview) {
  if (Kind<T>::Marker(value)) return 0;
  return Walk(page, name, preview, [&](GraphicRecord* g, int32_t id, bool) {
    // The engine call takes a pointer to non-const data, so each graphic gets its own fresh copy
    // of the value.
    T local = value;
    GraphicSetProperty(g, id, Kind<T>::vt, &local);
    return true;
  });
}

// Null for a null exchange, one without a window, or a dialog that is not a graphic page; the DDP
// functions then do nothing. A non-null result also proves dx non-null, which the callers rely on
// when they read m_bSaveAndValidate next.
CGraphicPropertyPage* PageOf(CDataExchange* dx) {
  CWnd* w = dx ? dx->m_pDlgWnd : nullptr;
  return w && w->IsKindOf(RUNTIME_CLASS(CGraphicPropertyPage)) ? static_cast<CGraphicPropertyPage*>(w) : nullptr;
}

// An end routine over a typed variable, kept in a record.
template <class T, void (*End)(CDataExchange*, int, T*, const char*)>
void Thunk(CDataExchange* dx, int control, void* variable, const char* name) {
  // The record holds the variable as void*, so T must be the type Exchange was given; the cast is
  // unchecked.
  End(dx, control, static_cast<T*>(variable), name);
}

// There is no DDP_EndText overload for uint16_t here, so DDP_Text for that type queues this
// routine.
void EndText16(CDataExchange* dx, int, uint16_t* value, const char* name) {
  CGraphicPropertyPage* page = PageOf(dx);
  if (page && dx->m_bSaveAndValidate) page->SetPropText(name, *value, 0);
}

// Loading: the property into the variable, the control unchanged.  Saving:
// a write queued for a control the user changed.
template <class T, class Load>
void Exchange(CDataExchange* dx, int control, T& variable, const char* name, int32_t tag, DDP_EndRoutine end,
              Load load) {
  CGraphicPropertyPage* page = PageOf(dx);
  if (!page) return;
  if (!dx->m_bSaveAndValidate) {
    load(page, &variable);
    // Clearing the status after the load makes later user changes the only reason to queue a
    // write.
    page->SetControlStatus(control, 0);
  } else if (page->GetControlStatus(control)) {
    // The record keeps the variable's address, not its value: the end routine reads it when the
    // queue runs. The variable must therefore outlive the queue, and its value at that moment is
    // the one written. QueueWrite takes ownership of the record.
    page->QueueWrite(new PendingWriteRecord(end, control, &variable, tag, name));
  }
}

// A record with any other tag is deleted without running, so a new exchange function must pass one
// of these. The DDP functions below use 2, 4, 5, 8, 17, 18 and 19.
bool RunsTag(int32_t tag) {
  switch (tag) {
    case 2: case 3: case 4: case 5: case 8: case 16: case 17: case 18: case 19:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- records -------------------------------------------------------------------------

PendingWriteRecord::PendingWriteRecord(DDP_EndRoutine end, int32_t control, void* variable, int32_t tag,
                                       const char* name)
    : m_pEnd(end), m_nControl(control), m_pVariable(variable), m_nTag(tag), m_pszName(name) {}

PendingWriteRecord::~PendingWriteRecord() = default;

// Takes ownership of the record. Records are keyed by variable address, not by control or name:
// queuing a, b, then a again leaves the new a followed by b, as the replacement keeps the old
// place in the order. Two controls sharing a variable thus cause one write, made with the last
// record's control, name and routine.
void CGraphicPropertyPage::QueueWrite(PendingWriteRecord* record) {
  for (auto& [address, held] : m_pending)
    if (address == record->m_pVariable) {
      delete held;
      held = record;
      return;
    }
  m_pending.emplace_back(record->m_pVariable, record);
}

void CGraphicPropertyPage::RunPendingWrites(CDataExchange* dx) {
  // The queue is moved to a local first, so a write queued by an end routine goes into the emptied
  // member and waits for the next run instead of disturbing this loop.
  auto records = std::move(m_pending);
  m_pending.clear();
  for (auto& [address, record] : records) {
    if (RunsTag(record->m_nTag) && record->m_pEnd) {
      try {
        record->m_pEnd(dx, record->m_nControl, record->m_pVariable, record->m_pszName);
      } catch (CException* e) {
        // A failed write is dropped and the following records still run. MFC exceptions arrive by
        // pointer and are released through their own Delete.
        e->Delete();
      }
    }
    // Reached for records that ran, were skipped by tag, or threw a CException, so each is freed
    // once.
    delete record;
  }
  // Runs even when nothing was queued: every graphic of the edited set is marked with the low 16
  // bits of this page's template id.
  attrsheet::SelectionWalk walk(GetGraphicSheet(), 0);
  for (GraphicRecord* g = walk.First(); g; g = walk.Next())
    GraphicSetLastPropPage(g, static_cast<int32_t>(m_nTemplateID & 0xFFFF));
}

// ---- reading ---------------------------------------------------------------------------

int CGraphicPropertyPage::GetPropText(const char* name, uint8_t* value, int preview) {
  return GetValue(this, name, value, preview);
}
int CGraphicPropertyPage::GetPropText(const char* name, int* value, int preview) {
  return GetValue(this, name, value, preview);
}
int CGraphicPropertyPage::GetPropText(const char* name, uint16_t* value, int preview) {
  return GetValue(this, name, value, preview);
}
int CGraphicPropertyPage::GetPropText(const char* name, UINT* value, int preview) {
  return GetValue(this, name, value, preview);
}
int CGraphicPropertyPage::GetPropText(const char* name, float* value, int preview) {
  return GetValue(this, name, value, preview);
}
int CGraphicPropertyPage::GetPropText(const char* name, double* value, int preview) {
  return GetValue(this, name, value, preview);
}

int CGraphicPropertyPage::GetPropText(const char* name, CString* value, int preview) {
  BSTR text = nullptr;
  const int found = Walk(this, name, preview, [&](GraphicRecord* g, int32_t id, bool first) {
    // Releases the previous graphic's string before the next read overwrites the pointer.
    BStringNULL(&text);
    GraphicGetPropertyEx(g, id, 0, VT_BSTR, &text);
    // Comparison is on the converted ANSI bytes and is exact, so texts differing only in case
    // count as different and give the one-character marker "\xFF".
    const std::string bytes = qv::ole::AnsiFromBstr(text);
    if (first) {
      *value = bytes.c_str();
    } else if (bytes != static_cast<LPCTSTR>(*value)) {
      *value = "\xFF";
      return false;
    }
    return true;
  });
  // Releases the last string read; it is outside the visitor because the walk may end early on a
  // disagreement.
  BStringNULL(&text);
  return found;
}

// Yields 0, 1 or, on disagreement, 2, the third state of a check box. A raw 0xFFFF gives 1, while
// 0x10000 gives 0 because its low half is empty.
int CGraphicPropertyPage::GetPropCheck(const char* name, int* value, int preview) {
  return Walk(this, name, preview, [&](GraphicRecord* g, int32_t id, bool first) {
    // The engine keeps a VT_BOOL raw value in 32 bits; its low 16 are the state.
    int32_t local = 0;
    GraphicGetPropertyEx(g, id, 0, VT_BOOL, &local);
    const int state = (local & 0xFFFF) ? 1 : 0;
    if (first) {
      *value = state;
    } else if (*value != state) {
      *value = 2;
      return false;
    }
    return true;
  });
}
// Unlike the int overload, this one does not reduce the value to 0 or 1, and disagreement is
// 0xFFFF instead of 2.
int CGraphicPropertyPage::GetPropCheck(const char* name, uint16_t* value, int preview) {
  return GetValue(this, name, value, preview);
}
// Disagreement gives INT32_MIN, so -1 is an ordinary value here, not the mixed state.
int CGraphicPropertyPage::GetPropRadio(const char* name, int* value, int preview) {
  return GetValue(this, name, value, preview);
}
int CGraphicPropertyPage::GetPropRadio(const char* name, uint16_t* value, int preview) {
  return GetValue(this, name, value, preview);
}
int CGraphicPropertyPage::GetPropIndex(const char* name, int* value, int preview) {
  return GetPropRadio(name, value, preview);
}

// The value keeps the first graphic's bits and the mask collects every bit in which another
// graphic differs from it. For 0101, 0110 and 1101 the value is 0101 and the mask 0011 | 1000 =
// 1011. The walk never stops early, as each graphic can add a bit. With no match both stay 0.
int CGraphicPropertyPage::GetPropBits(const char* name, DDP_BitField* value, int preview) {
  value->mask = 0;
  value->value = 0;
  return Walk(this, name, preview, [&](GraphicRecord* g, int32_t id, bool first) {
    uint16_t bits = 0;
    GraphicGetPropertyEx(g, id, 0, VT_UI2, &bits);
    if (first)
      value->value = bits;
    else
      value->mask = static_cast<uint16_t>(value->mask | (bits ^ value->value));
    return true;
  });
}

// ---- writing ----------------------------------------------------------------------------

int CGraphicPropertyPage::SetPropText(const char* name, const uint8_t& value, int preview) {
  return SetValue(this, name, value, preview);
}
int CGraphicPropertyPage::SetPropText(const char* name, const int& value, int preview) {
  return SetValue(this, name, value, preview);
}
int CGraphicPropertyPage::SetPropText(const char* name, const uint16_t& value, int preview) {
  return SetValue(this, name, value, preview);
}
int CGraphicPropertyPage::SetPropText(const char* name, const UINT& value, int preview) {
  return SetValue(this, name, value, preview);
}
int CGraphicPropertyPage::SetPropText(const char* name, const float& value, int preview) {
  return SetValue(this, name, value, preview);
}
int CGraphicPropertyPage::SetPropText(const char* name, const double& value, int preview) {
  return SetValue(this, name, value, preview);
}

int CGraphicPropertyPage::SetPropText(const char* name, const CString& value, int preview) {
  const LPCTSTR text = value;
  // Only the first byte is tested, so any text beginning with 0xFF is held back. An empty text
  // passes and is written, clearing the property.
  if (static_cast<unsigned char>(text[0]) == 0xFF) return 0;
  return Walk(this, name, preview, [&](GraphicRecord* g, int32_t id, bool) {
    // A new BSTR is made for each graphic and released here after the call.
    BSTR b = qv::ole::AnsiBstr(text);
    GraphicSetProperty(g, id, VT_BSTR, &b);
    BStringNULL(&b);
    return true;
  });
}

// The mixed state 2, and anything above it, writes nothing. Of the rest, 1 sets the property and
// every other value, negative ones included, clears it.
int CGraphicPropertyPage::SetPropCheck(const char* name, int value, int preview) {
  if (value > 1) return 0;
  return Walk(this, name, preview, [&](GraphicRecord* g, int32_t id, bool) {
    int32_t local = value == 1 ? 1 : 0;
    GraphicSetProperty(g, id, VT_BOOL, &local);
    return true;
  });
}
int CGraphicPropertyPage::SetPropCheck(const char* name, uint16_t value, int preview) {
  return SetValue(this, name, value, preview);
}
int CGraphicPropertyPage::SetPropRadio(const char* name, int value, int preview) {
  return SetValue(this, name, value, preview);
}
int CGraphicPropertyPage::SetPropRadio(const char* name, uint16_t value, int preview) {
  return SetValue(this, name, value, preview);
}
int CGraphicPropertyPage::SetPropIndex(const char* name, int value, int preview) {
  return SetPropRadio(name, value, preview);
}

// Bits under the mask keep each graphic's own state, the others come from the value. With value
// 1101 and mask 0011, a graphic holding 0110 gets 1100 | 0010 = 1110. A mixed bit the user has
// decided must therefore have its mask bit cleared before the write.
int CGraphicPropertyPage::SetPropBits(const char* name, const DDP_BitField& value, int preview) {
  return Walk(this, name, preview, [&](GraphicRecord* g, int32_t id, bool) {
    uint16_t bits = value.value;
    // With an empty mask all bits come from the value, so the graphic need not be read first.
    if (value.mask) {
      uint16_t current = 0;
      GraphicGetPropertyEx(g, id, 0, VT_UI2, &current);
      bits = static_cast<uint16_t>((value.value & ~value.mask) | (current & value.mask));
    }
    GraphicSetProperty(g, id, VT_UI2, &bits);
    return true;
  });
}

// ---- end routines -----------------------------------------------------------------------

namespace {
// The type of the variable selects the SetPropText overload, and with it the marker that
// suppresses the write. The write goes to the edited set (0), not the preview.
template <class T>
void EndTextOf(CDataExchange* dx, T* value, const char* name) {
  CGraphicPropertyPage* page = PageOf(dx);
  if (page && dx->m_bSaveAndValidate) page->SetPropText(name, *value, 0);
}
}  // namespace

void DDP_EndText(CDataExchange* dx, int, uint8_t* value, const char* name) { EndTextOf(dx, value, name); }
void DDP_EndText(CDataExchange* dx, int, int* value, const char* name) { EndTextOf(dx, value, name); }
void DDP_EndText(CDataExchange* dx, int, UINT* value, const char* name) { EndTextOf(dx, value, name); }
void DDP_EndText(CDataExchange* dx, int, float* value, const char* name) { EndTextOf(dx, value, name); }
void DDP_EndText(CDataExchange* dx, int, double* value, const char* name) { EndTextOf(dx, value, name); }
void DDP_EndText(CDataExchange* dx, int, CString* value, const char* name) { EndTextOf(dx, value, name); }

void DDP_EndCheck(CDataExchange* dx, int, int* value, const char* name) {
  if (CGraphicPropertyPage* page = PageOf(dx); page && dx->m_bSaveAndValidate) page->SetPropCheck(name, *value, 0);
}
void DDP_EndCheck(CDataExchange* dx, int, uint16_t* value, const char* name) {
  if (CGraphicPropertyPage* page = PageOf(dx); page && dx->m_bSaveAndValidate) page->SetPropCheck(name, *value, 0);
}
void DDP_EndRadio(CDataExchange* dx, int, int* value, const char* name) {
  if (CGraphicPropertyPage* page = PageOf(dx); page && dx->m_bSaveAndValidate) page->SetPropRadio(name, *value, 0);
}
void DDP_EndRadio(CDataExchange* dx, int, uint16_t* value, const char* name) {
  if (CGraphicPropertyPage* page = PageOf(dx); page && dx->m_bSaveAndValidate) page->SetPropRadio(name, *value, 0);
}
void DDP_EndBits(CDataExchange* dx, int, DDP_BitField* value, const char* name) {
  if (CGraphicPropertyPage* page = PageOf(dx); page && dx->m_bSaveAndValidate) page->SetPropBits(name, *value, 0);
}

// ---- exchange functions -------------------------------------------------------------------

namespace {
// Only the name's pointer is captured, which is enough because Exchange calls the loader before it
// returns.
template <class T>
auto TextLoader(const char* name) {
  return [name](CGraphicPropertyPage* page, T* v) { page->GetPropText(name, v); };
}
}  // namespace

void DDP_Text(CDataExchange* dx, int control, uint8_t& value, const char* name) {
  Exchange(dx, control, value, name, 17, Thunk<uint8_t, DDP_EndText>, TextLoader<uint8_t>(name));
}
void DDP_Text(CDataExchange* dx, int control, int& value, const char* name) {
  Exchange(dx, control, value, name, 2, Thunk<int, DDP_EndText>, TextLoader<int>(name));
}
void DDP_Text(CDataExchange* dx, int control, uint16_t& value, const char* name) {
  Exchange(dx, control, value, name, 18, Thunk<uint16_t, EndText16>, TextLoader<uint16_t>(name));
}
void DDP_Text(CDataExchange* dx, int control, UINT& value, const char* name) {
  Exchange(dx, control, value, name, 19, Thunk<UINT, DDP_EndText>, TextLoader<UINT>(name));
}
void DDP_Text(CDataExchange* dx, int control, float& value, const char* name) {
  Exchange(dx, control, value, name, 4, Thunk<float, DDP_EndText>, TextLoader<float>(name));
}
void DDP_Text(CDataExchange* dx, int control, double& value, const char* name) {
  Exchange(dx, control, value, name, 5, Thunk<double, DDP_EndText>, TextLoader<double>(name));
}
void DDP_Text(CDataExchange* dx, int control, CString& value, const char* name) {
  Exchange(dx, control, value, name, 8, Thunk<CString, DDP_EndText>, TextLoader<CString>(name));
}
// Shares tag 2 with the int text exchange; the tag only lets the record run, and the routine
// inside it decides that GetPropCheck's 0, 1, 2 convention applies on the way back.
void DDP_Check(CDataExchange* dx, int control, int& value, const char* name) {
  Exchange(dx, control, value, name, 2, Thunk<int, DDP_EndCheck>,
           [name](CGraphicPropertyPage* page, int* v) { page->GetPropCheck(name, v); });
}
void DDP_Check(CDataExchange* dx, int control, uint16_t& value, const char* name) {
  Exchange(dx, control, value, name, 18, Thunk<uint16_t, DDP_EndCheck>,
           [name](CGraphicPropertyPage* page, uint16_t* v) { page->GetPropCheck(name, v); });
}
void DDP_Radio(CDataExchange* dx, int control, int& value, const char* name) {
  Exchange(dx, control, value, name, 2, Thunk<int, DDP_EndRadio>,
           [name](CGraphicPropertyPage* page, int* v) { page->GetPropRadio(name, v); });
}
void DDP_Radio(CDataExchange* dx, int control, uint16_t& value, const char* name) {
  Exchange(dx, control, value, name, 18, Thunk<uint16_t, DDP_EndRadio>,
           [name](CGraphicPropertyPage* page, uint16_t* v) { page->GetPropRadio(name, v); });
}
void DDP_Bits(CDataExchange* dx, int control, DDP_BitField& value, const char* name) {
  Exchange(dx, control, value, name, 2, Thunk<DDP_BitField, DDP_EndBits>,
           [name](CGraphicPropertyPage* page, DDP_BitField* v) { page->GetPropBits(name, v); });
}
// Loads nothing, so the field must be filled by another call, such as DDP_Bits on the same field.
// Loading still clears this control's status, and saving queues under the shared address, so
// changes through several controls end in one write.
void DDP_TextSetAt(CDataExchange* dx, int control, DDP_BitField& value, const char* name) {
  Exchange(dx, control, value, name, 2, Thunk<DDP_BitField, DDP_EndBits>, [](CGraphicPropertyPage*, DDP_BitField*) {});
}

// Must follow the exchange calls of the same save: they fill the queue, and the page variables
// have to hold their final values when the end routines read them. A load returns before the wait
// cursor appears.
void DDP_PostProcessing(CDataExchange* dx) {
  CGraphicPropertyPage* page = PageOf(dx);
  if (!page || !dx->m_bSaveAndValidate) return;
  CWaitCursor wait;
  page->RunPendingWrites(dx);
}
