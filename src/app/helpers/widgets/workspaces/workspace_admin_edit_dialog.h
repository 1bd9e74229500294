#pragma once

// The workspace edit dialog and its sub-dialogs: the plan picker, the subscriptions, the activity
// journal, the balance transactions, the members and the invitations of one workspace. None of them
// calls the service: the opening screen hands in callbacks bound to the workspace, which make the calls
// and show their own messages; the dialogs keep their input, stay busy until a callback answers and
// close or stay open by its answer.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/acl_role.h"
#include "domain/entities/billing.h"
#include "domain/entities/workspace.h"

class QWidget;

// Opens a sub-dialog above the dialog given as context.
using WsSubDialogOpener = std::function<QCoro::Task<>(QWidget* context)>;

// The callbacks of the edit dialog, each bound to the workspace shown.
struct WorkspaceEditCallbacks {
  std::function<QCoro::Task<bool>(QString planId)> onPlan;
  std::function<QCoro::Task<bool>(QString name, QString description)> onSave;
  std::function<QCoro::Task<bool>(bool enabled)> onAutoRenew;
  WsSubDialogOpener onEvents;
  WsSubDialogOpener onInvitations;
  WsSubDialogOpener onMembers;
  WsSubDialogOpener onSubscriptions;
  WsSubDialogOpener onTransactions;
  // Hands the workspace to the user with that e-mail; absent hides the transfer control.
  std::function<QCoro::Task<bool>(QString email)> onTransferOwnership;
};

// How the balance is changed, and how plans are offered.
struct WorkspaceEditOptions {
  // Direct balance changes: the new balance text, or nothing on failure.
  std::function<QCoro::Task<std::optional<QString>>(QString amount)> onTopUpBalance;
  std::function<QCoro::Task<std::optional<QString>>(QString amount)> onTopDownBalance;
  // After a change that failed: the service's refusal of the amount, shown under the amount field.
  std::function<std::optional<QString>()> amountRefusal;
  // The caller's own flows, run as they are; the balance shown stays.
  std::function<QCoro::Task<>()> onTopUpDirect;
  std::function<void()> onTopDownDirect;
  // One labelled top-up button and no top-down control at all.
  bool useSingleTopUpButton = false;
  bool restrictInactivePlansToCurrentSelection = false;
};

// Shows one workspace with its owner, flags, plan, subscription and balance; renames it, picks another
// plan (sent after a successful save, only when it changed), switches auto-renewal, changes the balance,
// transfers the ownership and opens the five sub-dialogs. Completes once the dialog has closed.
QCoro::Task<> showWorkspaceAdminEditDialog(QList<BillingPlan> plans, QWidget* context,
                                           WorkspaceDetail workspaceDetail, WorkspaceEditCallbacks callbacks,
                                           WorkspaceEditOptions options = {});

// The subscriptions a workspace has had, named by the plans, with a local filter; a note under them
// when the answer carried more than were kept.
QCoro::Task<> showWorkspaceSubscriptionsDialog(QList<BillingPlan> plans, QWidget* context,
                                               SubscriptionsList subscriptions);
// The activity journal and the balance transactions, with a local filter.
QCoro::Task<> showWorkspaceEventsDialog(QWidget* context, QList<WorkspaceAuditEvent> events);
QCoro::Task<> showWorkspaceTransactionsDialog(QWidget* context, QList<BalanceTransaction> transactions);

// The members of a workspace, searched by the service, with adding, role changes and removal.
struct WorkspaceMembersCallbacks {
  std::function<QCoro::Task<bool>(QString email, qint64 acl)> onAdd;
  std::function<QCoro::Task<QList<WorkspaceMember>>(std::optional<QString> search)> onFetch;
  std::function<QCoro::Task<bool>(QString userId)> onRemove;
  std::function<QCoro::Task<bool>(QString userId, qint64 acl)> onUpdateAcl;
};
QCoro::Task<> showWorkspaceMembersDialog(QWidget* context, WorkspaceMembersCallbacks callbacks,
                                         QList<AclRole> roles);

// The invitations of a workspace, searched by the service, with creating and deactivating.
struct WorkspaceInvitationsCallbacks {
  std::function<QCoro::Task<bool>(qint64 acl, std::optional<QString> expiresAt,
                                  std::optional<qint64> maxUses)>
      onCreate;
  std::function<QCoro::Task<bool>(QString inviteId)> onDeactivate;
  std::function<QCoro::Task<QList<WorkspaceInvite>>(std::optional<QString> search)> onFetch;
};
QCoro::Task<> showWorkspaceInvitationsDialog(QWidget* context, WorkspaceInvitationsCallbacks callbacks,
                                             QList<AclRole> roles);

// The texts and rules these dialogs share.
namespace workspace_edit {

inline const QColor kGreen = QColor::fromRgb(0x43A047);
inline const QColor kRed = QColor::fromRgb(0xE53935);
inline const QColor kOrange = QColor::fromRgb(0xF57C00);
inline const QColor kGrey = QColor::fromRgb(0x9E9E9E);
inline const QColor kBlue = QColor::fromRgb(0x1E88E5);

// Local time as "2025-03-07 09:05" (the year unpadded): the workspace's dates, its invitations' and
// members' too.
QString fmtDtFull(const MicroDateTime& value);
// "-" when absent.
QString fmtDt(const std::optional<MicroDateTime>& value);
// "-" when absent, the unlimited text from the UTC year 9999 on.
QString fmtDtExpires(const std::optional<MicroDateTime>& value);

// The plans the picker offers: with the restriction the active ones and the selected one, else all;
// the current plan appended when it is the selected one and not among them.
QList<BillingPlan> resolveVisiblePlansForPicker(const QList<BillingPlan>& plans,
                                                const std::optional<BillingPlan>& currentPlan,
                                                const std::optional<QString>& selectedPlanId, bool restrict);
// The picker row's second line.
QString planSubtitle(const BillingPlan& plan);
// A subscription's title (its plan's name, else its plan id) and second line.
QString subscriptionTitle(const BillingSubscription& subscription, const QList<BillingPlan>& plans);
QString subscriptionSubtitle(const BillingSubscription& subscription);
bool subscriptionMatches(const BillingSubscription& subscription, const QList<BillingPlan>& plans,
                         const QString& loweredQuery);

// The shown text of an activity code: its key's text, or the code itself when unknown.
QString localizeEventAction(const QString& action);
QString eventSubtitle(const WorkspaceAuditEvent& event);
bool eventMatches(const WorkspaceAuditEvent& event, const QString& loweredQuery);

// A transaction's description as shown: a top-up's JSON description names the payer.
std::optional<QString> formatTxDescription(const std::optional<QString>& description, const QString& type);
// The lower-cased text a transaction is found by.
QString transactionSearchIndex(const BalanceTransaction& transaction);

// The names of the ACL's roles, joined by ", "; the name of bit 0 when no bit is set.
QString resolveAclLabel(qint64 acl);

// An invitation's status at `now`: the text key and the colour.
struct InviteStatus {
  QString key;
  QColor color;
};
InviteStatus inviteStatus(const WorkspaceInvite& invite, const QDateTime& now);
// The invitation's uses: "3" without a limit, else "3/5" (the tile) or "3 / 5" (the form).
QString inviteUses(const WorkspaceInvite& invite, bool spaced);
// The maximum uses typed: decimal with an optional sign, or "0x" and hex digits; anything else is no limit.
std::optional<qint64> parseMaxUses(const QString& text);
// The expiry sent for a picked day: its start in local time, "2025-03-07T00:00:00.000".
QString inviteExpiryText(const QDate& day);

// The e-mail test of the add dialog: anchored at the start only.
bool isAcceptedMemberEmail(const QString& trimmed);

// The date picker of the invitation form, replaced by tests: given the parent, the day shown first and
// the first and last days; answers the picked day or nothing.
using InviteDatePicker =
    std::function<QCoro::Task<std::optional<QDate>>(QWidget* parent, QDate initial, QDate first, QDate last)>;
void setInviteDatePickerForTesting(InviteDatePicker picker);

}  // namespace workspace_edit
