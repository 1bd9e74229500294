/*
 * Keeps a set of bits in one unsigned 64-bit mask and converts it to and from the signed value by
 * bit pattern, so that -1 stands for all 64 bits.
 */
#include "utils/acl.h"

#include <bit>

Acl Acl::fromInt64(qint64 value) {
  Acl acl;
  acl._mask = std::bit_cast<quint64>(value);
  return acl;
}

Acl Acl::fromBits(const QList<int>& bits) {
  return Acl().grant(bits);
}

Acl& Acl::grant(const QList<int>& bits) {
  for (int bit : bits) {
    // The range test must stay ahead of the shift: shifting a 64-bit value by 64 or more, or by a
    // negative count, is undefined.
    if (inRange(bit)) _mask |= quint64{1} << bit;
  }
  return *this;
}

qint64 Acl::toInt64() const {
  return std::bit_cast<qint64>(_mask);
}

bool Acl::has(int bit) const {
  return inRange(bit) && (_mask >> bit) & 1U;
}

bool Acl::hasAny(const QList<int>& bits) const {
  for (int bit : bits) {
    if (has(bit)) return true;
  }
  return false;
}

bool Acl::hasAll(const QList<int>& bits) const {
  for (int bit : bits) {
    if (!has(bit)) return false;
  }
  return true;
}

QList<int> Acl::bits() const {
  QList<int> out;
  for (int bit = 0; bit < 64; ++bit) {
    if (has(bit)) out << bit;
  }
  return out;
}

QString Acl::toBinaryString() const {
  return QString::number(_mask, 2);
}
