#pragma once

#include "core/observable_int.h"

// The number of support issues that are open or in progress, for the administrators' issues item of
// the left bar. The support-issue service keeps it up to date while a privileged user is signed in.
class AdminIssuesBadgeService {
 public:
  static AdminIssuesBadgeService& instance() {
    static AdminIssuesBadgeService service;
    return service;
  }
  ObservableInt& count() { return _count; }

 private:
  ObservableInt _count;
};
