/*
 * Shows the notifications delivered to users and lets an administrator filter them by user or
 * unread state, purge ticked ones and open a delivery report. The controller holds the filters,
 * the selection and the loaded items; the widgets send user actions to it and are repainted from
 * it through two subscriptions, one for the table and one for the toolbar. The actions are
 * coroutines started through the controller's launch, and they check the screen and the controller
 * again after a dialog closes. Setup order matters: widgets and subscriptions come before onInit.
 */
#include "view/apps/admin/admin_inbox_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/notification_open.h"
#include "helpers/utils/plain_tooltip.h"
#include "helpers/widgets/inbox/admin_inbox_delivery_dialog.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/inbox/broadcast_user_picker_dialog.h"
#include "helpers/widgets/issues/issue_card_dialog.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/apps/admin/admin_inbox_table_box.h"

namespace {

// A head and shoulders as bare SVG elements, passed to paintToolbarButton in the same place as the
// stroke_glyph icons.
const QByteArray kUserGlyph =
    QByteArrayLiteral("<circle cx='12' cy='8' r='4'/><path d='M4 21c0-4 4-6 8-6s8 2 8 6'/>");

// A one-line label of a value that cuts its text with an ellipsis to the width it gets; a click on it
// runs its action.
class ElidedLabel : public QLabel {
 public:
  // Keeps the uncut text apart from the shown one: a label that grows must be cut again from the
  // full value, not from a line that already lost its end. The tooltip carries the full value too.
  void setFullText(const QString& text) {
    _full = text;
    setPlainToolTip(this, text);
    elide();
  }
  void setOnClick(std::function<void()> onClick) {
    _onClick = std::move(onClick);
    setCursor(Qt::PointingHandCursor);
  }
  // A fixed 40 pixel minimum width lets the layout shrink the label below its text; the height
  // still follows the font.
  QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    elide();
  }
  // The press must be accepted here: a plain QLabel lets it pass to the parent, and the matching
  // release would then not arrive at this label.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // Letting go outside the label cancels the click, as with a button.
    if (_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      _onClick();
  }

 private:
  // Before the first layout the width can be 0, which would cut everything away, so 10000 stands
  // in and the text stays practically whole. A later resize to 120, say, cuts it to 120.
  void elide() { setShownLine(this, _full, width() > 0 ? width() : 10000); }
  QString _full;
  std::function<void()> _onClick;
};

}  // namespace

AdminInboxListScreen::AdminInboxListScreen(QWidget* parent) : list_screen::ScreenFrame(parent) {
  setObjectName(QStringLiteral("adminInboxListScreen"));
  auto* controller = new AdminInboxListController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller, AdminInboxListController::tag);
  const QPointer<AdminInboxListScreen> self(this);
  QVBoxLayout* column = pageColumn();

  // 1. The header with its refresh button.
  _refresh = list_screen::iconButton(QStringLiteral("adminInboxRefresh"), QStringLiteral("refresh"));
  // The screen and the controller can go away separately, so both pointers are tested. A refresh
  // during running work is ignored.
  connect(_refresh, &QToolButton::clicked, this, [self] {
    if (self && self->_controller && !self->_controller->isBusy())
      self->_controller->launch(self->_controller->loadFirst());
  });
  auto* header = new AppPageHeader(QStringLiteral("admin_inbox"), _refresh);
  column->addWidget(header);
  column->addSpacing(pageGap());

  // 2. The toolbar: the selection, the purge and user buttons, the user-filter label.
  _selected = list_screen::selectedCountText(QStringLiteral("adminInboxSelected"));
  _purge = list_screen::iconButton(QStringLiteral("adminInboxPurge"), QStringLiteral("admin_inbox_purge"));
  // The click does not check whether a purge is possible; purgeSelected does that itself before it
  // asks.
  connect(_purge, &QToolButton::clicked, this, [self] {
    if (self && self->_controller) self->_controller->launch(self->purgeSelected());
  });
  _pickUser =
      list_screen::iconButton(QStringLiteral("adminInboxPickUser"), QStringLiteral("admin_inbox_pick_user"));
  connect(_pickUser, &QToolButton::clicked, this, [self] {
    if (self && self->_controller) self->_controller->launch(self->pickUserFilter());
  });
  QWidget* toolbar =
      list_screen::selectionRow(QStringLiteral("adminInboxToolbar"), _selected, {_purge, _pickUser});
  auto* filterLabel = new ElidedLabel;
  _filterLabel = filterLabel;
  _filterLabel->setObjectName(QStringLiteral("adminInboxFilterLabel"));
  // The label reads as a link ("All users" in blue): it opens the user picker, as the user button does.
  filterLabel->setOnClick([self] {
    if (self && self->_controller && !self->_controller->isBusy())
      self->_controller->launch(self->pickUserFilter());
  });
  // Filter text is data: without this, QLabel could take a value with tags in it for rich text.
  _filterLabel->setTextFormat(Qt::PlainText);
  // With Ignored the text's own width does not count in the layout; the label gets the room left
  // over through its stretch factor and cuts itself to fit.
  _filterLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // After the buttons, before the row's closing stretch; long labels are cut.
  auto* toolbarRow = static_cast<QBoxLayout*>(toolbar->layout());
  // The row's last item is its stretch. With 5 items the label goes in at index 4 and the stretch
  // moves to 5.
  toolbarRow->insertWidget(toolbarRow->count() - 1, _filterLabel, 1);
  column->addWidget(toolbar);
  column->addSpacing(pageGap());

  // 3. The unread-only filter.
  _unreadOnly =
      new BroadcastLabeledCheckbox(false, QStringLiteral("notifications_filter_unread"), [self](bool) {
        if (self && self->_controller) self->_controller->toggleShowUnreadOnly();
      });
  _unreadOnly->setObjectName(QStringLiteral("adminInboxUnreadOnly"));
  column->addWidget(_unreadOnly, 0, Qt::AlignLeft);
  column->addSpacing(pageGap());

  // 4. The table.
  _table = new AdminInboxTableBox(controller, [self](const AppNotification& item) {
    // open takes the notification by value, so the coroutine has its own copy when a rebuild
    // replaces the table's items.
    if (self && self->_controller) self->_controller->launch(self->open(item));
  });
  column->addWidget(_table, 1);

  controller->subscribe(_table, AdminInboxListController::tableId, [this] { _table->rebuild(); });
  controller->subscribe(toolbar, AdminInboxListController::toolbarId, [this] { rebuildToolbar(); });
  rebuildToolbar();
  finishFrame(nullptr);
  controller->onInit();
}

AdminInboxListScreen::~AdminInboxListScreen() = default;

// Hands the change to the controller and repaints nothing here. The toolbar picks up new colours
// when rebuildToolbar runs, as it reads them from AppTheme each time.
void AdminInboxListScreen::repaintForTheme() {
  if (_controller) _controller->onThemeChanged();
}

void AdminInboxListScreen::rebuildToolbar() {
  AdminInboxListController* c = _controller;
  if (!c) return;
  const bool idle = !c->isBusy();
  list_screen::paintToolbarButton(_refresh, stroke_glyph::kRefresh, AppTheme::primaryColor(), idle);
  // Purge follows canPurgeSelected, not the idle flag the other controls use, because it also
  // depends on the ticked rows.
  list_screen::paintToolbarButton(_purge, stroke_glyph::kTrash, list_screen::kRed600, c->canPurgeSelected());
  list_screen::paintToolbarButton(_pickUser, kUserGlyph, AppTheme::primaryColor(), idle);
  list_screen::showSelectedCount(_selected, c->selectedCount());
  static_cast<ElidedLabel*>(_filterLabel)->setFullText(c->filterLabel());
  QPalette palette = _filterLabel->palette();
  // No picked users means no filter, and the label is blue like a link; with users picked it takes
  // the normal text colour. The local variable does not hide the palette namespace, since a name
  // before :: is looked up among namespaces and types only.
  palette.setColor(QPalette::WindowText,
                   c->filterUsers.isEmpty() ? palette::kBlue600 : AppTheme::theme().onSurface);
  _filterLabel->setPalette(palette);
  _unreadOnly->setTicked(c->showUnreadOnly);
  _unreadOnly->setEnabled(idle);
}

QCoro::Task<> AdminInboxListScreen::pickUserFilter() {
  const QPointer<AdminInboxListScreen> self(this);
  if (!_controller || _controller->isBusy()) co_return;
  auto asking = showBroadcastUserPickerDialog(this, _controller->filterUsers, true);
  const std::optional<QList<BroadcastPickedUser>> picked = co_await std::move(asking);
  // No value means the dialog gave no choice, and the filter stays. An empty list is a choice and
  // is passed on, which clears the filter.
  if (!picked || !self || !self->_controller) co_return;
  auto setting = self->_controller->setFilterUsers(*picked);
  co_await std::move(setting);
}

// Asks first, then lets the controller purge. With 5 rows ticked, 2 of them without a recipient,
// the question names 3.
QCoro::Task<> AdminInboxListScreen::purgeSelected() {
  const QPointer<AdminInboxListScreen> self(this);
  if (!_controller || !_controller->canPurgeSelected()) co_return;
  // The count names the rows that go out: ticked rows without a recipient are not sent.
  const QString message =
      tr_(QStringLiteral("admin_inbox_purge_warning"),
          {{QStringLiteral("count"), QString::number(_controller->selectedPairs().size())}});
  auto asking = showDeleteConfirmDialog(this, tr_(QStringLiteral("admin_inbox_purge_title")), message);
  const std::optional<bool> answer = co_await std::move(asking);
  // The wait may have outlasted the screen or the controller; anything but a clear yes also ends
  // here.
  if (answer != true || !self || !self->_controller) co_return;
  auto purging = self->_controller->purgeSelected();
  co_await std::move(purging);
}

QCoro::Task<> AdminInboxListScreen::open(AppNotification notification) {
  const QPointer<AdminInboxListScreen> self(this);
  // This lambda is a plain function that returns a task, not a coroutine. It copies the
  // notification into openContent's frame before it returns, so the running task does not depend
  // on the closure's captures.
  std::function<QCoro::Task<>()> viewContent = [self, notification]() -> QCoro::Task<> {
    // The caller still needs a task to await, so a vanished screen yields one that finishes at
    // once.
    if (!self) return []() -> QCoro::Task<> { co_return; }();
    return self->openContent(notification);
  };
  auto showing = showAdminInboxDeliveryDialog(this, notification, viewContent);
  co_await std::move(showing);
}

// Opens what the notification points to: the broadcast itself, or else the linked issue card. One
// that is neither opens nothing, and the task just ends.
QCoro::Task<> AdminInboxListScreen::openContent(AppNotification notification) {
  // Nothing is marked read from here.
  if (notification.isAdminBroadcast()) {
    auto opening = openBroadcastNotification(notification, this, BroadcastReadMark::leaveUnread);
    co_await std::move(opening);
  } else if (notification.linksToUserIssue()) {
    auto opening = showIssueCardDialog(this, notification.issueCardAdminMode(), notification.entityId);
    co_await std::move(opening);
  }
}
