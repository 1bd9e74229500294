/*
 * Builds the bar once and then refreshes its parts in place. The constructor creates the widgets
 * and subscribes to the theme, the workspace session and the signed-in user; a theme change runs
 * rebuild(), while a session or user change remakes just the name concerned. The language and
 * notification panels belong to popup menus, but the account menu is built by hand as a layer over
 * the whole window. That layer is a child of the window and not of the bar, so its callbacks hold
 * the bar through a QPointer and the destructor removes it separately.
 */
#include "view/layouts/top_bar.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controller/layout/layout_controller.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "core/config.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/clear_layout.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/layouts/avatar.h"
#include "view/layouts/notifications_entry.h"
#include "view/layouts/shell_actions.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_style.h"
#include "widgets/custom_popup_menu.h"

TopBar::TopBar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("topBar"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(barHeight);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(12);
  shadow->setOffset(2, 2);
  shadow->setColor(QColor(0, 0, 0, 24));
  setGraphicsEffect(shadow);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 0, 24, 0);
  row->setSpacing(0);

  // 1. The condense toggle.
  _condenseToggle = new QToolButton(this);
  _condenseToggle->setObjectName(QStringLiteral("leftBarCondensedToggle"));
  _condenseToggle->setAutoRaise(true);
  _condenseToggle->setCursor(Qt::PointingHandCursor);
  _condenseToggle->setIconSize(QSize(22, 22));
  connect(_condenseToggle, &QToolButton::clicked, this, [] { ThemeCustomizer::toggleLeftBarCondensed(); });
  row->addWidget(_condenseToggle);

  // 2. The workspace's name.
  _workspaceHost = new QHBoxLayout();
  _workspaceHost->setSpacing(0);
  row->addLayout(_workspaceHost);
  connect(&WorkspaceSessionService::instance().sessionVersion(), &ObservableInt::changed, this,
          [this] { rebuildWorkspaceName(); });
  row->addStretch(1);

  // 3. At the right end. The screen's action slot shows nothing and keeps the filter switch off.
  connect(
      &TopBarActionsController::actionsCtrl(), &TopBarActionsController::repaint, this,
      [this](const QString& id) {
        // The filterVisible test also ends the cycle: once the switch is off, a further repaint
        // signal stops here.
        if (id != TopBarActionsController::repaintId || !TopBarActionsController::actionsCtrl().filterVisible)
          return;
        // Deferred to the next turn of the event loop, so the controller's state does not change
        // while it is still emitting repaint.
        QTimer::singleShot(0, this, [] { TopBarActionsController::actionsCtrl().setFilterVisible(false); });
      });

  _themeToggle = new QToolButton(this);
  _themeToggle->setObjectName(QStringLiteral("themeToggle"));
  _themeToggle->setAutoRaise(true);
  _themeToggle->setCursor(Qt::PointingHandCursor);
  _themeToggle->setIconSize(QSize(20, 20));
  connect(_themeToggle, &QToolButton::clicked, this, [] { toggleThemeMode(); });
  row->addWidget(_themeToggle);
  row->addSpacing(24);

  // rebuild() finds this label again by its object name inside the menu, so the name here and the
  // one there must match. It has no picture until then.
  auto* flag = new QLabel();
  flag->setObjectName(QStringLiteral("languageFlag"));
  // The builder captures the bar and reads _languageMenu when it runs, because the member is not
  // yet assigned while this call is being made. The notification menu below relies on the same.
  _languageMenu = makePopupMenu(
      flag,
      [this] {
        return buildLanguageSelector(140, false, [this] {
          if (_languageMenu) _languageMenu->closeMenu();
        });
      },
      -36, 20, this);
  _languageMenu->setObjectName(QStringLiteral("languageMenu"));
  row->addWidget(_languageMenu);
  row->addSpacing(24);

  _notificationMenu = makePopupMenu(
      buildNotificationsBellButton(20, 0),
      [this] {
        return buildNotificationsInboxPanel([this] {
          if (_notificationMenu) _notificationMenu->closeMenu();
        });
      },
      -160, 21, this,
      // The permission to post OS notifications is asked for from this gesture.
      [](bool opened) {
        if (opened) ensureNotificationPermissionFromGesture();
      });
  _notificationMenu->setObjectName(QStringLiteral("notificationMenu"));
  row->addWidget(_notificationMenu);
  row->addSpacing(24);

  _accountButton = new QFrame(this);
  _accountButton->setObjectName(QStringLiteral("accountButton"));
  _accountButton->setCursor(Qt::PointingHandCursor);
  // A QFrame has no clicked signal, so the bar watches the button's mouse events in eventFilter().
  _accountButton->installEventFilter(this);
  // Passing the button to the constructor installs the layout on it. rebuildAccountButton() and
  // rebuildAccountName() cast _accountButton->layout() without a check, so it has to exist before
  // either runs.
  new QHBoxLayout(_accountButton);
  row->addWidget(_accountButton);
  connect(&AuthService::instance().userInfoVersion(), &ObservableInt::changed, this,
          [this] { rebuildAccountName(); });

  // This is not a Qt connection and does not end with the bar by itself: the id is kept for the
  // destructor, and the QPointer covers a call that comes after the bar is gone.
  _themeListener = ThemeCustomizer::addListener([self = QPointer<TopBar>(this)](const auto&, const auto&) {
    if (self) self->rebuild();
  });
  // Must stay last: rebuild() uses the toggles, the workspace row and the account button without
  // null checks.
  rebuild();
}

TopBar::~TopBar() {
  ThemeCustomizer::removeListener(_themeListener);
  // The open menu is a child of the window, so it would otherwise stay on screen after the bar is
  // destroyed.
  if (_accountMenu) _accountMenu->deleteLater();
}

// Icons are drawn in a fixed colour, so a theme change needs new ones; the bar's own background is
// read in paintEvent(), and update() is enough for it.
void TopBar::rebuild() {
  const AdminTheme& palette = AdminTheme::theme();
  update();
  const bool condensed = ThemeCustomizer::instance().leftBarCondensed;
  _condenseToggle->setIcon(
      shellIcon(condensed ? ShellIcon::arrowRight : ShellIcon::menu, palette.topBarTheme.onBackground, 22));
  _condenseToggle->setProperty("glyph", condensed ? QStringLiteral("arrowRight") : QStringLiteral("menu"));
  const bool dark = ThemeCustomizer::instance().themeMode == ThemeMode::dark;
  // The icon shows the opposite of the current mode: lightMode while dark, darkMode while light.
  _themeToggle->setIcon(
      shellIcon(dark ? ShellIcon::lightMode : ShellIcon::darkMode, palette.topBarTheme.onBackground, 20));
  if (_languageMenu) {
    auto* flag = _languageMenu->findChild<QLabel*>(QStringLiteral("languageFlag"));
    if (flag) flag->setPixmap(languageFlag(ThemeCustomizer::instance().currentLanguage.code(), 18));
  }
  rebuildWorkspaceName();
  rebuildAccountButton();
}

void TopBar::rebuildWorkspaceName() {
  clearLayout(_workspaceHost);
  const WorkspaceSessionService& session = WorkspaceSessionService::instance();
  // The row has been cleared by now, so without a connection or a name it stays empty. The 16 px
  // gap is added after this test and therefore takes no room either.
  if (!session.isConnected() || session.workspaceName().isEmpty()) return;
  _workspaceHost->addSpacing(16);
  auto* icon = new QLabel(this);
  icon->setPixmap(shellIconPixmap(ShellIcon::workspace, QColor(0x64B5F6), 20, 2.0));
  _workspaceHost->addWidget(icon);
  _workspaceHost->addSpacing(8);
  MyTextOptions options;
  options.fontWeight = 700;
  options.color = QColor(0x64B5F6);
  options.maxLines = 1;
  options.softWrap = false;
  options.kind = ShownTextKind::value;
  auto* name = dataLabel(session.workspaceName(), MyTextType::titleMedium, options, this);
  name->setObjectName(QStringLiteral("workspaceName"));
  _workspaceHost->addWidget(name);
}

// The parts are shown at once, not on a later turn of the event loop as a layout shows what it is given:
// a dialog opening meanwhile takes its picture of the window then (its barrier shows that picture), and
// the button read empty behind the profile, which changes the user's name and picture as it loads. The
// avatar stays while the user changes: it keeps its picture while a new one decodes.
void TopBar::rebuildAccountButton() {
  auto* row = static_cast<QHBoxLayout*>(_accountButton->layout());
  clearLayout(row);
  // A QPointer resets itself only once its object is destroyed. Clearing it here keeps
  // rebuildAccountName() from removing the old label a second time if its deletion is still
  // pending.
  _accountName = nullptr;
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);
  auto* avatar = new Avatar(_accountButton);
  row->addWidget(avatar);
  avatar->show();
  rebuildAccountName();
}

void TopBar::rebuildAccountName() {
  auto* row = static_cast<QHBoxLayout*>(_accountButton->layout());
  // The old label leaves the layout, the screen and the button's children at once, while its
  // deletion waits for the event loop. The two names thus never show side by side, and a search
  // for "accountName" under the button finds the new label.
  if (_accountName) {
    row->removeWidget(_accountName);
    _accountName->hide();
    _accountName->setParent(nullptr);
    _accountName->deleteLater();
  }
  const auto& name = AuthService::instance().displayName();
  MyTextOptions options;
  options.fontWeight = 600;
  options.color = AdminTheme::theme().topBarTheme.onBackground;
  options.maxLines = 1;
  options.softWrap = false;
  options.kind = ShownTextKind::value;
  // The fallback stands in for a missing name, not for an empty one.
  auto* label = dataLabel(name ? *name : tr_(QStringLiteral("account_name_fallback")), MyTextType::labelLarge,
                          options, _accountButton);
  label->setObjectName(QStringLiteral("accountName"));
  // Added at the end of the row, which puts the name after the avatar that rebuildAccountButton()
  // placed first.
  row->addWidget(label);
  label->show();
  _accountName = label;
}

void TopBar::paintEvent(QPaintEvent*) {
  QColor background = AdminTheme::theme().topBarTheme.background;
  // 246 of 255 is about 96% opaque, so a little of what lies beneath shows through.
  background.setAlpha(246);
  QPainter(this).fillRect(rect(), background);
}

// Aligns the menu's right edge with the button's, then keeps 8 px free at the window's right and
// finally at its left. In a window 1200 wide, a button ending at 1176 gives 936; one ending at
// 1200 gives 960, which is pulled back to 952. In a window 200 wide the second step gives -48 and
// the last one 8: the left margin wins and the menu runs over the right edge.
int TopBar::accountMenuLeft(int buttonRight, int overlayWidth) {
  int left = buttonRight - 240;
  if (left + 240 > overlayWidth - 8) left = overlayWidth - 8 - 240;
  if (left < 8) left = 8;
  return left;
}

bool TopBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _accountButton && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) openAccountMenu();
  }
  // The release is not consumed, so the button still gets it after the menu has opened.
  return QFrame::eventFilter(watched, event);
}

void TopBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The language menu follows no layout change: it closes. The notification panel stays open.
  if (_languageMenu) _languageMenu->closeMenu();
}

void TopBar::openAccountMenu() {
  QWidget* overlay = window();
  if (!overlay || !_accountButton->isVisible()) return;
  // A menu that is still open is replaced, and _accountMenu is pointed at the new layer further
  // down.
  if (_accountMenu) _accountMenu->deleteLater();
  const bool dark = ThemeCustomizer::instance().themeMode == ThemeMode::dark;
  const QColor text = dark ? QColor(Qt::white) : QColor(0, 0, 0, 222);

  // A transparent layer over the whole window closes the menu on any click.
  auto* layer = new QFrame(overlay);
  layer->setObjectName(QStringLiteral("accountMenuLayer"));
  layer->setGeometry(overlay->rect());
  auto* panel = new QFrame(layer);
  panel->setObjectName(QStringLiteral("accountMenu"));
  panel->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the background and rounded corners to the panel itself, while the
  // QPushButton rules reach every item in it. Each item adds its own text colour in addItem.
  panel->setStyleSheet(
      QStringLiteral("#accountMenu{background:%1;border-radius:8px;}"
                     "QPushButton{text-align:left;border:none;padding:0px 14px;font-size:13px;"
                     "font-weight:600;background:transparent;}"
                     "QPushButton:hover{background:%2;}")
          .arg(dark ? QStringLiteral("#1B1B1C") : QStringLiteral("white"),
               cssColor(QColor(text.red(), text.green(), text.blue(), 20))));
  auto* shadow = new QGraphicsDropShadowEffect(panel);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 60));
  panel->setGraphicsEffect(shadow);

  // QRect::bottomRight() is the last pixel inside the rectangle, hence the + 1 below to get the
  // edge: a 100-wide button at x 1076 has its last pixel at 1175 and its edge at 1176. The 6 is
  // the gap between button and menu.
  const QPoint buttonBottomRight = _accountButton->mapTo(overlay, _accountButton->rect().bottomRight());
  // The fixed height of 249 is the sum of the column: 6 top margin, five items of 44, 1 for the
  // divider and 22 for the version. Adding or removing an item means changing it too.
  panel->setGeometry(accountMenuLeft(buttonBottomRight.x() + 1, overlay->width()),
                     buttonBottomRight.y() + 1 + 6, 240, 249);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 6, 0, 0);
  column->setSpacing(0);
  QPointer<QFrame> menu(layer);
  QPointer<TopBar> self(this);
  // The key serves both as the translation key and, after "account_", as the object name. The
  // click handler copies menu and action because it runs long after this function has returned.
  auto addItem = [&](const char* key, ShellIcon icon, const QColor& color, std::function<void()> action) {
    auto* button = new QPushButton(shellIcon(icon, color, 16),
                                   QStringLiteral("  ") + tr_(QString::fromLatin1(key)), panel);
    button->setObjectName(QStringLiteral("account_") + QString::fromLatin1(key));
    button->setFixedHeight(44);
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(color)));
    connect(button, &QPushButton::clicked, layer, [menu, action] {
      // The menu goes first, then the action runs.
      if (menu) menu->deleteLater();
      action();
    });
    column->addWidget(button);
  };
  // A plain pointer is enough for the window: the menu layer is its child, so no item can be
  // clicked once the window is gone.
  QWidget* host = overlay;
  addItem("profile_label", ShellIcon::user, text, [host] {
    // With no handler set, the click just closes the menu.
    if (auto& show = AccountMenuActions::instance().showProfile) show(host);
  });
  addItem("tech_support", ShellIcon::support, text, [host] {
    if (auto& show = AccountMenuActions::instance().showCreateIssue) show(host);
  });
  addItem("issue_my_list", ShellIcon::list, text,
          [] { NavigationService::navigatorKey().toNamed(QStringLiteral("/app/issues/mine")); });
  addItem("about_program", ShellIcon::information, text, [self, host] {
    // The menu can outlast the bar until its deferred deletion, so the bar is checked before its
    // LayoutController is looked up.
    if (self) LayoutController::of(self)->showAbout(showAboutProgramModal(host));
  });
  auto* divider = new QFrame(panel);
  divider->setFixedHeight(1);
  divider->setStyleSheet(
      QStringLiteral("background:%1;").arg(cssColor(QColor(text.red(), text.green(), text.blue(), 30))));
  column->addWidget(divider);
  addItem("log_out", ShellIcon::logOut, QColor(0xDC3545), [self] {
    if (self) LayoutController::of(self)->logOut();
  });
  auto* version = new QLabel(QStringLiteral("v") + config::appVersion(), panel);
  version->setFixedHeight(22);
  version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  version->setContentsMargins(0, 0, 14, 0);
  version->setStyleSheet(QStringLiteral("color:%1;font-size:10px;")
                             .arg(cssColor(QColor(text.red(), text.green(), text.blue(), 140))));
  column->addWidget(version);
  column->addStretch(1);

  layer->show();
  layer->raise();
  // The QPointer resets when the layer is deleted, so accountMenu() returns null again however the
  // menu was closed.
  _accountMenu = layer;
  // A click on the layer outside the panel closes the menu.
  class Closer : public QObject {
   public:
    // Being a child of the layer, the filter is destroyed with it, and its two raw pointers are
    // not used beyond that.
    explicit Closer(QFrame* layer, QFrame* panel) : QObject(layer), _layer(layer), _panel(panel) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (watched == _layer && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses on bare parts of the panel are passed up to the layer by Qt, so the position has
        // to be tested. It is relative to the layer, as is the panel's geometry.
        if (!_panel->geometry().contains(mouse->position().toPoint())) _layer->deleteLater();
        // Consumed in either case, so a press that closes the menu does not also act on what lies
        // beneath.
        return true;
      }
      return false;
    }

   private:
    QFrame* _layer;
    QFrame* _panel;
  };
  layer->installEventFilter(new Closer(layer, panel));
  Q_UNUSED(self);
}
