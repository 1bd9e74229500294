/*
 * Builds one column of page parts inside a Layout and lets a screen fill it in afterwards. The
 * constructor lays down header, toolbar, table area and, with a floating button, the space under
 * the table; the add and set methods then find their place by layout index, so they depend on that
 * order. bindParts ties the table and toolbar to a controller's update ids, and confirmDelete runs
 * a removal behind a dialog. Resize and show events only note a new page gap, which a zero timer
 * applies later. The round floating button draws itself and takes no part in the layout code.
 */
#include "view/apps/admin/admin_list_screen_frame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "controller/layout/top_bar_actions_controller.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "helpers/widgets/table/paged_table_box.h"
#include "view/apps/list_screen_parts.h"
#include "view/layouts/layout.h"

namespace {

// The button starts without an icon and without a parent: paintIcon or paintRefresh supplies the
// picture, and the layout it is added to takes it in.
QToolButton* iconButton(const QString& name, const QString& tooltipKey) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIconSize(QSize(18, 18));
  button->setFixedSize(34, 34);
  button->setCursor(Qt::PointingHandCursor);
  setTranslatedToolTip(button, tooltipKey);
  return button;
}

// Read from the theme at each call, so the next repaint of a button picks up the theme then in
// force.
QColor disabledColor() {
  QColor color = AdminTheme::theme().contentTheme.onBackground;
  color.setAlpha(60);
  return color;
}

// A confirmed delete: the confirmation closes when the removal answers true.
QCoro::Task<> removeThenClose(QPointer<QDialog> dialog, std::function<QCoro::Task<bool>()> removal) {
  // `removal` sits by value in the coroutine's frame, so the callable and its captures outlive the
  // wait. The dialog can be destroyed meanwhile, hence the QPointer test afterwards. A false
  // answer leaves the dialog open.
  auto running = removal();
  const bool close = co_await std::move(running);
  if (dialog && close) dialog->accept();
}

}  // namespace

// Rounding moves the real threshold to 1190: 1190 / 20 = 59.5 rounds to 60, giving 1200 and a gap
// of 24, while 1189 rounds to 59, giving 1180 and a gap of 12.
int AdminListScreenFrame::pageGapFor(double logicalWidth) {
  const double quantised = std::round(logicalWidth / 20) * 20;
  return quantised >= 1200 ? kPageSpacing : kPageSpacing / 2;
}

AdminListScreenFrame::AdminListScreenFrame(const QString& titleKey, QWidget* floatingButton, QWidget* parent)
    : QWidget(parent) {
  // This screen puts nothing in the top bar.
  TopBarActionsController::actionsCtrl().clearActions();

  _page = new QWidget;
  _page->setObjectName(QStringLiteral("listScreenPage"));
  _column = new QVBoxLayout(_page);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);

  // 1. The header with its refresh button.
  _refresh = iconButton(QStringLiteral("listScreenRefresh"), QStringLiteral("refresh"));
  auto* trailing = new QWidget;
  _headerTrailing = new QHBoxLayout(trailing);
  _headerTrailing->setContentsMargins(0, 0, 0, 0);
  _headerTrailing->setSpacing(8);
  _headerTrailing->addWidget(_refresh, 0, Qt::AlignVCenter);
  auto* header = new AppPageHeader(titleKey, trailing);
  header->setObjectName(QStringLiteral("listScreenHeader"));
  _column->addWidget(header, 0, Qt::AlignLeft);
  _column->addSpacing(kPageSpacing);

  // 2. The selection toolbar.
  _toolbar = new QWidget;
  _toolbar->setObjectName(QStringLiteral("listScreenToolbar"));
  _toolbarRow = new QHBoxLayout(_toolbar);
  _toolbarRow->setContentsMargins(0, 0, 0, 0);
  _toolbarRow->setSpacing(0);
  MyTextOptions selectedOptions;
  selectedOptions.fontWeight = 600;
  _selected = new MyText(QString(), MyTextType::bodySmall, selectedOptions);
  _selected->setObjectName(QStringLiteral("listScreenSelected"));
  _toolbarRow->addWidget(_selected, 0, Qt::AlignVCenter);
  _toolbarRow->addStretch(1);
  _column->addWidget(_toolbar);
  _column->addSpacing(kPageSpacing);
  // This must directly follow addSpacing, because it picks up the last item of the column. The
  // spacer is kept so that removeToolbar can collapse it.
  _toolbarGap = _column->itemAt(_column->count() - 1)->spacerItem();

  // 3. The table area takes the height that is left, over the space that the floating button needs.
  _tableArea = new QWidget;
  _tableArea->setObjectName(QStringLiteral("listScreenTableArea"));
  auto* area = new QVBoxLayout(_tableArea);
  // With a floating button the widget added below reserves the space, so the area itself has no
  // bottom margin; otherwise the margin does it.
  area->setContentsMargins(0, 0, 0, floatingButton ? 0 : list_screen::kSpaceBelowTable);
  _column->addWidget(_tableArea, 1);
  if (floatingButton) _column->addWidget(new list_screen::SpaceBelowTable(list_screen::kButtonLifted));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_page, floatingButton, false, this));
  // Gives the label its text before a controller is bound.
  setSelectedCount(0);
}

AdminListScreenFrame::~AdminListScreenFrame() {
  // registered() can answer null, so the clearing is skipped when there is no controller to clear.
  if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
}

QToolButton* AdminListScreenFrame::addToolbarButton(const QString& name, const QString& tooltipKey,
                                                    int gapBefore) {
  auto* button = iconButton(name, tooltipKey);
  // Before the stretch at the end.
  const int at = _toolbarRow->count() - 1;
  if (gapBefore > 0) _toolbarRow->insertSpacing(at, gapBefore);
  // The count is read again because the spacing may have pushed the stretch along. In a fresh row
  // of label and stretch, the gap goes in at 1, the stretch moves to 2 and the button takes 2:
  // label, gap, button, stretch.
  _toolbarRow->insertWidget(_toolbarRow->count() - 1, button, 0, Qt::AlignVCenter);
  return button;
}

void AdminListScreenFrame::setHeaderBadge(QWidget* badge) {
  // Index 0 puts the badge left of the refresh button; a later badge would stand left of an
  // earlier one.
  _headerTrailing->insertWidget(0, badge, 0, Qt::AlignVCenter);
}

// The toolbar is hidden, not deleted, so setSelectedCount and the subscription in bindParts still
// have their widgets. Hiding does not touch the spacer, which is shrunk by hand, and a spacer
// changed inside a layout counts only once the layout is invalidated.
void AdminListScreenFrame::removeToolbar() {
  _toolbar->hide();
  if (_toolbarGap) _toolbarGap->changeSize(0, 0);
  _column->invalidate();
}

// The part takes the table area's index and pushes the table down. In a fresh column the table is
// at 4: the part goes to 4, its spacing to 5 and the table to 6, so a second part lands below the
// first.
void AdminListScreenFrame::addAboveTable(QWidget* part) {
  const int at = _column->indexOf(_tableArea);
  _column->insertWidget(at, part);
  _column->insertSpacing(at + 1, kPageSpacing);
}

void AdminListScreenFrame::setTable(QWidget* table) {
  _tableArea->layout()->addWidget(table);
}

void AdminListScreenFrame::setSelectedCount(qsizetype count) {
  _selected->setText(tr_(QStringLiteral("admin_selected")) + QStringLiteral(" - ") + QString::number(count));
}

void AdminListScreenFrame::paintIcon(QToolButton* button, const QByteArray& glyph, const QColor& color,
                                     bool enabled) {
  button->setEnabled(enabled);
  button->setIcon(strokeIcon(glyph, enabled ? color : disabledColor(), 18));
}

void AdminListScreenFrame::paintRefresh(bool enabled) {
  _refresh->setEnabled(enabled);
  _refresh->setIcon(generic_table_parts::refreshIcon(enabled ? AdminTheme::theme().contentTheme.onBackground
                                                             : disabledColor()));
}

// Every call adds a connection, so binding twice would run both callbacks on one click.
void AdminListScreenFrame::bindRefresh(std::function<void()> onClick) {
  connect(_refresh, &QToolButton::clicked, this, std::move(onClick));
}

// `table` must not be null and `rebuildToolbar` must not be empty, as both are used unchecked. The
// subscription gets a copy of the callback because the last line still calls it, to paint the
// toolbar without waiting for an update.
void AdminListScreenFrame::bindParts(MyController* controller, const PagedListIds& ids, PagedTableBox* table,
                                     std::function<void()> rebuildToolbar) {
  setTable(table);
  controller->subscribe(table, ids.table, [table] { table->rebuild(); });
  controller->subscribe(_toolbar, ids.toolbar, rebuildToolbar);
  rebuildToolbar();
}

void AdminListScreenFrame::confirmDelete(MyController* controller, const QString& dialogsId,
                                         std::function<bool()> isBusy,
                                         std::function<QCoro::Task<bool>()> removal, const QString& title,
                                         const QString& message) {
  // Holds its own copy of `removal`, so confirming again after a false answer starts a fresh
  // removal.
  auto onConfirm = [removal](QDialog* dialog) { return removeThenClose(QPointer<QDialog>(dialog), removal); };
  auto confirm =
      showReactiveDeleteConfirmDialog(parentWidget() ? parentWidget() : this, controller, std::move(isBusy),
                                      onConfirm, title, message, std::nullopt, dialogsId);
  launchIn(this, std::move(confirm), QStringLiteral("list delete"));
}

void AdminListScreenFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  recomputeScreenMetrics();
}

// Measures again on showing, since the frame may have been put into another window after its last
// resize.
void AdminListScreenFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  recomputeScreenMetrics();
}

// _pageGap starts at 0 and the computed gap is 12 or 24, so the first measurement is taken up.
// After that, widths that give the gap in use or the one already waiting cause no work.
void AdminListScreenFrame::recomputeScreenMetrics() {
  const QWidget* host = window();
  const int gap = pageGapFor(host ? host->width() : width());
  if (gap == _pageGap || gap == _pendingGap) return;
  // The frame in progress keeps its gap; the next one shows the new gap.
  _pendingGap = gap;
  // Several timers can be queued before one fires. The first takes the latest pending gap and
  // resets it to -1; the others see -1 and stop. If 12 and then 24 are noted before the first
  // layout, only 24 is applied.
  QTimer::singleShot(0, this, [self = QPointer<AdminListScreenFrame>(this)] {
    if (!self || self->_pendingGap < 0) return;
    self->applyPageGap(std::exchange(self->_pendingGap, -1));
  });
}

void AdminListScreenFrame::applyPageGap(int gap) {
  _pageGap = gap;
  _column->setContentsMargins(gap, 0, gap, 0);
}

ListScreenFab::ListScreenFab(const QString& name, const QByteArray& glyph, bool small, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph), _small(small) {
  setObjectName(name);
  setCursor(Qt::PointingHandCursor);
  // sizeHint reads _small, which the initialiser list has already set.
  setFixedSize(sizeHint());
}

void ListScreenFab::setGlyph(const QByteArray& glyph) {
  _glyph = glyph;
  update();
}

// The angle replaces the previous one and does not add to it.
void ListScreenFab::setIconTurn(double radians) {
  _turn = radians;
  update();
}

QSize ListScreenFab::sizeHint() const {
  return _small ? QSize(40, 40) : QSize(56, 56);
}

void ListScreenFab::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = AppTheme::primaryColor();
  if (!isEnabled()) fill.setAlpha(110);
  if (isDown()) fill = fill.darker(115);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 40));
  // The shadow goes first so that the disc covers it. At 56 px it reaches down to 56 and the disc
  // to 53, which leaves a thin edge visible below.
  painter.drawEllipse(QRectF(rect()).adjusted(1, 3, -1, 0));
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -3));
  const int iconSize = _small ? 20 : 24;
  const QPixmap icon = strokeIconPixmap(_glyph, Qt::white, iconSize);
  // The centre of the disc, not of the widget: (28, 27) at 56 px, so the icon is not pulled down
  // by the shadow's room.
  const QPointF centre = QRectF(rect()).adjusted(1, 1, -1, -3).center();
  // The origin moves to the centre before the rotation, so the icon turns in place; drawing from
  // minus half its size (-12 for 24 px) centres it. A turn of M_PI / 4 becomes 45 degrees
  // clockwise.
  painter.translate(centre);
  painter.rotate(_turn * 180.0 / M_PI);
  painter.drawPixmap(QPointF(-iconSize / 2.0, -iconSize / 2.0), icon);
}
