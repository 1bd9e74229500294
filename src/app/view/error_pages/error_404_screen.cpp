/*
 * Shows the not-found page and animates the bubbles behind its text. A timer advances a frame
 * counter and asks for a repaint, and the paint code derives each bubble's place from that counter
 * alone, so no bubble positions are stored. The button's text and font are set apart from the
 * layout, in rebuild, which runs once at construction and again on each theme notification.
 */
#include "view/error_pages/error_404_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "controller/error_pages/error_404_controller.h"
#include "core/app_paths.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/my_text.h"

Error404Screen::Error404Screen(QWidget* parent)
    : QWidget(parent),
      _controller(new Error404Controller()),
      _picture(AppPaths::assetPath(QStringLiteral("assets/images/dummy/auth.jpg"))) {
  setObjectName(QStringLiteral("error404Screen"));
  // The controller lives as long as the page's route.
  NavigationService::navigatorKey().put(_controller, Error404Controller::tag);

  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  MyTextOptions options;
  options.fontWeight = 600;
  options.textAlign = Qt::AlignCenter;
  options.color = QColor(Qt::white);
  _title = new MyText(QStringLiteral("page_not_found"), MyTextType::displayLarge, options, this);
  _title->setObjectName(QStringLiteral("pageNotFound"));
  column->addWidget(_title);
  // Changed after the title is built, so the large size is asked for only by the code below it.
  options.fontSize = 200;
  _code = new MyText(QStringLiteral("key_404"), MyTextType::displayLarge, options, this);
  _code->setObjectName(QStringLiteral("key404"));
  column->addWidget(_code);
  column->addSpacing(40);
  _back = new QPushButton(this);
  _back->setObjectName(QStringLiteral("backToHome"));
  _back->setFixedSize(200, 44);
  _back->setCursor(Qt::PointingHandCursor);
  _back->setStyleSheet(
      QStringLiteral("QPushButton{background:#1E88E5;color:white;border:none;border-radius:8px;"
                     "font-size:16px;}"));
  connect(_back, &QPushButton::clicked, this, [controller = QPointer<Error404Controller>(_controller)] {
    if (controller) controller->goToDashboardScreen();
  });
  column->addWidget(_back, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // The returned id is kept because the destructor needs it to remove the listener.
  _themeListener =
      ThemeCustomizer::addListener([self = QPointer<Error404Screen>(this)](const auto&, const auto&) {
        if (self) self->rebuild();
      });
  rebuild();
  // The bubbles float for as long as the page is shown.
  _timer = startTimer(33);
}

Error404Screen::~Error404Screen() {
  ThemeCustomizer::removeListener(_themeListener);
}

void Error404Screen::rebuild() {
  _back->setFont(MyText::styleFor(MyTextType::bodyLarge, {}).font);
  _back->setText(tr_(QStringLiteral("back_to_home")));
}

// Other timers go to the base class. While the page is hidden the counter stands still, so the
// bubbles go on from where they stopped.
void Error404Screen::timerEvent(QTimerEvent* event) {
  if (event->timerId() != _timer) return QWidget::timerEvent(event);
  if (!isVisible()) return;
  ++_frame;
  update();
}

void Error404Screen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!_picture.draw(painter, rect())) painter.fillRect(rect(), QColor(0x2B3A4A));
  // An alpha of 153 out of 255 darkens the picture by 60 percent, which keeps the white text
  // readable.
  painter.fillRect(rect(), QColor(0, 0, 0, 153));
  // Bubbles in green, red and light green, each on its own slow path.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QColor colours[] = {QColor(76, 175, 80, 90), QColor(244, 67, 54, 90), QColor(139, 195, 74, 90)};
  for (int i = 0; i < 18; ++i) {
    const double t = _frame * 0.01 + i * 1.7;
    // The sine keeps the centre between 5 and 95 percent of the width.
    const double x = (0.5 + 0.45 * std::sin(t * 0.7 + i)) * width();
    // The centre rises from 60 below the bottom edge to 60 above the top edge, then wraps. The
    // largest radius is 39, so the jump happens out of sight. Speeds run from 0.6 to 1.6 pixels a
    // frame, and i * 97 spreads the starting heights: at frame 0, bubble 0 sits at height + 60 and
    // bubble 1 at height - 37 if the page is taller than that offset.
    const double y = height() - std::fmod(_frame * (0.6 + (i % 5) * 0.25) + i * 97.0, height() + 120.0) + 60;
    const double r = 10 + (i * 7) % 30;
    painter.setBrush(colours[i % 3]);
    painter.drawEllipse(QPointF(x, y), r, r);
  }
}
