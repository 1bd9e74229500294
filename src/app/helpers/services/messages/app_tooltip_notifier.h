#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <exception>

#include "helpers/services/messages/resolved_app_message.h"

class AppSnackbar;
class QWidget;

// Shows transient messages as snackbars at the bottom of the active main window and records each in the
// developer log and the support log. None of its operations throws.
class AppTooltipNotifier {
 public:
  static AppTooltipNotifier& instance();

  // A message that comes while one of its status shows joins it (see AppSnackbar): none is replaced
  // before it is read. One of another status shows apart, in its own colour and under its own title.
  void showResolved(const ResolvedAppMessage& message);
  // The failure as the resolver tells it; call from a catch block with std::current_exception().
  void showErrorFromException(std::exception_ptr error,
                              const QString& fallbackKey = QStringLiteral("common.unknown_error"));
  // Shows the catalog's event when it is to be shown; otherwise does nothing.
  void showEvent(const QString& key);
  void showErrorText(const QString& text);
  // The text as it stands, as an information unless told otherwise.
  void showText(const QString& text, AppMessageStatus status = AppMessageStatus::info);

  // The snackbar that showed the last message, while it is on screen.
  AppSnackbar* currentSnackbar() const;
  // Every snackbar of the notifier on screen (or moving out of a dialog that closes), in the order they
  // came.
  QList<AppSnackbar*> snackbars() const;

 private:
  static QWidget* hostWindow();

  // One a status.
  QList<QPointer<AppSnackbar>> _shown;
  QPointer<AppSnackbar> _current;
};
