/*
 * Lays out a page title with an optional widget behind it, in a row that never grows past its
 * content.
 */
#include "helpers/widgets/kit/app_page_header.h"

#include <QHBoxLayout>

#include "helpers/widgets/kit/my_text.h"

AppPageHeader::AppPageHeader(const QString& title, QWidget* trailing, QWidget* parent)
    : QWidget(parent), _trailing(trailing) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  MyTextOptions options;
  options.fontSize = 18;
  options.fontWeight = 600;
  options.maxLines = 1;
  options.overflow = TextOverflow::ellipsis;
  options.softWrap = false;
  _title = new MyText(title, MyTextType::titleMedium, options, this);
  _title->setObjectName(QStringLiteral("pageTitle"));
  row->addWidget(_title, 0, Qt::AlignVCenter);
  if (_trailing) {
    // The gap is added only with a trailing widget, so a lone title ends flush with the row.
    row->addSpacing(8);
    // A fixed box: when the row is short of room, only the title shrinks.
    auto* box = new QWidget(this);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(_trailing);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(box, 0, Qt::AlignVCenter);
  }
  // Maximum makes the size hint the upper limit: spare width stays outside the header, while a
  // narrow page may still squeeze it.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}
