/*
 * Supplies the page frame and the small widgets from which list screens are assembled. A derived
 * screen fills the column made in the ScreenFrame constructor, then finishFrame wraps that page in
 * the application's Layout and starts following the theme. From then on resize events drive the
 * measurements: the frame recomputes its side padding from the window's width, and SpaceBelowTable
 * recomputes its height from its own width and the enclosing Layout.
 */
#include "view/apps/list_screen_parts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "controller/layout/top_bar_actions_controller.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table.h"
#include "view/layouts/layout.h"

namespace list_screen {

int pageGapFor(double logicalWidth) {
  if (!std::isfinite(logicalWidth)) return -1;
  // Rounding moves the real threshold to 1190: 1190 / 20 = 59.5 rounds to 60, giving 1200 and the
  // wide gap, while 1189 gives 59.45, so 1180 and half the gap.
  const double rounded = std::round(logicalWidth / 20) * 20;
  return rounded >= 1200 ? kPageSpacing : kPageSpacing / 2;
}

QToolButton* iconButton(const QString& objectName, const QString& tooltipKey) {
  auto* button = new QToolButton;
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setIconSize(QSize(20, 20));
  button->setFixedSize(36, 36);
  button->setCursor(Qt::PointingHandCursor);
  setTranslatedToolTip(button, tooltipKey);
  return button;
}

void paintToolbarButton(QToolButton* button, const QByteArray& glyph, const QColor& color, bool enabled) {
  QColor shown = color;
  if (!enabled) {
    // The disabled colour is read from the palette at the time of the call, so after a theme
    // change the button has to be painted again.
    shown = button->palette().color(QPalette::WindowText);
    shown.setAlpha(60);
  }
  button->setEnabled(enabled);
  button->setIcon(strokeIcon(glyph, shown, 20));
}

namespace {
// Lets clicks outside its button through to the page.
class ButtonHolder : public QWidget {
 public:
  explicit ButtonHolder(QWidget* button) : _button(button) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, kFloatingRightInset, kFloatingBottomInset);
    row->addWidget(button);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The layout has to place the button before its geometry is read, or the mask would be cut
    // from the old position and hide the button or miss its clicks.
    layout()->activate();
    setMask(QRegion(_button->geometry()));
  }

 private:
  QWidget* _button;
};
}  // namespace

QWidget* floatingButtonHolder(QWidget* button) {
  return new ButtonHolder(button);
}

int spaceBelowTable(FloatingButtonPlace place, int pageBottomInset, int tableWidth) {
  constexpr int kApart = 8;
  // How far the button's top edge stands above the page's lower edge. With a margin of 16, a lift
  // of 40, a height of 56 and an inset of 10 this is 102; if the table keeps 20 under its grid,
  // the result is 102 + 8 - 20 = 90.
  const int reach = Layout::floatingButtonMargin + place.lift + place.height - pageBottomInset;
  const int underGrid = place.clearOfCard ? 0 : GenericTable::gridBottomInsetFor(tableWidth);
  return std::max(kSpaceBelowTable, reach + kApart - underGrid);
}

SpaceBelowTable::SpaceBelowTable(FloatingButtonPlace place, QWidget* parent)
    : QWidget(parent), _place(place) {
  setObjectName(QStringLiteral("spaceBelowTable"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  follow();
}

void SpaceBelowTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  follow();
}

// The frame shows the page again in its other arrangement when the window crosses the phone's width.
void SpaceBelowTable::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  follow();
}

void SpaceBelowTable::follow() {
  const Layout* frame = nullptr;
  // Searched again on each call, because the widget is built without a parent and joins the frame
  // later; until then the default padding stands in.
  for (QWidget* at = parentWidget(); at && !frame; at = at->parentWidget()) frame = qobject_cast<Layout*>(at);
  const int inset = frame ? frame->pageBottomInset() : Layout::pageBottomPadding;
  const int space = spaceBelowTable(_place, inset, width());
  // Setting the height can cause another resize event, which calls follow again; the comparison
  // ends that cycle once the height fits.
  if (minimumHeight() != space || maximumHeight() != space) setFixedHeight(space);
}

MyText* selectedCountText(const QString& objectName) {
  MyTextOptions options;
  options.fontWeight = 600;
  auto* text = new MyText(QString(), MyTextType::bodySmall, options);
  text->setObjectName(objectName);
  return text;
}

QWidget* selectionRow(const QString& objectName, MyText* count, const QList<QToolButton*>& buttons) {
  auto* selection = new QWidget;
  selection->setObjectName(objectName);
  auto* row = new QHBoxLayout(selection);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(count, 0, Qt::AlignVCenter);
  row->addSpacing(8);
  for (QToolButton* button : buttons) row->addWidget(button);
  row->addStretch(1);
  return selection;
}

void showSelectedCount(MyText* count, qsizetype selected) {
  count->setText(tr_(QStringLiteral("admin_selected")) + QStringLiteral(" - ") + QString::number(selected));
}

ScreenFrame::ScreenFrame(QWidget* parent) : QWidget(parent) {
  _page = new QWidget;
  _column = new QVBoxLayout(_page);
  _column->setContentsMargins(0, 0, 0, _bottom);
  _column->setSpacing(0);
}

ScreenFrame::~ScreenFrame() {
  ThemeCustomizer::removeListener(_themeListener);
  if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
}

void ScreenFrame::finishFrame(QWidget* floatingButton, FloatingButtonPlace place) {
  if (floatingButton) {
    // The SpaceBelowTable added here takes over the room under the table, so the column's own
    // bottom margin is dropped and the two do not add up.
    _bottom = 0;
    _column->setContentsMargins(_pageGap, 0, _pageGap, _bottom);
    _column->addWidget(new SpaceBelowTable(place));
  }
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_page, floatingButton, false, this));
  recomputeMetrics();
  const QPointer<ScreenFrame> self(this);
  _themeListener = ThemeCustomizer::addListener([self](const ThemeCustomizer&, const ThemeCustomizer&) {
    // The repaint waits for the next pass of the event loop, and the screen may be destroyed in
    // between, hence the second check.
    QTimer::singleShot(0, self, [self] {
      if (self) self->repaintForTheme();
    });
  });
  // Also deferred; with this frame as the context the call is dropped if the frame is destroyed
  // first.
  QTimer::singleShot(0, this, [] { TopBarActionsController::actionsCtrl().clearActions(); });
}

void ScreenFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  recomputeMetrics();
}

void ScreenFrame::recomputeMetrics() {
  const QWidget* host = window();
  const int gap = pageGapFor(host ? host->width() : width());
  // An unchanged gap returns early, so most steps of a window drag leave the layout alone.
  if (gap < 0 || gap == _pageGap) return;
  _pageGap = gap;
  _column->setContentsMargins(gap, 0, gap, _bottom);
}

}  // namespace list_screen
