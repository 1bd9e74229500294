/*
 * Shows the inbox behind the bell: a button that carries the unread count, and a pop-up list of
 * the service's items. NotificationsInboxService holds the data, and each itemsChanged signal
 * makes rebuild replace every tile. A tap goes from the tile through its callback to open, which
 * closes the pop-up first and then finds a view for the item, so from there on it works with its
 * own copy of the notification and not with the panel. The panel attaches as a watcher in its
 * constructor and detaches in its destructor, with the same argument; the two calls must stay
 * paired.
 */
#include "helpers/widgets/inbox/notifications_inbox_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>

#include "core/launch_in.h"
#include "core/next_turn.h"
#include "core/observable_int.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/utils/notification_open.h"
#include "helpers/utils/notification_plain_text.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "helpers/widgets/issues/issue_card_dialog.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/my_text.h"

namespace {

const QColor kShowAllBlue(0x1E, 0x88, 0xE5);

// Serves both as the panel's fixed width and as the width at which a tile's body text is cut.
constexpr int kPanelWidth = 360;

// Qt style sheets read the alpha as the leading pair of #AARRGGBB, and a plain name() would drop
// it: the blue of an unread tile at alpha 16 becomes #101e88e5.
QString css(const QColor& color) {
  return color.name(QColor::HexArgb);
}

// A line break and the blank lines after it (spaces and tabs count as blank) become one line
// break, so "a", two blank lines and "b" end up as "a" directly above "b". A single break does not
// match and stays.
QString withoutEmptyLines(QString text) {
  static const QRegularExpression emptyLines(QStringLiteral("\\n(?:[ \\t]*\\n)+"));
  return text.replace(emptyLines, QStringLiteral("\n"));
}

// The confirmation is shown only once markAllRead has finished; a failure jumps past it and shows
// the error instead. No widget is used here, so the task does not depend on the panel staying
// open.
QCoro::Task<> readAllNotifications() {
  try {
    auto marking = NotificationsInboxService::instance().markAllRead();
    co_await std::move(marking);
    AppTooltipNotifier::instance().showEvent(QStringLiteral("notifications.read_all"));
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
}

}  // namespace

// --- NotificationsBellButton ---

NotificationsBellButton::NotificationsBellButton(QWidget* bellIcon, int padding, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("notificationsBell"));
  // Built without a parent: the row layout below makes it a child of the button. The mark lies
  // over the icon's corner, and the host follows the service's count by itself, so the button has
  // nothing to update.
  _host =
      new InboxCountBadgeHost(&NotificationsInboxService::instance().unreadCount(), bellIcon, true, false);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(padding, padding, padding, padding);
  row->addWidget(_host);
}

// --- NotificationTile ---

NotificationTile::NotificationTile(const AppNotification& notification, std::function<void()> onTap,
                                   QWidget* parent)
    : QFrame(parent), _notification(notification), _onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("notificationTile"));
  setCursor(Qt::PointingHandCursor);
  // A missing read time is what makes an item unread; it decides the tint and the title's weight.
  const bool unread = !notification.readAt;
  QColor tint = unread ? QColor(0x1E, 0x88, 0xE5) : QColor(0x4A, 0x60, 0x78);
  tint.setAlpha(unread ? 16 : 20);
  // The selector names the tile, so the labels inside do not take on the background and the
  // rounded corners.
  setStyleSheet(QStringLiteral("#notificationTile{background:%1;border-radius:10px;}").arg(css(tint)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(4);

  MyTextOptions titleOptions;
  // Weight and muting are separate signals: an active unread title is bold and unmuted, an
  // inactive unread one is bold but muted, and a read one is medium and muted in either case.
  titleOptions.fontWeight = unread ? 700 : 500;
  titleOptions.muted = !(notification.isActive && unread);
  // One line cut to the tile with an ellipsis, as the notifications list shows a title.
  auto* title =
      new ElidedDataLabel(notificationTitleLine(notification.title), MyTextType::bodySmall, titleOptions);
  title->setObjectName(QStringLiteral("notificationTileTitle"));
  column->addWidget(title);
  if (!notification.body.isEmpty()) {
    MyTextOptions bodyOptions;
    bodyOptions.maxLines = 3;
    bodyOptions.overflow = TextOverflow::ellipsis;
    // Its first lines with text (an empty line between paragraphs would take one of the three), cut to
    // what they can show at the panel's width, the third ending with "…" where the text goes on.
    auto* body = new DataLabel(lineLimitedText(withoutEmptyLines(notificationPlainText(notification.body)),
                                               *bodyOptions.maxLines, kPanelWidth),
                               MyTextType::bodySmall, bodyOptions);
    body->setObjectName(QStringLiteral("notificationTileBody"));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Three line heights of the label's own font, from the same maxLines as the cut above, so a
    // changed limit moves both.
    body->setMaximumHeight(body->fontMetrics().lineSpacing() * *bodyOptions.maxLines);
    column->addWidget(body);
  }
  auto* line = new QHBoxLayout;
  line->setSpacing(6);
  MyTextOptions smallOptions;
  smallOptions.fontSize = 11;
  smallOptions.muted = true;
  smallOptions.kind = ShownTextKind::value;
  auto* date = new DataLabel(
      formatIssueDate(notification.createdAt ? std::optional(notification.createdAt->toQDateTime())
                                             : std::nullopt),
      MyTextType::bodySmall, smallOptions);
  date->setObjectName(QStringLiteral("notificationTileDate"));
  line->addWidget(date);
  if (!notification.isActive) {
    auto* inactive =
        new MyText(tr_(QStringLiteral("issue_inactive_hint")), MyTextType::bodySmall, smallOptions);
    inactive->setObjectName(QStringLiteral("notificationTileInactive"));
    line->addWidget(inactive);
  }
  line->addStretch(1);
  column->addLayout(line);
}

// A tap counts on release and only inside the tile, so dragging off before letting go cancels it.
// The callback comes last because it may close the panel this tile belongs to.
void NotificationTile::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

// --- NotificationsInboxPanel ---

NotificationsInboxPanel::NotificationsInboxPanel(std::function<void()> onClose, QWidget* parent)
    : QFrame(parent), _onClose(std::move(onClose)) {
  setObjectName(QStringLiteral("notificationsInboxPanel"));
  setFixedWidth(kPanelWidth);
  const AdminTheme& palette = AdminTheme::theme();
  setStyleSheet(
      QStringLiteral("#notificationsInboxPanel{background:%1;border:1px solid %2;border-radius:12px;}")
          .arg(css(palette.contentTheme.cardBackground), css(palette.contentTheme.border)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  MyTextOptions titleOptions;
  titleOptions.fontWeight = 700;
  auto* title = new MyText(QStringLiteral("notifications_title"), MyTextType::titleSmall, titleOptions);
  header->addWidget(title, 1);
  _readAll = new QPushButton;
  setTranslatedText(_readAll, QStringLiteral("notifications_read_all"));
  _readAll->setObjectName(QStringLiteral("notificationsReadAll"));
  _readAll->setFlat(true);
  _readAll->setCursor(Qt::PointingHandCursor);
  connect(_readAll, &QPushButton::clicked, this,
          [] { launchIn(nullptr, readAllNotifications(), QStringLiteral("reading all notifications")); });
  header->addWidget(_readAll);
  column->addLayout(header);

  MyTextOptions emptyOptions;
  emptyOptions.xMuted = true;
  emptyOptions.textAlign = Qt::AlignCenter;
  _empty = new MyText(QStringLiteral("no_notifications"), MyTextType::bodyMedium, emptyOptions);
  _empty->setObjectName(QStringLiteral("notificationsPanelEmpty"));
  column->addWidget(_empty);

  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("notificationsPanelList"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _listHost = new QWidget;
  _list = new QVBoxLayout(_listHost);
  _list->setContentsMargins(0, 0, 0, 0);
  _list->setSpacing(6);
  _scroll->setWidget(_listHost);
  column->addWidget(_scroll);

  _showAll = new QPushButton;
  setTranslatedText(_showAll, QStringLiteral("notifications_show_all"));
  _showAll->setObjectName(QStringLiteral("notificationsShowAll"));
  _showAll->setFlat(true);
  _showAll->setCursor(Qt::PointingHandCursor);
  _showAll->setStyleSheet(
      QStringLiteral("QPushButton{color:%1;font-weight:600;border:none;background:transparent;}")
          .arg(kShowAllBlue.name()));
  // Nothing of the panel is used after _onClose, which may end it; the navigation goes through the
  // global navigator.
  connect(_showAll, &QPushButton::clicked, this, [this] {
    if (_onClose) _onClose();
    NavigationService::navigatorKey().toNamed(QStringLiteral("/app/notifications"));
  });
  column->addWidget(_showAll, 0, Qt::AlignLeft);

  NotificationsInboxService& inbox = NotificationsInboxService::instance();
  // Connected before the watcher is attached, so a change announced while attaching is not missed.
  // The widgets rebuild works on must all exist by this point. The direct call afterwards fills
  // the panel with the items already held, without waiting for a signal.
  connect(&inbox, &NotificationsInboxService::itemsChanged, this, [this] { rebuild(); });
  inbox.attachWatcher(true);
  rebuild();
}

NotificationsInboxPanel::~NotificationsInboxPanel() {
  NotificationsInboxService::instance().detachWatcher(true);
}

// Looks at direct children of the list host only, so a tile that rebuild has taken off its parent
// no longer counts, even before it is deleted.
QList<NotificationTile*> NotificationsInboxPanel::tiles() const {
  return _listHost->findChildren<NotificationTile*>(QString(), Qt::FindDirectChildrenOnly);
}

// Old tiles are detached at once but deleted later, from the event loop, so a rebuild reached from
// a tile's own handler does not destroy the object whose code is running.
void NotificationsInboxPanel::rebuild() {
  for (NotificationTile* tile : tiles()) {
    _list->removeWidget(tile);
    tile->hide();
    tile->deleteLater();
    tile->setParent(nullptr);
  }
  const QList<AppNotification>& items = NotificationsInboxService::instance().items();
  bool anyUnread = false;
  const QPointer<NotificationsInboxPanel> self(this);
  for (const AppNotification& item : items) {
    anyUnread = anyUnread || !item.readAt;
    // The callback holds a copy of the item, as the service's list may change before the tap, and
    // a guarded pointer to the panel, so a tap after the panel is gone does nothing.
    auto* tile = new NotificationTile(item, [self, item] {
      if (self) launchIn(nullptr, self->open(item), QStringLiteral("opening a notification"));
    });
    _list->addWidget(tile);
    // Added to an open panel, a row would be shown only on the next turn, and the list's height below
    // is taken from the rows shown: the panel stood empty under its header until the next change.
    tile->show();
  }
  _readAll->setEnabled(anyUnread);
  _empty->setVisible(items.isEmpty());
  _scroll->setVisible(!items.isEmpty());
  // As tall as the tiles, at most 320; beyond, the list scrolls.
  _listHost->adjustSize();
  // Tiles of 60 with gaps of 6 give 192 for three of them; six would need 390 and are held to 320.
  // The panel then resizes itself around the new height.
  _scroll->setFixedHeight(std::min(maxListHeight, _listHost->sizeHint().height()));
  adjustSize();
}

// Tries the views in turn: a broadcast, then an issue card, then the notifications list for
// whatever is still not opened. The notification is taken by value because _onClose may end the
// panel and its tiles while the task goes on; no member may be used after that call.
QCoro::Task<> NotificationsInboxPanel::open(AppNotification notification) {
  const QString id = notification.id;
  const bool unread = !notification.readAt;
  if (_onClose) _onClose();
  try {
    // Suspending here lets the tap's event handler return before a dialog or page is opened.
    co_await nextEventLoopTurn();
    NotificationsInboxService& inbox = NotificationsInboxService::instance();
    bool opened = false;
    if (notification.isAdminBroadcast()) {
      // Started on its own, so the broadcast opens without waiting for the mark.
      if (unread) launchIn(nullptr, inbox.markRead(id), QStringLiteral("marking a notification read"));
      auto opening = openBroadcastNotification(notification);
      co_await std::move(opening);
      opened = true;
    }
    if (!opened && notification.linksToUserIssue()) {
      // Without a widget to open the card over, opened stays false and the item falls through to
      // the list below.
      if (const QPointer<QWidget> context = notificationViewContext()) {
        // The card is started first but awaited last, so the item is marked read while the card is
        // open and not after it closes.
        auto card =
            showIssueCardDialog(context, notification.issueCardAdminMode(), notification.entityId.trimmed());
        if (unread) launchIn(nullptr, inbox.markRead(id), QStringLiteral("marking a notification read"));
        co_await std::move(card);
        opened = true;
      }
    }
    // Any other item (a stock below its minimum, a billing notice) has no view of its own: the
    // notifications list shows its whole text, as a clicked OS notification of it does.
    if (!opened) {
      NavigationService::navigatorKey().toNamed(QStringLiteral("/app/notifications"));
      if (unread) {
        // Awaited, unlike the marks above, so a failure here reaches the catch below.
        auto marking = inbox.markRead(id);
        co_await std::move(marking);
      }
    }
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
}
