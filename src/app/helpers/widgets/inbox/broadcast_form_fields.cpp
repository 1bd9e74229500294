/*
 * Builds the input widgets of a broadcast form: drop-down selects, markdown previews, tick boxes
 * and text lines. Text lives in MarkdownTextController objects passed in by the caller; the
 * widgets write user edits to them and redraw on their changed signal, so a form reads its values
 * from the controllers. A select draws its menu as two extra children of the top-level window,
 * which the field itself must take down again. Tick boxes report through callbacks that run on
 * user actions, while the setters change the display without calling back.
 */
#include "helpers/widgets/inbox/broadcast_form_fields.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/broadcast_labels.h"
#include "helpers/widgets/inbox/broadcast_dialog_services.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/markdown/markdown_editor_dialog.h"
#include "helpers/widgets/markdown/markdown_text_input.h"

namespace {

// SVG path fragments without colour or size: strokeIconPixmap gets both from each caller, so one
// glyph serves any theme.
const QByteArray kChevronGlyph = "<path d='M6 9l6 6 6-6'/>";
const QByteArray kCheckGlyph = "<path d='M5 12l5 5L20 7'/>";
const QByteArray kPencilGlyph = "<path d='M4 20h4L19 9l-4-4L4 16v4z'/><path d='M13.5 6.5l4 4'/>";

// kMenuRow is used both by the delegate's size hint and by broadcastSelectMenuRect. The two must
// agree, or the panel would be too short or too tall for its rows. kMenuGap is the space above the
// first row and below the last; kEdge is the margin kept to the window's border.
constexpr int kMenuRow = 44;
constexpr int kMenuGap = 6;
constexpr int kEdge = 8;

// The rows of a select menu, drawn: the values' labels in one line each, the current one in the accent
// with a check mark at its end, the row under the pointer tinted. A menu lists as many values as the
// service offers (its templates), so its rows are never widgets.
class SelectMenuDelegate : public QStyledItemDelegate {
 public:
  // The current row is fixed when the menu is built. That is enough because a pick closes the
  // menu, and each opening makes a new delegate.
  SelectMenuDelegate(int current, QFont font, QObject* parent)
      : QStyledItemDelegate(parent), _current(current), _font(std::move(font)) {}

  // The height is the same for every row, which is what lets the list use uniform item sizes and
  // measure one row instead of all.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), kMenuRow);
  }
  // Worked example for a current row 200 wide: the 14 px insets leave x from 14 to 185. The mark
  // then starts at 185 + 1 - 16 = 170, and the text gives up 16 + 8 px, leaving 148 px before it
  // is elided.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool current = index.row() == _current;
    const QColor color = current ? AppTheme::primaryColor() : AppTheme::theme().onSurface;
    p->save();
    if (option.state & QStyle::State_MouseOver)
      p->fillRect(option.rect, withAlpha(AppTheme::theme().onSurface, 14));
    QRect text = option.rect.adjusted(14, 0, -14, 0);
    if (current) {
      constexpr int kMark = 16;
      const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
      // QRect::right() is one less than left plus width, hence the + 1. center() rounds down: in a
      // row from 0 to 43 it gives 21, so 21 - 8 + 1 = 14 leaves 14 px above and below the mark.
      p->drawPixmap(QPoint(text.right() + 1 - kMark, text.center().y() - kMark / 2 + 1),
                    strokeIconPixmap(kCheckGlyph, color, kMark, ratio));
      text.setRight(text.right() - kMark - 8);
    }
    p->setFont(_font);
    p->setPen(color);
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                elidedToWidth(QFontMetrics(_font), index.data().toString(), text.width()));
    p->restore();
  }

 private:
  int _current;
  QFont _font;
};

// The one fixed order of platforms. It decides both where the boxes stand and how a changed
// selection is sorted, so reordering it changes the lists handed to callbacks as well.
const QStringList& platformOrder() {
  static const QStringList order{QStringLiteral("web"),   QStringLiteral("android"), QStringLiteral("ios"),
                                 QStringLiteral("linux"), QStringLiteral("windows"), QStringLiteral("macos")};
  return order;
}

QColor boxFill(bool light) {
  return withAlpha(AppTheme::theme().onSurface, light ? 10 : 20);
}

// The selector is the object name, so the fill applies to the box and not to the labels inside it;
// the name must therefore be set on the widget before this is called. HexArgb keeps the alpha,
// which a plain name() would drop, turning the faint tint into a solid colour.
QString boxStyle(const QString& name, bool light) {
  return QStringLiteral("#%1 { background: %2; border: none; border-radius: 8px; }")
      .arg(name, boxFill(light).name(QColor::HexArgb));
}

MyText* mutedHint(const QString& key) {
  MyTextOptions options;
  options.muted = true;
  return new MyText(key, MyTextType::bodySmall, options);
}

// The layout is installed on the owner and belongs to it, so the owner must not have a layout yet.
QVBoxLayout* fieldColumnOf(QWidget* owner, int spacing) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

}  // namespace

// The values in menu order. The empty value, when asked for, comes first and shifts the rest:
// "all" is at index 0 without it and at 1 with it. "roots" appears only if the holdsRoot service
// is set and answers true at this moment, so the index of "ids" varies too. Look a value up in the
// returned list rather than keeping its index.
QStringList broadcastTargetOptions(bool includeEmpty) {
  QStringList options;
  if (includeEmpty) options.append(QString());
  options << QStringLiteral("all") << QStringLiteral("users") << QStringLiteral("admins");
  const auto& holdsRoot = BroadcastDialogServices::instance().holdsRoot;
  if (holdsRoot && holdsRoot()) options.append(QStringLiteral("roots"));
  options.append(QStringLiteral("ids"));
  return options;
}

QString broadcastTargetOptionLabel(const QString& target) {
  if (target.isEmpty()) return QStringLiteral("—");
  return broadcastTargetLabel(target);
}

MyText* broadcastFormLabel(const QString& text) {
  MyTextOptions options;
  options.fontWeight = 600;
  return new MyText(text, MyTextType::bodyMedium, options);
}

// The two-argument arg() fills %1 and %2 in one pass, then the single calls take the lowest marker
// left: radius for %3 and padding for %4. The order of these calls must follow the markers.
void BroadcastFormDecoration::applyTo(QLineEdit* edit) const {
  edit->setPlaceholderText(hint);
  edit->setFrame(false);
  edit->setStyleSheet(
      QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: %3px; "
                     "padding: %4px; }")
          .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb))
          .arg(radius)
          .arg(padding));
}

// Only hint, fill and text colour are set here; radius and padding keep the values the struct
// starts with. A read-only field gets half the fill alpha, 10 instead of 20, as boxFill does for a
// light box.
BroadcastFormDecoration broadcastFormDecoration(const ToolkitTheme& theme, const std::optional<QString>& hint,
                                                bool readOnly) {
  BroadcastFormDecoration decoration;
  decoration.hint = hint.value_or(QString());
  decoration.fill = withAlpha(theme.onSurface, readOnly ? 10 : 20);
  decoration.text = theme.onSurface;
  return decoration;
}

// A null controller counts as an empty text, so a form may leave a language out.
LocaleTexts localeMapFromControllers(const MarkdownTextController* english,
                                     const MarkdownTextController* russian) {
  return localeMap(english ? english->text() : QString(), russian ? russian->text() : QString());
}

// Keeps a line edit and a controller equal in both directions. With a null controller the edit
// stays unbound and is left as it is. Either object may be destroyed first: each connection has
// one as sender and the other as context, so both connections end with whichever goes, and the
// captured pointers are not used afterwards.
void bindLineEditToController(QLineEdit* edit, MarkdownTextController* controller) {
  if (!controller) return;
  setOutsideText(edit, controller->text());
  // textEdited is emitted for typing but not for setText, so text coming from the controller is
  // not sent back to it. textChanged here would close the loop.
  QObject::connect(edit, &QLineEdit::textEdited, controller,
                   [edit, controller] { controller->setValue(outsideFieldText(edit), -1, -1); });
  QObject::connect(controller, &MarkdownTextController::changed, edit, [edit, controller] {
    // The comparison skips the echo of the user's own typing. Writing the text again would move
    // the cursor to the end after each key pressed in the middle of a word.
    if (outsideFieldText(edit) != controller->text()) setOutsideText(edit, controller->text());
  });
}

// Places the menu in window coordinates: below the box, or above it if there is no room. Example:
// in an 800 x 600 window, a box at (700, 400) sized 200 x 44 with 5 rows needs 44 * 5 + 12 = 232
// px. The left edge moves to 800 - 8 - 200 = 592. Below would end at 448 + 232 = 680, past 592, so
// the top becomes 400 - 232 - 4 = 164.
QRect broadcastSelectMenuRect(const QRect& box, const QSize& window, int rowCount) {
  const int width = box.width();
  // A longer menu scrolls: it never reaches past the window.
  const int height = std::min(kMenuRow * rowCount + 2 * kMenuGap,
                              std::max(kMenuRow + 2 * kMenuGap, window.height() - 2 * kEdge));
  int left = box.x();
  if (box.x() + width > window.width() - kEdge) left = window.width() - kEdge - width;
  // Checked after the right edge, so a box wider than the window keeps its left side visible and
  // runs over on the right.
  if (left < kEdge) left = kEdge;
  int top = box.y() + box.height() + 4;
  if (top + height > window.height() - kEdge) {
    top = box.y() - height - 4;
    // A menu that fits on neither side is pushed down to the margin and may cover its own box.
    // With 20 rows in a 600 px window the height is cut from 892 to 584, and the top becomes 8.
    if (top < kEdge) top = kEdge;
  }
  return QRect(left, top, width, height);
}

// --- BroadcastSelectFieldBase

BroadcastSelectFieldBase::BroadcastSelectFieldBase(const QString& label, bool enabled, QWidget* parent)
    : QWidget(parent), _enabled(enabled) {
  auto* column = fieldColumnOf(this, 6);
  column->addWidget(broadcastFormLabel(label));
  _box = new QFrame;
  _box->setObjectName(QStringLiteral("broadcastSelectBox"));
  _box->setMinimumHeight(44);
  auto* row = new QHBoxLayout(_box);
  row->setContentsMargins(12, 8, 12, 8);
  _valueText = new QLabel;
  markShownKind(_valueText, ShownTextKind::value);
  _valueText->setTextFormat(Qt::PlainText);
  _valueText->setFont(MyText::styleFor(MyTextType::bodyMedium, {}).font);
  row->addWidget(_valueText, 1);
  _chevron = new QLabel;
  row->addWidget(_chevron);
  column->addWidget(_box);
  // The box is a plain frame without a click signal, so its mouse releases are caught in
  // eventFilter.
  _box->installEventFilter(this);
  restyleBox();
}

// The barrier and the panel are children of the window, not of this field. Without this call they
// would outlive it and the barrier would go on covering the window.
BroadcastSelectFieldBase::~BroadcastSelectFieldBase() {
  closeMenu();
}

void BroadcastSelectFieldBase::setEntries(QStringList labels, int current) {
  // A label may be the service's (a template's name): what a row or the box shows of it is bounded.
  for (QString& label : labels) label = shownOneLine(label);
  _labels = std::move(labels);
  _current = current;
  // A current of -1 means nothing is chosen and leaves the box blank. An index past the end does
  // too, since value() returns an empty string there.
  _valueText->setText(current >= 0 ? _labels.value(current) : QString());
}

// Disabling also closes an open menu, so that no value can be picked from a field that no longer
// accepts one.
void BroadcastSelectFieldBase::setFieldEnabled(bool enabled) {
  _enabled = enabled;
  if (!enabled) closeMenu();
  restyleBox();
}

void BroadcastSelectFieldBase::restyleBox() {
  _box->setStyleSheet(boxStyle(_box->objectName(), !_enabled));
  _box->setCursor(_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  _chevron->setPixmap(strokeIconPixmap(kChevronGlyph, AppTheme::theme().onSurface, 16));
}

void BroadcastSelectFieldBase::toggleMenu() {
  if (!_enabled) return;
  if (isMenuOpen()) {
    closeMenu();
    return;
  }
  openMenu();
}

// Builds the menu inside the window instead of as a popup. It does nothing when the field is
// itself the top-level window, or when the box is hidden or has no width yet, as there would be
// nothing to place the menu against. The caller must have checked that no menu is open, because
// the member pointers are overwritten here.
void BroadcastSelectFieldBase::openMenu() {
  QWidget* overlay = window();
  if (!overlay || overlay == this || !_box->isVisible() || _box->width() <= 0 || overlay->width() <= 0)
    return;
  const QRect boxRect(_box->mapTo(overlay, QPoint(0, 0)), _box->size());
  const QRect place = broadcastSelectMenuRect(boxRect, overlay->size(), static_cast<int>(_labels.size()));

  // 1. The barrier over the whole window: a click beside the panel closes the menu.
  _barrier = new QWidget(overlay);
  _barrier->setObjectName(QStringLiteral("broadcastSelectBarrier"));
  _barrier->setGeometry(overlay->rect());
  // The same eventFilter serves the box and the barrier and tells them apart by comparing
  // pointers.
  _barrier->installEventFilter(this);
  _barrier->show();
  _barrier->raise();

  // 2. The panel on top: a rounded card with a soft shadow, one 44 px row per value.
  auto* panel = new QFrame(overlay);
  _panel = panel;
  panel->setObjectName(QStringLiteral("broadcastSelectMenu"));
  panel->setStyleSheet(QStringLiteral("#broadcastSelectMenu { background: %1; border-radius: 10px; }")
                           .arg(AppTheme::theme().surface.name()));
  auto* shadow = new QGraphicsDropShadowEffect(panel);
  shadow->setBlurRadius(18);
  shadow->setOffset(0, 4);
  shadow->setColor(withAlpha(Qt::black, 60));
  panel->setGraphicsEffect(shadow);
  auto* rows = fieldColumnOf(panel, 0);
  rows->setContentsMargins(0, kMenuGap, 0, kMenuGap);
  MyTextOptions rowText;
  rowText.fontWeight = 600;
  auto* list = new QListView;
  list->setObjectName(QStringLiteral("broadcastSelectList"));
  setUpDelegateListView(list);
  list->setUniformItemSizes(true);
  list->setMouseTracking(true);
  list->viewport()->setAttribute(Qt::WA_Hover);
  list->viewport()->setCursor(Qt::PointingHandCursor);
  // The model takes a copy of the labels and belongs to the list, as the delegate does, so both go
  // when the panel is deleted.
  list->setModel(new QStringListModel(_labels, list));
  list->setItemDelegate(
      new SelectMenuDelegate(_current, MyText::styleFor(MyTextType::bodySmall, rowText).font, list));
  connect(list, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    // The row number is taken out before the menu is torn down, so nothing after that depends on
    // the index.
    const int row = index.row();
    closeMenu();  // first, so that the callback finds the menu gone
    picked(row);
  });
  rows->addWidget(list);
  _list = list;
  panel->setGeometry(place);
  panel->show();
  panel->raise();
  // Done after the panel has its geometry and is shown, because centring a row depends on the real
  // height of the viewport. With no current value the list stays at its top.
  if (_current >= 0) list->scrollTo(list->model()->index(_current, 0), QAbstractItemView::PositionAtCenter);

  // 3. Any scroll of the nearest scroll area closes the menu.
  for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
    // The panel has a fixed place in the window and would not move along with the box when the
    // form scrolls. Only the nearest area is watched, and a field outside any scroll area simply
    // has no such connections.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
      _scrollArea = area;
      break;
    }
  }
  if (_scrollArea) {
    for (QScrollBar* bar : {_scrollArea->verticalScrollBar(), _scrollArea->horizontalScrollBar()}) {
      _scrollConnections.append(connect(bar, &QScrollBar::valueChanged, this, [this] { closeMenu(); }));
    }
  }
}

// May be called at any time, also with no menu open, since each pointer is tested and then
// cleared. Deletion is deferred because this runs inside the list's own clicked signal and inside
// the barrier's event handling, where an immediate delete would destroy the object still at work.
// Hiding makes the menu vanish at once. The scroll connections must be cut by hand, as the scroll
// bars and the field live on after the menu.
void BroadcastSelectFieldBase::closeMenu() {
  for (const QMetaObject::Connection& connection : std::as_const(_scrollConnections)) disconnect(connection);
  _scrollConnections.clear();
  _scrollArea = nullptr;
  if (_barrier) _barrier->deleteLater();
  if (_panel) {
    _panel->hide();
    _panel->deleteLater();
  }
  if (_barrier) _barrier->hide();
  _barrier = nullptr;
  _panel = nullptr;
  _list = nullptr;
}

bool BroadcastSelectFieldBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _box && event->type() == QEvent::MouseButtonRelease) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) toggleMenu();
    // Releases of the other buttons are swallowed too, but only the left one toggles the menu.
    return true;
  }
  if (watched == _barrier && event->type() == QEvent::MouseButtonPress) {
    closeMenu();
    // The press is consumed, so the click that dismisses the menu does not also act on the widget
    // beneath the barrier.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// --- BroadcastMarkdownField

BroadcastMarkdownField::BroadcastMarkdownField(const QString& label, MarkdownTextController* controller,
                                               bool readOnly, QWidget* parent)
    : QWidget(parent), _label(label), _readOnly(readOnly) {
  auto* column = fieldColumnOf(this, 6);
  column->addWidget(broadcastFormLabel(label));
  _box = new QFrame;
  _box->setObjectName(QStringLiteral("broadcastMarkdownBox"));
  _box->setCursor(Qt::PointingHandCursor);
  _box->setStyleSheet(boxStyle(_box->objectName(), readOnly));
  auto* row = new QHBoxLayout(_box);
  row->setContentsMargins(12, 10, 12, 10);
  _preview = new QLabel;
  markShownKind(_preview, ShownTextKind::text);
  _preview->setTextFormat(Qt::PlainText);
  _preview->setWordWrap(true);
  _preview->setFont(MyText::styleFor(MyTextType::bodyMedium, {}).font);
  row->addWidget(_preview, 1);
  _icon = new QLabel;
  _icon->setPixmap(
      strokeIconPixmap(readOnly ? stroke_glyph::kEye : kPencilGlyph, AppTheme::theme().onSurface, 16));
  row->addWidget(_icon, 0, Qt::AlignTop);
  column->addWidget(_box);
  _box->installEventFilter(this);
  // Comes last because it repaints at once and needs the preview label to exist.
  setController(controller);
}

BroadcastMarkdownField::~BroadcastMarkdownField() = default;

// Swaps the text source. The old controller must be disconnected first, or its changes would go on
// repainting a box that now shows another text. Null is allowed and shows the prompt to open the
// editor.
void BroadcastMarkdownField::setController(MarkdownTextController* controller) {
  if (_controller) disconnect(_controller, nullptr, this, nullptr);
  _controller = controller;
  if (_controller) connect(_controller, &MarkdownTextController::changed, this, [this] { repaintBox(); });
  repaintBox();
}

// Returns what the preview displays, not the stored text: cut to three lines, or the translated
// prompt when there is no text. Read the controller for the real value.
QString BroadcastMarkdownField::shownText() const {
  return _preview->text();
}

void BroadcastMarkdownField::repaintBox() {
  // Trimming applies to the preview only. A text of nothing but spaces shows the prompt, while the
  // controller keeps it unchanged.
  const QString text = _controller ? _controller->text().trimmed() : QString();
  QPalette palette = _preview->palette();
  if (text.isEmpty()) {
    _preview->setText(tr_(QStringLiteral("markdown_editor_open")));
    palette.setColor(QPalette::WindowText, withAlpha(AppTheme::theme().onSurface, 160));
  } else {
    // The first three lines; a long line wraps, and the box stops after three lines' height. The text
    // may be another administrator's template: only what three lines can show is laid out.
    _preview->setText(boundedLabelText(lineLimitedText(text, 3).split(u'\n').mid(0, 3).join(u'\n'), 3));
    palette.setColor(QPalette::WindowText, AppTheme::theme().onSurface);
  }
  _preview->setPalette(palette);
  _preview->setMaximumHeight(_preview->fontMetrics().lineSpacing() * 3);
}

void BroadcastMarkdownField::open() {
  if (!_controller) return;
  const QPointer<BroadcastMarkdownField> self(this);
  const QPointer<MarkdownTextController> controller = _controller;
  const bool readOnly = _readOnly;
  // The lambda captures nothing on purpose: it is a local object that is gone when open() returns,
  // while the coroutine may still be waiting for the dialog. Parameters are copied into the
  // coroutine's frame and stay valid; captures would not. The QPointers turn null if the field or
  // the controller is destroyed in the meantime.
  auto editing = [](QPointer<BroadcastMarkdownField> self, QPointer<MarkdownTextController> controller,
                    bool readOnly, QString text, QString title) -> QCoro::Task<> {
    auto asking = showMarkdownEditorDialog(
        self, readOnly ? MarkdownEditorMode::view : MarkdownEditorMode::split, text, readOnly, title);
    const std::optional<QString> saved = co_await std::move(asking);
    // A read-only field never takes a text back, nor a field that is gone.
    if (!saved || readOnly || !self || !controller) co_return;
    // The dialog worked on the text as it was when opened, so saving replaces anything written to
    // the controller since then. The preview is not touched here; it follows the controller's
    // changed signal.
    controller->setValue(*saved, -1, -1);
  };
  launchIn(this, editing(self, controller, readOnly, _controller->text(), tr_(_label)),
           QStringLiteral("markdown field"));
}

bool BroadcastMarkdownField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _box && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    open();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// --- BroadcastLabeledCheckbox

BroadcastLabeledCheckbox::BroadcastLabeledCheckbox(bool ticked, const QString& label,
                                                   std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), _ticked(ticked), _onChanged(std::move(onChanged)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  _box = new QCheckBox;
  _box->setObjectName(QStringLiteral("broadcastCheckBox"));
  _box->setFixedSize(24, 24);
  _box->setChecked(ticked);
  row->addWidget(_box);
  if (!label.isEmpty()) {
    MyTextOptions options;
    options.fontWeight = 500;
    // The label takes the rest of the row: squeezed beside a stretch, a short word would wrap.
    row->addWidget(new MyText(label, MyTextType::bodySmall, options), 1);
  } else {
    row->addStretch(1);
  }
  if (_onChanged) {
    setCursor(Qt::PointingHandCursor);
    // clicked is emitted for user actions but not for setChecked, so setTicked can update the box
    // without running the callback.
    connect(_box, &QCheckBox::clicked, this, [this](bool checked) { toggle(checked); });
  } else {
    // Without a callback the box only displays a state. Mouse events pass through it to this
    // widget, whose release handler ignores them when there is no callback, and NoFocus keeps the
    // box from being toggled by keyboard.
    _box->setAttribute(Qt::WA_TransparentForMouseEvents);
    _box->setFocusPolicy(Qt::NoFocus);
  }
}

void BroadcastLabeledCheckbox::setTicked(bool ticked) {
  _ticked = ticked;
  _box->setChecked(ticked);
}

// The state is stored before the callback runs, so a callback that reads it or calls setTicked
// works on the new value.
void BroadcastLabeledCheckbox::toggle(bool ticked) {
  setTicked(ticked);
  if (_onChanged) _onChanged(ticked);
}

// Makes the rest of the row, such as the label, clickable as well. The check box handles its own
// clicks and accepts them, so one click does not toggle twice. A release outside the row does
// nothing, which lets the user drag away to cancel.
void BroadcastLabeledCheckbox::mouseReleaseEvent(QMouseEvent* event) {
  if (_onChanged && isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->pos())) {
    toggle(!_ticked);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// --- BroadcastPlatformsField

BroadcastPlatformsField::BroadcastPlatformsField(QStringList platforms,
                                                 std::function<void(QStringList)> onChanged, QWidget* parent)
    : QWidget(parent), _platforms(std::move(platforms)), _onChanged(std::move(onChanged)) {
  auto* column = fieldColumnOf(this, 4);
  column->addWidget(broadcastFormLabel(QStringLiteral("admin_broadcast_platforms")));
  column->addWidget(mutedHint(QStringLiteral("admin_broadcast_platforms_hint")));
  column->addSpacing(4);
  // Two rows of three: the six boxes fit a form's width without a flow layout.
  QHBoxLayout* row = nullptr;
  for (int i = 0; i < platformOrder().size(); ++i) {
    // A new row starts at i = 0 and i = 3: web, android, ios, then linux, windows, macos.
    if (i % 3 == 0) {
      row = new QHBoxLayout;
      row->setSpacing(8);
      column->addLayout(row);
      if (i > 0) column->setSpacing(8);
    }
    const QString platform = platformOrder()[i];
    auto* box =
        new BroadcastLabeledCheckbox(_platforms.contains(platform), broadcastPlatformLabel(platform),
                                     [this, platform](bool ticked) { platformChip(platform, ticked); });
    box->setObjectName(QStringLiteral("broadcastPlatform_") + platform);
    row->addWidget(box, 1);
    _boxes.append({platform, box});
  }
}

// Shows a new selection without calling onChanged. Names that have no box stay in _platforms and
// are handed on with the next change, even though the user can't see them.
void BroadcastPlatformsField::setPlatforms(QStringList platforms) {
  _platforms = std::move(platforms);
  for (const auto& [platform, box] : _boxes) box->setTicked(_platforms.contains(platform));
}

// Returns null for a platform that has no box.
BroadcastLabeledCheckbox* BroadcastPlatformsField::box(const QString& platform) const {
  for (const auto& [name, box] : _boxes)
    if (name == platform) return box;
  return nullptr;
}

// Runs when the user toggles a box and turns the old selection into a sorted new one. Example:
// with "tv", "ios" selected, ticking "web" first gives "tv", "ios", "web", and sorting makes it
// "web", "ios", "tv". Known names come out once even if they were listed twice.
void BroadcastPlatformsField::platformChip(const QString& platform, bool ticked) {
  QStringList next = _platforms;  // a new set: the one given stays as it was
  if (ticked && !next.contains(platform)) next.append(platform);
  if (!ticked) next.removeAll(platform);
  // The known platforms in their fixed order, anything else after them as it came.
  QStringList ordered;
  for (const QString& known : platformOrder())
    if (next.contains(known)) ordered.append(known);
  for (const QString& other : std::as_const(next))
    if (!platformOrder().contains(other)) ordered.append(other);
  // Stored before the callback, so that the callback sees the field already in its new state.
  setPlatforms(ordered);
  if (_onChanged) _onChanged(ordered);
}

// --- BroadcastLocaleFields

BroadcastLocaleFields::BroadcastLocaleFields(MarkdownTextController* titleEn, MarkdownTextController* titleRu,
                                             MarkdownTextController* bodyEn, MarkdownTextController* bodyRu,
                                             bool readOnly, QWidget* parent)
    : QWidget(parent) {
  auto* column = fieldColumnOf(this, 14);
  // Titles are edited in place on a single line, while bodies open the markdown dialog. Neither
  // kind keeps a value in this widget: all four texts are read back from the controllers.
  const auto title = [&](const QString& label, MarkdownTextController* controller, const QString& name) {
    auto* block = new QWidget;
    auto* inner = fieldColumnOf(block, 6);
    inner->addWidget(broadcastFormLabel(label));
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    broadcastFormDecoration(AppTheme::theme(), std::nullopt, readOnly).applyTo(edit);
    // Bound even when read-only: the user can't type, but a change of the controller still shows.
    bindLineEditToController(edit, controller);
    inner->addWidget(edit);
    column->addWidget(block);
  };
  const auto body = [&](const QString& label, MarkdownTextController* controller, const QString& name) {
    auto* field = new BroadcastMarkdownField(label, controller, readOnly);
    field->setObjectName(name);
    column->addWidget(field);
  };
  title(QStringLiteral("admin_broadcast_title_en"), titleEn, QStringLiteral("broadcastTitleEn"));
  title(QStringLiteral("admin_broadcast_title_ru"), titleRu, QStringLiteral("broadcastTitleRu"));
  body(QStringLiteral("admin_broadcast_body_en"), bodyEn, QStringLiteral("broadcastBodyEn"));
  body(QStringLiteral("admin_broadcast_body_ru"), bodyRu, QStringLiteral("broadcastBodyRu"));
}

// --- BroadcastVersionField

BroadcastVersionField::BroadcastVersionField(MarkdownTextController* controller, QWidget* parent)
    : QWidget(parent) {
  auto* column = fieldColumnOf(this, 4);
  column->addWidget(broadcastFormLabel(QStringLiteral("admin_broadcast_version")));
  column->addWidget(mutedHint(QStringLiteral("admin_broadcast_version_hint")));
  column->addSpacing(2);
  _edit = new QLineEdit;
  _edit->setObjectName(QStringLiteral("broadcastVersionField"));
  // "1.6.0" is placeholder text only. A field left empty gives the controller an empty text, not
  // this version.
  broadcastFormDecoration(AppTheme::theme(), QStringLiteral("1.6.0")).applyTo(_edit);
  bindLineEditToController(_edit, controller);
  column->addWidget(_edit);
}
