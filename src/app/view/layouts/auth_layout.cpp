/*
 * Places a sign-in page on a translucent card over a picture, with the theme and language controls
 * above and the legal footer below. The children of the frame are not in a layout: placeChildren
 * computes their geometry on each resize and whenever the page asks for a new layout. Colours are
 * computed from the current theme when asked for, and a theme listener triggers rebuild, which
 * refreshes the icons and repaints. The page may be null, in which case the card keeps its minimum
 * height.
 */
#include "view/layouts/auth_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_paths.h"
#include "helpers/services/localizations/language.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/theme_customizer.h"
#include "view/layouts/shell_actions.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_style.h"
#include "widgets/custom_popup_menu.h"
#include "widgets/legal_footer.h"

namespace {
bool darkMode() {
  return ThemeCustomizer::instance().themeMode == ThemeMode::dark;
}
}  // namespace

// The alpha comes to 87 of 255 in dark mode and 26 in light mode, so the picture is dimmed much
// more in the dark.
QColor AuthLayout::overlayColor() {
  return QColor(0, 0, 0, darkMode() ? qRound(0.34 * 255) : qRound(0.10 * 255));
}

// The card is more opaque in dark mode, 0.92 against 0.72, so less of the picture shows through
// behind the text.
QColor AuthLayout::cardColor() {
  QColor color = AdminTheme::theme().contentTheme.cardBackground;
  color.setAlphaF(darkMode() ? 0.92f : 0.72f);
  return color;
}

QColor AuthLayout::cardBorderColor() {
  QColor color = AdminTheme::theme().contentTheme.border;
  color.setAlphaF(darkMode() ? 0.6f : 0.35f);
  return color;
}

QString AuthLayout::picturePath() {
  return AppPaths::assetPath(QStringLiteral("assets/images/dummy/auth.jpg"));
}

AuthLayout::AuthLayout(QWidget* page, QWidget* parent)
    : QWidget(parent), _page(page), _picture(picturePath()) {
  setObjectName(QStringLiteral("authLayout"));
  // The colours are handed over as functions and not as values, so after a theme change rebuild
  // has only to repaint the card.
  _card = new PaintedPanel(&AuthLayout::cardColor, &AuthLayout::cardBorderColor, 8, this);
  _card->setObjectName(QStringLiteral("authCard"));
  auto* cardLayout = new QVBoxLayout(_card);
  cardLayout->setContentsMargins(24, 24, 24, 24);
  _cardScroll = new QScrollArea(_card);
  _cardScroll->setObjectName(QStringLiteral("authCardScroll"));
  _cardScroll->setFrameShape(QFrame::NoFrame);
  _cardScroll->setWidgetResizable(true);
  _cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both scroll bars are hidden, yet a page taller than the card can still be scrolled with the
  // wheel.
  _cardScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _cardScroll->viewport()->setAutoFillBackground(false);
  if (_page) {
    _cardScroll->setWidget(_page);
    // The card shows through the page (the scroll area paints its widget otherwise).
    _page->setAutoFillBackground(false);
    // The card follows the page's height as the page changes (messages, fields shown or hidden).
    _page->installEventFilter(this);
    _cardScroll->viewport()->installEventFilter(this);
  }
  cardLayout->addWidget(_cardScroll);

  _topActions = new QWidget(this);
  _topActions->setObjectName(QStringLiteral("authTopActions"));
  auto* row = new QHBoxLayout(_topActions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _themeToggle = new QToolButton(_topActions);
  _themeToggle->setObjectName(QStringLiteral("themeToggle"));
  _themeToggle->setAutoRaise(true);
  _themeToggle->setCursor(Qt::PointingHandCursor);
  _themeToggle->setIconSize(QSize(20, 20));
  connect(_themeToggle, &QToolButton::clicked, this, [] { toggleThemeMode(); });
  row->addWidget(_themeToggle);
  row->addSpacing(12);
  _flag = new QLabel();
  // The selector gets a function that closes the menu after a choice. The menu pointer is tested
  // because it is a guarded pointer and may be null by then.
  _languageMenu = makePopupMenu(
      _flag,
      [this] {
        return buildLanguageSelector(125, true, [this] {
          if (_languageMenu) _languageMenu->closeMenu();
        });
      },
      -110, 20, _topActions);
  _languageMenu->setObjectName(QStringLiteral("languageMenu"));
  row->addWidget(_languageMenu);

  _footer = new LegalFooter(this);
  _themeListener =
      ThemeCustomizer::addListener([self = QPointer<AuthLayout>(this)](const auto&, const auto&) {
        if (self) self->rebuild();
      });
  // Comes last because it uses the card, the toggle and the flag label.
  rebuild();
}

CustomPopupMenu* AuthLayout::languageMenu() const {
  return _languageMenu;
}

AuthLayout::~AuthLayout() {
  ThemeCustomizer::removeListener(_themeListener);
}

void AuthLayout::rebuild() {
  _card->update();
  // The icon shows the mode a click leads to: the light icon in dark mode, the dark icon in light
  // mode.
  _themeToggle->setIcon(shellIcon(darkMode() ? ShellIcon::lightMode : ShellIcon::darkMode, Qt::white, 20));
  _flag->setPixmap(languageFlag(ThemeCustomizer::instance().currentLanguage.code(), 18));
  update();
}

void AuthLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Window metrics changed: the language menu closes.
  if (_languageMenu) _languageMenu->closeMenu();
  // Must be set before placeChildren, which takes its margins from it. A width of 575 is mobile,
  // 576 is not.
  _mobile = width() < mobileBelowWidth;
  placeChildren();
}

// For a frame of 1000 x 800 with a footer 40 high, the room inside the margins is 952 x 712. A
// page 400 high asks for a card of 450, which lands at x = 24 + (952 - 520) / 2 = 240 and y = 24 +
// (712 - 450) / 2 = 155, and is 520 wide.
void AuthLayout::placeChildren() {
  _footer->setFixedWidth(width());
  // heightForWidth gives -1 for a widget whose height does not depend on its width; the size hint
  // is used then.
  const int footerHeight =
      _footer->heightForWidth(width()) > 0 ? _footer->heightForWidth(width()) : _footer->sizeHint().height();
  _footer->setGeometry(0, height() - footerHeight, width(), footerHeight);
  const QRect body(0, 0, width(), height() - footerHeight);
  const int margin = _mobile ? 16 : 24;
  const QRect room = body.adjusted(margin, margin, -margin, -margin);
  const int cardWidth = std::min(cardMaxWidth, room.width());
  // The page's own height at the card's inner width (24 of padding on each side).
  int pageHeight = 0;
  if (_page) {
    const int inner = cardWidth - 48;
    // The largest of the four heights wins, so wrapped text and an explicit minimum height are
    // both respected.
    pageHeight =
        std::max({_page->sizeHint().height(), _page->minimumSizeHint().height(), _page->minimumHeight(),
                  _page->hasHeightForWidth() ? _page->heightForWidth(inner) : 0});
  }
  const int wanted = pageHeight + 48 + 2;
  // The room is applied after the minimum of 120, so a low window makes the card smaller still and
  // a tall page scrolls inside it.
  const int cardHeight = std::min(std::max(wanted, 120), room.height());
  _card->setGeometry(room.x() + (room.width() - cardWidth) / 2, room.y() + (room.height() - cardHeight) / 2,
                     cardWidth, cardHeight);
  // The row must take its final size first, because its width decides where it starts from the
  // right.
  _topActions->adjustSize();
  const int top = _mobile ? 12 : 24;
  const int right = _mobile ? 16 : 24;
  _topActions->move(width() - right - _topActions->width(), top);
  _topActions->raise();
}

bool AuthLayout::eventFilter(QObject* watched, QEvent* event) {
  const bool page = watched == _page || (_cardScroll && watched == _cardScroll->viewport());
  // A layout request means that the page's size hints may have changed. The event is passed on, so
  // the normal layout work still happens.
  if (page && event->type() == QEvent::LayoutRequest) placeChildren();
  return QWidget::eventFilter(watched, event);
}

void AuthLayout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect body = rect();
  if (_mobile) painter.fillRect(body, Qt::black);
  // The picture covers the body, cut evenly at the sides that do not fit.
  if (!_picture.draw(painter, body) && !_mobile) painter.fillRect(body, QColor(0x2B3A4A));
  painter.fillRect(body, overlayColor());
}
