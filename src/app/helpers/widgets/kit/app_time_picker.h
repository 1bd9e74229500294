#pragma once

#include <QTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class MyButton;

// Asks for a time of day in a modal dialog: a 24-hour clock dial with the hour and minute display, a
// switch to typing the time, Cancel and OK. Completes with the chosen time, or nothing when the user
// cancels or closes the dialog.
QCoro::Task<std::optional<QTime>> showAppTimePicker(QWidget* parent, QTime initialTime);

// The 24-hour dial: hours 00 to 11 on the outer ring and 12 to 23 on the inner one, or the minutes.
class TimePickerDial : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { hour, minute };

  explicit TimePickerDial(QWidget* parent = nullptr);

  Mode mode() const { return _mode; }
  void setMode(Mode mode);
  int value() const { return _mode == Mode::hour ? _hour : _minute; }
  void setTime(int hour, int minute);
  int hour() const { return _hour; }
  int minute() const { return _minute; }

  // The centre of a value's label in dial coordinates.
  QPointF labelCenter(Mode mode, int value) const;
  // The value a point of the dial picks.
  int valueAt(Mode mode, const QPointF& point) const;

  QSize sizeHint() const override { return {256, 256}; }

 signals:
  void hourPicked(int hour);  // while pressing or dragging on the hour dial
  void hourSelectionDone();   // the press on the hour dial ended: minutes come next
  void minutePicked(int minute);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void pick(const QPointF& point);
  double outerRadius() const;
  double innerRadius() const;

  Mode _mode = Mode::hour;
  int _hour = 0;
  int _minute = 0;
  bool _dragging = false;
};

// The picker's card: heading, the hour and minute display, the dial or the text entry, the entry mode
// switch, Cancel and OK.
class AppTimePicker : public QWidget {
  Q_OBJECT
 public:
  explicit AppTimePicker(QTime initialTime, QWidget* parent = nullptr);

  QTime time() const { return QTime(_hour, _minute); }
  bool inputMode() const { return _inputMode; }
  void setInputMode(bool input);
  TimePickerDial* dial() const { return _dial; }
  QLineEdit* hourField() const { return _hourField; }
  QLineEdit* minuteField() const { return _minuteField; }
  QLabel* hourDisplay() const { return _hourDisplay; }
  QLabel* minuteDisplay() const { return _minuteDisplay; }
  QLabel* helpText() const { return _help; }
  QLabel* errorText() const { return _error; }

 signals:
  void accepted(QTime time);
  void cancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();
  void refresh();
  void confirm();
  QWidget* buildDisplayRow();
  QWidget* buildInputRow();

  int _hour;
  int _minute;
  bool _inputMode = false;
  QLabel* _help = nullptr;
  QLabel* _hourDisplay = nullptr;
  QLabel* _minuteDisplay = nullptr;
  QLabel* _colon = nullptr;
  QLineEdit* _hourField = nullptr;
  QLineEdit* _minuteField = nullptr;
  QList<QLabel*> _fieldCaptions;
  QLabel* _error = nullptr;
  QStackedWidget* _stack = nullptr;
  TimePickerDial* _dial = nullptr;
  MyButton* _modeButton = nullptr;
  MyButton* _cancelButton = nullptr;
  MyButton* _okButton = nullptr;
};
