// Script files and texts as the debugger's editor holds them, and the save
// that never leaves a half-written file in the user's place.  Plain code
// without windows: the loader's fuzz target builds it alone.
#pragma once

#include <cstddef>
#include <string>

namespace stepper {

// The most the editor holds: the engine's cap on a context's sources.
constexpr int kEditorLimit = 8 * 1024 * 1024;

// True when the script is longer than three characters and ends in ".bas"
// (any case).
bool ScriptIsFile(const std::string& script);
// The editor's text for a script file's bytes: NUL bytes (which an edit
// control cannot hold) dropped, every line end made CR LF (the edit's line
// break, which the engine counts alike), cut at `limit` bytes.
std::string EditorTextFromFile(const std::string& bytes, size_t limit = kEditorLimit);
// The editor's text for statements: the body of main.
std::string EditorTextFromStatements(const std::string& statements);
// The folder of a path with its final separator ("" when it has none), and
// its file name.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);
// Writes `bytes` to a temporary file beside `path` and renames it over
// `path` only when complete; false (the old file untouched) otherwise.
bool WriteFileSafely(const std::string& path, const std::string& bytes);

}  // namespace stepper
