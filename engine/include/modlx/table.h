// Keyed tables: the engine's one general container.
//
// A table holds entries with a 16-bit id (never 0 or 0xFFFF; 0 means "no
// entry" everywhere), an optional name, a use count, one pointer-sized datum
// and an automation wrapper.  A table made with a maximum entry-name length
// above 0 is a fixed-size table (entries in a slot array, ids = base id +
// slot); with 0 it is a list table (entries in a ring, any name length, and
// optionally an id index and a sorted name index).  Every table is linked
// into one process-wide chain, newest first, and found there by name.
//
// The datum is never freed by the table, except by TableDestroy on request.
// Iterators are one pointer-sized word owned by the caller; their contents
// are private to the table.
#pragma once

#include <cstdint>

#include "modlx/api.h"

struct IWrapperLink;

// Creation flags of TableNew, as reported by TableGetFlags.
#define TABLE_SHARE_EQUAL 0x1     // an equal name with an equal datum adds a use
#define TABLE_UNIQUE_NAMES 0x2    // an existing name refuses the add
#define TABLE_GROW_ONLY_IDS 0x4   // new ids are the highest + 1
#define TABLE_CASE_SENSITIVE 0x8  // names compare byte by byte
#define TABLE_NOTIFY 0x10         // data changes of "$" entries go to the host
#define TABLE_DROP_COLLISIONS 0x20  // file readers keep existing entries
#define TABLE_ID_INDEX 0x100        // list tables: id index (bits 8-10 = 1)
#define TABLE_NAME_INDEX 0x2000     // list tables: sorted name index (bits 12-14 = 2)
#define TABLE_HAS_ID_INDEX 0x700    // TableGetFlags: the table has an id index
#define TABLE_HAS_NAME_INDEX 0x7000 // TableGetFlags: the table has a sorted name index

// Creation and disposal.  The owner is the AppRecord or DrawingRecord the
// table belongs to (or null).
MODLX_API TableRecord* MODLX_CALL TableNew(const char* name, int32_t max_name_length, uint32_t flags);
MODLX_API TableRecord* MODLX_CALL TableNewEx(const char* name, int32_t max_name_length, uint32_t flags,
                                            void* owner);
// A variable table: fixed-size, unique names, notify on, ids from first_id
// (0 counts as 1); 0 (or less) counts as 32 slots and 32 growth, a maximum
// of 0 or less as 1.
MODLX_API TableRecord* MODLX_CALL TableNewVar(const char* name, uint16_t first_id, int32_t initial_slots,
                                             int32_t growth, int32_t max_name_length);
MODLX_API TableRecord* MODLX_CALL TableNewVarEx(const char* name, uint16_t first_id, int32_t initial_slots,
                                               int32_t growth, int32_t max_name_length, void* owner);
// Frees the entries (not their data), the indexes and the table; the
// caller's variable is left as it was.
MODLX_API void MODLX_CALL TableDispose(TableRecord** table);
// Mode 1 clears every datum, 2 and 3 free every datum (an engine block);
// then TableDispose.  Returns 1.
MODLX_API int32_t MODLX_CALL TableDestroy(TableRecord* table, int16_t mode);
// Adds every source entry, in id order, to the target: mode 1 with the same
// datum, 2 with an engine copy of the datum as a text, 3 with an engine copy
// of `size` bytes of it.  Returns 1.
MODLX_API int32_t MODLX_CALL TableCopy(TableRecord* source, TableRecord* target, int32_t mode, int32_t size);

// The table chain.
MODLX_API TableRecord* MODLX_CALL TableGetHandle(const char* name);
MODLX_API TableRecord* MODLX_CALL TableFirst(uintptr_t* iterator);
MODLX_API TableRecord* MODLX_CALL TableNext(uintptr_t* iterator);

// Table-level queries and settings.
MODLX_API void* MODLX_CALL TableGetOwner(TableRecord* table);
MODLX_API uint16_t MODLX_CALL TableCount(TableRecord* table);
// The change counter: up by one on every entry add, delete, rename and data
// change, refused ones included.
MODLX_API uint32_t MODLX_CALL TableGetHash(TableRecord* table);
MODLX_API uint32_t MODLX_CALL TableGetFlags(TableRecord* table);
MODLX_API int32_t MODLX_CALL TableGetName(TableRecord* table, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL TableSetName(TableRecord* table, const char* name);
MODLX_API TableRecord* MODLX_CALL TableSetDropCollisions(TableRecord* table, int32_t value);
MODLX_API int32_t MODLX_CALL TableGetIsNotifyChanges(TableRecord* table);
// Stores 1 for any non-zero value, else 0; returns the table (read the
// previous value first with TableGetIsNotifyChanges).
MODLX_API TableRecord* MODLX_CALL TableSetIsNotifyChanges(TableRecord* table, int32_t value);

// Entries.
MODLX_API uint16_t MODLX_CALL TableEntryNew(TableRecord* table, const char* name, intptr_t datum);
MODLX_API int32_t MODLX_CALL TableEntryDelete(TableRecord* table, uint16_t id);
MODLX_API uint16_t MODLX_CALL TableEntryFirst(TableRecord* table, uintptr_t* iterator);
MODLX_API uint16_t MODLX_CALL TableEntryNext(TableRecord* table, uintptr_t* iterator);
MODLX_API uint16_t MODLX_CALL TableEntryGetIDFirst(TableRecord* table, uintptr_t* iterator, const char* name);
MODLX_API uint16_t MODLX_CALL TableEntryGetIDNext(TableRecord* table, uintptr_t* iterator, const char* name);
MODLX_API intptr_t MODLX_CALL TableEntryGetData(TableRecord* table, uint16_t id);
MODLX_API uint16_t MODLX_CALL TableEntrySetData(TableRecord* table, uint16_t id, intptr_t datum);
MODLX_API void MODLX_CALL TableEntryReplaceAt(TableRecord* table, uint16_t id, const char* name, intptr_t datum);
// The name without id digits, truncated to size - 1 and terminated; returns
// the copied length (the whole length with a null buffer).
MODLX_API int32_t MODLX_CALL TableEntryGetName(TableRecord* table, uint16_t id, char* buffer, int32_t size);
MODLX_API uint16_t MODLX_CALL TableEntrySetName(TableRecord* table, uint16_t id, const char* name);
MODLX_API IWrapperLink* MODLX_CALL TableEntryGetWrapper(TableRecord* table, uint16_t id);
MODLX_API int32_t MODLX_CALL TableEntrySetWrapper(TableRecord* table, uint16_t id, IWrapperLink* wrapper);
