#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

// Who pays a balance top-up through YooKassa.
enum class YooKassaPayerType { individual, legalEntity };

// What the top-up dialog hands its caller: the amount exactly as typed (trimmed, "." as the decimal
// point, above 0), the payer type and, for a legal entity only, its name (found by the INN) and INN.
struct YooKassaTopUpInput {
  QString amount;
  YooKassaPayerType payerType = YooKassaPayerType::individual;
  std::optional<QString> payerName;
  std::optional<QString> payerInn;
};

// Creates the payment for the input; true closes the dialog, false keeps it open with its input.
using YooKassaTopUpSubmit = std::function<QCoro::Task<bool>(YooKassaTopUpInput input)>;
// The organisation's name for an INN, or nothing when it is unknown; answers rather than fails.
using YooKassaOrgNameLookup = std::function<QCoro::Task<std::optional<QString>>(QString inn)>;

// Asks how much to pay into a workspace balance and who pays: a private person, or a legal entity or
// sole trader whose name is looked up 350 ms after its INN reaches 10 or 12 digits. Shows the legal
// consent with links to the service's documents. Completes once the dialog has closed.
QCoro::Task<> showYooKassaTopUpPaymentDialog(QWidget* parent, YooKassaTopUpSubmit onSubmit,
                                             YooKassaOrgNameLookup lookupOrgName);

// The amount field's filter: digits and "." only; anything else typed or pasted is dropped.
QString yooKassaAmountFilter(const QString& text);

// Lets an amount field's starting "0" make way for the first digit: taking the focus (also when the
// dialog opens) or a tap empties it while it holds exactly "0".
void clearStartingZeroOnFocus(QLineEdit* field);
