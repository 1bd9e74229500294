#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The service's application error codes that the client reacts to, and the test whether a free error
// text (such as one per-item error of a batch answer) says that the credentials are invalid or expired.
class AppErrorCodes {
 public:
  // Invalid or expired credentials: the session may go on after a token refresh (or ends when the
  // refresh itself is answered so).
  static constexpr std::array<int, 4> invalidOrExpiredCredentials = {20000, 20002, 20003, 20004};
  // Bad e-mail or password at sign-in.
  static constexpr std::array<int, 2> badCredentials = {20001, 20007};
  // The e-mail address is not verified yet.
  static constexpr int emailNotVerified = 21005;
  // The service no longer knows the workspace context of the token: reconnect and retry.
  static constexpr std::array<int, 2> workspaceContextLost = {21024, 21028};

  static const QList<int>& refreshableAuthCodes();
  static bool isRefreshableAuthCode(std::optional<int> code);
  static bool isWorkspaceContextLost(std::optional<int> code);

  // True for the known English and Russian texts of an expired or invalid session ("token expired",
  // "недействительный токен" …, in any case, blanks around them ignored), and for a text whose part
  // before its first ":" is one of the refreshable codes ("20003: token revoked").
  static bool looksLikeRefreshableAuthText(const QString& text);
  // The first text of the list that passes that test.
  static std::optional<QString> firstRefreshableAuthText(const QStringList& texts);
};
