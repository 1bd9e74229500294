/*
 * Shows a spinner while the landing task runs, then swaps it for the welcome text. The task is
 * started from the event loop rather than from the constructor, so the page is fully built by
 * then.
 */
#include "view/home_screen.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "controller/layout/top_bar_actions_controller.h"
#include "core/dev_log.h"
#include "core/launch_in.h"
#include "helpers/services/session/post_auth_navigator.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/layouts/layout.h"

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("homeScreen"));
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  _spinner = new BusySpinner(32, 3, content);
  _spinner->setObjectName(QStringLiteral("homeSpinner"));
  // Both widgets have the same stretch, and a hidden widget takes no room in the layout, so
  // whichever one is visible is centred in the whole page.
  column->addWidget(_spinner, 1, Qt::AlignCenter);
  MyTextOptions options;
  options.fontWeight = 700;
  options.textAlign = Qt::AlignCenter;
  _welcome = new MyText(QStringLiteral("welcome"), MyTextType::titleLarge, options, content);
  _welcome->setObjectName(QStringLiteral("homeWelcome"));
  _welcome->hide();
  column->addWidget(_welcome, 1, Qt::AlignCenter);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(content, nullptr, true, this));
  // After the first frame, while the page is still shown.
  QTimer::singleShot(0, this, [this] {
    if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
    openLanding();
  });
}

HomeScreen::~HomeScreen() = default;

// The last function runs when the landing task is done. It clears the flag behind isOpening
// together with the swap, so the flag and the visible widget agree.
void HomeScreen::openLanding() {
  launchIn(this, PostAuthNavigator::instance().openLanding(), QStringLiteral("landing"), [this] {
    _opening = false;
    _spinner->hide();
    _welcome->show();
  });
}
