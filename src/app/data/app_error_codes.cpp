/*
 * Matches numeric codes and free error texts against the fixed code lists of the class. A text's
 * leading number is checked against the same array as a numeric code, so a code added there counts
 * for both.
 */
#include "data/app_error_codes.h"

#include <algorithm>

namespace {
template <std::size_t N>
bool isOneOf(std::optional<int> code, const std::array<int, N>& codes) {
  // An absent code is in no list; testing it first keeps an empty optional from being
  // dereferenced.
  return code && std::find(codes.begin(), codes.end(), *code) != codes.end();
}
}  // namespace

const QList<int>& AppErrorCodes::refreshableAuthCodes() {
  static const QList<int> codes(invalidOrExpiredCredentials.begin(), invalidOrExpiredCredentials.end());
  return codes;
}

bool AppErrorCodes::isRefreshableAuthCode(std::optional<int> code) {
  return isOneOf(code, invalidOrExpiredCredentials);
}

bool AppErrorCodes::isWorkspaceContextLost(std::optional<int> code) {
  return isOneOf(code, workspaceContextLost);
}

bool AppErrorCodes::looksLikeRefreshableAuthText(const QString& text) {
  static const QStringList phrases = {QStringLiteral("unauthorized"),
                                      QStringLiteral("invalid token"),
                                      QStringLiteral("token expired"),
                                      QStringLiteral("invalid session"),
                                      QStringLiteral("не авторизован"),
                                      QStringLiteral("недействительный токен"),
                                      QStringLiteral("срок действия токена истёк"),
                                      QStringLiteral("сессия недействительна")};
  const QString trimmed = text.trimmed();
  // The whole text must equal a phrase: "token expired again" goes on to the number test.
  if (phrases.contains(trimmed.toLower())) return true;
  const qsizetype colon = trimmed.indexOf(u':');
  bool isNumber = false;
  // With no colon the whole text must be the number: "20003" passes, while "error 20003" leaves
  // isNumber false.
  const int code = (colon < 0 ? trimmed : trimmed.left(colon)).trimmed().toInt(&isNumber);
  return isNumber && refreshableAuthCodes().contains(code);
}

std::optional<QString> AppErrorCodes::firstRefreshableAuthText(const QStringList& texts) {
  for (const QString& text : texts) {
    // Returned as it came, blanks and case untouched.
    if (looksLikeRefreshableAuthText(text)) return text;
  }
  return std::nullopt;
}
