/*
 * Builds the viewer for one notification and drives it through three states: loading, shown and
 * not found. The constructor lays out the body area and the close button, then calls resolve(),
 * which picks a source for the content and either fills the state at once or starts fetch(). Each
 * path sets _shown, _notFound or _loading first and then calls rebuild(), which reads those fields
 * to choose the one widget in the body area. The lookup runs as a coroutine that may outlast the
 * widget, so its answer goes through a QPointer before any member is touched.
 */
#include "helpers/widgets/inbox/broadcast_notification_dialog.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"

namespace {

// Tested without trimming, so a title of spaces counts as content here; titleText() then falls
// back to the general title and rebuild() leaves out a blank body.
bool hasContent(const AppNotification& notification) {
  return !notification.title.isEmpty() || !notification.body.isEmpty();
}

// The lookup of a notification the viewer was given without content.
QCoro::Task<std::optional<AppNotification>> lookUp(QString id) {
  auto& find = NotificationViewServices::instance().findById;
  if (!find) co_return std::nullopt;
  auto found = find(std::move(id));
  co_return co_await std::move(found);
}

// A free function rather than a member, with its arguments held by value in the coroutine frame,
// so it can resume after the dialog is gone.
QCoro::Task<> runFetch(QPointer<BroadcastNotificationDialog> dialog, QString id,
                       std::function<void(std::optional<AppNotification>, bool failed)> done) {
  std::optional<AppNotification> found;
  bool failed = false;
  // An exception from the lookup becomes the failed flag, so the dialog still gets an answer and
  // leaves its loading state.
  try {
    auto asking = lookUp(id);
    found = co_await std::move(asking);
  } catch (...) {
    failed = true;
  }
  // Closed meanwhile: the answer is dropped.
  if (!dialog) co_return;
  done(std::move(found), failed);
}

}  // namespace

// One instance for the whole process, returned by reference so that the wiring can assign findById
// in place.
NotificationViewServices& NotificationViewServices::instance() {
  static NotificationViewServices services;
  return services;
}

BroadcastNotificationDialog::BroadcastNotificationDialog(AppModalDialog* dialog, AppNotification notification,
                                                         BroadcastReadMark readMark, QWidget* parent)
    : QWidget(parent), _dialog(dialog), _notification(std::move(notification)), _readMark(readMark) {
  setObjectName(QStringLiteral("broadcastNotificationDialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);
  auto* bodyArea = new QWidget;
  bodyArea->setObjectName(QStringLiteral("broadcastNotificationBodyArea"));
  _bodyHost = new QVBoxLayout(bodyArea);
  _bodyHost->setContentsMargins(0, 0, 0, 0);
  // The stretch gives the body area the spare height and keeps the close button at the bottom.
  column->addWidget(bodyArea, 1);

  MyTextOptions labelOptions;
  labelOptions.fontWeight = 600;
  labelOptions.color = QColor(Qt::white);
  labelOptions.softWrap = false;
  auto* close =
      new FormPrimaryButton(new MyText(tr_(QStringLiteral("close")), MyTextType::bodyMedium, labelOptions));
  close->setObjectName(QStringLiteral("broadcastNotificationClose"));
  close->setFixedWidth(260);
  close->setOnPressed([this] {
    if (_dialog) _dialog->reject();
  });
  column->addWidget(close, 0, Qt::AlignHCenter);

  // The content is found before the first paint where it is at hand.
  resolve();
}

// The constructor has already run resolve() with no frame set, so the title found then is handed
// over here; later changes reach the frame through rebuild().
void BroadcastNotificationDialog::setFrame(ReportModalTemplate* frame) {
  _frame = frame;
  if (_frame) _frame->setTitle(titleText());
}

QString BroadcastNotificationDialog::titleText() const {
  // The title as written, markdown marks included: the frame paints it as plain text.
  if (_shown && !_shown->title.trimmed().isEmpty()) return _shown->title;
  return tr_(QStringLiteral("notifications_title"));
}

// Tries the sources from nearest to farthest and stops at the first with content. It needs
// _bodyHost to exist, because every branch calls rebuild().
void BroadcastNotificationDialog::resolve() {
  // 1. The notification given carries its content.
  if (hasContent(_notification)) {
    _shown = _notification;
    markRead(_notification.id);
    rebuild();
    return;
  }
  // 2. Nothing to look for.
  const QString id = _notification.id.trimmed();
  // An id of blanks is trimmed to empty and goes straight to "not found" without a lookup.
  if (id.isEmpty()) {
    _notFound = true;
    rebuild();
    return;
  }
  // 3. The inbox's preview holds it with content.
  for (const AppNotification& item : NotificationsInboxService::instance().items()) {
    // A matching item without title and body is passed over, so such a notification still gets
    // looked up.
    if (item.id == id && hasContent(item)) {
      _shown = item;
      markRead(id);
      rebuild();
      return;
    }
  }
  // 4. Looked up on the service.
  _loading = true;
  // The loading state is set before fetch() starts, because a QCoro task begins running at the
  // call. With no findById installed, for example, the answer comes without suspending and clears
  // _loading inside that call; setting the flag afterwards would leave the spinner up.
  rebuild();
  launchIn(nullptr, fetch(id), QStringLiteral("looking up a broadcast notification"));
}

// After the await nothing here uses `this`; the result is applied in `done`, which checks its own
// QPointer.
QCoro::Task<> BroadcastNotificationDialog::fetch(QString id) {
  const QPointer<BroadcastNotificationDialog> self(this);
  auto done = [self, id](std::optional<AppNotification> found, bool failed) {
    if (!self) return;
    // A failed lookup and one that finds nothing end alike: _shown is empty and _notFound is true.
    self->_shown = failed ? std::nullopt : std::move(found);
    self->_notFound = !self->_shown;
    if (self->_shown) self->markRead(id);
    // Cleared before rebuild(), which tests _loading first and would draw the spinner again.
    self->_loading = false;
    self->rebuild();
  };
  auto running = runFetch(self, id, std::move(done));
  co_await std::move(running);
}

void BroadcastNotificationDialog::markRead(const QString& id) {
  if (id.isEmpty() || _readMark == BroadcastReadMark::leaveUnread) return;
  launchIn(nullptr, NotificationsInboxService::instance().markRead(id),
           QStringLiteral("marking a broadcast notification read"));
}

// Replaces the body widget according to the current state; call it after every change to _shown,
// _loading or _notFound. The old widget leaves the layout at once but is deleted later, from the
// event loop.
void BroadcastNotificationDialog::rebuild() {
  if (_frame) _frame->setTitle(titleText());
  if (_body) {
    _bodyHost->removeWidget(_body);
    _body->deleteLater();
    _body = nullptr;
  }
  if (_loading) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("broadcastNotificationLoading"));
    auto* centre = new QVBoxLayout(box);
    centre->addWidget(new BusySpinner(24, 2.5), 0, Qt::AlignCenter);
    _body = box;
  } else if (!_notFound && _shown) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("broadcastNotificationScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The date and the 12 px gap below it come together, so an undated notification starts
    // directly with its body.
    if (_shown->createdAt) {
      MyTextOptions dateOptions;
      dateOptions.muted = true;
      dateOptions.kind = ShownTextKind::value;
      auto* date = new DataLabel(formatIssueDate(_shown->createdAt->toQDateTime()), MyTextType::bodySmall,
                                 dateOptions);
      date->setObjectName(QStringLiteral("broadcastNotificationDate"));
      column->addWidget(date);
      column->addSpacing(12);
    }
    if (!_shown->body.trimmed().isEmpty()) {
      auto* body = new BroadcastMarkdownBody(_shown->body);
      body->setObjectName(QStringLiteral("broadcastNotificationBody"));
      column->addWidget(body);
    }
    // Takes up the remaining height so that a short text stays at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    _body = scroll;
  } else {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("broadcastNotificationNotFound"));
    auto* centre = new QVBoxLayout(box);
    MyTextOptions options;
    options.textAlign = Qt::AlignCenter;
    centre->addWidget(
        new MyText(tr_(QStringLiteral("notifications_broadcast_not_found")), MyTextType::bodyMedium, options),
        0, Qt::AlignCenter);
    _body = box;
  }
  _bodyHost->addWidget(_body);
}

// The content is built before the frame because its constructor may already have found the
// notification, and titleText() then gives the right first title. setFrame() follows so that a
// later lookup can still change it.
QCoro::Task<> showBroadcastNotificationDialog(QWidget* context, AppNotification notification,
                                              BroadcastReadMark readMark) {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(QStringLiteral("broadcastNotificationModal"));
  auto* content = new BroadcastNotificationDialog(dialog, std::move(notification), readMark);
  ReportModalOptions options;
  options.title = content->titleText();
  options.initialWidth = 800;
  options.initialHeight = 560;
  options.minWidth = 480;
  options.minHeight = 420;
  options.fillPhoneScreen = true;
  auto* frame = new ReportModalTemplate(content, options);
  content->setFrame(frame);
  dialog->setContent(frame);
  co_await runModalDialog(dialog);
}
