#pragma once

// What a list's select-all gathers, written once for every list that has one: the keys of an answer
// that names them all at once, or the keys of the list's pages read one after another.

#include <QList>
#include <QSet>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <functional>
#include <utility>

#include "core/paging_progress.h"
#include "core/select_all_cap.h"

namespace select_all {

// The keys of one page of a list and the page count its answer claims.
template <typename Key>
struct KeyPage {
  QList<Key> keys;
  qint64 totalPages = 0;
};

// What a select-all gathered: every key once, in the order met, and whether it stopped at its bound of
// ids or pages with more to come.
template <typename Key>
struct Gathered {
  QList<Key> keys;
  bool capped = false;
};

// Where a select-all takes its keys from.
template <typename Key>
struct Source {
  // The keys of the rows loaded so far (read where pages are), the last page loaded (0: none) and the
  // page count claimed then.
  QList<Key> loaded;
  qint64 loadedPage = 0;
  qint64 claimedPages = 0;
  // Every key of the list in one answer; when set, no page is read. Such an answer is taken whole: a
  // journal of many thousand entries is ordinary, and one answer is bounded already by the largest
  // message the channel receives.
  std::function<QCoro::Task<QList<Key>>()> allKeys;
  // The keys of a page after the loaded ones. Pages have no end of their own (a service may claim any
  // number of them), so their keys stop at kMaxIds and their requests at kMaxPages.
  std::function<QCoro::Task<KeyPage<Key>>(qint64)> page;
  // True once the select-all was stopped: no page is asked for after that.
  std::function<bool()> stopped;
};

// The keys of `source`. Pages end as a list's paging does when they bring no new key, at the page
// count the last answer claims, at the bounds above, and once the select-all is stopped. A failed
// request reaches the caller.
template <typename Key>
QCoro::Task<Gathered<Key>> gather(Source<Key> source) {
  Gathered<Key> gathered;
  QSet<Key> seen;
  const auto add = [&](const Key& key) {
    if (seen.contains(key)) return;
    if (gathered.keys.size() >= kMaxIds) {
      gathered.capped = true;
      return;
    }
    seen.insert(key);
    gathered.keys.append(key);
  };
  if (source.allKeys) {
    auto request = source.allKeys();
    const QList<Key> all = co_await std::move(request);
    for (const Key& key : all)
      if (!seen.contains(key)) {
        seen.insert(key);
        gathered.keys.append(key);
      }
    co_return gathered;
  }
  for (const Key& key : source.loaded) add(key);
  qint64 next = source.loadedPage + 1;
  qint64 pages = source.loadedPage > 0 ? source.claimedPages : 1;
  PagingProgress progress;
  while (next <= pages && !gathered.capped && !source.stopped()) {
    if (next > kMaxPages) {
      gathered.capped = true;
      break;
    }
    auto request = source.page(next);
    const KeyPage<Key> answer = co_await std::move(request);
    if (source.stopped()) break;
    const qsizetype before = gathered.keys.size();
    for (const Key& key : answer.keys) add(key);
    if (!progress.record(gathered.keys.size() - before)) break;
    pages = answer.totalPages;
    ++next;
  }
  co_return gathered;
}

}  // namespace select_all
