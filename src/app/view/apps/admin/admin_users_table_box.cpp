/*
 * Paints the account rows and manages the avatars they show. Drawing drives the loading: a painted
 * name cell asks for its picture, which comes from the controller's avatar cache or a deferred
 * download, goes into a byte cache, is decoded in the background into a second cache of circles,
 * and then the viewport is repainted. One set of ids marks work in progress and another marks ids
 * already answered, so repeated paints start nothing twice. A re-sync empties both sets and both
 * caches.
 */
#include "view/apps/admin/admin_users_table_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTableView>
#include <QTimer>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/outside_image.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/kit/user_avatar.h"

namespace {

constexpr int kTextPixelSize = 14;
constexpr int kNameGap = 8;
constexpr int kVerifiedSize = 16;

const QColor kActiveGreen(0x2E, 0x7D, 0x32);
const QColor kBlockedRed(0xD3, 0x2F, 0x2F);

QFont cellFont(const GenericTableCellPaint& cell, int weight = -1) {
  QFont font = cell.font;
  font.setPixelSize(kTextPixelSize);
  if (weight > 0) font.setWeight(QFont::Weight(weight));
  return font;
}

// The text at the left of `rect` from `left` on, vertically centred and cut with an ellipsis.
void drawElided(QPainter* painter, const QRect& rect, int left, const QString& text, const QFont& font,
                const QColor& color) {
  // `QRect::right()` is the last pixel inside, hence the + 1: a cell from 0 to 199 with `left` at
  // 32 leaves 199 - 32 + 1 = 168 px. In a column narrower than the offset the width stops at 0
  // instead of going negative.
  const QRect box(left, rect.top(), qMax(0, rect.right() - left + 1), rect.height());
  painter->save();
  painter->setFont(font);
  painter->setPen(color);
  painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                    elidedToWidth(QFontMetrics(font), text, box.width()));
  painter->restore();
}

}  // namespace

AdminUsersTableBox::AdminUsersTableBox(MemberListController* controller, AdminUsersTableActions actions,
                                       QWidget* parent)
    : CatalogueTableBox(controller, parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("adminUsersTable"));
  // Single shot, started again by a name cell that is painted while still loading. The repaints,
  // 40 ms apart, therefore end by themselves once no painted cell shows a spinner.
  _spinTick = new QTimer(this);
  _spinTick->setSingleShot(true);
  _spinTick->setInterval(40);
  connect(_spinTick, &QTimer::timeout, this, [this] {
    if (table()) table()->gridView()->viewport()->update();
  });
  rebuild();
}

MemberListController* AdminUsersTableBox::users() const {
  return static_cast<MemberListController*>(controller());
}

QString AdminUsersTableBox::dateText(const std::optional<MicroDateTime>& value) {
  return shownDateTime(value, DateTimeForm::dayMinutes);
}

std::vector<GenericTableColumn> AdminUsersTableBox::buildColumns() {
  const QPointer<AdminUsersTableBox> self(this);
  GenericTableColumn name = column(QStringLiteral("name"), QStringLiteral("name"), 200, 140);
  name.renderer = [self](const GenericTableCellPaint& cell) {
    if (self) self->paintNameCell(cell);
  };
  GenericTableColumn email = column(QStringLiteral("email"), QStringLiteral("email_address"), 250, 190);
  email.renderer = [self](const GenericTableCellPaint& cell) {
    if (self) self->paintEmailCell(cell);
  };
  GenericTableColumn status = column(QStringLiteral("status"), QStringLiteral("status"), 100, 90);
  status.renderer = [](const GenericTableCellPaint& cell) {
    const QString text = genericTableValueText(cell.value);
    // The cell carries translated text and no flag, so the colour comes from comparing it with the
    // same key that `rowFor` translates. Text that differs, for whatever reason, is drawn green.
    const bool blocked = text == tr_(QStringLiteral("admin_status_blocked"));
    drawElided(cell.painter, cell.rect, cell.rect.left(), text, cellFont(cell, 600),
               blocked ? kBlockedRed : kActiveGreen);
  };
  status.fitTextKeys = {QStringLiteral("admin_status_active"), QStringLiteral("admin_status_blocked")};
  QFont statusFont(MyTextStyle::fontFamily());
  statusFont.setPixelSize(kTextPixelSize);
  statusFont.setWeight(QFont::DemiBold);
  status.fitFont = statusFont;
  return {checkColumn(),
          name,
          email,
          column(QStringLiteral("role"), QStringLiteral("admin_role"), 140, 80),
          status,
          actionColumn(120, 120),
          column(QStringLiteral("last_login_at"), QStringLiteral("admin_last_login"), 150, 120),
          column(QStringLiteral("created_at"), QStringLiteral("admin_created"), 150, 120),
          column(QStringLiteral("updated_at"), QStringLiteral("admin_updated"), 150, 120),
          column(QStringLiteral("vemail_at"), QStringLiteral("admin_verified"), 150, 120),
          column(QStringLiteral("blocked_at"), QStringLiteral("admin_blocked_at"), 150, 120)};
}

GenericTableRow AdminUsersTableBox::rowFor(const User& user) const {
  MemberListController* list = users();
  QString role = list ? list->roleLabel(user) : QString();
  if (role.isEmpty()) role = QStringLiteral("-");
  const bool checked = list && list->isSelected(user.id);
  // The id in the action cell is what `setRowSelected` and `paintNameCell` read back to find the
  // account; without it neither selection nor avatars would work.
  return GenericTableRow(
      {{QStringLiteral("check"), QString()},
       {QStringLiteral("name"), user.name},
       {QStringLiteral("email"), user.email},
       {QStringLiteral("role"), role},
       {QStringLiteral("status"),
        tr_(user.blocked ? QStringLiteral("admin_status_blocked") : QStringLiteral("admin_status_active"))},
       {QStringLiteral("action"), user.id},
       {QStringLiteral("last_login_at"), dateText(user.lastLoginAt)},
       {QStringLiteral("created_at"), dateText(user.createdAt)},
       {QStringLiteral("updated_at"), dateText(user.updatedAt)},
       {QStringLiteral("vemail_at"), dateText(user.vemailAt)},
       {QStringLiteral("blocked_at"), dateText(user.blockedAt)}},
      user.id, checked);
}

std::optional<QString> AdminUsersTableBox::keyFromText(const QString& text) const {
  if (text.isEmpty() || text == u"null") return std::nullopt;
  return text;
}

void AdminUsersTableBox::setRowSelected(const GenericTableRow& row, bool checked) {
  selectKeyText(genericTableValueText(row.value(u"action")), checked);
}

std::vector<PagedTableAction> AdminUsersTableBox::actionsFor(const User& user) {
  using namespace catalogue_buttons;
  const QPointer<MemberListController> list = users();
  PagedTableAction lock{user.blocked ? QStringLiteral("unblock") : QStringLiteral("block"),
                        user.blocked ? stroke_glyph::kLockOpen : stroke_glyph::kLockClosed,
                        user.blocked ? kGreen : kOrange, 0, [list, user] {
                          if (list) list->launch(list->toggleUserBlocked(user));
                        }};
  std::vector<PagedTableAction> buttons{
      button(QStringLiteral("edit"), kEdit, kBlue, _actions.onEdit, user), std::move(lock),
      button(QStringLiteral("delete"), kDelete, kRed, _actions.onDelete, user)};
  // 6 px between the buttons.
  for (PagedTableAction& action : buttons) action.gapAfter = 6;
  return buttons;
}

void AdminUsersTableBox::onRowActivated(const User& user) {
  if (_actions.onEdit) _actions.onEdit(user);
}

bool AdminUsersTableBox::takeRowSyncRequest() {
  // The base decides whether a request is pending; without one the pictures stay. Clearing the
  // loading ids matters as much as the caches: a download or decoding that ends later finds its id
  // gone, unless it was asked for again, and does not put an old picture back.
  if (!CatalogueTableBox::takeRowSyncRequest()) return false;
  _avatarKnown.clear();
  _avatarBytes.clear();
  _avatarPixmaps.clear();
  _avatarLoadingIds.clear();
  return true;
}

// ----- Cells

void AdminUsersTableBox::paintNameCell(const GenericTableCellPaint& cell) {
  std::optional<User> user;
  if (cell.row) user = itemOf(genericTableValueText(cell.row->value(u"action")));
  if (user) ensureAvatarLoaded(*user);
  const QString avatarId = user && user->hasAvatar() ? *user->avatarId : QString();
  const int diameter = 2 * kAvatarRadius;
  // `QRect::center()` rounds down, which the + 1 makes up for: in a cell 48 px high from 0 the
  // centre is 23, so the circle spans 12 to 36 with 12 px left on both sides.
  const QRectF circle(cell.rect.left(), cell.rect.center().y() - kAvatarRadius + 1, diameter, diameter);
  const QPixmap* decoded = avatarId.isEmpty() ? nullptr : _avatarPixmaps.object(avatarId);
  const QPixmap picture = decoded ? *decoded : QPixmap();
  // Tests the pointer and not the picture: a null pixmap in the cache means a decoding that gave
  // nothing, and must not start another.
  if (!decoded && !avatarId.isEmpty() && !_avatarLoadingIds.contains(avatarId)) {
    // Not decoded yet, or no longer kept: the bytes kept, else a picture another view put into the
    // avatar cache, are decoded off the interface thread.
    std::optional<QByteArray> held = avatarBytes(avatarId);
    if (!held && users()) held = users()->peekAvatar(avatarId);
    if (held && !held->isEmpty()) decodeAvatar(avatarId, *held);
  }
  const bool loading = picture.isNull() && _avatarLoadingIds.contains(avatarId);
  user_avatar::paintCircle(cell.painter, circle, picture, loading);
  // The grid repaints while a spinner turns.
  if (loading && !_spinTick->isActive()) _spinTick->start();
  drawElided(cell.painter, cell.rect, cell.rect.left() + diameter + kNameGap,
             genericTableValueText(cell.value), cellFont(cell), cell.textColor);
}

void AdminUsersTableBox::paintEmailCell(const GenericTableCellPaint& cell) const {
  const QString email = genericTableValueText(cell.value);
  bool verified = false;
  if (MemberListController* list = users()) {
    // The account is looked up by the address shown, not by its id, in one pass over the list for
    // each painted cell. The first match decides; an address not in the list gets no mark.
    for (const User& user : list->users()) {
      if (user.email == email) {
        verified = user.vemail;
        break;
      }
    }
  }
  int left = cell.rect.left();
  if (verified) {
    const qreal ratio = cell.painter->device() ? cell.painter->device()->devicePixelRatioF() : 1.0;
    cell.painter->drawPixmap(
        QPoint(left, cell.rect.center().y() - kVerifiedSize / 2 + 1),
        strokeIconPixmap(catalogue_buttons::kActivate, palette::kEmerald, kVerifiedSize, ratio));
    left += kVerifiedSize + 6;
  }
  drawElided(cell.painter, cell.rect, left, email, cellFont(cell), cell.textColor);
}

// ----- Avatars

std::optional<QByteArray> AdminUsersTableBox::avatarBytes(const QString& avatarId) const {
  if (const QByteArray* bytes = _avatarBytes.object(avatarId)) return *bytes;
  return std::nullopt;
}

void AdminUsersTableBox::ensureAvatarLoaded(const User& user) {
  if (!user.hasAvatar()) return;
  const QString avatarId = *user.avatarId;
  // Runs on each paint of a name cell, so this test carries the load: a known id is not asked for
  // again even if its download gave nothing, until a re-sync forgets it.
  if (_avatarKnown.contains(avatarId) || _avatarLoadingIds.contains(avatarId)) return;
  MemberListController* list = users();
  if (!list) return;
  if (const std::optional<QByteArray> held = list->peekAvatar(avatarId)) {
    storeAvatar(avatarId, held);
    return;
  }
  // Marked before the timer is queued; otherwise a second paint before it fires would start a
  // second download.
  _avatarLoadingIds.insert(avatarId);
  const QPointer<AdminUsersTableBox> self(this);
  const QString userId = user.id;
  // After the frame that first shows the row, and only while the table is shown.
  QTimer::singleShot(0, this, [self, userId, avatarId] {
    // Giving the mark back lets a later paint ask again, as the id is not known yet.
    if (!self || !self->isVisible() || !self->users()) {
      if (self) self->_avatarLoadingIds.remove(avatarId);
      return;
    }
    auto download = self->users()->loadUserAvatarBytes(userId, avatarId);
    launchIn(self, std::move(download), QStringLiteral("user avatar"),
             [self, avatarId](std::optional<QByteArray> bytes) {
               // The mark has to go before `storeAvatar`, which sets it again for the decoding;
               // removing it afterwards would make the decoded circle be thrown away.
               if (!self || !self->_avatarLoadingIds.remove(avatarId)) return;
               self->storeAvatar(avatarId, bytes);
               if (self->table()) self->table()->gridView()->viewport()->update();
             });
  });
}

// The id becomes known even for a missing or empty picture, and the old circle is dropped so that
// it does not hide the new bytes.
void AdminUsersTableBox::storeAvatar(const QString& avatarId, const std::optional<QByteArray>& bytes) {
  _avatarKnown.insert(avatarId);
  _avatarPixmaps.remove(avatarId);
  if (!bytes || bytes->isEmpty()) {
    _avatarBytes.remove(avatarId);
    return;
  }
  // The cache takes ownership and counts the bytes as cost. An entry above the limit of 16 MiB is
  // deleted on insertion, so the decoding works from `bytes` and not from the cached copy.
  _avatarBytes.insert(avatarId, new QByteArray(*bytes), bytes->size());
  decodeAvatar(avatarId, *bytes);
}

void AdminUsersTableBox::decodeAvatar(const QString& avatarId, const QByteArray& bytes) {
  _avatarLoadingIds.insert(avatarId);
  const QPointer<AdminUsersTableBox> self(this);
  // Captured once, so the decode size and the finished circle use the same ratio even if the
  // window moves to another screen in between.
  const qreal ratio = devicePixelRatioF();
  auto decode = decodeOutsideImageInBackground(bytes, user_avatar::circleDecodeBox(2 * kAvatarRadius, ratio),
                                               Qt::KeepAspectRatioByExpanding);
  launchIn(this, std::move(decode), QStringLiteral("user avatar"), [self, avatarId, ratio](QImage image) {
    // A re-sync meanwhile forgot the id.
    if (!self || !self->_avatarLoadingIds.remove(avatarId)) return;
    // A refused picture, or one the cache cannot hold, is kept as none, so that it is not decoded
    // again on every paint.
    const auto costOf = [](const QPixmap& pixmap) {
      // Four bytes per pixel plus a fixed 256: a 48 by 48 circle costs 256 + 48 * 48 * 4 = 9472.
      // The fixed part gives empty pictures a cost as well, so their number stays bounded.
      return kAvatarEntryCost + qsizetype(pixmap.width()) * pixmap.height() * 4;
    };
    auto* picture = new QPixmap(user_avatar::circlePixmap(image, 2 * kAvatarRadius, ratio));
    // `QCache` deletes an object whose cost exceeds its limit; the empty pixmap put in its place
    // costs 256 and stays.
    if (costOf(*picture) > kMaxDecodedAvatarBytes) *picture = QPixmap();
    self->_avatarPixmaps.insert(avatarId, picture, costOf(*picture));
    if (self->table()) self->table()->gridView()->viewport()->update();
  });
}
