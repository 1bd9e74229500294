#pragma once

#include <QColor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <QStringList>

#include "helpers/services/messages/app_message_status.h"

class QAbstractButton;
class QLabel;
class QTimer;
class QVBoxLayout;

// A floating message at the bottom of a window: a bold title over the text, on a colour that tells the
// status. It follows the window's size, closes itself after a while, when clicked or with its close
// button, and deletes itself. While the pointer rests on it, nothing it shows goes.
// Shown in a dialog, it moves to the window under the dialog when the dialog closes; shown in a window
// over which a dialog opens, it moves up to the dialog, so that no barrier dims it. In a dialog it never
// covers the title bar (the title and the close button) and keeps off the dialog's buttons: at the
// bottom when they leave room there, else at the top, else beside the dialog's card, else just under
// the title bar.
//
// A snackbar shows one status: messages of that status that come while it shows join it, one text a
// line, so that none hides another; each text stays its own full time, and the snackbar goes with its
// last text. Snackbars of different statuses shown on one window stand apart, one above another in the
// order they came, each in its own colour under its own title: a success is never read as part of a
// refusal.
//
// How long a text stays: an information or a warning kDisplayMsec; an error kDisplayMsec and
// kReadingMsecPerChar for each character of its text, at most kMaxErrorMsec in all (a line of the
// service's reasons is read, not glanced at).
class AppSnackbar : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kMargin = 12;  // from the window's left, right and bottom edges
  // The narrowest it stands beside a dialog's card, in the room the window leaves there.
  static constexpr int kMinSideWidth = 240;
  // Between snackbars standing one above another.
  static constexpr int kGap = 8;
  static constexpr int kDisplayMsec = 3000;
  // What one snackbar holds at most: texts (the oldest go first), each as kShownMessageBound shows it.
  static constexpr int kMaxTexts = 5;
  static constexpr int kReadingMsecPerChar = 50;
  static constexpr int kMaxErrorMsec = 30000;

  // An empty title leaves only the text; `displayMsec` is how long an information stays (an error adds
  // its reading time).
  AppSnackbar(AppMessageStatus status, const QString& title, const QString& text, QWidget* window,
              int displayMsec = kDisplayMsec);

  AppMessageStatus status() const { return _status; }
  QColor backgroundColor() const { return backgroundFor(_status); }
  static QColor backgroundFor(AppMessageStatus status);
  // The texts shown, oldest first.
  QStringList texts() const;
  // How long a text of this status stays, counted from `displayMsec`, the time of an information.
  static int displayMsecFor(AppMessageStatus status, const QString& text, int displayMsec = kDisplayMsec);
  // The pointer rests on it: its texts' times stand still.
  bool isHeld() const { return _held; }

  // Joins a text of the snackbar's status to the shown ones for its full time (a text already shown is
  // not repeated: it starts its time again).
  void add(const QString& text);
  // Shows the snackbar over another window (a dialog opened since it appeared).
  void moveTo(QWidget* window);
  QWidget* hostWindow() const { return _window; }
  // The snackbars on the window, not yet dismissed, in the order they came (top to bottom).
  static QList<AppSnackbar*> shownOn(const QWidget* window);

  // Hides and deletes the snackbar (later, so that it may be called from its own events).
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Shown {
    QString text;
    QDeadlineTimer until;
  };

  void place();
  // Lays out the snackbars of the window as one column, placed as one snackbar would be.
  static void placeColumn(QWidget* window);
  int heightAt(int width) const;
  // A dialog opened over the window: the snackbar goes up to it.
  void followDialogOpened();
  // Shows the texts, and waits for the first to expire.
  void refresh();
  // Waits for the first text to expire, unless the snackbar is held.
  void arm();
  // The pointer came onto the snackbar or left it: the times stop, or go on from where they stood.
  void hold();
  void release();
  // The first text to expire goes, with any other whose time is up; the last takes the snackbar along.
  void expire();

  AppMessageStatus _status;
  QPointer<QWidget> _window;
  QTimer* _timer = nullptr;
  int _displayMsec = kDisplayMsec;
  QVBoxLayout* _column = nullptr;
  QLabel* _title = nullptr;
  QLabel* _text = nullptr;
  QAbstractButton* _close = nullptr;
  QList<Shown> _shown;
  // When it came among the snackbars: its place in a column.
  quint64 _order = 0;
  bool _dismissed = false;
  bool _held = false;
  QElapsedTimer _heldFor;
};
