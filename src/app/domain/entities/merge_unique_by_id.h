#pragma once

#include <QList>
#include <QSet>

#include <type_traits>
#include <utility>

// Appends a further page to the items a screen already holds: the new items whose ids are not yet
// present, of several new items with one id only the first. When nothing is added the result is the
// current list itself (it shares the current list's data), so callers can tell that nothing changed.
template <typename T, typename IdOf>
QList<T> mergeUniqueById(const QList<T>& current, const QList<T>& incoming, IdOf idOf) {
  if (incoming.isEmpty()) return current;
  using Id = std::decay_t<decltype(idOf(std::declval<const T&>()))>;
  QSet<Id> seen;
  seen.reserve(current.size() + incoming.size());
  for (const T& item : current) seen.insert(idOf(item));
  QList<T> added;
  for (const T& item : incoming) {
    const Id id = idOf(item);
    if (seen.contains(id)) continue;
    seen.insert(id);
    added.append(item);
  }
  if (added.isEmpty()) return current;
  QList<T> merged;
  merged.reserve(current.size() + added.size());
  merged.append(current);
  merged.append(added);
  return merged;
}
