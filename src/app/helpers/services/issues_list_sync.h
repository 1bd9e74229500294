#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/observable_int.h"

// The broadcast between the issue views of this process: a change counter that the lists listen to,
// and the ids of issues removed here, which every list hides until the service no longer lists them.
class IssuesListSync {
 public:
  static IssuesListSync& instance();

  // Bumped by one on every change notice.
  ObservableInt& revision() { return _revision; }

  void notifyChanged() { _revision.increment(); }
  // The trimmed id joins the removed ids and the lists are told; an empty id does nothing.
  void notifyRemoved(const QString& issueId);
  const QSet<QString>& removedIds() const { return _removedIds; }

  // The items whose id is not among the removed ids, in their order (the list itself when none are).
  template <typename Item, typename IdOf>
  QList<Item> withoutRemoved(const QList<Item>& items, IdOf idOf) const {
    if (_removedIds.isEmpty()) return items;
    QList<Item> kept;
    for (const Item& item : items) {
      if (!_removedIds.contains(idOf(item))) kept.append(item);
    }
    return kept;
  }

  // A fresh listing: removed ids that it no longer contains are forgotten (the service has dropped them).
  void ackGoneFrom(const QStringList& listedIds);

  void resetForTesting();

 private:
  IssuesListSync() = default;

  ObservableInt _revision;
  QSet<QString> _removedIds;
};
