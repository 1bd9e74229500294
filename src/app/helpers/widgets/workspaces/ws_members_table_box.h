#pragma once

#include <QCache>
#include <QImage>
#include <QPointer>
#include <QSet>

#include <optional>

#include "controller/apps/workspace/ws_members_controller.h"
#include "helpers/widgets/table/paged_table_box.h"

class QLineEdit;
class QTimer;

// The members table of the members screen: name with a round avatar, e-mail, roles and online state,
// paged from the controller as the grid scrolls, searched by the service. Each avatar id is downloaded
// once (until the next refresh); a click on a row opens the member card.
class WsMembersTableBox : public PagedTableBox {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("ws_members_table");

  explicit WsMembersTableBox(WsMembersController* controller, QWidget* parent = nullptr);

  // One grid row of a member, keyed by the user id.
  static GenericTableRow rowFor(const WorkspaceMember& member);
  // The member of a row key among the visible members, else the loaded ones.
  std::optional<WorkspaceMember> memberOf(const QString& userId) const;

  // The decoded pictures kept, by their bytes: the least recently drawn go first, and are asked for
  // again when drawn again. 4 MiB: about 400 circles at a pixel ratio of 2.
  static constexpr qsizetype kMaxDecodedAvatarBytes = 4 * 1024 * 1024;

  // Avatars: the pictures known per avatar id (an entry without a picture: the download failed, was
  // empty or was refused) and the ids being downloaded or decoded.
  bool hasAvatarEntry(const QString& avatarId) const { return _avatars.contains(avatarId); }
  bool hasAvatarPicture(const QString& avatarId) const {
    const std::optional<QImage>* known = _avatars.object(avatarId);
    return known && known->has_value();
  }
  // The size the avatar's picture is kept at (empty without one).
  QSize avatarSize(const QString& avatarId) const {
    const std::optional<QImage>* known = _avatars.object(avatarId);
    return known && known->has_value() ? (*known)->size() : QSize();
  }
  bool isDownloading(const QString& avatarId) const { return _downloading.contains(avatarId); }
  // Starts the download of the member's avatar unless it is known or under way.
  void ensureAvatarLoaded(const std::optional<WorkspaceMember>& member);

 protected:
  QString tableId() const override { return kTableId; }
  std::vector<GenericTableColumn> buildColumns() override;
  QCoro::Task<GenericTablePage> fetchRows(bool reset) override;
  QString pageFailureKey() const override { return QStringLiteral("root.users_list.failed"); }
  void resetSearch(const QString& trimmedText) override;
  void selectAllShown() override {}
  void deselectAllShown() override {}
  void setRowSelected(const GenericTableRow&, bool) override {}
  void activateRow(const QString& key) override;
  GenericTableRows shownRows() override;
  qint64 totalCount() const override;
  bool hasMorePages() const override;
  bool takeReloadRequest() override;
  bool takeRowSyncRequest() override { return false; }
  PagedTableActionCell actionCell(const QString&) override { return {}; }

 private:
  void paintName(const GenericTableCellPaint& cell);
  void storeAvatar(const QString& avatarId, const QByteArray& bytes);

  QPointer<WsMembersController> _controller;
  // -1 until the grid's first load has taken the controller's generation.
  int _seenGeneration = -1;
  // The pictures at the size the circle shows them, cost in bytes.
  QCache<QString, std::optional<QImage>> _avatars;
  QSet<QString> _downloading;
  QSet<QString> _triedCache;  // ids without a picture whose cached bytes were decoded once
  QTimer* _spinnerTick = nullptr;
};
