// The ACIS stream and loader: a solid's DXF lines decoded back into ACIS
// text for the outside library, which is bound by path at the moment of use
// and called behind a guard, so that no exception crosses it.
#include "dxf_acis.h"

#include <cstring>
#include <istream>

#include "dxf_exports.h"
#include "filters/descriptor.h"
#include "mfc/exceptions.h"
#include "modlx40.h"
#include "satport/satport.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/ui.h"
#include "win/window.h"

namespace dxf {

namespace {

// Feeds the encoded text at the DXF file's position through a decoding stream buffer into a
// library loaded just for the call. LoadDxfAcisData builds the stream, binds the library, runs its
// reading entry and then drains the stream; underflow refills the buffer one group pair at a time
// and passes each value to Decode. The file position is shared with the group reader: underflow
// moves it past each pair it uses and puts it back when another group code turns up.
constexpr unsigned kMissingLibraryString = 16;
constexpr unsigned kCaptionString = 17;

std::string g_library_path;

HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

std::string ModuleText(unsigned id, const char* fallback) {
  // LoadString answers 0 for a missing string, and the English fallback then stands in.
  char text[256] = {};
  return LoadString(Module(), id, text, sizeof text) > 0 ? std::string(text) : std::string(fallback);
}

std::string LibraryPath() {
  if (!g_library_path.empty()) return g_library_path;
  char folder[260] = {};
  GetPlugInDir(0, folder, sizeof folder);
  return std::string(folder) + kSatLibraryFile;
}

}  // namespace

std::string SetDxfAcisLibraryPath(const std::string& path) {
  std::string old = g_library_path;
  g_library_path = path;
  return old;
}

// Works in place because output never overtakes input: a pair shrinks to one character and the
// rest map one to one. The byte at text[length] must be writable for the terminator. For example
// "n" (110) becomes 159 - 110 = 49, which is "1".
size_t DxfAcisStream::Decode(char* text, size_t length) {
  size_t out = 0;
  bool after_pair = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    // The blank of a pair is dropped, but a caret right after a pair is decoded alone: "^ ^ "
    // gives "A", then 159 - 94 = 65, again "A", then the blank.
    if (c == '^' && i + 1 < length && text[i + 1] == ' ' && !after_pair) {
      text[out++] = 'A';
      ++i;
      after_pair = true;
      continue;
    }
    after_pair = false;
    text[out++] = c == ' ' ? ' ' : static_cast<char>((159 - static_cast<unsigned char>(c)) & 0xFF);
  }
  text[out] = 0;
  return out;
}

DxfAcisStream::int_type DxfAcisStream::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Empty continuation values give nothing to read: the next pair follows.
  while (!finished_ && file_) {
    const int64_t start = TellDxfFile(file_);
    int32_t c = ReadDxfChar(file_);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = ReadDxfChar(file_);
    // A line without digits leaves -1, which ends the stream just as a foreign group code does.
    int32_t code = -1;
    while (c >= '0' && c <= '9') {
      code = (code < 0 ? 0 : code) * 10 + (c - '0');
      if (code > 99999) code = 99999;  // no group code is that large
      c = ReadDxfChar(file_);
    }
    if (code != 1 && code != 3) {
      // Not ACIS text: the group reader meets this code again.
      finished_ = true;
      if (start >= 0) SeekDxfFile(file_, start, 0);
      // One last line feed closes the final ACIS line; with finished_ set, the next call answers
      // end of file.
      buffer_[0] = '\n';
      setg(buffer_, buffer_, buffer_ + 1);
      return traits_type::to_int_type(buffer_[0]);
    }
    while (c >= 0 && c != '\n') c = ReadDxfChar(file_);
    const size_t lead = code == 1 ? 1 : 0;
    if (lead) buffer_[0] = '\n';
    buffer_[lead] = 0;
    int64_t consumed = 0;
    // The limit of 257 plus the leading line feed fills the 258-byte buffer exactly. If the read
    // fails after a group 1 code, the line feed alone is still delivered.
    if (ReadDxfLineWhole(buffer_ + lead, 257, file_, &consumed) <= 0) {
      finished_ = true;
      buffer_[lead] = 0;
    }
    const size_t total = lead + Decode(buffer_ + lead, std::strlen(buffer_ + lead));
    if (total > 0) {
      setg(buffer_, buffer_, buffer_ + total);
      return traits_type::to_int_type(buffer_[0]);
    }
  }
  return traits_type::eof();
}

DxfAcisStream::pos_type DxfAcisStream::seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode) {
  // Only the "tell" form, offset 0 from the current place, is answered; real seeks fail and move
  // nothing.
  if (offset != 0 || way != std::ios_base::cur || !file_) return pos_type(off_type(-1));
  const int64_t at = TellDxfFile(file_);
  if (at < 0) return pos_type(off_type(-1));
  return pos_type(off_type(at - (egptr() - gptr())));
}

int32_t LoadDxfAcisData(DxfFile* file, GraphicRecord* target, DrawingRecord* drawing, AppRecord* app) {
  DxfAcisStream buffer(file);
  std::istream stream(&buffer);
  int32_t result = 0;
  std::string message;
  HMODULE library = LoadLibraryPath(LibraryPath().c_str());
  if (!library) {
    message = ModuleText(kMissingLibraryString, "Missing SATPORT40.DLL. ACIS data will be skipped.");
  } else {
    auto reading = reinterpret_cast<DoSatReadingProc>(GetProcAddress(library, "DoSatReading"));
    if (!reading) {
      message = "No function DoSatReading in SATPORT40.dll";
    } else {
      bool raised = false;
      try {
        result = reading(&stream, 0, 0, target, drawing, app, 0, 0);
      } catch (CException* e) {
        // MFC throws exceptions by pointer, so the handler must release the object itself.
        e->Delete();
        raised = true;
      } catch (...) {
        raised = true;
      }
      if (raised) {
        result = -6;
        char text[256] = {};
        DXFEXPLAIN(-6, text, sizeof text);
        message = text[0] ? text : "File Read Error";
      } else if (result != 1) {
        auto explain = reinterpret_cast<SatExplainProc>(GetProcAddress(library, "SATEXPLAIN"));
        char text[128] = {};
        int32_t wrote = 0;
        if (explain) {
          try {
            wrote = explain(result, text, sizeof text);
          } catch (...) {
            wrote = 0;
          }
          text[sizeof text - 1] = 0;
        }
        message = wrote ? text : "Unknown SAT error";
      }
    }
    // The explanation is already copied into message, so the library can be unloaded before the
    // box is shown.
    FreeLibrary(library);
  }
  if (!message.empty())
    MessageBox(GetActiveWindow(), message.c_str(), ModuleText(kCaptionString, "DXF Import").c_str(),
               MB_OK | MB_ICONWARNING);
  // What the library left unread is consumed, so the stream's data ends
  // where the file now stands.
  stream.clear();
  // This also runs when the library was missing, as the group reader would otherwise meet the
  // encoded lines itself.
  while (stream.rdbuf()->sbumpc() != std::char_traits<char>::eof()) {
  }
  return result;
}

}  // namespace dxf
