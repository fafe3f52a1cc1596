// CTextPlacementDragger: the "Text" tool.  The user clicks the insertion
// point and types the text into the drawing behind a blinking caret; the
// height, angle and alignment change while typing (fields, local menu,
// keys, dragging) and the finished text is added in one undo step.
#pragma once

#include "graphic_dragger.h"
#include "text_buffer.h"

struct TextCaretCapture;

namespace qv::tools {

// The nine justification codes in the local menu's and the dialog's order.
constexpr int16_t kJustifyCodes[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
// The index of a code in that list, 9 for any other value.
int32_t JustifyIndex(int32_t code);

constexpr uint32_t kCaretTimer = 30;
constexpr uint32_t kCaretPeriod = 500;
constexpr double kMinTextHeight = 1e-7;

class CTextPlacementDragger : public CGraphicDragger {
 public:
  CTextPlacementDragger();
  ~CTextPlacementDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t cancel() override;
  CDragger* byebye() override;
  int32_t varnumber() override;
  int32_t wantsnextpointfiltered() override;
  int32_t supportsTemporaryORTHO() override;
  VertexRecord* getORTHOOrigin() override;
  int32_t IsReady() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t predefined(int32_t index) override;
  int32_t OnLocalMenuCommand(int32_t command, void* point) override;
  int32_t onenter() override;
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t GetLMHelpID(int32_t item) override;
  void draw() override;
  void paint() override;
  void erase() override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  void* TakeThisChar(void* a, void* b, void* c) override;
  int32_t OnDrawingChar() override;
  int32_t GetAccTableLength() override;
  void OnTimer(int32_t timer) override;
  int32_t CanFinishOnEnter() override;
  int32_t CreateTempGraphic() override;

  // Read by the tests.
  const char* typed() const { return buffer_.text(); }
  const TextBuffer& buffer() const { return buffer_; }
  double height() const { return height_; }
  double angle() const { return angle_; }
  int16_t justification() const { return justify_; }
  bool caret_shown() const { return caret_shown_; }
  bool timer_running() const { return timer_ != 0; }
  int32_t lines() const { return lines_; }
  bool height_pending() const { return default_pending_; }
  GraphicRecord* band() const { return band_; }
  const TextCaretCapture* capture() const { return capture_; }
  // Draws the caret even without the focus (tests, snapshots).
  void set_caret_forced(bool forced) { caret_forced_ = forced; }

 private:
  int32_t Character(int32_t code);
  // The text laid out again from the tool's state; false after an engine failure.
  bool Relayout();
  void SetHeight(double height);
  // Lays the text out and draws it, collecting the caret's ends; 0 or 0xC000.
  int32_t Redraw();
  int32_t InsertionPoint(VertexRecord* point);
  int32_t Confirm(VertexRecord* point, int32_t answer);
  int32_t Finish();
  void MakeBand();
  void DrawBand();
  void DrawCaretLine();
  void ShowCaret();
  void HideCaret();
  bool StartTimer();
  void StopTimer();
  bool ViewFocused() const;
  void SetStep(int32_t step);
  void UpdateDefaultHeight(bool with_drawing);
  int16_t ReadJustify();
  void StoreJustify(int16_t code);
  int32_t Dialog();

  TextBuffer buffer_;
  int32_t lines_ = 1;
  int32_t chars_ = 0;
  double height_ = 0.25, angle_ = 0;
  double saved_height_ = 0.25, saved_angle_ = 0;
  int16_t saved_justify_ = 0;
  char* saved_text_ = nullptr;
  bool height_by_user_ = false, angle_pending_ = false;
  int16_t justify_ = 0;
  double at_[2] = {0, 0};
  GraphicRecord* band_ = nullptr;
  VertexRecord* origin_ = nullptr;  // the ORTHO origin handed out
  TextCaretCapture* capture_ = nullptr;
  bool caret_shown_ = false;
  int32_t suppress_ = 0;
  bool caret_due_ = false;
  bool caret_forced_ = false;
  uintptr_t timer_ = 0;
  uint16_t text_regen_ = 0;
  bool default_pending_ = false;
  bool finishing_ = false;
  int32_t lm_index_ = 0;
};

}  // namespace qv::tools
