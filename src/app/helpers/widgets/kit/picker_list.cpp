/*
 * Shows picker rows that are held as plain values in a model and painted by a delegate, and fills
 * that model page by page from an asynchronous fetch function. A filter text waits in the
 * debounce, becomes the query and asks for a reset; the reset empties the model, loads page 1 and
 * puts the answer's rows in. When a scroll comes to rest near the end, the next page is fetched
 * and appended. The flag `_loading` stands between these paths: a request that arrives during a
 * load is noted and taken up in afterLoad. The search field, the unit row and the centred pages
 * are building blocks for the dialogs around the list.
 */
#include "helpers/widgets/kit/picker_list.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/dev_log.h"
#include "domain/entities/unit.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/plain_tooltip.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"

// ----- PickerSearchField

namespace {

// The height of the forms' text fields.
constexpr int kSearchFieldHeight = 48;
// The cache key holds the colour with its alpha, so two tints that differ in opacity alone do not
// share an entry.
QIcon searchIcon(const QColor& color) {
  return cachedIcon("picker-search:" + color.name(QColor::HexArgb).toLatin1(), [&] {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    // The handle starts on the rim of the lens: centre 8, radius 5, so the point at 45 degrees
    // lies at 8 + 3.54, about 11.5.
    p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
    return QIcon(pixmap);
  });
}
}  // namespace

PickerSearchField::PickerSearchField(const QString& hint, int spinnerSize, bool clearWhileBusy,
                                     QWidget* parent)
    : QWidget(parent), _clearWhileBusy(clearWhileBusy) {
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  setObjectName(QStringLiteral("pickerSearchField"));
  // A plain QWidget subclass does not paint the background and border of a style sheet without
  // this attribute.
  setAttribute(Qt::WA_StyledBackground);
  // As tall as the forms' other fields; a dialog may give it a height of its own.
  setFixedHeight(kSearchFieldHeight);
  QColor fill = theme.onBackground;
  fill.setAlpha(12);
  QColor border = theme.onBackground;
  border.setAlpha(60);
  setStyleSheet(
      QStringLiteral("#pickerSearchField { background: %1; border: 1px solid %2; border-radius: 8px; }")
          .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(6);
  _edit = new QLineEdit;
  _edit->setObjectName(QStringLiteral("pickerSearchEdit"));
  _edit->setFrame(false);
  // Scoped to the field: a rule without a selector would reach its context menu too, which then has no
  // background of its own and shows black where no compositor draws what lies below.
  _edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  _edit->setPlaceholderText(tr_(hint));
  QColor iconColor = theme.onBackground;
  iconColor.setAlpha(150);
  _edit->addAction(searchIcon(iconColor), QLineEdit::LeadingPosition);
  row->addWidget(_edit, 1);
  _spinner = new BusySpinner(spinnerSize, 2);
  _spinner->setObjectName(QStringLiteral("pickerSearchSpinner"));
  row->addWidget(_spinner);
  _clear = new QToolButton;
  _clear->setObjectName(QStringLiteral("pickerSearchClear"));
  _clear->setText(QStringLiteral("✕"));
  _clear->setAutoRaise(true);
  _clear->setCursor(Qt::PointingHandCursor);
  row->addWidget(_clear);
  connect(_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    updateEnd();
    emit textChanged(text);
  });
  // Clearing by the button reports `cleared` alone. The blocker keeps the edit from sending
  // textChanged as well, which would start a second, debounced filter run. Its scope ends before
  // the signal goes out, so a receiver that changes the edit is heard again.
  connect(_clear, &QToolButton::clicked, this, [this] {
    {
      const QSignalBlocker block(_edit);
      _edit->clear();
    }
    // The blocked signal would have done this; without the call the button would stay visible on
    // an empty field.
    updateEnd();
    emit cleared();
  });
  // The field takes the focus when the dialog opens.
  QTimer::singleShot(0, _edit, [edit = _edit] { edit->setFocus(Qt::OtherFocusReason); });
  // Sets the first state: not busy and no text, so spinner and clear button both start hidden.
  updateEnd();
}

void PickerSearchField::setBusy(bool busy) {
  _busy = busy;
  updateEnd();
}

// The cast relies on the constructor having installed a QHBoxLayout. The widget lands behind the
// clear button and becomes a child of the field; a second call adds another one after it.
void PickerSearchField::setTrailing(QWidget* trailing) {
  static_cast<QHBoxLayout*>(layout())->addWidget(trailing);
}

void PickerSearchField::updateEnd() {
  _spinner->setVisible(_busy);
  // With text "ab" and a running load the button shows if `_clearWhileBusy` is set, else it
  // returns once the load has ended. An empty field hides it in both cases.
  _clear->setVisible(!_edit->text().isEmpty() && (_clearWhileBusy || !_busy));
}

FormModalTemplate* pickerDialogFrame(QWidget* body, const QString& title, double minHeight) {
  FormModalOptions frame;
  frame.title = title;
  frame.width = 440;
  frame.maxWidth = 600;
  frame.minHeight = minHeight;
  return new FormModalTemplate(body, frame);
}

// Gives, for example, "м (метр) · <label>: 2" for a precision of 2. The subtitle has to stay on
// one line, since a line break would make PickerListDelegate::rowHeight pick the three-line
// height.
PickerRow unitPickerRow(const Unit& unit) {
  QString subtitle = shownOneLine(unit.units.base.name);
  if (!unit.units.base.fullName.isEmpty())
    subtitle += QStringLiteral(" (") + shownOneLine(unit.units.base.fullName) + u')';
  subtitle += QStringLiteral(" · ") + tr_(QStringLiteral("admin_unit_precision")) + QStringLiteral(": ") +
              QString::number(unit.units.precision);
  PickerRow row;
  row.title = unit.name;
  row.subtitle = subtitle;
  row.icon = PickerIcon::unit;
  // The row holds its own copy of the unit, to be read back with std::any_cast<Unit>.
  row.item = unit;
  return row;
}

// ----- Debounce

Debounce::Debounce(int delayMs) : _timer(new QTimer) {
  _timer->setSingleShot(true);
  _timer->setInterval(delayMs);
  // The timer is also the context object of the connection, so deleting it ends the connection.
  QObject::connect(_timer, &QTimer::timeout, _timer, [this] {
    // The action may replace or cancel the debounce itself: run a copy.
    auto action = std::move(_action);
    // A moved-from std::function has an unspecified content, so it is emptied by hand. This must
    // come before the call, or it would wipe an action that the running one has just scheduled.
    _action = nullptr;
    if (action) action();
  });
}

// The timer has no parent and is owned here. An action still waiting is dropped without being run.
Debounce::~Debounce() {
  delete _timer;
}

void Debounce::run(std::function<void()> action) {
  _action = std::move(action);
  // Starting a running timer begins its interval anew: with 400 ms, runs at 0 and at 300 lead to
  // one action, the second, at 700.
  _timer->start();
}

void Debounce::cancel() {
  _timer->stop();
  // Also releases whatever the action had captured, instead of keeping it until the next run.
  _action = nullptr;
}

// Already false while the action runs, since a single-shot timer stops before it emits timeout.
bool Debounce::isPending() const {
  return _timer->isActive();
}

// ----- ScrollEndWatcher

ScrollEndWatcher::ScrollEndWatcher(QAbstractScrollArea* area) : QObject(area) {
  _quiet.setSingleShot(true);
  _quiet.setInterval(kQuietMs);
  connect(&_quiet, &QTimer::timeout, this, &ScrollEndWatcher::scrollEnded);
  // Reacts to the value, not to the mouse, so moves made by code count as scrolling too. Changes
  // at 0, 60 and 120 ms give three `scrolled` and one `scrollEnded`, at 220.
  connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    emit scrolled();
    _quiet.start();
  });
}

// ----- PickerListModel

int PickerListModel::rowCount(const QModelIndex& parent) const {
  // Rows of a flat list have no children; the model contract expects 0 for a valid parent.
  if (parent.isValid()) return 0;
  return int(_rows.size()) + (_showsMore ? 1 : 0);
}

QVariant PickerListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  // Has to come before the access to `_rows`: the index of the "more" row equals the list's size
  // and would be out of range there.
  if (isMoreRow(index)) return role == MoreRole ? QVariant(true) : QVariant();
  const PickerRow& row = _rows.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return row.title;
    case Qt::ToolTipRole:
      return row.subtitle.isEmpty() ? QVariant() : QVariant(plainToolTip(row.subtitle));
    case MoreRole:
      return false;
    default:
      return {};
  }
}

// No row is selectable. The "more" row is sorted out first, because it has no entry in `_rows`.
Qt::ItemFlags PickerListModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || isMoreRow(index)) return Qt::NoItemFlags;
  return _rows.at(index.row()).enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Leaves the "more" row as it is; loadPage takes it away before and decides on it again
// afterwards.
void PickerListModel::setRows(QList<PickerRow> rows) {
  beginResetModel();
  _rows = std::move(rows);
  endResetModel();
}

void PickerListModel::appendRows(const QList<PickerRow>& rows) {
  // An empty insertion would announce a range whose last row lies before its first.
  if (rows.isEmpty()) return;
  const int first = int(_rows.size());
  // Both ends are inclusive: 20 rows added to 20 are announced as 20 to 39. A "more" row, if
  // shown, moves down behind them.
  beginInsertRows({}, first, first + int(rows.size()) - 1);
  _rows += rows;
  endInsertRows();
}

void PickerListModel::setShowsMore(bool shows) {
  // Announcing a row that neither comes nor goes would put the views out of step with rowCount.
  if (shows == _showsMore) return;
  const int at = int(_rows.size());
  if (shows) {
    beginInsertRows({}, at, at);
    // The flag changes between begin and end, so that rowCount gives the old number before the
    // announcement and the new one after it. The same holds for the removal.
    _showsMore = true;
    endInsertRows();
  } else {
    beginRemoveRows({}, at, at);
    _showsMore = false;
    endRemoveRows();
  }
}

// ----- PickerListDelegate

namespace {
// Returns a pointer into the model's own list, valid until the rows change. Null stands for the
// "more" row, but also for a foreign model: with a proxy in between the cast fails, and every row
// would be measured and painted as a spinner.
const PickerRow* rowAt(const QModelIndex& index) {
  auto* model = qobject_cast<const PickerListModel*>(index.model());
  if (!model || model->isMoreRow(index) || index.row() >= model->rows().size()) return nullptr;
  return &model->rows().at(index.row());
}

void paintIcon(QPainter* p, PickerIcon icon, const QRectF& box, const QColor& color) {
  p->save();
  p->setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p->setBrush(Qt::NoBrush);
  switch (icon) {
    case PickerIcon::organisation: {
      // A building: a block with rows of windows.
      const QRectF body = box.adjusted(4, 2, -4, -1);
      p->drawRect(body);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
          // In the 24 px box the body is 16 wide, so the columns lie at 5.3 and 10.7 and the rows
          // at 4, 9 and 14 from its top. The round cap of the pen turns each point into a dot.
          p->drawPoint(QPointF(body.left() + body.width() * (c + 1) / 3, body.top() + 4 + r * 5));
        }
      }
      break;
    }
    case PickerIcon::product: {
      // A box with its lid.
      const QRectF body = box.adjusted(3, 6, -3, -2);
      p->drawRect(body);
      p->drawLine(QPointF(body.left(), body.top() + 5), QPointF(body.right(), body.top() + 5));
      p->drawLine(QPointF(body.center().x(), body.top()), QPointF(body.center().x(), body.top() + 5));
      break;
    }
    case PickerIcon::unit: {
      // A ruler.
      const QRectF body = box.adjusted(2, 8, -2, -8);
      p->drawRect(body);
      for (int i = 1; i < 5; ++i) {
        const qreal x = body.left() + body.width() * i / 5;
        // The body is 20 wide in a 24 px box: ticks at 4, 8, 12 and 16, with lengths 4, 6, 4 and
        // 6.
        p->drawLine(QPointF(x, body.top()), QPointF(x, body.top() + (i % 2 ? 4 : 6)));
      }
      break;
    }
    case PickerIcon::none:
      break;
  }
  p->restore();
}

void paintMarker(QPainter* p, const QRectF& box, const QColor& color) {
  // A map pin: a circle over a point.
  p->save();
  p->setPen(Qt::NoPen);
  p->setBrush(color);
  QPainterPath pin;
  // For the 14 px box used below the circle is 10 across, the sides start at x 3 and 11 at half
  // height, and the tip is at (7, 14).
  pin.addEllipse(QRectF(box.left() + 2, box.top(), box.width() - 4, box.width() - 4));
  pin.moveTo(box.left() + 3, box.top() + box.width() / 2);
  pin.lineTo(box.center().x(), box.bottom());
  pin.lineTo(box.right() - 3, box.top() + box.width() / 2);
  p->drawPath(pin);
  p->restore();
}
}  // namespace

// The heights are fixed and do not follow the font. A mark takes the tallest row even without a
// subtitle, and more than two subtitle lines do not make the row any taller.
int PickerListDelegate::rowHeight(const PickerRow& row) {
  const bool twoSubtitleLines = row.subtitle.contains(QLatin1Char('\n'));
  if (twoSubtitleLines || row.mark) return kThreeLine;
  return row.subtitle.isEmpty() ? kOneLine : kTwoLine;
}

QSize PickerListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const PickerRow* row = rowAt(index);
  return QSize(option.rect.width(), row ? rowHeight(*row) : kMoreRow);
}

// Paints from back to front: hover, icon, then the texts as one block. The block is measured
// before anything is written, because its height decides where the title starts.
void PickerListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  const QColor accentBlue = AppTheme::primaryColor();
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // One pixel less above and below leaves a gap of 2 px between the hover areas of neighbouring
  // rows.
  const QRectF rect = QRectF(option.rect).adjusted(0, 1, 0, -1);
  const PickerRow* row = rowAt(index);
  if (!row) {
    // The "more" row: a 24 px spinner in its middle.
    const QRectF arc(rect.center().x() - 12, rect.center().y() - 12, 24, 24);
    p->setPen(QPen(accentBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise. The minus makes a growing
    // angle turn clockwise, and 270 degrees leave a quarter open.
    p->drawArc(arc.adjusted(1, 1, -1, -1), -_angle * 16, 270 * 16);
    p->restore();
    return;
  }
  // Applies to everything drawn from here on, icon and mark included, until the restore at the
  // end.
  if (!row->enabled) p->setOpacity(0.55);
  if (row->enabled && (option.state & QStyle::State_MouseOver)) {
    QColor hover = accentBlue;
    hover.setAlphaF(0.10);
    p->setPen(Qt::NoPen);
    p->setBrush(hover);
    p->drawRoundedRect(rect, 8, 8);
  }
  const QColor accent = row->accent.isValid() ? row->accent : accentBlue;
  qreal x = rect.left() + 16;
  if (row->icon != PickerIcon::none) {
    paintIcon(p, row->icon, QRectF(x, rect.center().y() - 12, 24, 24), accent);
    x += 24 + 16;
  }
  // A 400 px row with an icon starts its text at 16 + 24 + 16 = 56 and has 328 left for it;
  // without an icon it starts at 16.
  const qreal width = rect.right() - 16 - x;

  QFont titleFont = option.font;
  titleFont.setPixelSize(15);
  titleFont.setWeight(QFont::DemiBold);
  QFont smallFont = option.font;
  smallFont.setPixelSize(13);
  const QFontMetricsF titleMetrics(titleFont);
  const QFontMetricsF smallMetrics(smallFont);
  // The subtitle's lines as far as a row holds them (a bank account's three): a subtitle of thousands
  // of lines painted every one of them, elided, at every paint of the row.
  constexpr qsizetype kMaxSubtitleLines = 3;
  QStringList lines;
  // Tokenizing an empty string yields one empty line, which would push the title up from the
  // middle.
  if (!row->subtitle.isEmpty()) {
    // The tokenizer cuts lazily, so the text after the last line taken is not split at all.
    for (QStringView line : QStringView(row->subtitle).tokenize(u'\n')) {
      if (lines.size() == kMaxSubtitleLines) break;
      lines.append(line.toString());
    }
  }
  // With a title line of 18 and small lines of 16, two subtitle lines give 50; a mark adds 4 + 16,
  // and the block of 70 starts 35 above the middle.
  qreal height = titleMetrics.height() + lines.size() * smallMetrics.height();
  if (row->mark) height += 4 + std::max<qreal>(14, smallMetrics.height());
  qreal y = rect.center().y() - height / 2;

  p->setFont(titleFont);
  p->setPen(theme.onBackground);
  p->drawText(QRectF(x, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
              elidedToWidth(titleMetrics, row->title, width));
  y += titleMetrics.height();
  p->setFont(smallFont);
  QColor muted = theme.onBackground;
  muted.setAlpha(170);
  p->setPen(muted);
  for (const QString& line : lines) {
    p->drawText(QRectF(x, y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                elidedToWidth(smallMetrics, line, width));
    y += smallMetrics.height();
  }
  if (row->mark) {
    y += 4;
    // Must match the mark's share of `height` above, or the block would no longer be centred. At
    // least 14, so that the marker fits.
    const qreal lineHeight = std::max<qreal>(14, smallMetrics.height());
    paintMarker(p, QRectF(x, y + (lineHeight - 14) / 2, 14, 14), accent);
    QFont markFont = smallFont;
    markFont.setWeight(QFont::DemiBold);
    p->setFont(markFont);
    p->setPen(accent);
    // 18 is the marker's 14 plus a gap of 4, taken off the width as well.
    p->drawText(QRectF(x + 18, y, width - 18, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                elidedToWidth(QFontMetricsF(markFont), *row->mark, width - 18));
  }
  p->restore();
}

// ----- shared parts of the lists

void setUpDelegateListView(QListView* view) {
  view->setFrameShape(QFrame::NoFrame);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click on a row leaves the keyboard focus, and so the caret, in the search field.
  view->setFocusPolicy(Qt::NoFocus);
  view->viewport()->setAutoFillBackground(false);
  view->setAutoFillBackground(false);
}

// Returns the spinner, not the page. The layout makes the page the spinner's parent, and
// PagedPickerList::updateArea finds the page through it, so no further widget may come between the
// two.
BusySpinner* addCentredSpinnerPage(QStackedWidget* area, int diameter, qreal strokeWidth,
                                   const QString& name) {
  auto* page = new QWidget;
  auto* centre = new QVBoxLayout(page);
  auto* spinner = new BusySpinner(diameter, strokeWidth);
  spinner->setObjectName(name);
  centre->addWidget(spinner, 0, Qt::AlignCenter);
  area->addWidget(page);
  return spinner;
}

// Here the text itself is the page, so the result can be handed straight to setCurrentWidget.
MyText* addCentredMutedText(QStackedWidget* area, const QString& key, const QString& name) {
  MyTextOptions o;
  o.textAlign = Qt::AlignCenter;
  o.xMuted = true;
  auto* text = new MyText(key, MyTextType::bodyMedium, o);
  text->setObjectName(name);
  area->addWidget(text);
  return text;
}

// ----- PickerListView

PickerListView::PickerListView(QWidget* parent)
    : QListView(parent), _model(new PickerListModel(this)), _delegate(new PickerListDelegate(this)) {
  setModel(_model);
  setItemDelegate(_delegate);
  setMouseTracking(true);
  setUpDelegateListView(this);
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
    // The "more" row is ruled out before `rows().at`, where its index would be out of range.
    if (!index.isValid() || _model->isMoreRow(index)) return;
    if (!_model->rows().at(index.row()).enabled) return;
    emit rowActivated(index.row());
  });
  // The spinner of the "more" row turns while that row exists.
  _spin.setInterval(40);
  connect(&_spin, &QTimer::timeout, this, [this] {
    static int angle = 0;
    // For one turning view, 12 degrees every 40 ms make a full turn in 30 ticks, 1.2 seconds.
    angle = (angle + 12) % 360;
    _delegate->setSpinnerAngle(angle);
    // Repaints the one row instead of the whole viewport at each tick.
    if (_model->showsMore()) viewport()->update(visualRect(_model->index(_model->rowCount() - 1)));
  });
  // The model sends these signals after its flag has changed, so showsMore already tells the new
  // state.
  auto follow = [this] { _model->showsMore() ? _spin.start() : _spin.stop(); };
  connect(_model, &QAbstractItemModel::rowsInserted, this, follow);
  connect(_model, &QAbstractItemModel::rowsRemoved, this, follow);
  connect(_model, &QAbstractItemModel::modelReset, this, follow);
}

// ----- PagedPickerList

PagedPickerList::PagedPickerList(PickerPageFetch fetch, QWidget* parent)
    : QWidget(parent), _fetch(std::move(fetch)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _area = new QStackedWidget(this);
  layout->addWidget(_area);

  _spinner = addCentredSpinnerPage(_area, 36, 4, QStringLiteral("pickerFirstLoadSpinner"));

  _view = new PickerListView;
  _view->setObjectName(QStringLiteral("pickerList"));
  _area->addWidget(_view);

  _noData = addCentredMutedText(_area, QStringLiteral("no_data"), QStringLiteral("pickerNoData"));

  connect(_view, &PickerListView::rowActivated, this, &PagedPickerList::rowActivated);
  auto* watcher = new ScrollEndWatcher(_view);
  connect(watcher, &ScrollEndWatcher::scrolled, this, &PagedPickerList::updateLastVisible);
  connect(watcher, &ScrollEndWatcher::scrollEnded, this, &PagedPickerList::onScrollEnded);
  // Nothing is loaded yet, so this brings up the spinner page even before start is called.
  updateArea();
}

PagedPickerList::~PagedPickerList() = default;

void PagedPickerList::start() {
  if (_started) return;
  _started = true;
  // Waiting a turn lets the caller connect to stateChanged first. A stop in the meantime is seen
  // by the check inside.
  QTimer::singleShot(0, this, [this] {
    if (!_stopped) requestReset(_query);
  });
}

// Until the quiet time is over `_query` keeps its old value, so a reload in between still uses
// that. Text of spaces alone is trimmed to an empty query, which means no filter.
void PagedPickerList::setFilter(const QString& text) {
  _debounce.run([this, text] {
    _query = text.trimmed();
    requestReset(_query);
  });
}

void PagedPickerList::clearFilter() {
  // A text still waiting would otherwise fire within 400 ms and bring the old filter back.
  _debounce.cancel();
  _query.clear();
  requestReset(_query);
}

void PagedPickerList::reload() {
  requestReset(_query);
}

// Final: `_stopped` is not set back, and later calls of start, setFilter or reload load nothing.
void PagedPickerList::stop() {
  _stopped = true;
  _debounce.cancel();
  _pendingReset.reset();
}

// Common entry of all reloads from outside. The slot holds one query: if "ab" and then "abc"
// arrive while "a" loads, "abc" alone is loaded next.
void PagedPickerList::requestReset(const QString& query) {
  if (_stopped) return;
  if (_loading) {
    _pendingReset = query;
    return;
  }
  // The returned task can be dropped, as a QCoro task starts at once and runs on without its
  // handle.
  loadPage(1, query, true);
}

// The search text is taken by value because the coroutine outlives the caller's string once it is
// suspended.
QCoro::Task<> PagedPickerList::loadPage(int page, QString search, bool reset) {
  if (_loading) co_return;
  // The widget may be deleted during the await. This guard is a local of the coroutine and is
  // asked before any member is touched.
  QPointer<PagedPickerList> self(this);
  _loading = true;
  if (reset) {
    _view->pickerModel()->setShowsMore(false);
    _view->pickerModel()->setRows({});
    _view->scrollToTop();
  }
  updateArea();
  emit stateChanged();

  std::optional<QString> filter;
  if (!search.isEmpty()) filter = search;
  std::optional<PickerPage> answer;
  try {
    // A copy in the coroutine's frame: if the widget goes during the await, `_fetch` goes with it,
    // while a fetch written as a coroutine lambda still needs its captures.
    auto fetch = _fetch;
    answer = co_await fetch(page, kPageSize, filter);
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << "picker page load failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "picker page load failed";
  }
  if (!self) co_return;
  _loading = false;
  // Set after a failure too, so that the spinner page gives way.
  _loaded = true;
  if (_stopped) co_return;
  // When a further page fails, neither branch runs: page, totals and the "more" row stay, and the
  // next scroll end near the bottom asks for the same page again.
  if (answer) {
    PickerListModel* model = _view->pickerModel();
    // Taken away before the rows change and put back below according to the new totals.
    model->setShowsMore(false);
    if (reset) {
      model->setRows(answer->rows);
    } else {
      model->appendRows(answer->rows);
    }
    // The page number comes from the answer, and the next request counts on from it.
    _page = int(answer->page);
    _totalPages = answer->totalPages;
    _total = answer->total;
    // Page 1 of 3 shows the row, page 3 of 3 does not, and neither does an empty answer with 0
    // pages.
    model->setShowsMore(_page < _totalPages);
  } else if (reset) {
    // A failed reload leaves nothing loaded: the list says so instead of showing an empty list.
    _page = 1;
    // Equal to `_page`, so onScrollEnded does not ask for a page 2 of a list that failed to load.
    _totalPages = 1;
    _total = 0;
  }
  afterLoad();
}

void PagedPickerList::afterLoad() {
  updateArea();
  emit stateChanged();
  // The view lays out new rows later, so the scroll position and visible height are read a turn
  // after the change.
  QTimer::singleShot(0, this, [this] {
    updateLastVisible();
    emit stateChanged();
  });
  // A waiting reset wins over a waiting next page, which would belong to rows about to be dropped.
  // `_loading` is already false here, otherwise loadPage would return at once.
  if (_pendingReset) {
    const QString query = *_pendingReset;
    _pendingReset.reset();
    _pendingMore = false;
    loadPage(1, query, true);
    return;
  }
  // A scroll that ended during the load asks again once the rows are in.
  if (std::exchange(_pendingMore, false)) QTimer::singleShot(0, this, [this] { onScrollEnded(); });
}

void PagedPickerList::updateLastVisible() {
  int last = 0;
  const int count = int(rows().size());
  if (_view->isVisible() && count > 0) {
    // At offset 100 with a viewport of 360 the lower edge is at 460, and 460 / 72 gives row 6. The
    // clamp keeps at least 1 and at most the loaded rows; a hidden or empty list counts 0.
    const int bottom = _view->verticalScrollBar()->value() + _view->viewport()->height();
    last = std::clamp(bottom / kCounterRowExtent, 1, count);
  }
  // Keeps stateChanged from going out at every pixel of a scroll.
  if (last == _lastVisible) return;
  _lastVisible = last;
  emit stateChanged();
}

void PagedPickerList::onScrollEnded() {
  updateLastVisible();
  const QScrollBar* bar = _view->verticalScrollBar();
  // With a maximum of 1200 and a value of 1120, 80 px are left, below the 100 that trigger the
  // next page. A list too short to scroll has 0 left.
  const int left = std::max(0, bar->maximum() - bar->value());
  if (left >= kLoadMoreDistance || _page >= _totalPages || _stopped) return;
  if (_loading) {
    _pendingMore = true;
    return;
  }
  // `_query` changes together with a reset request, and none is open at this point, so the new
  // page fits the rows shown.
  loadPage(_page + 1, _query, false);
}

void PagedPickerList::updateArea() {
  QWidget* page = _spinner->parentWidget();
  // `_loaded` stays true during a reload and `_total` keeps its old value until the answer, so the
  // spinner page does not return: the emptied list, or the "no data" text, stays in place
  // meanwhile.
  if (_loaded) page = _total != 0 ? static_cast<QWidget*>(_view) : static_cast<QWidget*>(_noData);
  _area->setCurrentWidget(page);
}
