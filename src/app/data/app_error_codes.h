#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The service's application error codes for invalid or expired credentials, and the test whether a
// free error text (such as one per-item error of a batch answer) says the same.
class AppErrorCodes {
 public:
  // 20000, 20002, 20003 and 20004: the session may go on after a token refresh.
  static const QList<int>& refreshableAuthCodes();
  static bool isRefreshableAuthCode(std::optional<int> code);

  // True for the known English and Russian texts of an expired or invalid session ("token expired",
  // "недействительный токен" …, in any case, blanks around them ignored), and for a text whose part
  // before its first ":" is one of the refreshable codes ("20003: token revoked").
  static bool looksLikeRefreshableAuthText(const QString& text);
  // The first text of the list that passes that test.
  static std::optional<QString> firstRefreshableAuthText(const QStringList& texts);
};
