#pragma once

#include <exception>

// Ends a page request of a grid-fed table whose list was reloaded, searched again or reset while the
// page was on its way: the page belongs to rows no longer shown. The list changed nothing for it; the
// table drops it quietly and follows the newer load.
struct PageOvertaken : std::exception {
  const char* what() const noexcept override { return "page overtaken by a newer load"; }
};
