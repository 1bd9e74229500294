#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <any>

// The modal route of the application's dialogs: a window-modal dialog that lies over its parent's
// whole window, dims it with a barrier, and shows its content (a modal frame) on top. A click on
// the barrier or Escape closes it with no result; the content's own buttons close it with one.
class AppModalDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AppModalDialog(QWidget* parent);
  ~AppModalDialog() override;

  // The content fills the dialog; what it leaves uncovered is barrier.
  void setContent(QWidget* content);
  QWidget* content() const { return _content; }

  void setBarrierDismissible(bool dismissible) { _barrierDismissible = dismissible; }
  bool barrierDismissible() const { return _barrierDismissible; }
  void setBarrierColor(const QColor& color);
  QColor barrierColor() const { return _barrierColor; }

  // Closes the dialog with a result.
  template <typename T>
  void closeWith(T value) {
    _result = std::move(value);
    accept();
  }
  const std::any& resultValue() const { return _result; }

  // Closing hands the keyboard and the pointer back to the window beneath when the dialog had them.
  void done(int result) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followHost();
  void pictureHost();
  void pictureHostLater();

  QPointer<QWidget> _host;  // the window the dialog lies over
  QWidget* _content = nullptr;
  QPixmap _hostPicture;  // what the barrier dims
  QColor _barrierColor;
  bool _barrierDismissible = true;
  bool _barrierPressed = false;
  bool _picturePending = false;
  std::any _result;
};

// Marks a part of a dialog's content that a message shown over the dialog never covers while it has
// another place to go: a frame's title bar, with its title and its close button.
void keepClearOfMessages(QWidget* part);
bool keptClearOfMessages(const QWidget* part);

// Opens the dialog window-modal and completes once it has closed, with the value given to
// closeWith(), or an empty value when it closed otherwise (also when it was destroyed together with
// its parent). The dialog is deleted afterwards. Resumption happens on a later turn of the event loop,
// never inside the dialog's own signal.
QCoro::Task<std::any> runModalDialog(AppModalDialog* dialog);
