#include "view/home_screen.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "controller/layout/top_bar_actions_controller.h"
#include "core/dev_log.h"
#include "helpers/navigation/post_auth_navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "view/layouts/layout.h"
#include "view/layouts/shell_palette.h"

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("homeScreen"));
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  _text = new QLabel(content);
  _text->setObjectName(QStringLiteral("homeText"));
  _text->setAlignment(Qt::AlignCenter);
  column->addWidget(_text, 1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(content, nullptr, true, this));
  _themeListener = ThemeCustomizer::addListener([self = QPointer<HomeScreen>(this)](const auto&, const auto&) {
    if (self) self->rebuild();
  });
  rebuild();
  // After the first frame, while the page is still shown.
  QTimer::singleShot(0, this, [this] {
    if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
    openLanding();
  });
}

HomeScreen::~HomeScreen() { ThemeCustomizer::removeListener(_themeListener); }

void HomeScreen::openLanding() {
  [](QPointer<HomeScreen> self) -> QCoro::Task<> {
    try {
      co_await PostAuthNavigator::instance().openLanding();
    } catch (const std::exception& e) {
      qCWarning(lcApp).noquote() << "landing:" << e.what();
    }
    if (!self) co_return;
    self->_opening = false;
    self->rebuild();
  }(QPointer<HomeScreen>(this));
}

void HomeScreen::rebuild() {
  // The spinner of the kit comes with it; until then an ellipsis stands for it.
  _text->setText(_opening ? QStringLiteral("…") : tr_(QStringLiteral("welcome")));
  _text->setStyleSheet(
      QStringLiteral("color:%1;font-size:22px;font-weight:700;").arg(cssColor(shellPalette().contentOnBackground)));
}
