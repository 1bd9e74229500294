/*
 * Builds the navigation column: a brand header that stays put above a scrolling list of sections,
 * links and an exit row. rebuild() recreates both parts from the current theme, and
 * rebuildNavigation() alone replaces the list, taking workspace entries while a session is
 * connected and the default entries otherwise. A change of session version refreshes just the
 * list, while setCondensed() rebuilds at once and refreshes the list again when its width
 * animation ends. Rows store no selection: each compares its route with the current URL when it
 * repaints.
 */
#include "view/layouts/left_bar.h"

#include <QEnterEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "controller/layout/layout_controller.h"
#include "core/app_paths.h"
#include "core/dev_log.h"
#include "core/observable_int.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/admin_issues_badge_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/services/url_service.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "helpers/widgets/kit/clear_layout.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/layouts/shell_style.h"

namespace {
QString css(const QColor& color) {
  return cssColor(color);
}

// Paints at twice the logical size for sharp output: a size of 26 gives a 52 by 52 pixmap with a
// corner radius of 12, shown as 26 by 26 with a radius of 6. If the image cannot be loaded, a
// plain rounded square takes its place.
QPixmap logoPixmap(int size) {
  QPixmap source(AppPaths::assetPath(QStringLiteral("assets/images/logo.png")));
  const qreal dpr = 2.0;
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, size * dpr, size * dpr), 6 * dpr, 6 * dpr);
  painter.setClipPath(clip);
  if (!source.isNull()) {
    painter.drawPixmap(QRectF(0, 0, size * dpr, size * dpr), source, source.rect());
  } else {
    painter.fillPath(clip, QColor(0x1E88E5));
  }
  painter.end();
  // Set only after painting, because a painter opened on a pixmap with a ratio of 2 would scale
  // the coordinates above a second time.
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

// A clickable row that runs an action on a left-button release inside it.
class ClickableFrame : public QFrame {
 public:
  explicit ClickableFrame(std::function<void()> onClick, QWidget* parent = nullptr)
      : QFrame(parent), _onClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }
  // Assigned after construction, since the handler usually needs child widgets that do not exist
  // before the row does. It may stay empty.
  std::function<void(bool)> onHover;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the widget that got the press, even when the pointer has left it, so
    // the rect test lets a user cancel by dragging off the row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onClick)
      _onClick();
  }
  void enterEvent(QEnterEvent*) override {
    if (onHover) onHover(true);
  }
  void leaveEvent(QEvent*) override {
    if (onHover) onHover(false);
  }

 private:
  std::function<void()> _onClick;
};
}  // namespace

// --- NavigationItem ---

NavigationItem::NavigationItem(ShellIcon icon, QString title, bool condensed, QString route,
                               ObservableInt* count, QWidget* parent)
    : QFrame(parent),
      _icon(icon),
      _title(std::move(title)),
      _condensed(condensed),
      _route(std::move(route)),
      _count(count) {
  setObjectName(QStringLiteral("navItem:") + _route);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  // The box's own 8 px right margin is its only inset there: the title may run up to the box's edge
  // ("Входящие пользователей" needs all of it).
  row->setContentsMargins(0, 8, 0, 8);
  row->setSpacing(0);
  _indicator = new QLabel(this);
  _indicator->setFixedSize(6, 26);
  row->addWidget(_indicator);
  row->addSpacing(12);
  _iconLabel = new QLabel(this);
  _iconLabel->setFixedSize(20, 20);
  if (_count && condensed) {
    // Collapsed: the count sits on the icon's corner.
    _badge = new InboxCountBadgeHost(_count, _iconLabel, true, false, this);
    // The badge host is given the icon label and goes into the row in its place, so the icon is
    // not added here itself.
    row->addWidget(_badge);
  } else {
    row->addWidget(_iconLabel);
  }
  if (!condensed) {
    row->addSpacing(16);
    MyTextOptions options;
    options.maxLines = 1;
    options.softWrap = false;
    options.textAlign = Qt::AlignLeft | Qt::AlignVCenter;
    _titleLabel = new MyText(_title, MyTextType::labelLarge, options, this);
    _titleLabel->setObjectName(QStringLiteral("navItemTitle"));
    _titleLabel->setMinimumWidth(0);
    // The layout disregards the title's own width hint, so a long title takes the space left over
    // instead of forcing the row wider than the bar. This also lets titled rows exist while the
    // bar is still narrow during the widening animation.
    _titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_titleLabel, 3);
    if (_count) {
      // Expanded: a compact count after the title.
      _badge = new InboxCountBadgeHost(_count, nullptr, false, true, this);
      row->addWidget(_badge, 0, Qt::AlignVCenter);
      row->addSpacing(8);
    }
  } else {
    row->addStretch(1);
  }
  if (_badge) _badge->setObjectName(QStringLiteral("navBadge"));
  // Has to follow the creation of the labels: the indicator and icon are used there without a null
  // check, and the title gets its colour there.
  repaintItem();
}

// An exact string comparison made on each call, with nothing cached. After a route change a row
// keeps its old look until repaintItem() runs again.
bool NavigationItem::isActive() const {
  return UrlService::getCurrentUrl() == _route;
}

QString NavigationItem::shownBadge() const {
  return _badge ? _badge->badge()->label() : QString();
}

// Hovered and active rows look the same. The idle indicator turns transparent instead of being
// hidden, so it keeps its 6 pixels and the icon does not shift. The type selector in the style
// sheet keeps the background and margins off the child labels.
void NavigationItem::repaintItem() {
  const LeftBarTheme& palette = AdminTheme::theme().leftBarTheme;
  const bool highlighted = _hovered || isActive();
  const QColor color = highlighted ? palette.activeItemColor : palette.onBackground;
  setStyleSheet(QStringLiteral("NavigationItem{background:%1;border-radius:8px;margin:0px 8px 8px 4px;}")
                    .arg(highlighted ? css(palette.activeItemBackground) : QStringLiteral("transparent")));
  _indicator->setStyleSheet(
      QStringLiteral("background:%1;border-radius:2px;")
          .arg(highlighted ? css(palette.activeItemColor) : QStringLiteral("transparent")));
  _iconLabel->setPixmap(shellIconPixmap(_icon, color, 20, devicePixelRatioF()));
  if (_titleLabel) {
    _titleLabel->setColor(color);
  }
}

void NavigationItem::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  _hovered = true;
  repaintItem();
}

void NavigationItem::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  _hovered = false;
  repaintItem();
}

void NavigationItem::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  // Also when already active: the screen starts afresh.
  NavigationService::navigatorKey().offAllNamed(_route);
}

// --- LeftBar ---

LeftBar::LeftBar(bool condensed, QWidget* parent) : QFrame(parent), _condensed(condensed) {
  setObjectName(QStringLiteral("leftBar"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedWidth(condensed ? condensedWidth : expandedWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The header has a layout of its own outside the scroll area, so it stays visible while the list
  // scrolls and can be replaced without touching the rows.
  _headerHost = new QVBoxLayout();
  _headerHost->setContentsMargins(0, 0, 0, 0);
  column->addLayout(_headerHost);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("leftBarScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* list = new QWidget(scroll);
  list->setObjectName(QStringLiteral("leftBarList"));
  _listLayout = new QVBoxLayout(list);
  _listLayout->setContentsMargins(0, 0, 0, 0);
  _listLayout->setSpacing(0);
  scroll->setWidget(list);
  // Must come after setWidget(), which switches background filling on for the widget it is given.
  // With it off here and on the viewport, the colour from paintEvent() shows through.
  list->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  // The header needs no refresh here, because the brand's click handler reads the connection state
  // when it is clicked.
  connect(&WorkspaceSessionService::instance().sessionVersion(), &ObservableInt::changed, this,
          [this] { rebuildNavigation(); });
  rebuild();
}

LeftBar::~LeftBar() = default;

void LeftBar::setCondensed(bool condensed) {
  if (condensed == _condensed) return;
  _condensed = condensed;
  // Starting from the present width lets a toggle in mid-animation turn round from where the bar
  // stands instead of jumping.
  const int from = width();
  const int to = condensed ? condensedWidth : expandedWidth;
  if (_animation) _animation->stop();
  // The width changes over 400 ms; the content is clipped at the edge meanwhile.
  auto* animation = new QVariantAnimation(this);
  animation->setDuration(400);
  animation->setEasingCurve(QEasingCurve::InOutCubic);
  animation->setStartValue(from);
  animation->setEndValue(to);
  connect(animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setFixedWidth(value.toInt()); });
  // The exit row stays compact while the animation runs, so the list is built once more at the end
  // to let it gain its text. An animation stopped early does not emit finished, so an interrupted
  // one triggers no rebuild.
  connect(animation, &QAbstractAnimation::finished, this, [this] { rebuildNavigation(); });
  _animation = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  // Runs after start() so that buildExitItem() already sees a running animation. The other rows
  // take their new form immediately.
  rebuild();
}

// Rows and header read colours and translated texts when they are created, so a change of either
// shows fully only after this call.
void LeftBar::rebuild() {
  update();
  rebuildHeader();
  rebuildNavigation();
}

void LeftBar::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), AdminTheme::theme().leftBarTheme.background);
}

void LeftBar::rebuildHeader() {
  clearLayout(_headerHost);
  const LeftBarTheme& palette = AdminTheme::theme().leftBarTheme;
  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("leftBarHeader"));
  header->setFixedHeight(60);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  auto* brand = new ClickableFrame(
      [] {
        // Read at click time, so the target route follows the session even if the header was built
        // before it changed.
        const bool connected = WorkspaceSessionService::instance().isConnected();
        NavigationService::navigatorKey().offAllNamed(brandRoute(connected, currentLeftBarConditions()));
      },
      header);
  brand->setObjectName(QStringLiteral("navBrand"));
  auto* brandRow = new QHBoxLayout(brand);
  brandRow->setContentsMargins(0, 0, 0, 0);
  brandRow->setSpacing(0);
  auto* logo = new QLabel(brand);
  logo->setPixmap(logoPixmap(26));
  logo->setFixedSize(26, 26);
  brandRow->addWidget(logo);
  if (!_condensed) {
    brandRow->addSpacing(8);
    MyTextOptions options;
    options.fontWeight = 800;
    options.color = QColor(0x64B5F6);
    options.maxLines = 1;
    options.overflow = TextOverflow::ellipsis;
    options.textAlign = Qt::AlignLeft | Qt::AlignVCenter;
    auto* name = new MyText(QStringLiteral("app_name"), MyTextType::titleMedium, options, brand);
    name->setFixedHeight(26);
    name->setObjectName(QStringLiteral("navBrandName"));
    brandRow->addWidget(name);
  }
  row->addWidget(brand);
  row->addStretch(1);
  Q_UNUSED(palette);
  _headerHost->addWidget(header);
}

void LeftBar::rebuildNavigation() {
  clearLayout(_listLayout);
  const LeftBarTheme& palette = AdminTheme::theme().leftBarTheme;
  const bool connected = WorkspaceSessionService::instance().isConnected();
  const QList<LeftBarEntry> entries =
      connected ? workspaceNavEntries() : defaultNavEntries(currentLeftBarConditions());
  // Rows belong to the list widget inside the scroll area, not to the bar, so they scroll with it.
  QWidget* parent = _listLayout->parentWidget();
  for (const LeftBarEntry& entry : entries) {
    switch (entry.kind) {
      case LeftBarEntry::Kind::sectionLabel: {
        // Condensed mode drops the section labels but keeps gaps and dividers, so the groups
        // remain apart.
        if (_condensed) break;
        MyTextOptions options;
        options.fontWeight = 700;
        options.muted = true;
        options.color = palette.labelColor;
        options.maxLines = 1;
        options.softWrap = false;
        auto* holder = new QWidget(parent);
        auto* padding = new QVBoxLayout(holder);
        padding->setContentsMargins(24, 8, 24, 8);
        auto* label = new MyText(tr_(entry.labelKey).toUpper(), MyTextType::labelSmall, options, holder);
        // Named after the untranslated key, so the name stays the same in every language.
        label->setObjectName(QStringLiteral("navSection:") + entry.labelKey);
        padding->addWidget(label);
        _listLayout->addWidget(holder);
        break;
      }
      case LeftBarEntry::Kind::item:
        _listLayout->addWidget(new NavigationItem(
            entry.icon, tr_(entry.labelKey), _condensed, entry.route,
            entry.hasCount ? &AdminIssuesBadgeService::instance().count() : nullptr, parent));
        break;
      case LeftBarEntry::Kind::gap:
        _listLayout->addSpacing(entry.gap);
        break;
      case LeftBarEntry::Kind::divider: {
        auto* line = new QFrame(parent);
        line->setFixedHeight(1);
        QColor color = palette.onBackground;
        color.setAlphaF(0.12);
        line->setStyleSheet(QStringLiteral("background:%1;margin:0px 16px;").arg(css(color)));
        _listLayout->addWidget(line);
        break;
      }
      case LeftBarEntry::Kind::exitItem:
        _listLayout->addWidget(buildExitItem());
        break;
    }
  }
  // Takes up the spare height so that a short list stays packed at the top.
  _listLayout->addStretch(1);
}

// The form is chosen once, here. A later change of width alone does not switch it; the list has to
// be rebuilt.
QWidget* LeftBar::buildExitItem() {
  const LeftBarTheme& palette = AdminTheme::theme().leftBarTheme;
  auto* item = new ClickableFrame(
      [self = QPointer<LeftBar>(this)] {
        if (self) LayoutController::of(self)->leaveWorkspace();
      },
      _listLayout->parentWidget());
  item->setObjectName(QStringLiteral("navExit"));
  item->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(item);
  auto* indicator = new QLabel(item);
  auto* icon = new QLabel(item);
  icon->setFixedSize(20, 20);
  QLabel* text = nullptr;
  // The expanded form needs the bar expanded and 120 pixels for itself.
  const bool expanded = !_condensed && width() - 12 >= 120 &&
                        !(_animation && _animation->state() == QAbstractAnimation::Running);
  if (expanded) {
    row->setContentsMargins(16, 8, 16, 8);
    // The indicator is not in the layout in this form, so left visible it would sit at the row's
    // top left corner.
    indicator->hide();
    row->addWidget(icon);
    row->addSpacing(18);
    text = new QLabel(tr_(QStringLiteral("ws_nav_exit")), item);
    text->setObjectName(QStringLiteral("navExitTitle"));
    row->addWidget(text, 1);
  } else {
    row->setContentsMargins(0, 8, 0, 8);
    indicator->setFixedSize(6, 26);
    row->addWidget(indicator);
    row->addSpacing(12);
    row->addWidget(icon);
    row->addStretch(1);
  }
  // The palette is captured by value, so hovering uses the colours from build time until the next
  // rebuild. The raw pointers stay valid because the row stores this handler and owns the labels.
  // The text is null in the compact form.
  auto paint = [item, indicator, icon, text, palette](bool hovered) {
    const QColor color = hovered ? palette.activeItemColor : palette.onBackground;
    // The selector matches the object name set above, so the two must change together.
    item->setStyleSheet(
        QStringLiteral("#navExit{background:%1;border-radius:8px;margin:0px 8px 0px 4px;}")
            .arg(hovered ? css(palette.activeItemBackground) : QStringLiteral("transparent")));
    indicator->setStyleSheet(
        QStringLiteral("background:%1;")
            .arg(hovered ? css(palette.activeItemColor) : QStringLiteral("transparent")));
    icon->setPixmap(shellIconPixmap(ShellIcon::logOut, color, 20, 2.0));
    if (text) text->setStyleSheet(QStringLiteral("color:%1;font-weight:500;font-size:14px;").arg(css(color)));
  };
  item->onHover = paint;
  // Gives the row its idle look; before this call the icon has no pixmap.
  paint(false);
  return item;
}
