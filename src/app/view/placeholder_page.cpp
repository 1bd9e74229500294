/*
 * Shows a route's title and path inside the frame picked by the caller. The constructor builds the
 * content column first and then hands it to AuthLayout for signIn or to Layout otherwise, which
 * becomes the page's single child in a layout without margins.
 */
#include "view/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "helpers/widgets/my_text.h"
#include "view/layouts/auth_layout.h"
#include "view/layouts/layout.h"
#include "view/layouts/shell_style.h"

PlaceholderPage::PlaceholderPage(QString titleKey, RouteSettings route, Frame frame, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("placeholderPage"));
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  MyTextOptions titleOptions;
  titleOptions.fontWeight = 700;
  titleOptions.textAlign = Qt::AlignCenter;
  _title = new MyText(titleKey, MyTextType::titleLarge, titleOptions, content);
  _title->setObjectName(QStringLiteral("placeholderTitle"));
  column->addWidget(_title);
  MyTextOptions pathOptions;
  pathOptions.muted = true;
  // The path is shown as it is, while the title above is a key that MyText translates.
  auto* path = dataLabel(route.path, MyTextType::bodyMedium, pathOptions, content);
  path->setObjectName(QStringLiteral("placeholderPath"));
  path->setAlignment(Qt::AlignCenter);
  column->addWidget(path);
  // Takes up the spare height, so the title and path stay at the top.
  column->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (frame == Frame::signIn) {
    outer->addWidget(new AuthLayout(content, this));
  } else {
    outer->addWidget(new Layout(content, nullptr, false, this));
  }
}

PlaceholderPage::~PlaceholderPage() = default;

QString PlaceholderPage::titleText() const {
  return _title->displayText();
}
