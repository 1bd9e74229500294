#pragma once

#include <QString>

// Checking and normalising e-mail addresses.
class MyStringUtils {
 public:
  // Trimmed of surrounding white space, in lower case.
  static QString normalizeEmail(const QString& text);
  // Whether the normalised text is an e-mail address: a local part of up to 64 characters (quoted,
  // or of the usual unquoted characters) and a domain of up to 253 characters that is an IPv4
  // literal in brackets or at least two labels of Unicode letters, digits and inner hyphens.
  static bool isEmail(const QString& text);
  // Whether the normalised text is an e-mail address in a Russian domain (.ru, .su, .рф, .moscow).
  static bool isRussianDomainEmail(const QString& text);
};
