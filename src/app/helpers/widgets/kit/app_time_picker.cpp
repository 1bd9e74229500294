/*
 * Lets the user choose a time of day on a 24-hour dial or by typing into two fields, and returns
 * it from a modal dialog. AppTimePicker holds the hour and minute. A press or drag on
 * TimePickerDial turns a point into a value, its signal updates that pair, and refresh() writes
 * the pair back to the digit boxes, the dial and the mode icon. Releasing the mouse after an hour
 * moves the dial on to the minutes. Typed text reaches the pair when the user returns to the dial
 * or confirms, and is checked both times.
 */
#include "helpers/widgets/kit/app_time_picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_button.h"

namespace {
constexpr double kSelectorRadius = 24;
constexpr double kCardRadius = 28;

// Sized in pixels, the unit of the fixed boxes and dial these texts are drawn in.
QFont inter(int pixelSize, int weight) {
  QFont font(AppStyle::fontFamily());
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Weight(weight));
  return font;
}

// Pads to two decimal digits: 7 becomes "07", 15 stays "15".
QString twoDigits(int value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The dial's face, a tint of the on-surface colour.
QColor dialColor() {
  return withAlpha(AppTheme::theme().onSurface, AppTheme::theme().dark ? 40 : 20);
}

// One of the two large digit boxes: a rounded tinted box, the primary tint while selected.
class DisplayBox : public QLabel {
 public:
  // The box handles no clicks itself; the picker watches its mouse releases through an event
  // filter.
  explicit DisplayBox(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setFixedSize(96, 80);
    setCursor(Qt::PointingHandCursor);
  }
  void setSelected(bool selected) {
    _selected = selected;
    update();
  }
  bool selected() const { return _selected; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      // The inner block ends this painter before QLabel opens its own: a widget can have only one
      // active painter at a time. It also puts the box under the digits.
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(_selected ? withAlpha(AppTheme::theme().primary, 50) : dialColor());
      painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    QLabel::paintEvent(event);
  }

 private:
  bool _selected = false;
};

// The entry-mode switch's icon: a keyboard in dial mode, a clock in text mode.
class ModeIcon : public QWidget {
 public:
  explicit ModeIcon(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(24, 24); }
  // The icon shows the mode a click leads to, not the current one, so the picker passes true while
  // the dial is shown.
  void setKeyboard(bool keyboard) {
    _keyboard = keyboard;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = withAlpha(AppTheme::theme().onSurface, 180);
    painter.setPen(QPen(color, 1.6));
    if (_keyboard) {
      painter.drawRoundedRect(QRectF(2.5, 5.5, 19, 13), 2, 2);
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      // Two rows of five keys: the columns start at x = 5, 8.2, 11.4, 14.6 and 17.8, so the last
      // key ends at 19.4, inside the frame's right edge at 21.5. The wide bar below them is the
      // space key.
      for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 5; ++col) painter.drawRect(QRectF(5 + col * 3.2, 8 + row * 3, 1.6, 1.6));
      }
      painter.drawRect(QRectF(7, 14.5, 10, 1.6));
    } else {
      painter.drawEllipse(QRectF(3, 3, 18, 18));
      painter.drawLine(QPointF(12, 12), QPointF(12, 7));
      painter.drawLine(QPointF(12, 12), QPointF(15.5, 14));
    }
  }

 private:
  bool _keyboard = true;
};

QLabel* pickerButtonLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(inter(14, 600));
  QPalette palette = label->palette();
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(role, AppTheme::theme().primary);
  }
  label->setPalette(palette);
  return label;
}

MyButton* textButton(QWidget* child) {
  MyButtonOptions options;
  options.buttonType = MyButtonType::text;
  options.padding = QMargins(12, 8, 12, 8);
  options.splashColor = withAlpha(AppTheme::primaryColor(), 30);
  options.tapTargetSize = MaterialTapTargetSize::padded;
  return new MyButton(child, options);
}
}  // namespace

TimePickerDial::TimePickerDial(QWidget* parent) : QWidget(parent) {
  setFixedSize(256, 256);
  setCursor(Qt::PointingHandCursor);
  setObjectName(QStringLiteral("timePickerDial"));
}

// Emits nothing and leaves the digit boxes alone; the picker calls refresh() afterwards to move
// their highlight.
void TimePickerDial::setMode(Mode mode) {
  _mode = mode;
  update();
}

// Emits no signal, so refresh() can call it while handling hourPicked or minutePicked without
// starting a loop. The values are not checked here; the picker passes 0 to 23 and 0 to 59.
void TimePickerDial::setTime(int hour, int minute) {
  _hour = hour;
  _minute = minute;
  update();
}

// The ring of the minutes and of the hours 0 to 11. At the fixed width of 256 this is 128 - 24 - 4
// = 100, which keeps the selector circle 4 px inside the face.
double TimePickerDial::outerRadius() const {
  return width() / 2.0 - kSelectorRadius - 4;
}
// The ring of the hours 12 to 23: 100 - 48 - 2 = 50. Selector circles at the same angle on both
// rings are thus 2 px apart.
double TimePickerDial::innerRadius() const {
  return outerRadius() - 2 * kSelectorRadius - 2;
}

// Maps a value to its point on the face; valueAt() is the inverse, so a change to the rings or
// angles must be made in both. Hour 15 has the fraction 3/12, a quarter turn, on the inner ring:
// (178, 128). Minute 15 has the same angle on the outer ring: (228, 128).
QPointF TimePickerDial::labelCenter(Mode mode, int value) const {
  const QPointF centre(width() / 2.0, height() / 2.0);
  double radius = outerRadius();
  double fraction;
  if (mode == Mode::hour) {
    // Hour 0 stands at the top of the outer ring and hour 12 at the top of the inner one, since
    // both have the fraction 0.
    if (value >= 12) radius = innerRadius();
    fraction = (value % 12) / 12.0;
  } else {
    fraction = value / 60.0;
  }
  const double angle = fraction * 2 * M_PI;  // clockwise from the top
  // Widget y grows downwards, so the cosine is negated to put angle 0 at the top.
  return centre + QPointF(std::sin(angle) * radius, -std::cos(angle) * radius);
}

int TimePickerDial::valueAt(Mode mode, const QPointF& point) const {
  const QPointF d = point - QPointF(width() / 2.0, height() / 2.0);
  // With x first and y negated, atan2 measures clockwise from the top, as labelCenter() does. It
  // returns -pi to pi, so the left half is shifted by a full turn.
  double angle = std::atan2(d.x(), -d.y());
  if (angle < 0) angle += 2 * M_PI;
  // Rounds to the nearest minute. Just before the top, 359 degrees gives 59.83, which rounds to
  // 60; the remainder turns that into 0. The hours below wrap from 12 to 0 the same way.
  if (mode == Mode::minute) return int(std::lround(angle / (2 * M_PI) * 60)) % 60;
  const int hour = int(std::lround(angle / (2 * M_PI) * 12)) % 12;
  // The border between the rings lies halfway, at (100 + 50) / 2 = 75 px. Straight to the right of
  // the centre, 60 px away means 15 and 90 px away means 3. There is no outer limit, so a drag
  // that leaves the face still picks by its angle.
  const bool inner = std::hypot(d.x(), d.y()) < (outerRadius() + innerRadius()) / 2;
  return inner ? hour + 12 : hour;
}

// Stores the value before emitting: the picker's handler calls refresh(), which sets the same time
// on the dial again. During a drag the signal is sent for each move, even when the value stays the
// same.
void TimePickerDial::pick(const QPointF& point) {
  const int value = valueAt(_mode, point);
  if (_mode == Mode::hour) {
    _hour = value;
    emit hourPicked(value);
  } else {
    _minute = value;
    emit minutePicked(value);
  }
  update();
}

void TimePickerDial::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _dragging = true;
  pick(event->position());
}

void TimePickerDial::mouseMoveEvent(QMouseEvent* event) {
  // Moves also arrive while another button is held; the flag limits picking to a drag begun with
  // the left one.
  if (_dragging) pick(event->position());
}

void TimePickerDial::mouseReleaseEvent(QMouseEvent* event) {
  if (!_dragging || event->button() != Qt::LeftButton) return;
  _dragging = false;
  // The step to the minutes waits for the release, so the hour can still be corrected by dragging.
  // Switching on the press would let the rest of the same drag set the minute.
  if (_mode == Mode::hour) emit hourSelectionDone();
}

void TimePickerDial::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ToolkitTheme& theme = AppTheme::theme();
  const QPointF centre(width() / 2.0, height() / 2.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dialColor());
  painter.drawEllipse(QRectF(rect()));

  // The hand and the selector under the labels.
  const int selected = value();
  // The tip uses the same mapping as the labels, so the selector circle lies exactly behind the
  // label of the chosen value.
  const QPointF tip = labelCenter(_mode, selected);
  painter.setPen(QPen(theme.primary, 2));
  painter.drawLine(centre, tip);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme.primary);
  painter.drawEllipse(centre, 4, 4);
  painter.drawEllipse(tip, kSelectorRadius, kSelectorRadius);

  painter.setFont(inter(13, 500));
  auto drawLabel = [&](int value, const QString& text) {
    const QPointF at = labelCenter(_mode, value);
    const QRectF box(at.x() - kSelectorRadius, at.y() - kSelectorRadius, 2 * kSelectorRadius,
                     2 * kSelectorRadius);
    // The label on the selector circle takes the contrasting colour. A minute such as 37 matches
    // no label, so all of them keep the normal one.
    painter.setPen(value == selected ? theme.onPrimary : theme.onSurface);
    painter.drawText(box, Qt::AlignCenter, text);
  };
  if (_mode == Mode::hour) {
    for (int h = 0; h < 24; ++h) drawLabel(h, twoDigits(h));
  } else {
    for (int m = 0; m < 60; m += 5) drawLabel(m, twoDigits(m));
    // Only multiples of five have a label. For a minute such as 37 a small dot marks the exact
    // spot between 35 and 40 on the otherwise empty selector circle.
    if (selected % 5 != 0) {
      painter.setBrush(theme.onPrimary);
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(tip, 2, 2);
    }
  }
}

// An invalid initial time starts the picker at 00:00.
AppTimePicker::AppTimePicker(QTime initialTime, QWidget* parent)
    : QWidget(parent),
      _hour(initialTime.isValid() ? initialTime.hour() : 0),
      _minute(initialTime.isValid() ? initialTime.minute() : 0) {
  setObjectName(QStringLiteral("appTimePicker"));
  // The side margins leave 328 - 48 = 280 px, enough for the 256 px dial.
  setFixedWidth(328);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 12);
  column->setSpacing(0);

  _help = new QLabel(this);
  _help->setObjectName(QStringLiteral("timePickerHelp"));
  column->addWidget(_help);
  column->addSpacing(20);

  _stack = new QStackedWidget(this);
  // The order of the pages matters: refresh() shows index 0 for the digit boxes and index 1 for
  // the text fields.
  _stack->addWidget(buildDisplayRow());
  _stack->addWidget(buildInputRow());
  column->addWidget(_stack);

  _dial = new TimePickerDial(this);
  column->addSpacing(24);
  column->addWidget(_dial, 0, Qt::AlignHCenter);
  connect(_dial, &TimePickerDial::hourPicked, this, [this](int hour) {
    _hour = hour;
    refresh();
  });
  // The mode is changed first, because refresh() reads it from the dial to choose the highlighted
  // box.
  connect(_dial, &TimePickerDial::hourSelectionDone, this, [this] {
    _dial->setMode(TimePickerDial::Mode::minute);
    refresh();
  });
  connect(_dial, &TimePickerDial::minutePicked, this, [this](int minute) {
    _minute = minute;
    refresh();
  });

  _error = new QLabel(this);
  _error->setObjectName(QStringLiteral("timePickerError"));
  _error->hide();
  column->addWidget(_error);
  column->addSpacing(16);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  auto* icon = new ModeIcon;
  _modeButton = textButton(icon);
  _modeButton->setObjectName(QStringLiteral("timePickerModeButton"));
  // The mode is read at the click, so one handler serves both directions.
  _modeButton->setOnPressed([this] { setInputMode(!_inputMode); });
  actions->addWidget(_modeButton);
  actions->addStretch(1);
  _cancelButton = textButton(pickerButtonLabel(tr_(QStringLiteral("cancel"))));
  _cancelButton->setObjectName(QStringLiteral("timePickerCancelButton"));
  _cancelButton->setOnPressed([this] { emit cancelled(); });
  _okButton = textButton(pickerButtonLabel(tr_(QStringLiteral("ok"))));
  _okButton->setObjectName(QStringLiteral("timePickerOkButton"));
  _okButton->setOnPressed([this] { confirm(); });
  actions->addWidget(_cancelButton);
  actions->addWidget(_okButton);
  column->addLayout(actions);

  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &AppTimePicker::restyle);
  _dial->setTime(_hour, _minute);
  // restyle() and refresh() use the labels, fields, dial and mode button without null checks, so
  // they must come after all of these are built.
  restyle();
  refresh();
}

QWidget* AppTimePicker::buildDisplayRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  _hourDisplay = new DisplayBox(row);
  _hourDisplay->setObjectName(QStringLiteral("timePickerHour"));
  _minuteDisplay = new DisplayBox(row);
  _minuteDisplay->setObjectName(QStringLiteral("timePickerMinute"));
  _colon = new QLabel(QStringLiteral(":"), row);
  // A QLabel has no click signal, so eventFilter() watches for the release. It uses the dial,
  // which is created after this row, but no mouse event can arrive before the constructor is done.
  _hourDisplay->installEventFilter(this);
  _minuteDisplay->installEventFilter(this);
  layout->addStretch(1);
  layout->addWidget(_hourDisplay);
  layout->addWidget(_colon);
  layout->addWidget(_minuteDisplay);
  layout->addStretch(1);
  return row;
}

QWidget* AppTimePicker::buildInputRow() {
  auto* row = new QWidget;
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  auto makeField = [row](int max, const QString& name) {
    auto* field = new QLineEdit(row);
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(2);
    // The validator bars numbers above the maximum but lets a field be empty while typing, so the
    // text is checked again before it is used. It belongs to the field and is deleted with it.
    field->setValidator(new QIntValidator(0, max, field));
    field->setFixedSize(96, 72);
    return field;
  };
  _hourField = makeField(23, QStringLiteral("timePickerHourField"));
  _minuteField = makeField(59, QStringLiteral("timePickerMinuteField"));
  auto* colon = new QLabel(QStringLiteral(":"), row);
  colon->setFont(inter(48, 500));
  auto* hourCaption = new QLabel(row);
  auto* minuteCaption = new QLabel(row);
  // Hour first, then minute: restyle() sets their texts by index.
  _fieldCaptions = {hourCaption, minuteCaption};
  // The empty outer columns share the spare width equally, which centres the two fields and the
  // colon.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(4, 1);
  grid->addWidget(_hourField, 0, 1);
  grid->addWidget(colon, 0, 2);
  grid->addWidget(_minuteField, 0, 3);
  grid->addWidget(hourCaption, 1, 1);
  grid->addWidget(minuteCaption, 1, 3);
  return row;
}

// Runs once from the constructor and again on each restyled signal, so theme-dependent fonts and
// colours set here follow a change of style.
void AppTimePicker::restyle() {
  const ToolkitTheme& theme = AppTheme::theme();
  auto paint = [&theme](QWidget* w, const QFont& font, QColor color) {
    w->setFont(font);
    QPalette palette = w->palette();
    // Labels draw their text with WindowText and line edits with Text; setting both lets one
    // helper serve the two kinds.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    w->setPalette(palette);
    Q_UNUSED(theme);
  };
  paint(_help, inter(12, 500), theme.onSurface);
  for (QLabel* digits : {_hourDisplay, _minuteDisplay, _colon})
    paint(digits, inter(48, 500), theme.onSurface);
  for (QLineEdit* field : {_hourField, _minuteField}) {
    paint(field, inter(48, 500), theme.onSurface);
    // Read back after paint(), so that the text colour just set is kept when the background is
    // added.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, dialColor());
    field->setPalette(palette);
  }
  for (QLabel* caption : _fieldCaptions) paint(caption, inter(12, 500), withAlpha(theme.onSurface, 200));
  _fieldCaptions[0]->setText(tr_(QStringLiteral("time_picker_hour")));
  _fieldCaptions[1]->setText(tr_(QStringLiteral("time_picker_minute")));
  paint(_error, inter(12, 500), theme.dark ? QColor::fromRgb(0xFFB4AB) : QColor::fromRgb(0xBA1A1A));
  update();
}

// Copies the state to the widgets and never reads typed text, so it can be called after any change
// of the time or mode.
void AppTimePicker::refresh() {
  _help->setText(_inputMode ? tr_(QStringLiteral("time_picker_enter_time"))
                            : tr_(QStringLiteral("time_picker_select_time")));
  _hourDisplay->setText(twoDigits(_hour));
  _minuteDisplay->setText(twoDigits(_minute));
  const bool hourMode = _dial->mode() == TimePickerDial::Mode::hour;
  // The member is a plain QLabel pointer; the cast holds because buildDisplayRow() creates both
  // boxes as DisplayBox.
  static_cast<DisplayBox*>(_hourDisplay)->setSelected(hourMode);
  static_cast<DisplayBox*>(_minuteDisplay)->setSelected(!hourMode);
  _dial->setTime(_hour, _minute);
  _stack->setCurrentIndex(_inputMode ? 1 : 0);
  _dial->setVisible(!_inputMode);
  // Relies on the mode button's child being the ModeIcon given to it in the constructor.
  static_cast<ModeIcon*>(_modeButton->child())->setKeyboard(!_inputMode);
}

void AppTimePicker::setInputMode(bool input) {
  // Without this return, asking for text mode a second time would overwrite what the user has
  // typed with the stored time.
  if (_inputMode == input) return;
  if (!input) {
    // Back to the dial: take what was typed when it is a time.
    bool hourOk = false;
    bool minuteOk = false;
    const int h = _hourField->text().toInt(&hourOk);
    const int m = _minuteField->text().toInt(&minuteOk);
    // Both fields count or neither does: "9" and "5" become 09:05, while "12" with an empty minute
    // leaves the earlier time unchanged. No error is shown, since the dial then displays the time
    // that applies.
    if (hourOk && minuteOk && h >= 0 && h < 24 && m >= 0 && m < 60) {
      _hour = h;
      _minute = m;
    }
  } else {
    _hourField->setText(twoDigits(_hour));
    _minuteField->setText(twoDigits(_minute));
  }
  _inputMode = input;
  // A message about the typed text no longer applies after a switch in either direction.
  _error->hide();
  refresh();
  if (_inputMode) {
    _hourField->setFocus(Qt::OtherFocusReason);
    // The field already holds its two permitted characters; selecting them lets the first key
    // typed replace them.
    _hourField->selectAll();
  }
}

// Shared by the OK button and Enter. In dial mode the stored pair is used as it is, because the
// dial yields only values in range.
void AppTimePicker::confirm() {
  if (_inputMode) {
    bool hourOk = false;
    bool minuteOk = false;
    const int h = _hourField->text().toInt(&hourOk);
    const int m = _minuteField->text().toInt(&minuteOk);
    // toInt() returns 0 for an empty text, so the flags are what tells an empty field from a typed
    // 0. On failure nothing is emitted: the dialog stays open and the earlier time is kept.
    if (!hourOk || !minuteOk || h < 0 || h > 23 || m < 0 || m > 59) {
      _error->setText(tr_(QStringLiteral("time_picker_invalid_time")));
      _error->show();
      return;
    }
    _hour = h;
    _minute = m;
  }
  emit accepted(QTime(_hour, _minute));
}

void AppTimePicker::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the key keeps it from travelling on to the dialog, which has its own handling of
    // Enter.
    event->accept();
    confirm();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool AppTimePicker::eventFilter(QObject* watched, QEvent* event) {
  // Clicking a digit box chooses which part the dial sets, so the user can return to the hour
  // after the dial has moved on. The event is not consumed; the box still receives it.
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == _hourDisplay) _dial->setMode(TimePickerDial::Mode::hour);
    if (watched == _minuteDisplay) _dial->setMode(TimePickerDial::Mode::minute);
    if (watched == _hourDisplay || watched == _minuteDisplay) refresh();
  }
  return QWidget::eventFilter(watched, event);
}

void AppTimePicker::mousePressEvent(QMouseEvent* event) {
  // An unaccepted press would pass up to the modal dialog, which would take it for a click on the
  // barrier and close on release.
  event->accept();
}

void AppTimePicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(AppTheme::theme().surface);
  painter.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
}

QCoro::Task<std::optional<QTime>> showAppTimePicker(QWidget* parent, QTime initialTime) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("appTimePickerDialog"));
  auto* holder = new QWidget;
  auto* centre = new QGridLayout(holder);
  auto* picker = new AppTimePicker(initialTime, holder);
  // The card keeps its own size in the middle. The holder around it takes no presses, so a click
  // beside the card reaches the dialog as a barrier click and dismisses it.
  centre->addWidget(picker, 0, 0, Qt::AlignCenter);
  // closeWith() stores a QTime, the exact type the cast below asks for.
  QObject::connect(picker, &AppTimePicker::accepted, dialog,
                   [dialog](QTime time) { dialog->closeWith(time); });
  QObject::connect(picker, &AppTimePicker::cancelled, dialog, &QDialog::reject);
  dialog->setContent(holder);

  // The dialog must not be used after this line, since runModalDialog() has already scheduled its
  // deletion. The result is a copy held by this coroutine, so the pointer taken from it stays
  // valid.
  const std::any result = co_await runModalDialog(dialog);
  if (const QTime* time = std::any_cast<QTime>(&result)) co_return *time;
  co_return std::nullopt;
}
