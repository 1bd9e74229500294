#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <type_traits>
#include <utility>

// A map from text keys to values that keeps its entries in insertion order, as the service sent them.
// Setting a key already present replaces its value in place; the entry keeps its position. The maps
// it serves are small (additional units, a text per language), so look-ups are linear.
template <typename V>
class OrderedMap {
 public:
  using Entry = std::pair<QString, V>;
  using const_iterator = typename QList<Entry>::const_iterator;

  OrderedMap() = default;
  // Inserts the entries in order, later equal keys replacing earlier values.
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) insert(entry.first, entry.second);
  }

  void insert(const QString& key, V value) {
    for (Entry& entry : _entries) {
      if (entry.first == key) {
        entry.second = std::move(value);
        return;
      }
    }
    _entries.append(Entry(key, std::move(value)));
  }

  bool contains(const QString& key) const { return find(key) != nullptr; }
  // The value under key, or nullptr.
  const V* find(const QString& key) const {
    for (const Entry& entry : _entries) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  // The value under key, or a default value.
  V value(const QString& key, const V& fallback = V()) const {
    const V* found = find(key);
    return found ? *found : fallback;
  }

  QList<QString> keys() const {
    QList<QString> keys;
    keys.reserve(_entries.size());
    for (const Entry& entry : _entries) keys.append(entry.first);
    return keys;
  }
  const QList<Entry>& entries() const { return _entries; }

  qsizetype size() const { return _entries.size(); }
  bool isEmpty() const { return _entries.isEmpty(); }
  const_iterator begin() const { return _entries.cbegin(); }
  const_iterator end() const { return _entries.cend(); }

  // Each value through fn, same keys, same order.
  template <typename Fn>
  auto mapValues(Fn fn) const {
    OrderedMap<std::decay_t<decltype(fn(std::declval<const V&>()))>> mapped;
    for (const Entry& entry : _entries) mapped.insert(entry.first, fn(entry.second));
    return mapped;
  }

 private:
  QList<Entry> _entries;
};
