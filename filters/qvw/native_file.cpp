// The native drawing file's frame: the header, the write order of the
// sections, the reading loop and progress reporting.
#include "native_file.h"

#include <cstring>

#include "win/module.h"
#include "win/resource.h"
#include "win/ui.h"

namespace qvw {

namespace {

// Frames the native file as a header, a run of coded sections and an end section. The writer
// follows a fixed order, while the reader dispatches on each code it meets and so accepts sections
// in any order after the header. Section bodies come from the context's table of functions, and
// plain tables are handled directly. Both directions share the context: the header sets the
// version flags and settings before a section body is read. A negative result from a body stops
// the run.
constexpr uint32_t kOldBuildWarning = 4119;
constexpr uint32_t kMaskGenerated = 0x80;

// Finds the module through this function's own address, so strings load from the module that holds
// this code, even when another executable hosts it.
HMODULE FilterModule() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&FilterModule)); }

HostCallbacks Callbacks(const NativeFileContext& context) {
  // Zeroed first, so a slot that is not filled in stays null and the callers' null tests hold.
  HostCallbacks slots{};
  AppGetHostCallbacks(context.app, &slots);
  return slots;
}

// A body that the frame does not carry: a writer writes the count 0, a
// reader accepts only that.
int32_t WriteEmpty(NativeFileContext& context) {
  context.archive->WriteLong(0);
  return 0;
}
int32_t ReadEmpty(NativeFileContext& context, uint8_t code) {
  return context.archive->ReadLong() == 0 ? 0 : SectionReadError(code);
}

int32_t WriteBody(NativeFileContext& context, NativeSections::Body body) {
  return body ? body(context) : WriteEmpty(context);
}
int32_t ReadBody(NativeFileContext& context, NativeSections::Body body, uint8_t code) {
  return body ? body(context) : ReadEmpty(context, code);
}

void ShowOldBuildWarning(NativeFileContext& context) {
  if (context.suppress_warning || context.warning_shown) return;
  // Set before the box opens, so a second old version item in the same read stays silent.
  context.warning_shown = 1;
  char text[512] = {};
  LoadString(FilterModule(), kOldBuildWarning, text, sizeof text);
  char caption[256] = {};
  AppRecord* app = AppGetCurrentApp();
  if (app) AppGetAppName(app, caption, sizeof caption);
  MessageBox(app ? AppGetWindow(app) : nullptr, text, caption, MB_OK | MB_ICONWARNING);
}

}  // namespace

void ProgressBegin(NativeFileContext& context, uint32_t string_id, int32_t count, int32_t threshold) {
  char text[128] = {};
  // The size passed is 125, so at most 124 characters and a terminator are loaded. The four bytes
  // copied next, three dots and a terminator, then end exactly at byte 128. A missing string gives
  // length 0 and leaves just the dots.
  int n = LoadString(FilterModule(), string_id, text, sizeof text - 3);
  std::memcpy(text + n, "...", 4);
  std::memcpy(context.progress_text, text, sizeof text);
  context.progress_count = count;
  context.progress_position = 0;
  // The count is stored before this test because ProgressStep compares it again. Both calls need
  // the same threshold, or steps could be reported for a display that was never begun.
  if (count < threshold) return;
  HostCallbacks slots = Callbacks(context);
  if (slots.progress_begin) slots.progress_begin(count, context.progress_text);
}

int32_t ProgressStep(NativeFileContext& context, int32_t position, int32_t threshold) {
  context.progress_position = position;
  if (context.progress_count < threshold) return 0;
  HostCallbacks slots = Callbacks(context);
  if (!slots.progress_step) return 0;
  // A callback answer of 0 means the user cancelled; any other answer continues. Without a
  // callback the work cannot be cancelled here.
  return slots.progress_step(position, context.progress_text) == 0 ? kResultUserAborted : 0;
}

void WriteHeader(NativeFileContext& context) {
  NativeArchive& a = *context.archive;
  // Symbol form takes precedence: with both settings present the current version is written.
  const bool file30 = (context.settings & kSettingFile30) && !IsSymbolForm(context.settings);
  // The number of items that follow, which the reader uses as its loop count. It must change
  // together with the items below, each written as tag, type and value.
  a.WriteLong(3);
  a.WriteItemTag(kSectionHeader, 1);
  a.WriteItemType(kTypeShort);
  a.WriteShort(file30 ? kVersion30 : kVersionCurrent);
  a.WriteItemTag(kSectionHeader, 2);
  a.WriteItemType(kTypeShort);
  a.WriteShort(static_cast<int16_t>(static_cast<uint16_t>(context.settings & kHeaderSettingsMask)));
  a.WriteItemTag(kSectionHeader, 3);
  a.WriteItemType(kTypeLong);
  a.WriteLong(DrawingGetNextGraphicID(context.drawing));
}

int32_t ReadHeader(NativeFileContext& context) {
  NativeArchive& a = *context.archive;
  const int32_t error = SectionReadError(kSectionHeader);
  // Errors below set the result instead of returning, so the matching decrement is reached on
  // every path.
  ++context.nesting;
  int32_t n = a.ReadLong();
  int32_t result = 0;
  for (int32_t i = 0; i < n && result == 0; ++i) {
    switch (a.ReadItemTag(kSectionHeader)) {
      case 1: {
        uint8_t type = a.ReadItemType();
        // Taken as unsigned so that the version comparisons below are not upset by a sign bit.
        uint16_t v = static_cast<uint16_t>(a.ReadShort());
        if (type != kTypeShort) result = error;
        context.header_flags = 0;
        // Above the 3.0 version just the current one is accepted. Older numbers set cumulative
        // flags: 624 sets all three, while 608 sets the first two and also brings up the warning.
        if (v > static_cast<uint16_t>(kVersion30)) {
          if (v != static_cast<uint16_t>(kVersionCurrent)) result = error;
        } else {
          context.header_flags = kVersionUpTo640;
          if (v <= 624) context.header_flags |= kVersionUpTo624;
          if (v == 624) context.header_flags |= kVersionExactly624;
          if (v <= 608) ShowOldBuildWarning(context);
        }
        break;
      }
      case 2: {
        uint8_t type = a.ReadItemType();
        uint16_t v = static_cast<uint16_t>(a.ReadShort());
        if (type != kTypeShort) {
          result = error;
          break;
        }
        // The reader's own bits survive from the context and the rest come from the file. As the
        // stored value has 16 bits, higher context bits outside the reader mask become 0.
        context.settings = (v & ~kSettingReaderBits) | (context.settings & kSettingReaderBits);
        break;
      }
      case 3: {
        if (a.ReadItemType() != kTypeLong) {
          result = error;
          break;
        }
        if (context.drawing) {
          uint32_t v = static_cast<uint32_t>(a.ReadLong());
          // The counter is raised but never lowered, since lowering it could give out an id
          // already in use. With a counter of 100, a stored 80 changes nothing and a stored 150
          // moves it to 150.
          if (static_cast<uint32_t>(DrawingGetNextGraphicID(context.drawing)) < v)
            DrawingSetNextGraphicID(context.drawing, static_cast<int32_t>(v));
        }
        break;
      }
      default:
        // An unknown item has no known length, so it cannot be skipped.
        result = error;
        break;
    }
  }
  // A header cut short reads presets; the stream's end is no header.
  if (result == 0 && !a.IsGood()) result = error;
  --context.nesting;
  return result;
}

int32_t WriteNativeFile(NativeFileContext& context, uint32_t write_flags) {
  NativeArchive& a = *context.archive;
  static const NativeSections kNone{};
  const NativeSections& s = context.sections ? *context.sections : kNone;
  const bool symbol = IsSymbolForm(context.settings);
  context.iteration_mode = write_flags;
  context.exclusion_mask = 8;
  if (!(context.settings & kSettingGenerated)) {
    // A missing links table counts the same as an empty one; either adds the generated bit to the
    // exclusion mask when the settings do not ask for generated content.
    TableRecord* links = DrawingGetTable(context.drawing, "_Links_");
    if (!links || TableCount(links) == 0) context.exclusion_mask |= kMaskGenerated;
  }
  auto finish = [&](int32_t result) {
    // Flushing comes before the state test so that a failure while flushing is noticed too. An
    // earlier error is kept rather than replaced by the stream error.
    a.Flush();
    if (result == 0 && !a.IsGood()) result = kResultStreamNotStoring;
    return result;
  };

  a.WriteSectionCode(kSectionHeader);
  WriteHeader(context);

  struct Step {
    uint8_t code;
    bool in_symbol_form;
  };
  // The flag tells whether symbol form carries the section: template macros, styles and style
  // associations are dropped, which leaves nine of the twelve.
  static const Step kOrder[] = {
      {kSectionVariables, true}, {kSectionLineStyles, true},        {kSectionBrushStyles, true},
      {kSectionLayers, true},    {kSectionViews, true},             {kSectionTemplateMacros, false},
      {kSectionBlocks, true},    {kSectionStyles, false},           {kSectionStyleAssociations, false},
      {kSectionLinks, true},     {kSectionAppIDs, true},            {kSectionGraphics, true},
  };
  for (const Step& step : kOrder) {
    if (symbol && !step.in_symbol_form) continue;
    a.WriteSectionCode(step.code);
    int32_t r = 0;
    switch (step.code) {
      case kSectionVariables:
        // Symbol form has its own writer for the variables; otherwise the drawing's defaults table
        // is written.
        r = symbol ? WriteSymbolVariables(context)
                   : WritePlainTable(context, DrawingGetTable(context.drawing, "_DrawingDefaults_"), step.code);
        break;
      case kSectionLineStyles: r = WriteBody(context, s.write_line_styles); break;
      case kSectionBrushStyles: r = WriteBody(context, s.write_brush_styles); break;
      case kSectionLayers: r = WriteBody(context, s.write_layers); break;
      case kSectionViews: r = WriteBody(context, s.write_views); break;
      case kSectionTemplateMacros:
        r = WritePlainTable(context, DrawingGetTable(context.drawing, "_TemplateMacros_"), step.code);
        break;
      case kSectionBlocks: r = WriteBody(context, s.write_blocks); break;
      case kSectionStyles: r = WriteBody(context, s.write_styles); break;
      case kSectionStyleAssociations:
        r = WritePlainTable(context, DrawingGetPropertyStyles(context.drawing), step.code);
        break;
      case kSectionLinks: r = WriteBody(context, s.write_links); break;
      case kSectionAppIDs:
        r = WritePlainTable(context, DrawingGetTable(context.drawing, "_AppIDs_"), step.code);
        break;
      case kSectionGraphics: r = WriteBody(context, s.write_graphics); break;
    }
    // Stops before the end section is written, so the reader cannot take the partial output for a
    // complete drawing.
    if (r < 0) return finish(r);
  }
  a.WriteSectionCode(kSectionEnd);
  a.WriteLong(0);
  return finish(0);
}

int32_t ReadNativeFile(NativeFileContext& context) {
  NativeArchive& a = *context.archive;
  static const NativeSections kNone{};
  const NativeSections& s = context.sections ? *context.sections : kNone;
  context.suppress_warning = 0;
  context.warning_shown = 0;
  DrawingSetFirstOleGraphic(context.drawing, nullptr);
  auto finish = [&](int32_t result) {
    // Unlike the writer's version, this leaves the result alone; the stream state is tested in the
    // header and at the end section.
    a.Flush();
    return result;
  };

  if (a.ReadSectionCode() != kSectionHeader) return finish(SectionReadError(kSectionHeader));
  int32_t result = ReadHeader(context);
  if (result < 0) return finish(result);

  for (;;) {
    // Each body must consume its section exactly, because whatever follows it is taken as the next
    // code.
    uint8_t code = a.ReadSectionCode();
    int32_t r = 0;
    switch (code) {
      case kSectionVariables:
        r = ReadPlainTable(context, DrawingGetTable(context.drawing, "_DrawingDefaults_"), code);
        break;
      case kSectionStyleAssociations: r = ReadPlainTable(context, DrawingGetPropertyStyles(context.drawing), code); break;
      case kSectionTemplateSymbols: {
        // The template symbols are the application's table.
        TableRecord* symbols = DrawingGetTable(context.drawing, "_TemplateSymbols_");
        if (!symbols) symbols = AppGetTable(DrawingGetApp(context.drawing), "_TemplateSymbols_");
        r = ReadPlainTable(context, symbols, code);
        break;
      }
      case kSectionTemplateMacros:
        r = ReadPlainTable(context, DrawingGetTable(context.drawing, "_TemplateMacros_"), code);
        break;
      case kSectionAppIDs: {
        // Application ids fill only an empty table; otherwise the section
        // is read through and changes nothing.
        TableRecord* ids = DrawingGetTable(context.drawing, "_AppIDs_");
        // A null table is passed when ids exist already or the table is missing.
        r = ReadPlainTable(context, ids && TableCount(ids) == 0 ? ids : nullptr, code);
        break;
      }
      case kSectionLayers: r = ReadBody(context, s.read_layers, code); break;
      case kSectionLineStyles: r = ReadBody(context, s.read_line_styles, code); break;
      case kSectionBrushStyles: r = ReadBody(context, s.read_brush_styles, code); break;
      case kSectionViews: r = ReadBody(context, s.read_views, code); break;
      case kSectionLinks: r = ReadBody(context, s.read_links, code); break;
      case kSectionBlocks: r = ReadBody(context, s.read_blocks, code); break;
      case kSectionStyles: r = ReadBody(context, s.read_styles, code); break;
      case kSectionGraphics: {
        // Reading graphics never marks the drawing modified.
        int32_t modified = DrawingGetModified(context.drawing);
        // Cleared here so that the test after the body reflects this section alone.
        context.renumbered = 0;
        // The result is not examined until the modified mark has been restored, so a failed read
        // restores it as well.
        r = ReadBody(context, s.read_graphics, code);
        // Except for ids given anew: the drawing then differs from its file.
        DrawingSetModified(context.drawing, modified != 0 || context.renumbered ? 1 : 0);
        break;
      }
      case kSectionEnd:
        // The end section must really have been read: a failed read (the
        // stream's end, a text line without a number) answers 255 too, and a
        // drawing cut after some section is not complete.
        if (!a.IsGood()) return finish(kResultUnknownError);
        // Consumes the number the writer puts after the end code; its value is ignored.
        a.ReadLong();
        break;
      default:
        // A section gives no length in the frame, so an unknown one cannot be passed over and
        // reading ends.
        return finish(kResultUnknownSection);
    }
    if (r < 0) return finish(r);
    // The break inside the switch leaves just the switch, so the loop needs its own exit.
    if (code == kSectionEnd) break;
  }
  // Runs once the end section has been reached, when every section in the file has been read; a
  // failure here fails the whole read.
  if (s.after_read) {
    int32_t r = s.after_read(context);
    if (r < 0) return finish(r);
  }
  return finish(result);
}

}  // namespace qvw
