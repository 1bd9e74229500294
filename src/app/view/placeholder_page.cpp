#include "view/placeholder_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "view/layouts/auth_layout.h"
#include "view/layouts/layout.h"
#include "view/layouts/shell_palette.h"

PlaceholderPage::PlaceholderPage(QString titleKey, RouteSettings route, Frame frame, QWidget* parent)
    : QWidget(parent), _titleKey(std::move(titleKey)) {
  setObjectName(QStringLiteral("placeholderPage"));
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  _title = new QLabel(content);
  _title->setObjectName(QStringLiteral("placeholderTitle"));
  _title->setAlignment(Qt::AlignCenter);
  _title->setWordWrap(true);
  column->addWidget(_title);
  auto* path = new QLabel(route.path, content);
  path->setObjectName(QStringLiteral("placeholderPath"));
  path->setAlignment(Qt::AlignCenter);
  path->setStyleSheet(QStringLiteral("color:#8A92A6;"));
  column->addWidget(path);
  column->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (frame == Frame::signIn) {
    outer->addWidget(new AuthLayout(content, this));
  } else {
    outer->addWidget(new Layout(content, nullptr, false, this));
  }
  _themeListener = ThemeCustomizer::addListener([self = QPointer<PlaceholderPage>(this)](const auto&, const auto&) {
    if (self) self->rebuild();
  });
  rebuild();
}

PlaceholderPage::~PlaceholderPage() { ThemeCustomizer::removeListener(_themeListener); }

QString PlaceholderPage::titleText() const { return _title->text(); }

void PlaceholderPage::rebuild() {
  _title->setText(tr_(_titleKey));
  _title->setStyleSheet(
      QStringLiteral("color:%1;font-size:22px;font-weight:700;").arg(cssColor(shellPalette().contentOnBackground)));
}
