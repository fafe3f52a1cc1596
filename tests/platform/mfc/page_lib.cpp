// A plain library with a property page class and its template.
#include "page_lib.h"

namespace {
class LibPage : public CPropertyPage {
 public:
  explicit LibPage(int* value) : CPropertyPage(600), value_(value) {}

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 10, *value_);
    DDV_MinMaxInt(dx, *value_, 0, 10);
  }
  int* value_;
};
}  // namespace

CPropertyPage* PageLibMake(int* value) { return new LibPage(value); }
void PageLibFree(CPropertyPage* page) { delete page; }
