#include "view/apps/list_screen_parts.h"

#include <QHBoxLayout>
#include <QRegion>
#include <QToolButton>

#include <cmath>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/stroke_icon.h"

namespace list_screen {

int pageGapFor(double logicalWidth) {
  constexpr int kPageSpacing = 24;
  if (!std::isfinite(logicalWidth)) return -1;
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
  button->setToolTip(tr_(tooltipKey));
  return button;
}

void paintToolbarButton(QToolButton* button, const QByteArray& glyph, const QColor& color, bool enabled) {
  QColor shown = color;
  if (!enabled) {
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

}  // namespace list_screen
