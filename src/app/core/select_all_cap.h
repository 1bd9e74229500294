#pragma once

#include <QtGlobal>

// How far "select all" goes. It gathers the ids of every row of a list, page by page where a search
// narrows it: however many rows or pages the service claims, it stops at this many ids and says so.
namespace select_all {

// The most ids one select-all gathers.
inline constexpr qsizetype kMaxIds = 5000;
// The lists' pages hold 20 rows: select-all reads at most the pages that make up its ids, whatever page
// count the service claims.
inline constexpr qint64 kMaxPages = kMaxIds / 20;
// The message of a select-all that stopped at its bound, shown with the bound.
inline constexpr const char* kCappedKey = "list_select_all_capped";

}  // namespace select_all
