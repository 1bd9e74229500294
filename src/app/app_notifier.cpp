#include "app_notifier.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPointer>

#include "core/dev_log.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/os_notifications/push_registration_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/theme_customizer.h"

namespace {
QPointer<AppNotifier>& current() {
  static QPointer<AppNotifier> notifier;
  return notifier;
}
}  // namespace

AppNotifier* AppNotifier::instance() {
  return current();
}

AppNotifier::AppNotifier(QObject* parent) : QObject(parent) {
  if (!current()) current() = this;
}

AppNotifier::~AppNotifier() = default;

QCoro::Task<> AppNotifier::changeLanguage(Language language) {
  QPointer<AppNotifier> self(this);
  // 1. Both languages are written left to right.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  // 2. Translations and messages.
  co_await ThemeCustomizer::changeLanguage(language);
  // 3. The toolkit's locale.
  QLocale::setDefault(language.locale());
  // 4. Saved for the next start.
  try {
    co_await LocalStorage::setLanguage(language.code());
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "changeLanguage: the language was not saved:" << e.what();
  }
  // 5. Push registration speaks the new language.
  co_await PushRegistrationService::instance().refreshLanguage();
  // 6. Rebuild: the kit's widgets take the new texts, the root view and every screen rebuild.
  AppStyle::restyle();
  if (self) emit self->changed();
}

void AppNotifier::updateTheme(const ThemeCustomizer& customizer) {
  // ThemeCustomizer has recomputed the theme and the palettes before it calls the root view.
  emit changed();
  // Saving is not awaited: the theme is already shown.
  launchIn(this, ThemeCustomizer::save(customizer.clone()), QStringLiteral("saving the theme"));
}
