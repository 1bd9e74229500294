#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>

#include "helpers/services/messages/app_message_status.h"

class QLabel;
class QTimer;

// A floating message at the bottom of a window: a bold title over the text, on a colour that tells the
// status. It follows the window's size, closes itself after a while or when clicked, and deletes itself.
// Shown in a dialog, it moves to the window under the dialog when the dialog closes.
class AppSnackbar : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kMargin = 12;  // from the window's left, right and bottom edges
  static constexpr int kDisplayMsec = 3000;

  // An empty title leaves only the text; `displayMsec` is how long it stays.
  AppSnackbar(AppMessageStatus status, const QString& title, const QString& text, QWidget* window,
              int displayMsec = kDisplayMsec);

  AppMessageStatus status() const { return _status; }
  QColor backgroundColor() const { return backgroundFor(_status); }
  static QColor backgroundFor(AppMessageStatus status);

  // Hides and deletes the snackbar (later, so that it may be called from its own events).
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void place();
  void moveTo(QWidget* window);

  AppMessageStatus _status;
  QPointer<QWidget> _window;
  QTimer* _timer = nullptr;
};
