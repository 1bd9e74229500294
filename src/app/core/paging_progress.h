#pragma once

#include <QtGlobal>

// Counts the pages in a row that brought no row the list did not hold already. A list pages on past
// such a page (its rows moved on by rows added meanwhile), but only a few times: a service that keeps
// answering with rows already shown while it claims ever more pages would otherwise be asked without
// end. Once stalled, a list asks for no further page until it starts again from its first page.
class PagingProgress {
 public:
  static constexpr int kMaxPagesWithoutNewRows = 3;

  // Records a page that brought `newRows` rows not held before: false once the paging has stalled.
  bool record(qsizetype newRows) {
    _pagesWithoutNewRows = newRows > 0 ? 0 : _pagesWithoutNewRows + 1;
    return !stalled();
  }
  bool stalled() const { return _pagesWithoutNewRows >= kMaxPagesWithoutNewRows; }
  void restart() { _pagesWithoutNewRows = 0; }

 private:
  int _pagesWithoutNewRows = 0;
};
