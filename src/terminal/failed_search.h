// A crossing search whose ends do not bracket its level: in either run mode
// its two diagnostic lines go to the console and the run waits for a key
// (whatever key: the search goes on from the nearer end).
#pragma once

#include "model/calc_observer.h"
#include "terminal/screen.h"

namespace ph {

void showFailedSearch(Screen& screen, const BracketFailure& failure);

class FailedSearchView : public CalcObserver {
 public:
  explicit FailedSearchView(Screen& screen) : screen_(screen) {}
  void searchFailed(const BracketFailure& failure) override { showFailedSearch(screen_, failure); }

 private:
  Screen& screen_;
};

}  // namespace ph
