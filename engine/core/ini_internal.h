// Internal side of the INI reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::engine::ini {

// Line buffers of the section search and of the key reader.
constexpr size_t kSectionLine = 256;
constexpr size_t kKeyLine = 160;
// Key and value buffers of a table load; the key buffer of a table save.
constexpr int kLoadKey = 32;
constexpr int kLoadValue = 128;
constexpr int kSaveKey = 128;

// Reads one line (at most size - 1 characters, up to and including its line
// feed) and advances the cursor; false at the end of the text.
bool ReadLine(const char*& cursor, char* line, size_t size);

// The path a file name stands for: a name with a folder as it is ('\\' read
// as '/'); a bare name beside the program, in the current folder, in the
// settings folder or on PATH, in that order; the name itself when none holds it.
std::string SearchFile(const char* name);

// The one path that reads and writes of a settings file use: a name with a
// folder as it is; a bare name as the reading search finds it, or, when
// there is no such file yet, the path under which the profile functions
// keep it.  Empty for a null or empty name.
std::string ResolveName(const char* name);

// What the engine's save path writes of a value: the text up to its first
// CR or LF.  Of a key: the text up to its first "=", CR or LF.  So no text
// of a table can add lines or sections to the file.
std::string SaveValueText(const char* text);
std::string SaveKeyText(const char* text);

}  // namespace qv::engine::ini

struct TableRecord;
// Loads the section into a table of texts: one entry per key line (every
// '_' of the key read as a space), the value as a new engine text; an entry
// of the same name gets the new text, which replaces (and frees) the old
// one.  Returns the number of key lines; -1 when the file cannot be read.
int32_t TableLoadSectionFromINI(TableRecord* table, const char* file, const char* section);
// Replaces the section's body by the table's entries in id order (every
// space of a name written as '_', the datum as the value text); returns the
// number of keys written.
int32_t TableSaveSectionToINI(TableRecord* table, const char* file, const char* section);

