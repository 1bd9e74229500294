#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

#include "domain/entities/billing.h"

class QWidget;

// The values of the plan dialog as saved: the trimmed texts and the optional limits.
struct TariffEditValues {
  QString name;
  QString description;
  QString price;
  std::optional<qint64> periodDays;  // absent: no period (also for 0)
  std::optional<qint64> maxMembers;  // absent: no member limit; 0 is a limit
};

// What a save answered: saved closes the dialog; otherwise it stays open with its values (the callback
// has told the user why), and the service's refusal of the price, when it refused it, stands under the
// price field until the price is edited.
struct TariffSaveAnswer {
  bool saved = false;
  std::optional<QString> priceRefusal;
};

using TariffSaveCallback = std::function<QCoro::Task<TariffSaveAnswer>(TariffEditValues values)>;

// The dialog's five texts checked and read: the values, or the key of the error text to show. Both
// limits must fit the service's 32-bit fields; a number that does not is refused, never cut.
std::variant<TariffEditValues, QString> readTariffForm(const QString& name, const QString& description,
                                                       const QString& price, const QString& period,
                                                       const QString& maxMembers);

// Creates a plan (no plan given) or edits one. Completes when the dialog has closed.
QCoro::Task<> showTariffEditDialog(QWidget* parent, TariffSaveCallback onSave,
                                   std::optional<BillingPlan> plan = std::nullopt);
