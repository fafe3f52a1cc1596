// What every regen plug-in shares: the once-per-process start-up, the
// arrays RegenInit hands the engine, the property table of a kind, the
// own-id test and the delegation of every other id to the engine's default
// entry table.
#pragma once

#include <cstdint>

#include "mfc/module.h"
#include "modlx40.h"
#include "ole/types.h"

namespace qv::regen {

// One row of a kind's property table.
struct RegenPropertyRow {
  int32_t number;  // 1..N within the kind
  int32_t type;    // VARTYPE
  const char* name;
};

// A kind of the plug-in: its name and the string id of its description.
struct RegenKindName {
  const char* name;
  uint32_t description_id;
};

// The first call in the process keeps the engine's default entry table and,
// when the process has an application object, links the property sheet
// library (PropPageInit) and the plug-in's own module (a CDynLinkLibrary
// over `module`); later calls change nothing.
void StartOnce(AFX_EXTENSION_MODULE& module);
// Whether the start-up has run, and whether it found an application object.
bool Started();
bool StartedWithApplication();
// The default entry table kept at start-up (the engine's, before it).
void** DefaultTable();

// The two vectors of RegenInit: the kind names and their descriptions
// (strings of `strings`, read into a 256-byte buffer), BSTRs of ANSI bytes.
// Returns the number of kinds, 0 (both out pointers null) when the arrays
// cannot be made.
int32_t MakeInitArrays(const RegenKindName* kinds, int32_t count, HMODULE strings, SAFEARRAY** names,
                       SAFEARRAY** descriptions);

// The id and base property id of a kind in the current application (0 and
// 0 when there is none or the kind is not registered).
struct KindIds {
  int32_t method = 0;
  int32_t base = 0;
};
// Answers found are kept for the kind name's pointer and the application;
// ForgetKinds drops them (the kinds' Open and Close entries call it, as an
// application's methods are bound before their Open and released after
// their Close).
KindIds LookUpKind(const char* kind);
void ForgetKinds();

// A kind as its exports see it: its name and its property table.
struct KindTable {
  const char* kind;
  const RegenPropertyRow* rows;
  int32_t count;
  // The row of a property number, null when none.
  const RegenPropertyRow* Row(int32_t number) const;
};

// Whether the id is the kind's own: the graphic's regen method is the kind
// and the id is base+1 .. base+count; *number gets the property number.
bool OwnId(const KindTable& kind, GraphicRecord* graphic, int32_t id, int32_t* number);

// The default entry table's entries.  A call that comes back for the same
// graphic and id while it is being delegated (the engine routes a
// parametric graphic's ids to its kind) answers neutrally: 0, VT_EMPTY.
int32_t DefaultGetIDsOfNames(GraphicRecord* graphic, char** names, int32_t count, uint32_t locale, int32_t* ids);
int32_t DefaultGetProperty(GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted, void* value);
int32_t DefaultSetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value);
int32_t DefaultPropertyName(GraphicRecord* graphic, int32_t id, char* buffer, int32_t size);
VARTYPE DefaultPropertyType(GraphicRecord* graphic, int32_t id, int32_t extra);

// The GetIDsOfNames, PropertyName and PropertyType entries of a kind.
// GetIDsOfNames: every id set to -1, then the names in order: a table
// name (any case) gets base + number, any other name is asked alone of the
// default table (through a temporary text graphic when the graphic is of
// this kind); 0 at the first name that fails, else 1 (also for count 0).
int32_t KindGetIDsOfNames(const KindTable& kind, GraphicRecord* graphic, char** names, int32_t count,
                          uint32_t locale, int32_t* ids);
// Own ids: the name cut to size-1 and terminated, its copied length; other
// ids: the default table's answer.  A null buffer or a size below 1 gets
// nothing written and 0.
int32_t KindPropertyName(const KindTable& kind, GraphicRecord* graphic, int32_t id, char* buffer, int32_t size);
VARTYPE KindPropertyType(const KindTable& kind, GraphicRecord* graphic, int32_t id, int32_t extra);

// Whether `id` is base+1 .. base+count of the kind's id block (none without
// a method or base); *number gets the property number.
bool IdInBlock(KindIds ids, int32_t count, int32_t id, int32_t* number);
// Whether the graphic's regen method is the named kind of the drawing's
// application (false for null arguments or an unknown kind).
bool GraphicOfKind(GraphicRecord* graphic, DrawingRecord* drawing, const char* kind_name);

// The entries of a kind that answers by its own ids (base + number, the ids
// its own-id test accepts), resolving only the first name.
// GetIDsOfNames: every id set to -1; a table name (any case) gets
// own.base + number (0 when the kind has no id block); any other name is
// asked of the default table with the graphic's regen method set to 0 for
// the call, so that the engine does not come back into this kind, and put
// back.  0 for a count below 1 or null arrays.
int32_t FirstNameGetIDsOfNames(const KindTable& kind, KindIds own, GraphicRecord* graphic, char** names,
                               int32_t count, uint32_t locale, int32_t* ids);
// The property numbers in table order; their count (0 for null).
int32_t KindPropertyMap(const KindTable& kind, int32_t* ids);
// The name or type of property `number` when `own` (the kind's own-id test
// passed), else the default table's answer.  Names are cut to size-1 and
// terminated; a null buffer or a size below 1 gets 0.
int32_t OwnPropertyName(const KindTable& kind, bool own, int32_t number, GraphicRecord* graphic, int32_t id,
                        char* buffer, int32_t size);
VARTYPE OwnPropertyType(const KindTable& kind, bool own, int32_t number, GraphicRecord* graphic, int32_t id,
                        int32_t extra);
// GetPropPage: the graphic takes the kind's method (looked up in its
// drawing's application), then `page` answers (null without one).
using KindPageProc = void* (*)(GraphicRecord* graphic, void* sheet);
void* KindPropPage(GraphicRecord* graphic, const char* kind_name, KindPageProc page, void* sheet);

// The pen style "$AUXILIARY" of the drawing (dashes 0.05 and -0.05), made
// when missing; 0 without a drawing or its line-style table.
int16_t AuxiliaryLineStyle(DrawingRecord* drawing);

}  // namespace qv::regen
