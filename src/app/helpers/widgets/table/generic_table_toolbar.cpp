#include "helpers/widgets/table/generic_table_toolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/table/generic_table_grid.h"

using namespace generic_table_parts;

namespace {

constexpr int kToolbarSpinnerSize = 16;
constexpr int kSearchHeight = 48;

// A toolbar icon of 18 px drawn at twice its size by `draw`, with antialiasing.
template <typename Draw>
QIcon drawnIcon(Draw draw) {
  QPixmap pixmap(QSize(36, 36));
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  painter.end();
  return QIcon(pixmap);
}

QIcon searchIcon(const QColor& color) {
  return cachedIcon("table-search:" + color.name(QColor::HexArgb).toLatin1(), [&] {
    return drawnIcon([&](QPainter& painter) {
      painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
      painter.drawEllipse(QRectF(3, 3, 9.5, 9.5));
      painter.drawLine(QPointF(11, 11), QPointF(15, 15));
    });
  });
}

}  // namespace

QIcon generic_table_parts::refreshIcon(const QColor& color) {
  return cachedIcon("table-refresh:" + color.name(QColor::HexArgb).toLatin1(), [&] {
    return drawnIcon([&](QPainter& painter) {
      painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
      const QRectF ring(3, 3, 12, 12);
      painter.drawArc(ring, 60 * 16, 300 * 16);
      QPainterPath head;
      head.moveTo(12.2, 1.8);
      head.lineTo(12.6, 5.6);
      head.lineTo(8.8, 5.9);
      painter.drawPath(head);
    });
  });
}

GenericTableSearchBox::GenericTableSearchBox(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("genericTableSearchBox"));
  setFixedHeight(kSearchHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  icon = new QLabel(this);
  icon->setFixedSize(18, 18);
  row->addWidget(icon);
  edit = new QLineEdit(this);
  edit->setObjectName(QStringLiteral("genericTableSearch"));
  edit->setFrame(false);
  edit->setAttribute(Qt::WA_MacShowFocusRect, false);
  // Scoped to the field: a rule without a selector would reach its context menu too, which then has no
  // background of its own and shows black where no compositor draws what lies below.
  edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  edit->installEventFilter(this);
  row->addWidget(edit, 1);
  end = new QWidget(this);
  end->setObjectName(QStringLiteral("genericTableSearchEnd"));
  end->setMinimumSize(36, kSearchHeight);
  endRow = new QHBoxLayout(end);
  endRow->setContentsMargins(0, 0, 0, 0);
  endRow->setSpacing(8);
  endRow->addStretch(1);
  spinner = new BusySpinner(kToolbarSpinnerSize, kSpinnerStroke, end);
  spinner->setObjectName(QStringLiteral("genericTableBusy"));
  endRow->addWidget(spinner, 0, Qt::AlignVCenter);
  row->addWidget(end);
}

void GenericTableSearchBox::restyle() {
  const QColor text = AdminTheme::theme().contentTheme.onBackground;
  icon->setPixmap(searchIcon(withAlpha(text, 160)).pixmap(18, 18));
  QFont font(MyTextStyle::fontFamily());
  font.setPixelSize(14);
  edit->setFont(font);
  // The field has a style sheet of its own, and such a widget keeps the palette it was polished with:
  // after a switch to the dark theme its hint would stay the light theme's dark grey, unreadable on the
  // dark card. Its colours are given anew with every theme.
  QPalette palette = edit->palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::PlaceholderText, withAlpha(text, 150));
  }
  edit->setPalette(palette);
  update();
}

void GenericTableSearchBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool focused = edit->hasFocus();
  const QColor border = focused ? accentBlue() : withAlpha(AdminTheme::theme().contentTheme.onBackground, 90);
  painter.setPen(QPen(border, focused ? 2 : 1));
  painter.setBrush(Qt::NoBrush);
  const double inset = focused ? 1 : 0.5;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
}
bool GenericTableSearchBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  return QWidget::eventFilter(watched, event);
}
