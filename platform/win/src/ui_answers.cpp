// The scripted answer queue for message boxes.
#include "win/answers.h"

namespace qv::win {

AnswerQueue::AnswerQueue(bool strict) : strict_(strict) { previous_ = SetResponder(this); }

AnswerQueue::~AnswerQueue() { SetResponder(previous_); }

int AnswerQueue::OnMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  if (!answers_.empty()) {
    int a = answers_.front();
    answers_.pop_front();
    return a;
  }
  if (!strict_) return previous_ ? previous_->OnMessageBox(owner, text, caption, type) : DefaultButton(type);
  ++misses_;
  if (on_miss_) on_miss_("message box \"" + caption + "\": \"" + text + "\" met an empty answer queue");
  return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

}  // namespace qv::win
