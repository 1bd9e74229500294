/*
 * Builds the settings panel with a header, a close button and one switch each for the light and
 * dark modes. The constructor makes the outer column and registers a theme listener, and rebuild
 * fills that column again from the current palette, translations and theme mode. A switch hands
 * its mode to ThemeCustomizer and doesn't update the other switch itself; the pair is brought into
 * line by the next rebuild. Closing is left to the owner, through closeRequested.
 */
#include "view/layouts/right_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/clear_layout.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_style.h"
#include "widgets/custom_switch.h"

RightBar::RightBar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("rightBar"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedWidth(panelWidth);
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  // The listener may be called at a time when the panel is gone, so it holds a QPointer and checks
  // it. The returned id is kept for the destructor.
  _themeListener = ThemeCustomizer::addListener([self = QPointer<RightBar>(this)](const auto&, const auto&) {
    if (self) self->rebuild();
  });
  rebuild();
}

RightBar::~RightBar() {
  // Pairs with addListener in the constructor; without it the callback would stay registered after
  // the panel's end.
  ThemeCustomizer::removeListener(_themeListener);
}

void RightBar::paintEvent(QPaintEvent*) {
  // Reads the theme at each paint, so the background needs no stored colour, only a repaint after
  // a theme change.
  QPainter(this).fillRect(rect(), AppTheme::theme().surface);
}

void RightBar::rebuild() {
  // Empties the column first, because the constructor and every theme notification come through
  // here and would otherwise stack a second header and body.
  clearLayout(_column);
  const AdminTheme& palette = AdminTheme::theme();
  // Schedules the repaint that brings the new surface colour in.
  update();

  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("rightBarHeader"));
  header->setFixedHeight(60);
  header->setStyleSheet(
      QStringLiteral("#rightBarHeader{background:%1;} QLabel{color:%2;font-weight:600;}")
          .arg(cssColor(palette.contentTheme.primary), cssColor(palette.contentTheme.onPrimary)));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(24, 0, 24, 0);
  // The stretch of 1 gives the title the spare width and pushes the close button to the right
  // edge.
  headerRow->addWidget(new QLabel(tr_(QStringLiteral("settings")), header), 1);
  auto* close = new QToolButton(header);
  close->setObjectName(QStringLiteral("rightBarClose"));
  close->setAutoRaise(true);
  close->setIcon(shellIcon(ShellIcon::close, palette.contentTheme.onPrimary, 18));
  close->setIconSize(QSize(18, 18));
  connect(close, &QToolButton::clicked, this, &RightBar::closeRequested);
  headerRow->addWidget(close);
  _column->addWidget(header);

  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  // Margins of 24 on both sides leave 232 of the panel's 280 pixels for the rows.
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  const QString textCss = QStringLiteral("color:%1;").arg(cssColor(palette.rightBarTheme.onBackground));
  auto* scheme = new QLabel(tr_(QStringLiteral("color_scheme")), body);
  scheme->setStyleSheet(textCss + QStringLiteral("font-weight:500;font-size:12px;"));
  column->addWidget(scheme);
  auto divider = [&] {
    auto* line = new QFrame(body);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(cssColor(palette.contentTheme.border)));
    column->addWidget(line);
  };
  divider();
  column->addSpacing(8);
  // Read once per rebuild, so both rows compare against the same mode and at most one switch is
  // on.
  const ThemeMode mode = ThemeCustomizer::instance().themeMode;
  auto addRow = [&](ThemeMode rowMode, const char* key, const char* name) {
    auto* row = new QHBoxLayout();
    auto* toggle = new CustomSwitch(mode == rowMode, 32, 16, 13.5, 2.5, body);
    toggle->setObjectName(QString::fromLatin1(name));
    // Whatever the switch showed, the row's mode is set; the switch follows when the panel is rebuilt.
    toggle->setOnChanged([rowMode](bool) { ThemeCustomizer::setTheme(rowMode); });
    row->addWidget(toggle);
    row->addSpacing(12);
    auto* label = new QLabel(Translator::translate(QString::fromLatin1(key)), body);
    label->setStyleSheet(textCss);
    row->addWidget(label, 1);
    column->addLayout(row);
  };
  addRow(ThemeMode::light, "Light", "lightSwitch");
  column->addSpacing(8);
  addRow(ThemeMode::dark, "Dark", "darkSwitch");
  divider();
  auto* topBar = new QLabel(tr_(QStringLiteral("top_bar")), body);
  topBar->setStyleSheet(textCss);
  column->addWidget(topBar);
  divider();
  // Takes the spare height, which keeps the rows at the top.
  column->addStretch(1);
  _column->addWidget(body, 1);
}
