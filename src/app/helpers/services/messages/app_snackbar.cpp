#include "helpers/services/messages/app_snackbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

#include "helpers/services/localizations/translator.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"

namespace {
// The title is one value; the texts shown together, one a line, each within kShownMessageBound, are
// held all of them within the bound of a text of its own.

// Service texts are shown as they are, bounded as their kind: markup in them is never interpreted.
QLabel* makeLabel(const QString& text, ShownTextKind kind, const QString& objectName, qreal pointSize,
                  QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setTextFormat(Qt::PlainText);
  setShownText(label, text, kind);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(pointSize);
  font.setWeight(weight);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}
// The close control: a white cross in the corner. Its tooltip is read in the language of the moment.
class SnackbarCloseButton : public QAbstractButton {
 public:
  explicit SnackbarCloseButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("appSnackbarClose"));
    setFixedSize(20, 20);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tr_(QStringLiteral("close")));
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::LanguageChange)
      setToolTip(tr_(QStringLiteral("close")));
    return QAbstractButton::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(255, 255, 255, underMouse() ? 255 : 190), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF cross = QRectF(rect()).adjusted(5, 5, -5, -5);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
  }
};

// Whether the widget is a snackbar or inside one: the snackbars of a column keep clear of the
// dialog's parts, not of each other.
bool insideMessage(const QWidget* widget, const QWidget* window) {
  for (const QWidget* w = widget; w && w != window; w = w->parentWidget())
    if (qobject_cast<const AppSnackbar*>(w)) return true;
  return false;
}

// Where a visible part of the window stands, in the window's coordinates.
QRect placeIn(const QWidget* window, const QWidget* part) {
  return {part->mapTo(window, QPoint(0, 0)), part->size()};
}

// The visible parts of a dialog that a message keeps clear of (its title bars).
QList<QRect> keptClearParts(QWidget* window) {
  QList<QRect> parts;
  for (const QWidget* part : window->findChildren<QWidget*>()) {
    if (keptClearOfMessages(part) && part->isVisibleTo(window) && !insideMessage(part, window))
      parts.append(placeIn(window, part));
  }
  return parts;
}

// What a message at `rect` in a dialog would cover: the title bars first (each counts for more than
// every button together), then the visible buttons.
int coverCost(QWidget* window, const QList<QRect>& keptClear, const QRect& rect) {
  constexpr int kTitleBarCost = 1000;
  int cost = 0;
  for (const QRect& part : keptClear)
    if (part.intersects(rect)) cost += kTitleBarCost;
  for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(window) || insideMessage(button, window)) continue;
    if (placeIn(window, button).intersects(rect)) ++cost;
  }
  return cost;
}

// Whether `dialog` lies over `window`, directly or over dialogs that lie over it.
bool liesOver(const QWidget* dialog, const QWidget* window) {
  for (const QWidget* under = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr; under;
       under = under->parentWidget() ? under->parentWidget()->window() : nullptr) {
    if (under == window) return true;
  }
  return false;
}
}  // namespace

AppSnackbar::AppSnackbar(AppMessageStatus status, const QString& title, const QString& text, QWidget* window,
                         int displayMsec)
    : QFrame(window), _status(status), _window(window) {
  static quint64 arrivals = 0;
  _order = ++arrivals;
  setObjectName(QStringLiteral("appSnackbar"));
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 8, 12);
  row->setSpacing(8);
  _column = new QVBoxLayout;
  _column->setSpacing(4);
  row->addLayout(_column, 1);
  _close = new SnackbarCloseButton(this);
  connect(_close, &QAbstractButton::clicked, this, &AppSnackbar::dismiss);
  row->addWidget(_close, 0, Qt::AlignTop);
  if (!title.isEmpty()) {
    _title = makeLabel(title, ShownTextKind::value, QStringLiteral("appSnackbarTitle"), 16, QFont::ExtraBold,
                       this);
    _column->addWidget(_title);
  }
  _displayMsec = displayMsec;
  const QString line = shownOutsideText(text, kShownMessageBound);
  _shown.append({line, QDeadlineTimer(displayMsecFor(status, line, displayMsec), Qt::PreciseTimer)});
  _text = makeLabel(texts().join(u'\n'), ShownTextKind::text, QStringLiteral("appSnackbarText"), 14,
                    QFont::Light, this);
  _column->addWidget(_text);

  _timer = new QTimer(this);
  _timer->setSingleShot(true);
  // A coarse timer may fire up to 5 % early; the message stays its full time.
  _timer->setTimerType(Qt::PreciseTimer);
  connect(_timer, &QTimer::timeout, this, &AppSnackbar::expire);
  arm();

  if (window) window->installEventFilter(this);
  place();
  raise();
  show();
}

QStringList AppSnackbar::texts() const {
  QStringList texts;
  for (const Shown& shown : _shown) texts.append(shown.text);
  return texts;
}

int AppSnackbar::displayMsecFor(AppMessageStatus status, const QString& text, int displayMsec) {
  if (status != AppMessageStatus::error) return displayMsec;
  const qint64 reading = qint64(text.size()) * kReadingMsecPerChar;
  return int(std::min<qint64>(displayMsec + reading, std::max(displayMsec, kMaxErrorMsec)));
}

void AppSnackbar::add(const QString& text) {
  const QString line = shownOutsideText(text, kShownMessageBound);
  const QDeadlineTimer until(displayMsecFor(_status, line, _displayMsec), Qt::PreciseTimer);
  const auto known =
      std::find_if(_shown.begin(), _shown.end(), [&](const Shown& s) { return s.text == line; });
  if (known != _shown.end()) {
    known->until = until;
  } else {
    _shown.append({line, until});
    // Over the limit the oldest text goes, never the one just come.
    while (_shown.size() > kMaxTexts) _shown.removeFirst();
  }
  refresh();
}

void AppSnackbar::refresh() {
  setShownText(_text, texts().join(u'\n'), ShownTextKind::text);
  layout()->activate();
  arm();
  place();
  raise();
  update();
}

void AppSnackbar::arm() {
  if (_held || _shown.isEmpty()) return;
  qint64 next = std::numeric_limits<qint64>::max();
  for (const Shown& shown : _shown) next = std::min(next, shown.until.remainingTime());
  _timer->start(int(std::max<qint64>(0, next)));
}

void AppSnackbar::hold() {
  if (_held) return;
  _held = true;
  _heldFor.start();
  _timer->stop();
}

void AppSnackbar::release() {
  if (!_held) return;
  _held = false;
  // The texts lost no time while they were read.
  const qint64 held = _heldFor.elapsed();
  for (Shown& shown : _shown) shown.until += held;
  arm();
}

void AppSnackbar::enterEvent(QEnterEvent* event) {
  hold();
  QFrame::enterEvent(event);
}

void AppSnackbar::leaveEvent(QEvent* event) {
  release();
  QFrame::leaveEvent(event);
}

void AppSnackbar::expire() {
  if (_shown.isEmpty()) {
    dismiss();
    return;
  }
  auto first = std::min_element(_shown.begin(), _shown.end(), [](const Shown& a, const Shown& b) {
    return a.until.remainingTime() < b.until.remainingTime();
  });
  _shown.erase(first);
  _shown.removeIf([](const Shown& shown) { return shown.until.hasExpired(); });
  if (_shown.isEmpty()) {
    dismiss();
    return;
  }
  refresh();
}

QColor AppSnackbar::backgroundFor(AppMessageStatus status) {
  QColor color;
  switch (status) {
    case AppMessageStatus::error:
      color = QColor(0xD3, 0x2F, 0x2F);
      color.setAlphaF(0.92f);
      break;
    case AppMessageStatus::info:
      color = QColor(0x38, 0x8E, 0x3C);
      color.setAlphaF(0.92f);
      break;
    case AppMessageStatus::warn:
      color = QColor(0xFF, 0x8F, 0x00);
      color.setAlphaF(0.95f);
      break;
  }
  return color;
}

void AppSnackbar::dismiss() {
  _timer->stop();
  const bool placed = !_dismissed;
  _dismissed = true;
  hide();
  deleteLater();
  // The others of its column close up.
  if (placed && _window) placeColumn(_window);
}

QList<AppSnackbar*> AppSnackbar::shownOn(const QWidget* window) {
  QList<AppSnackbar*> shown;
  if (!window) return shown;
  for (AppSnackbar* snackbar : window->findChildren<AppSnackbar*>(Qt::FindDirectChildrenOnly))
    if (!snackbar->_dismissed) shown.append(snackbar);
  std::sort(shown.begin(), shown.end(),
            [](const AppSnackbar* a, const AppSnackbar* b) { return a->_order < b->_order; });
  return shown;
}

bool AppSnackbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window) {
    if (event->type() == QEvent::Resize) {
      place();
      // The window lays out its own widgets after this filter; where its buttons went is known a turn
      // later.
      QTimer::singleShot(0, this, [this] { place(); });
    }
    // A dialog that closes while its message shows hands the message to the window under it: the
    // message outlives the dialog, as "saved" after a form closes.
    // The move waits a turn: a dialog hidden because it is being destroyed (with its window) takes the
    // message with it, and the move is dropped with the message.
    if (event->type() == QEvent::Hide && _window->parentWidget()) {
      const QPointer<QWidget> dialog = _window;
      const QPointer<QWidget> under = _window->parentWidget()->window();
      QTimer::singleShot(0, this, [this, dialog, under] {
        if (dialog && dialog == _window && !dialog->isVisible() && under) moveTo(under);
      });
      return false;
    }
    // A widget put on the window later (a new screen) would otherwise cover the message.
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child() != this) raise();
    // A dialog opened over the window would show the message dimmed under its barrier, and under its
    // card; the dialog is known as the modal one once it shows.
    if (event->type() == QEvent::WindowBlocked) QTimer::singleShot(0, this, [this] { followDialogOpened(); });
  }
  return QFrame::eventFilter(watched, event);
}

void AppSnackbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(backgroundColor());
  painter.drawRoundedRect(rect(), 4, 4);
}

// Taking the press makes the release come here too.
void AppSnackbar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QFrame::mousePressEvent(event);
}

void AppSnackbar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    dismiss();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void AppSnackbar::moveTo(QWidget* window) {
  const QPointer<QWidget> left = _window;
  if (_window) _window->removeEventFilter(this);
  _window = window;
  if (!window) {
    dismiss();
    return;
  }
  setParent(window);
  window->installEventFilter(this);
  if (left && left != window) placeColumn(left);
  place();
  raise();
  show();
}

void AppSnackbar::followDialogOpened() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!_window || !modal || modal == _window || !modal->isVisible() || !qobject_cast<AppModalDialog*>(modal))
    return;
  if (liesOver(modal, _window)) moveTo(modal);
}

void AppSnackbar::place() {
  if (_window) placeColumn(_window);
}

int AppSnackbar::heightAt(int width) const {
  return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
}

void AppSnackbar::placeColumn(QWidget* window) {
  const QList<AppSnackbar*> column = shownOn(window);
  if (column.isEmpty()) return;
  const auto heightAt = [&column](int width) {
    int height = kGap * int(column.size() - 1);
    for (const AppSnackbar* snackbar : column) height += snackbar->heightAt(width);
    return height;
  };
  const int width = qMax(0, window->width() - 2 * kMargin);
  const int height = heightAt(width);
  const QRect bottom(kMargin, window->height() - kMargin - height, width, height);
  QRect best = bottom;
  if (qobject_cast<AppModalDialog*>(window)) {
    // In a dialog the messages never cover the title bar (what the dialog is, and its close button)
    // while they have another place, and keep off the buttons the user is about to press: at the bottom
    // when the buttons leave room there, else at the top, else at the bottom beside the dialog's card
    // where the window leaves room on its right or left, else just under the title bars, else where
    // they cover least.
    const QList<QRect> keptClear = keptClearParts(window);
    QList<QRect> places{bottom, QRect(kMargin, kMargin, width, height)};
    if (!keptClear.isEmpty()) {
      // The title bars span their cards.
      int cardLeft = window->width();
      int cardRight = 0;
      int underTitle = 0;
      for (const QRect& part : keptClear) {
        cardLeft = std::min(cardLeft, part.left());
        cardRight = std::max(cardRight, part.right() + 1);
        underTitle = std::max(underTitle, part.bottom() + 1 + kMargin / 2);
      }
      const int rightWidth = window->width() - cardRight - 2 * kMargin;
      const int leftWidth = cardLeft - 2 * kMargin;
      for (const auto& [x, sideWidth] :
           {std::pair(cardRight + kMargin, rightWidth), std::pair(kMargin, leftWidth)}) {
        if (sideWidth < kMinSideWidth) continue;
        const int sideHeight = heightAt(sideWidth);
        places.append({x, window->height() - kMargin - sideHeight, sideWidth, sideHeight});
      }
      if (underTitle + height <= window->height()) places.append({kMargin, underTitle, width, height});
    }
    int bestCost = std::numeric_limits<int>::max();
    for (const QRect& place : places) {
      const int cost = coverCost(window, keptClear, place);
      if (cost < bestCost) {
        best = place;
        bestCost = cost;
      }
      if (cost == 0) break;
    }
  }
  int top = best.top();
  for (AppSnackbar* snackbar : column) {
    const int own = snackbar->heightAt(best.width());
    snackbar->setGeometry(best.left(), top, best.width(), own);
    top += own + kGap;
  }
}
