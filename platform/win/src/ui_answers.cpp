// The scripted answer queues for message boxes and file dialogs.
#include "win/answers.h"

#include "win/commdlg.h"

namespace qv::win {

// Scripts the replies to message boxes and file dialogs: the constructor installs the queue as
// responder and the destructor puts the previous one back, so nested queues must go in reverse
// order. With no answer left, a call passes to the previous responder, or in strict mode counts as
// a miss and is cancelled.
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

bool AnswerQueue::OnFileDialog(FileDialogCall& call) {
  if (!files_.empty()) {
    FileAnswer a = std::move(files_.front());
    files_.pop_front();
    call.chosen = std::move(a.paths);
    call.chosen_filter = a.filter_index;
    // An answer without paths plays a cancelled dialog.
    return !call.chosen.empty();
  }
  if (!strict_) return previous_ ? previous_->OnFileDialog(call) : false;
  ++misses_;
  if (on_miss_) on_miss_(std::string(call.save ? "save" : "open") + " file dialog \"" + call.title + "\" met an empty answer queue");
  return false;
}

}  // namespace qv::win
