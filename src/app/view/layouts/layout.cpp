/*
 * Frames the signed-in pages in one of two arrangements, large or mobile, chosen by the width.
 * Crossing the limit tears down the frame and builds the other one, while the page and the
 * floating button are carried over. Qt layouts place what is inside the frame; placeOverlays
 * positions and stacks what floats above it, such as the top bar, the side panels and their
 * barrier. rebuild refreshes the parts that depend on theme or language and runs after each
 * arrangement as well as on theme notifications. Pointers to parts that the current arrangement
 * lacks are null, and the methods test for that.
 */
#include "view/layouts/layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controller/layout/layout_controller.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/theme_customizer.h"
#include "view/layouts/avatar.h"
#include "view/layouts/left_bar.h"
#include "view/layouts/notifications_entry.h"
#include "view/layouts/right_bar.h"
#include "view/layouts/shell_actions.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_style.h"
#include "view/layouts/top_bar.h"
#include "widgets/custom_popup_menu.h"
#include "widgets/legal_footer.h"

// Takes the page and the optional floating button as its own children. Either may be null.
Layout::Layout(QWidget* content, QWidget* floatingActionButton, bool scrollingPage, QWidget* parent)
    : QWidget(parent),
      _content(content),
      _fab(floatingActionButton),
      _scrollingPage(scrollingPage),
      _controller(new LayoutController(this)) {
  setObjectName(QStringLiteral("layout"));
  // The page belongs to this widget from the start, before an arrangement places it deeper.
  if (_content) _content->setParent(this);
  if (_fab) _fab->setParent(this);
  connect(_controller, &LayoutController::themeChanged, this, [this] {
    if (isSettingsPanelOpen()) closeSettingsPanel();
  });
  // The filter switch stays off: a screen that turns it on sees it turned off again.
  connect(&TopBarActionsController::actionsCtrl(), &TopBarActionsController::repaint, this,
          [this](const QString&) {
            // Applies to the mobile arrangement only. Leaving when the switch is already off also
            // ends the cycle, should turning it off cause another repaint signal.
            if (!_mobile || !TopBarActionsController::actionsCtrl().filterVisible) return;
            // Deferred to the event loop, so the switch does not change while the current signal
            // is still being delivered to other receivers.
            QTimer::singleShot(0, this,
                               [] { TopBarActionsController::actionsCtrl().setFilterVisible(false); });
          });
  _themeListener = ThemeCustomizer::addListener([self = QPointer<Layout>(this)](const auto&, const auto&) {
    if (self) self->rebuild();
  });
  // Must be known before the first build, which chooses the arrangement by it. A later resize
  // corrects the choice if needed.
  _mobile = width() < mobileBelowWidth;
  buildArrangement();
}

Layout::~Layout() {
  ThemeCustomizer::removeListener(_themeListener);
}

void Layout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Window metrics changed: the mobile language and account menus close; the notification panel stays.
  if (_mobileLanguageMenu) _mobileLanguageMenu->closeMenu();
  if (_mobileAccountMenu) _mobileAccountMenu->closeMenu();
  const bool mobile = width() < mobileBelowWidth;
  // The arrangement is rebuilt only when the limit is crossed. Other resizes just move the
  // existing widgets, which keeps their state, such as the scroll position.
  if (mobile != _mobile) {
    _mobile = mobile;
    buildArrangement();
  }
  // The frame is not in a layout of this widget, so its size has to be set by hand.
  if (_frame) _frame->setGeometry(rect());
  placeOverlays();
}

// Replaces the whole arrangement. The order matters: the page and the button are moved out first,
// because deleting a widget deletes its children too.
void Layout::buildArrangement() {
  // The page and the button outlive the arrangement they sit in.
  if (_content) _content->setParent(this);
  if (_fab) _fab->setParent(this);
  if (_pageScroll) _pageScroll->takeWidget();
  delete _frame;
  delete _rightBar;
  delete _barrier;
  delete _edge;
  delete _drawer;
  // The content area, the bars, the scroll area and the footer sat inside the deleted widgets.
  // Clearing the pointers keeps placeOverlays and rebuild from touching them, and tells both which
  // parts the new arrangement has.
  _frame = nullptr;
  _contentArea = nullptr;
  _pageScroll = nullptr;
  _leftBar = nullptr;
  _topBar = nullptr;
  _rightBar = nullptr;
  _barrier = nullptr;
  _edge = nullptr;
  _drawer = nullptr;
  _footer = nullptr;
  ++_arrangementBuilds;
  if (_mobile) {
    buildMobile();
  } else {
    buildLarge();
  }
  _frame->setGeometry(rect());
  _frame->show();
  if (_fab) {
    // Changing a widget's parent hides it in Qt, so the button has to be shown again.
    _fab->show();
    _fab->raise();
  }
  // Runs once the new widgets exist, to bring them in line with the current theme before they are
  // placed.
  rebuild();
  placeOverlays();
}

// The frame is a row: the left bar, then a column with the content area above the footer. The top
// bar is a child of the content area but in no layout, so that the page can pass beneath it;
// placeOverlays gives both their geometry.
void Layout::buildLarge() {
  _frame = new QWidget(this);
  _frame->setObjectName(QStringLiteral("largeFrame"));
  auto* row = new QHBoxLayout(_frame);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _leftBar = new LeftBar(ThemeCustomizer::instance().leftBarCondensed, _frame);
  row->addWidget(_leftBar);
  auto* column = new QVBoxLayout();
  column->setSpacing(0);
  _contentArea = new QWidget(_frame);
  _contentArea->setObjectName(QStringLiteral("contentArea"));
  // The row layout decides the size of this area, so its resize event is the moment to place the
  // page and the top bar again.
  _contentArea->installEventFilter(this);
  QWidget* page = _content;
  if (_scrollingPage) {
    _pageScroll = new QScrollArea(_contentArea);
    _pageScroll->setObjectName(QStringLiteral("pageScroll"));
    _pageScroll->setFrameShape(QFrame::NoFrame);
    _pageScroll->setWidgetResizable(true);
    _pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _pageScroll->viewport()->setAutoFillBackground(false);
    // The padding lies in a wrapper inside the scroll area and therefore scrolls along with the
    // page.
    auto* padded = new QWidget();
    padded->setObjectName(QStringLiteral("pagePadding"));
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(0, pageTopPadding, 0, pageBottomPadding);
    if (_content) paddedLayout->addWidget(_content);
    _pageScroll->setWidget(padded);
    // Has to follow setWidget, which turns background filling on for the widget it receives.
    padded->setAutoFillBackground(false);
    page = _pageScroll;
  } else if (_content) {
    // Without a scroll area the page is a direct child, and placeOverlays keeps it clear of the
    // top bar by shrinking its rectangle.
    _content->setParent(_contentArea);
  }
  if (page) page->show();
  _topBar = new TopBar(_contentArea);
  column->addWidget(_contentArea, 1);
  _footer = new LegalFooter(_frame);
  column->addWidget(_footer);
  row->addLayout(column, 1);

  // The settings panel: opened by a drag or click at the right edge, closed by its icon, a click
  // beside it, or a theme change.
  _barrier = new QWidget(this);
  _barrier->setObjectName(QStringLiteral("settingsBarrier"));
  // A plain QWidget paints a style sheet background only with this attribute; without it the
  // barrier would not dim the page.
  _barrier->setAttribute(Qt::WA_StyledBackground);
  _barrier->setStyleSheet(QStringLiteral("background:rgba(0,0,0,80);"));
  _barrier->installEventFilter(this);
  _barrier->hide();
  _rightBar = new RightBar(this);
  connect(_rightBar, &RightBar::closeRequested, this, &Layout::closeSettingsPanel);
  _rightBar->hide();
  // An invisible strip at the right edge. The event filter opens the panel when it is pressed.
  _edge = new QWidget(this);
  _edge->setObjectName(QStringLiteral("settingsEdge"));
  _edge->setCursor(Qt::SizeHorCursor);
  _edge->installEventFilter(this);
}

// A column of app bar, scrolling page and footer, with the drawer and its barrier laid over it.
// There is no content area, no top bar and no settings panel here, so their pointers stay null.
void Layout::buildMobile() {
  _frame = new QWidget(this);
  _frame->setObjectName(QStringLiteral("mobileFrame"));
  auto* column = new QVBoxLayout(_frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The app bar must stay the first item, because rebuild replaces whatever is at index 0.
  column->addWidget(buildMobileAppBar());
  _pageScroll = new QScrollArea(_frame);
  _pageScroll->setObjectName(QStringLiteral("mobileBody"));
  _pageScroll->setFrameShape(QFrame::NoFrame);
  _pageScroll->setWidgetResizable(true);
  _pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _pageScroll->viewport()->setAutoFillBackground(false);
  if (_content) {
    _pageScroll->setWidget(_content);
    // The frame's background shows through the page (a scroll area fills its widget otherwise).
    _content->setAutoFillBackground(false);
  }
  column->addWidget(_pageScroll, 1);
  _footer = new LegalFooter(_frame);
  column->addWidget(_footer);

  // The navigation drawer, never condensed.
  _barrier = new QWidget(this);
  _barrier->setObjectName(QStringLiteral("drawerBarrier"));
  _barrier->setAttribute(Qt::WA_StyledBackground);
  _barrier->setStyleSheet(QStringLiteral("background:rgba(0,0,0,80);"));
  _barrier->installEventFilter(this);
  _barrier->hide();
  _drawer = new LeftBar(false, this);
  _drawer->setObjectName(QStringLiteral("drawer"));
  _drawer->hide();
  // The drawer doubles as the left bar, so rebuild restyles it through the same pointer as in the
  // large arrangement.
  _leftBar = static_cast<LeftBar*>(_drawer);
}

// Builds a complete new bar on each call and points the three menu members at its menus. Icons and
// the flag are fixed at that moment, which is why rebuild makes a new bar instead of updating the
// old one.
QWidget* Layout::buildMobileAppBar() {
  const AdminTheme& palette = AdminTheme::theme();
  // The background is a function and can be asked for again, unlike the icon colours, which are
  // read once below.
  auto* bar = new PaintedPanel([] { return AdminTheme::theme().topBarTheme.background; }, {}, 0, _frame);
  bar->setObjectName(QStringLiteral("mobileAppBar"));
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 0, 0);
  row->setSpacing(0);
  auto* drawerButton = new QToolButton(bar);
  drawerButton->setObjectName(QStringLiteral("drawerButton"));
  drawerButton->setAutoRaise(true);
  drawerButton->setIcon(shellIcon(ShellIcon::menu, palette.topBarTheme.onBackground, 22));
  drawerButton->setIconSize(QSize(22, 22));
  connect(drawerButton, &QToolButton::clicked, this, &Layout::openDrawer);
  row->addWidget(drawerButton);
  row->addStretch(1);

  const bool dark = ThemeCustomizer::instance().themeMode == ThemeMode::dark;
  auto* theme = new QToolButton(bar);
  theme->setObjectName(QStringLiteral("themeToggle"));
  theme->setAutoRaise(true);
  theme->setIcon(
      shellIcon(dark ? ShellIcon::lightMode : ShellIcon::darkMode, palette.topBarTheme.onBackground, 18));
  theme->setIconSize(QSize(18, 18));
  connect(theme, &QToolButton::clicked, this, [] { toggleThemeMode(); });
  row->addWidget(theme);
  row->addSpacing(8);

  auto* flag = new QLabel();
  flag->setPixmap(languageFlag(ThemeCustomizer::instance().currentLanguage.code(), 18));
  // The content comes from a function, so the selector is made when the menu asks for it. The
  // function passed to the selector closes the menu after a choice.
  _mobileLanguageMenu = makePopupMenu(
      flag,
      [this] {
        return buildLanguageSelector(125, true, [this] {
          if (_mobileLanguageMenu) _mobileLanguageMenu->closeMenu();
        });
      },
      -36, 0, bar);
  _mobileLanguageMenu->setObjectName(QStringLiteral("languageMenu"));
  row->addWidget(_mobileLanguageMenu);
  row->addSpacing(8);

  // The panel can close its own menu through the function it is given, in the same way as the
  // language selector.
  _mobileNotificationMenu = makePopupMenu(
      buildNotificationsBellButton(18, 8),
      [this] {
        return buildNotificationsInboxPanel([this] {
          if (_mobileNotificationMenu) _mobileNotificationMenu->closeMenu();
        });
      },
      -210, 0, bar,
      // The permission to post OS notifications is asked for from this gesture.
      [](bool opened) {
        if (opened) ensureNotificationPermissionFromGesture();
      });
  _mobileNotificationMenu->setObjectName(QStringLiteral("notificationMenu"));
  row->addWidget(_mobileNotificationMenu);
  row->addSpacing(8);

  auto* avatar = new Avatar();
  avatar->setContentsMargins(0, 0, 0, 0);
  _mobileAccountMenu = makePopupMenu(
      avatar, [this] { return buildMobileAccountMenu(); }, -90, 4, bar);
  _mobileAccountMenu->setObjectName(QStringLiteral("accountButton"));
  _mobileAccountMenu->setContentsMargins(8, 8, 8, 8);
  row->addWidget(_mobileAccountMenu);
  row->addSpacing(20);
  return bar;
}

// Builds the account panel with its entries and returns it to the popup menu. The colours are
// written into the style sheet, so a panel keeps the theme it was built with.
QWidget* Layout::buildMobileAccountMenu() {
  const AdminTheme& palette = AdminTheme::theme();
  auto* panel = new QFrame();
  panel->setObjectName(QStringLiteral("mobileAccountMenu"));
  panel->setFixedWidth(200);
  // The hover colour is the text colour at an alpha of 20 out of 255, which gives a light tint in
  // either mode.
  const QColor hover(palette.contentTheme.onBackground.red(), palette.contentTheme.onBackground.green(),
                     palette.contentTheme.onBackground.blue(), 20);
  panel->setStyleSheet(
      QStringLiteral("#mobileAccountMenu{background:%1;border:1px solid %2;border-radius:8px;}"
                     "QPushButton{text-align:left;border:none;padding:8px;font-weight:600;"
                     "background:transparent;color:%3;} QPushButton:hover{background:%4;}")
          .arg(cssColor(palette.contentTheme.cardBackground), cssColor(palette.contentTheme.border),
               cssColor(palette.contentTheme.onBackground), cssColor(hover)));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  // The entries' actions run later, on a click, so those that need the layout go through this
  // guarded pointer.
  QPointer<Layout> self(this);
  QWidget* host = window();
  // Captures by reference are fine here because add is called only within this method. The click
  // handler below outlives it and therefore copies what it needs.
  auto add = [&](const char* key, ShellIcon icon, QColor color, std::function<void()> action) {
    auto* button = new QPushButton(shellIcon(icon, color, 14), tr_(QString::fromLatin1(key)), panel);
    button->setObjectName(QStringLiteral("account_") + QString::fromLatin1(key));
    // The colour doubles as the mark of the log-out entry: this one value also turns the button's
    // text red, while other entries keep the panel's text colour.
    if (color == QColor(0xDC3545)) button->setStyleSheet(QStringLiteral("color:#DC3545;"));
    connect(button, &QPushButton::clicked, panel, [self, action] {
      // The menu is told to close before the action runs, so the action starts with the menu
      // already dismissed.
      if (self && self->_mobileAccountMenu) self->_mobileAccountMenu->closeMenu();
      action();
    });
    column->addWidget(button);
  };
  add("profile_label", ShellIcon::user, palette.contentTheme.onBackground, [host] {
    // The hook is a function set elsewhere. While it is empty the entry just closes the menu; the
    // support entry below behaves the same way.
    if (auto& show = AccountMenuActions::instance().showProfile) show(host);
  });
  add("tech_support", ShellIcon::support, palette.contentTheme.onBackground, [host] {
    if (auto& show = AccountMenuActions::instance().showCreateIssue) show(host);
  });
  add("issue_my_list", ShellIcon::list, palette.contentTheme.onBackground,
      [] { NavigationService::navigatorKey().toNamed(QStringLiteral("/app/issues/mine")); });
  add("about_program", ShellIcon::information, palette.contentTheme.onBackground, [self, host] {
    // The modal opens first, showing its spinner, and the function it returns goes to the
    // controller, which can fill in the versions through it.
    if (self) self->_controller->showAbout(showAboutProgramModal(host));
  });
  auto* divider = new QFrame(panel);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background:%1;").arg(cssColor(palette.contentTheme.border)));
  column->addWidget(divider);
  add("log_out", ShellIcon::logOut, QColor(0xDC3545), [self] {
    if (self) self->_controller->logOut();
  });
  return panel;
}

// Positions the widgets that no layout manages and then sets their stacking order. It may be
// called at any time after an arrangement is built, since absent parts are skipped, and calling it
// again changes nothing if the sizes are the same.
void Layout::placeOverlays() {
  if (_contentArea) {
    const QRect area = _contentArea->rect();
    // The widget to place is the scroll area if there is one, otherwise the page itself.
    QWidget* page = _pageScroll ? static_cast<QWidget*>(_pageScroll) : _content.data();
    if (page) {
      // A scrolling page carries its padding inside, so that it scrolls under the top bar.
      page->setGeometry(_pageScroll ? area : area.adjusted(0, pageTopPadding, 0, -pageBottomPadding));
    }
    if (_topBar) {
      _topBar->setGeometry(0, 0, area.width(), TopBar::barHeight);
      // The page and the top bar overlap in the content area, so the bar has to be raised above
      // it.
      _topBar->raise();
    }
  }
  if (_rightBar) _rightBar->setGeometry(width() - RightBar::panelWidth, 0, RightBar::panelWidth, height());
  if (_edge) {
    // The strip covers the last 8 pixels of the width, over the full height.
    _edge->setGeometry(width() - 8, 0, 8, height());
    _edge->raise();
  }
  if (_drawer) _drawer->setGeometry(0, 0, LeftBar::expandedWidth, height());
  if (_barrier) _barrier->setGeometry(rect());
  if (_fab) {
    // The size comes first because the position is counted from the right and bottom edges. With a
    // width of 400, a button 50 wide and a margin of 16, x would be 334.
    _fab->adjustSize();
    // The footer's height is added so that the button sits above the footer and does not cover it.
    const int footer = _footer ? _footer->height() : 0;
    _fab->move(width() - _fab->width() - floatingButtonMargin,
               height() - footer - _fab->height() - floatingButtonMargin);
    _fab->raise();
  }
  // Stacking runs from back to front: the barrier over the page and the button, then the open
  // panel or drawer over the barrier. In another order the barrier would cover the panel and take
  // its clicks.
  if (_barrier && _barrier->isVisible()) _barrier->raise();
  if (_rightBar && _rightBar->isVisible()) _rightBar->raise();
  if (_drawer && _drawer->isVisible()) _drawer->raise();
}

// Watches three widgets: the content area for its size, the barrier for a click beside an open
// panel, and the edge strip for a press.
bool Layout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _contentArea && event->type() == QEvent::Resize) placeOverlays();
  if (watched == _barrier && event->type() == QEvent::MouseButtonRelease) {
    // The same barrier member serves both arrangements, so both close methods are called; the one
    // whose panel does not exist has nothing to hide.
    closeSettingsPanel();
    closeDrawer();
    return true;
  }
  if (watched == _edge && event->type() == QEvent::MouseButtonPress) {
    openSettingsPanel();
    // Returning true ends the event here, so the strip does not handle the press itself.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Does nothing in the mobile arrangement, which has no panel. The barrier is raised before the
// panel so that the panel ends on top.
void Layout::openSettingsPanel() {
  if (!_rightBar) return;
  _barrier->show();
  _barrier->raise();
  _rightBar->show();
  _rightBar->raise();
}

void Layout::closeSettingsPanel() {
  if (_rightBar) _rightBar->hide();
  // The barrier stays while a drawer is still open, since it belongs to whichever of the two is
  // visible.
  if (_barrier && !(_drawer && _drawer->isVisible())) _barrier->hide();
}

// Also false in the mobile arrangement, where the panel does not exist.
bool Layout::isSettingsPanelOpen() const {
  return _rightBar && _rightBar->isVisible();
}

// The counterpart of openSettingsPanel for the mobile arrangement, with the same order of raising;
// without a drawer it returns at once.
void Layout::openDrawer() {
  if (!_drawer) return;
  _barrier->show();
  _barrier->raise();
  _drawer->show();
  _drawer->raise();
}

void Layout::closeDrawer() {
  if (_drawer) _drawer->hide();
  // Mirrors closeSettingsPanel: the barrier goes only if the settings panel is not using it.
  if (_barrier && !isSettingsPanelOpen()) _barrier->hide();
}

void Layout::paintEvent(QPaintEvent*) {
  // The page and the scroll areas are transparent: the frame's own background shows through them.
  QPainter painter(this);
  painter.fillRect(rect(), AdminTheme::theme().contentTheme.background);
}

// Called by the theme listener and at the end of buildArrangement. It brings the left bar up to
// date and, on mobile, exchanges the app bar; the background follows from the repaint.
void Layout::rebuild() {
  update();
  if (_leftBar) {
    // The condensed setting applies to the large arrangement only, so the drawer keeps its full
    // width.
    if (!_mobile) _leftBar->setCondensed(ThemeCustomizer::instance().leftBarCondensed);
    _leftBar->rebuild();
  }
  if (_mobile && _frame) {
    // The app bar's glyphs follow the theme and the language.
    auto* column = static_cast<QVBoxLayout*>(_frame->layout());
    if (QLayoutItem* first = column->itemAt(0)) {
      QWidget* old = first->widget();
      // The new bar goes in at index 0 and moves the old one to index 1, from where it is then
      // removed.
      column->insertWidget(0, buildMobileAppBar());
      column->removeWidget(old);
      // Deletion is put off because this may run from a click on the theme toggle inside the old
      // bar. Deleting the bar at once would destroy the button while it is still emitting its
      // signal.
      old->deleteLater();
    }
  }
  // The floating button's label takes the new language's text as the kit restyles: size and place it
  // again once that is done, so that a longer label is not cut.
  QTimer::singleShot(0, this, [self = QPointer<Layout>(this)] {
    if (self) self->placeOverlays();
  });
}
