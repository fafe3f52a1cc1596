// CMeetDragger: "Meet 2 Lines" (tool 3).  Two lines, polyline ends or
// double lines are extended or trimmed to where their lines meet: the
// fillet's corner operations with the radius held at 0, behind picking
// rules and a case decision of its own.
#pragma once

#include "fillet.h"

namespace qv::tools {

extern const char* const kMsgMeetSameMultiline;
extern const char* const kMsgMeetNotStartEnd;
extern const char* const kMsgCannotMeet;
extern const char* const kMsgMeetNotPossible;

class CMeetDragger : public CFilletDragger {
 public:
  CMeetDragger();
  ~CMeetDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t predefined(int32_t index) override;
  int32_t getHelpID() override;
  int32_t getfirstLMIDS() override;
  int32_t ExtInquiry(int32_t code) override;
  int32_t GetLMHelpID(int32_t item) override;
  int32_t ShowSegmentEnds(GraphicRecord* graphic, int32_t segment, int32_t double_line) override;
  int32_t AcceptSecondSegment(GraphicRecord* graphic, int32_t segment, int32_t double_line) override;
  int32_t ResolveTwoSegments() override;
  int32_t CornerArcArc() override;
  int32_t CornerArcLine() override;

 private:
  // An end segment of an open vertex graphic.
  bool IsOpenEndSegment(GraphicRecord* graphic, int32_t segment);
};

}  // namespace qv::tools
