#include "helpers/services/messages/app_tooltip_notifier.h"

#include "core/dev_log.h"
#include "core/log_redaction.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_resolver.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/ui_message_log.h"

#include <QApplication>
#include <QMainWindow>

namespace {
QString titleFor(AppMessageStatus status) {
  switch (status) {
    case AppMessageStatus::error:
      return tr_(QStringLiteral("msg_error"));
    case AppMessageStatus::warn:
      return tr_(QStringLiteral("msg_warning"));
    case AppMessageStatus::info:
      break;
  }
  return tr_(QStringLiteral("msg_info"));
}
}  // namespace

AppTooltipNotifier& AppTooltipNotifier::instance() {
  static AppTooltipNotifier notifier;
  return notifier;
}

void AppTooltipNotifier::showResolved(const ResolvedAppMessage& message) {
  const QString title = titleFor(message.status);
  const QString statusName = appMessageStatusName(message.status).toUpper();
  const QString key = message.key.value_or(QStringLiteral("no_key"));

  qCInfo(lcAppTooltip).noquote() << QStringLiteral("SNACKBAR [%1] key=%2  text=\"%3\"")
                                        .arg(statusName, key, LogRedaction::redactText(message.text));
  UiMessageLog::write(QStringLiteral("snackbar"),
                      QStringLiteral("[%1] %2: %3").arg(statusName, key, message.text),
                      QStringLiteral("UI popup. Server body is in the preceding RES."));

  QWidget* window = hostWindow();
  if (!window) {
    qCWarning(lcAppTooltip) << "No window to show the snackbar in";
    return;
  }
  // A message never replaces one still shown (the service's reasons before an operation's count, an
  // error before the next success): it joins one of its own status, over the window the user looks at
  // now, or shows beside the others under its own title.
  // One that is only hidden with a dialog closing over its window (it moves to the window a turn later)
  // is still shown.
  _shown.removeIf(
      [](const QPointer<AppSnackbar>& shown) { return !shown || shown->isHidden() || !shown->hostWindow(); });
  for (const QPointer<AppSnackbar>& shown : std::as_const(_shown)) {
    if (shown->status() != message.status) continue;
    if (shown->hostWindow() != window) shown->moveTo(window);
    shown->add(message.text);
    _current = shown;
    return;
  }
  _current = new AppSnackbar(message.status, title, message.text, window);
  _shown.append(_current);
}

void AppTooltipNotifier::showErrorFromException(std::exception_ptr error, const QString& fallbackKey) {
  showResolved(AppMessageResolver::instance().resolveError(std::move(error), fallbackKey));
}

void AppTooltipNotifier::showEvent(const QString& key) {
  if (auto message = AppMessageResolver::instance().resolveEvent(key)) showResolved(*message);
}

void AppTooltipNotifier::showErrorText(const QString& text) {
  showText(text, AppMessageStatus::error);
}

void AppTooltipNotifier::showText(const QString& text, AppMessageStatus status) {
  showResolved({status, text, std::nullopt});
}

// Where the user looks: the application's dialog open on top (it lies over its whole window, and a
// message under it would be hidden by its barrier), else the main window the user works in: the active
// one, or the one under an active dialog, or else the first visible main window.
QWidget* AppTooltipNotifier::hostWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal->isVisible() && modal->inherits("AppModalDialog")) return modal;
  QWidget* active = QApplication::activeWindow();
  for (QWidget* w = active; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
    if (qobject_cast<QMainWindow*>(w)) return w;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  }
  return active;
}

AppSnackbar* AppTooltipNotifier::currentSnackbar() const {
  return _current;
}

QList<AppSnackbar*> AppTooltipNotifier::snackbars() const {
  QList<AppSnackbar*> shown;
  for (const QPointer<AppSnackbar>& snackbar : _shown)
    if (snackbar && !snackbar->isHidden()) shown.append(snackbar);
  return shown;
}
