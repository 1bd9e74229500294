/*
 * Checks e-mail addresses by shape alone and tells whether the domain has one of a fixed set of
 * endings. The text is trimmed and lower-cased first, then cut at its last "@", and each side is
 * tested by its own helper.
 */
#include "helpers/utils/my_string_utils.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
bool isLocalPart(const QString& local) {
  if (local.isEmpty() || local.size() > 64) return false;
  // A quoted local part is accepted whatever stands between the quotes; the length test keeps a
  // lone quote from counting as both.
  if (local.size() >= 2 && local.startsWith(u'"') && local.endsWith(u'"')) return true;
  static const QRegularExpression unquoted(QStringLiteral("^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+$"));
  return unquoted.match(local).hasMatch();
}

bool isDomain(const QString& domain) {
  if (domain.isEmpty() || domain.size() > 253) return false;
  if (domain.startsWith(u'.') || domain.endsWith(u'.') || domain.contains(QStringLiteral(".."))) return false;
  static const QRegularExpression literal(QStringLiteral("^\\[\\d{1,3}(\\.\\d{1,3}){3}\\]$"));
  // The bracketed four-part number has to be accepted before the label test, which allows no
  // brackets.
  if (literal.match(domain).hasMatch()) return true;
  const QStringList labels = domain.split(u'.');
  if (labels.size() < 2) return false;
  // Letters and digits of any script, with hyphens only inside: 1 + 61 + 1 characters make the
  // limit of 63.
  static const QRegularExpression labelPattern(
      QStringLiteral("^(?:[\\p{L}\\p{N}](?:[\\p{L}\\p{N}-]{0,61}[\\p{L}\\p{N}])?)$"),
      QRegularExpression::UseUnicodePropertiesOption);
  for (const QString& label : labels) {
    if (label.isEmpty() || label.size() > 63) return false;
    if (!labelPattern.match(label).hasMatch()) return false;
  }
  return true;
}
}  // namespace

QString MyStringUtils::normalizeEmail(const QString& text) {
  return text.trimmed().toLower();
}

bool MyStringUtils::isEmail(const QString& text) {
  const QString email = normalizeEmail(text);
  if (email.isEmpty() || email.size() > 254) return false;
  // Cutting at the last "@" lets a quoted local part contain another one.
  const qsizetype at = email.lastIndexOf(u'@');
  if (at <= 0 || at == email.size() - 1) return false;
  return isLocalPart(email.left(at)) && isDomain(email.mid(at + 1));
}

bool MyStringUtils::isRussianDomainEmail(const QString& text) {
  const QString email = normalizeEmail(text);
  if (!isEmail(email)) return false;
  const QString domain = email.mid(email.lastIndexOf(u'@') + 1);
  // The leading dot ties each ending to a whole label: "a.ru" matches, "a.guru" does not.
  static const QStringList suffixes{QStringLiteral(".su"),           QStringLiteral(".рф"),
                                    QStringLiteral(".xn--p1ai"),     QStringLiteral(".moscow"),
                                    QStringLiteral(".xn--80adxhks"), QStringLiteral(".ru")};
  for (const QString& suffix : suffixes) {
    if (domain.endsWith(suffix)) return true;
  }
  return false;
}
