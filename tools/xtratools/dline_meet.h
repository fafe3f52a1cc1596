// CTMeetDragger and CXMeetDragger: the double-line meets (tools 4 and 5).
// The T-meet extends or trims the end of a first line or double line to a
// second one, gives a double line the cut line along the other's near
// wall and, with Cleanup, opens the other there.  The X-meet leaves two
// crossing entities in place and opens the crossing: gaps in each double
// line's walls where the other passes through.
#pragma once

#include <vector>

#include "corner_dragger.h"
#include "corner_geometry.h"

namespace qv::tools {

extern const char* const kMsgCannotXMeet;

// The segments of a vertex graphic (its closing segment too when closed).
std::vector<std::pair<Pt, Pt>> GraphicSegments(GraphicRecord* graphic);
// The outline a double line's regeneration made (its first generated
// vertex child); null when it has none.
GraphicRecord* DoubleLineOutline(GraphicRecord* dline);

// The cut points where the double line D (half width, alignment, its
// segment kept -> moving, reversed when that runs against its path) joins the target T: on entry *a -> *b is the
// reference line, near which the crossings of each of D's walls with T are
// chosen; flag 1 takes T's outline instead of T, flag 2 D's outline
// instead of its two walls.  On success *a and *b are the two points and
// *j where the line from their midpoint in direction v crosses T.  1 done.
int32_t DoubleLineJoinCut(GraphicRecord* d, double half_width, int32_t alignment, bool reversed, const Pt& kept,
                          const Pt& moving, GraphicRecord* t, Pt* a, Pt* b, Pt* j, const Pt& v, int32_t flags);

// What both double-line meets share: no fields, the prompts of the base,
// their local menu and its commands, the undo title "Meet Lines".
class CDoubleLineMeet : public CCornerDragger {
 public:
  explicit CDoubleLineMeet(int32_t help_first);
  int32_t getHelpID() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t ExtInquiry(int32_t code) override;
  int32_t GetLMHelpID(int32_t item) override;

 protected:
  // The answers after a command, a toggle and a refusal (the reset result joined to the first).
  virtual int32_t CommandAnswer(int32_t reset_result) = 0;
  virtual int32_t BeepAnswer() = 0;
  void StartMeetUndo();
  // Takes back copies made by ReplaceByCopy: out of the drawing, the old graphics normal again and drawn.
  void DropCopies(GraphicRecord* old1, GraphicRecord* copy1, GraphicRecord* old2, GraphicRecord* copy2);
  // Both copies into the open undo record, drawn, their links repaired; answers 1.
  int32_t CommitCopies(GraphicRecord* old1, GraphicRecord* copy1, GraphicRecord* old2, GraphicRecord* copy2);
  // A gap cut into a plain line between a and b through m (v the probe direction); 1 done.
  static int32_t GapInLine(GraphicRecord* line, const Pt& a, const Pt& b, const Pt& m, const Pt& v);
  static int32_t GapInDoubleLine(GraphicRecord* dline, const Pt& a, const Pt& b, const Pt& m, const Pt& v);

 private:
  int32_t help_first_;
};

class CTMeetDragger : public CDoubleLineMeet {
 public:
  CTMeetDragger();
  int32_t ShowSegmentEnds(GraphicRecord* graphic, int32_t segment, int32_t double_line) override;
  int32_t AcceptSecondSegment(GraphicRecord* graphic, int32_t segment, int32_t double_line) override;
  int32_t ResolveTwoSegments() override;
  int32_t CornerTwoEnds() override;

 protected:
  int32_t CommandAnswer(int32_t reset_result) override { return reset_result | 0x40; }
  int32_t BeepAnswer() override { return 0x40; }
};

class CXMeetDragger : public CDoubleLineMeet {
 public:
  CXMeetDragger();
  int32_t ShowSegmentEnds(GraphicRecord* graphic, int32_t segment, int32_t double_line) override;
  int32_t AcceptSecondSegment(GraphicRecord* graphic, int32_t segment, int32_t double_line) override;
  int32_t ResolveTwoSegments() override;
  int32_t CornerTwoEnds() override;

 protected:
  int32_t CommandAnswer(int32_t reset_result) override { return reset_result; }
  int32_t BeepAnswer() override { return 0; }
};

}  // namespace qv::tools
