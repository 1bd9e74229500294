#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

#include "controller/my_controller.h"
#include "domain/entities/workspace.h"

class AvatarCache;
class UserUseCases;
class WorkspaceUseCases;

// The members of the connected workspace for the members screen: the pages fetched so far (20 a page)
// with the service's counts, the search text, and a refresh that makes the table start again from the
// first page. Changes nothing on the service.
class WsMembersController : public MyController {
  Q_OBJECT
 public:
  static inline const QString toolbarId = QStringLiteral("ws_members_toolbar");
  static inline const QString tableId = QStringLiteral("ws_members_table");
  static constexpr qint64 kPageSize = 20;

  explicit WsMembersController(QObject* parent = nullptr);
  ~WsMembersController() override;

  const QList<WorkspaceMember>& loadedMembers() const { return _loaded; }
  const QList<WorkspaceMember>& visibleMembers() const { return _visible; }
  const QString& search() const { return _search; }
  bool isRefreshing() const { return _refreshing; }
  qint64 currentPage() const { return _currentPage; }
  qint64 total() const { return _total; }
  qint64 totalPages() const { return _totalPages; }
  int reloadGeneration() const { return _reloadGeneration; }

  // The next page for the table (page 1 after a reset) with the search; the page's members and whether
  // it was the last. Without a connected workspace id nothing is asked. A failure is shown and answers
  // no members and the last page. An answer that arrives after a newer search, reset or refresh
  // changes nothing and answers no members.
  QCoro::Task<std::pair<QList<WorkspaceMember>, bool>> fetchPageForScroll(bool reset);
  // A new (trimmed) search text: the lists and counters are emptied; no fetch, no repaint.
  void resetSearchState(QString text);
  // Empties the lists and raises the reload generation, on which the table fetches from the first page.
  QCoro::Task<> refreshOnlineStatus();

  // Member pictures: the one kept in memory for an avatar id, when there; the download of one (shared
  // with other callers of the same id through the avatar cache).
  std::optional<QByteArray> peekAvatar(const QString& avatarId) const;
  QCoro::Task<QByteArray> downloadAvatar(QString avatarId, QString userId);

  // The localised names of the bits set in the ACL in ascending order, joined by ", "; the name of
  // bit 0 when none is set.
  static QString roleLabel(qint64 acl);

 private:
  void forgetMembers();

  std::shared_ptr<WorkspaceUseCases> _workspaceUseCases;
  std::shared_ptr<UserUseCases> _userUseCases;
  std::shared_ptr<AvatarCache> _avatars;
  QList<WorkspaceMember> _loaded;
  QList<WorkspaceMember> _visible;
  QString _search;
  bool _refreshing = false;
  qint64 _currentPage = 0;
  qint64 _total = 0;
  qint64 _totalPages = 0;
  int _reloadGeneration = 0;
  // Raised whenever the lists are emptied; an answer to an older request is dropped.
  int _epoch = 0;
};
