// Scripted answers for the modal calls that would ask a user: queues of
// message box answers and of file-dialog answers that a test fills before
// the code under test runs.
// In strict mode a box meeting an empty queue is a failure of the test
// (reported through the miss handler and counted); otherwise it gets the
// box's default button.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "win/ui.h"

namespace qv::win {

class AnswerQueue : public Responder {
 public:
  // Installs itself as the responder; the destructor puts back the previous one.
  explicit AnswerQueue(bool strict = false);
  ~AnswerQueue() override;
  AnswerQueue(const AnswerQueue&) = delete;
  AnswerQueue& operator=(const AnswerQueue&) = delete;

  void Push(int answer) { answers_.push_back(answer); }
  size_t Pending() const { return answers_.size(); }
  // Boxes that met an empty queue in strict mode (each answered IDCANCEL,
  // or IDOK for a box with only OK).
  int Misses() const { return misses_; }
  // Told of each miss with the box's text (tests report it as a failure).
  void SetMissHandler(std::function<void(const std::string&)> handler) { on_miss_ = std::move(handler); }

  int OnMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;

  // File dialogs (win/commdlg.h): the paths chosen (several for a
  // multiple selection) and optionally the filter, or a cancel.  In strict
  // mode a file dialog meeting an empty queue is a miss and is cancelled.
  void PushFile(std::vector<std::string> paths, DWORD filter_index = 0) {
    files_.push_back({std::move(paths), filter_index});
  }
  void PushFileCancel() { files_.push_back({}); }
  size_t PendingFiles() const { return files_.size(); }
  bool OnFileDialog(FileDialogCall& call) override;

 private:
  bool strict_;
  std::deque<int> answers_;
  struct FileAnswer {
    std::vector<std::string> paths;
    DWORD filter_index = 0;
  };
  std::deque<FileAnswer> files_;
  int misses_ = 0;
  std::function<void(const std::string&)> on_miss_;
  Responder* previous_ = nullptr;
};

}  // namespace qv::win
