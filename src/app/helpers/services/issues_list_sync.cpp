/*
 * Keeps the set of issue ids removed here: a removal adds to it, a fresh listing cuts it down.
 */
#include "helpers/services/issues_list_sync.h"

IssuesListSync& IssuesListSync::instance() {
  static IssuesListSync* sync = new IssuesListSync();  // lives as long as the process
  return *sync;
}

void IssuesListSync::notifyRemoved(const QString& issueId) {
  const QString id = issueId.trimmed();
  if (id.isEmpty()) return;
  // Inserted before the notice, so a list that refreshes on it already hides the issue.
  _removedIds.insert(id);
  notifyChanged();
}

void IssuesListSync::ackGoneFrom(const QStringList& listedIds) {
  if (_removedIds.isEmpty()) return;
  const QSet<QString> listed(listedIds.begin(), listedIds.end());
  // Removed {7, 9} and listed {9, 12} leave {9}.
  _removedIds.intersect(listed);
}

void IssuesListSync::resetForTesting() {
  _removedIds.clear();
  _revision.set(0);
}
