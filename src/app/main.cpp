#include "main.h"

#include <QLabel>
#include <QMainWindow>

#include "core/dev_log.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/url_service.h"
#include "helpers/theme/app_style.h"
#include "helpers/widgets/my_form_validator.h"
#include "widgets/legal_footer.h"

namespace {
// Ties the UI kit to the services it reports through: form errors become snackbars, footer links open
// through the URL service.
void wireUiKit() {
  MyFormValidator::setErrorPresenter([](const QString& text) { AppTooltipNotifier::instance().showErrorText(text); });
  LegalFooter::setLinkHandler([](const QString& link) {
    [](QString l) -> QCoro::Task<> {
      try {
        co_await UrlService::goToUrl(std::move(l));
      } catch (const std::exception& e) {
        qCWarning(lcApp) << "opening a footer link failed:" << e.what();
      }
    }(link);
  });
}
}  // namespace

QCoro::Task<> appMain(QStringList arguments, QMainWindow* window) {
  Q_UNUSED(arguments);
  AppStyle::init();
  wireUiKit();
  window->setWindowTitle(QStringLiteral("Зенмор"));
  auto* label = new QLabel(QStringLiteral("Зенмор"), window);
  label->setAlignment(Qt::AlignCenter);
  window->setCentralWidget(label);
  co_return;
}
