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

// Saves the plan: true closes the dialog; false keeps it open with its values (the callback has told
// the user why).
using TariffSaveCallback = std::function<QCoro::Task<bool>(TariffEditValues values)>;

// The dialog's five texts checked and read: the values, or the key of the error text to show. Both
// limits must fit the service's 32-bit fields; a number that does not is refused, never cut.
std::variant<TariffEditValues, QString> readTariffForm(const QString& name, const QString& description,
                                                       const QString& price, const QString& period,
                                                       const QString& maxMembers);

// Creates a plan (no plan given) or edits one. Completes when the dialog has closed.
QCoro::Task<> showTariffEditDialog(QWidget* parent, TariffSaveCallback onSave,
                                   std::optional<BillingPlan> plan = std::nullopt);
