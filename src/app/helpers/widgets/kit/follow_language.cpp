/*
 * Runs a relabelling callback at the call and again on every restyled signal; the two text helpers
 * pass it a lambda that looks up a translation key.
 */
#include "helpers/widgets/kit/follow_language.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"

void followLanguage(QObject* owner, std::function<void()> relabel) {
  if (!owner || !relabel) return;
  relabel();
  // The owner is the connection's context: the relabelling ends with it.
  QObject::connect(AppStyle::notifier(), &StyleNotifier::restyled, owner, std::move(relabel));
}

void setTranslatedText(QAbstractButton* button, const QString& key) {
  // For a null button followLanguage returns before running the lambda, so the pointer is not
  // dereferenced.
  followLanguage(button, [button, key] { button->setText(tr_(key)); });
}

void setTranslatedToolTip(QWidget* widget, const QString& key) {
  followLanguage(widget, [widget, key] { widget->setToolTip(tr_(key)); });
}
