#pragma once

#include <QByteArray>
#include <QCache>
#include <QPixmap>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>

#include "controller/apps/admin/member_list_controller.h"
#include "view/apps/catalogue_table_box.h"

// What the account rows' buttons and clicks open; the screen supplies them. The lock button blocks or
// unblocks through the controller itself, without a question.
struct AdminUsersTableActions {
  std::function<void(const User&)> onEdit{};
  std::function<void(const User&)> onDelete{};
};

// The user accounts table: keyed by the account id (also the text of the action cell); the name
// cell shows the account's avatar, the e-mail cell a mark when the address is verified, the status
// cell its text in red or green. A click on a data cell edits the account.
class AdminUsersTableBox : public CatalogueTableBox<User, QString> {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("admin_users_table");
  static constexpr int kAvatarRadius = 12;

  AdminUsersTableBox(MemberListController* controller, AdminUsersTableActions actions,
                     QWidget* parent = nullptr);

  GenericTableRow rowFor(const User& user) const override;
  // "dd.MM.yyyy HH:mm" in local time; "-" when absent.
  static QString dateText(const std::optional<MicroDateTime>& value);

  // The bytes and the decoded circles kept, by their bytes: the least recently used go first. A
  // circle no longer kept is decoded again from the bytes, or from the avatar cache, when drawn.
  static constexpr qsizetype kMaxAvatarBytes = 16 * 1024 * 1024;
  static constexpr qsizetype kMaxDecodedAvatarBytes = 4 * 1024 * 1024;

  // The picture known for an avatar id: none while not downloaded (or when it failed, or is no
  // longer kept).
  std::optional<QByteArray> avatarBytes(const QString& avatarId) const;
  bool isAvatarLoading(const QString& avatarId) const { return _avatarLoadingIds.contains(avatarId); }
  // Whether the avatar's circle is decoded and kept, and whether it shows a picture (a picture refused
  // or failed is kept as none).
  bool hasDecodedAvatar(const QString& avatarId) const { return _avatarPixmaps.contains(avatarId); }
  bool hasAvatarPicture(const QString& avatarId) const {
    const QPixmap* picture = _avatarPixmaps.object(avatarId);
    return picture && !picture->isNull();
  }

 protected:
  QString tableId() const override { return kTableId; }
  std::vector<GenericTableColumn> buildColumns() override;
  QString pageFailureKey() const override { return QStringLiteral("root.users_list.failed"); }
  std::optional<QString> keyFromText(const QString& text) const override;
  void setRowSelected(const GenericTableRow& row, bool checked) override;
  std::vector<PagedTableAction> actionsFor(const User& user) override;
  void onRowActivated(const User& user) override;
  // A full re-sync also forgets the pictures, so that changed avatars are read again.
  bool takeRowSyncRequest() override;

 private:
  MemberListController* users() const;
  void paintNameCell(const GenericTableCellPaint& cell);
  void paintEmailCell(const GenericTableCellPaint& cell) const;
  // Asks for the user's avatar once: from memory when held, else downloaded after the frame.
  void ensureAvatarLoaded(const User& user);
  void storeAvatar(const QString& avatarId, const std::optional<QByteArray>& bytes);
  // Decodes the picture off the interface thread into the circles kept; loading meanwhile.
  void decodeAvatar(const QString& avatarId, const QByteArray& bytes);

  AdminUsersTableActions _actions;
  static constexpr qsizetype kAvatarEntryCost = 256;
  QSet<QString> _avatarKnown;  // ids downloaded or taken from the avatar cache, with or without bytes
  QCache<QString, QByteArray> _avatarBytes{kMaxAvatarBytes};
  QCache<QString, QPixmap> _avatarPixmaps{kMaxDecodedAvatarBytes};
  QSet<QString> _avatarLoadingIds;
  QTimer* _spinTick = nullptr;
};
