#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>

// A set of access-control bits, numbered 0 to 63, as the service sends them: one signed 64-bit
// integer whose two's-complement bits are the set (a negative value means bit 63 is set). A bit
// number outside 0..63 is never set, granted or held.
class Acl {
 public:
  Acl() = default;

  static Acl fromInt64(qint64 value);
  static Acl empty() { return Acl(); }
  static Acl fromBits(const QList<int>& bits);

  // Sets every listed bit in 0..63 and ignores the others.
  Acl& grant(const QList<int>& bits);

  // The value to send back to the service.
  qint64 toInt64() const;
  quint64 mask() const { return _mask; }

  bool has(int bit) const;
  // True when a listed bit is set; false for an empty list.
  bool hasAny(const QList<int>& bits) const;
  // True when every listed bit is set; true for an empty list, false for a number outside 0..63.
  bool hasAll(const QList<int>& bits) const;

  // The set bits in ascending order.
  QList<int> bits() const;

  // The mask in binary digits, most significant first, without leading zeros ("0" when empty).
  QString toBinaryString() const;
  QString toString() const { return toBinaryString(); }

  friend bool operator==(const Acl&, const Acl&) = default;

 private:
  static bool inRange(int bit) { return bit >= 0 && bit < 64; }

  quint64 _mask = 0;
};

inline size_t qHash(const Acl& acl, size_t seed = 0) noexcept {
  return ::qHash(acl.mask(), seed);
}

template <>
struct std::hash<Acl> {
  size_t operator()(const Acl& acl) const noexcept { return std::hash<quint64>()(acl.mask()); }
};
