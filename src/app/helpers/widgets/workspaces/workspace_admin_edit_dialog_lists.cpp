// The read-only list dialogs of the workspace edit dialog: the plan picker, the subscriptions, the
// activity journal and the balance transactions. Each filters locally on every change of its search.

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLineEdit>
#include <QTimer>

#include <map>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/kit/tile_list_view.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog_parts.h"

namespace workspace_edit {

// Builds the texts, search tests and tile rows for four dialogs and passes them to one shared
// runner. Each show function makes a row producer that holds its own copy of the data. The runner
// calls that producer when the dialog is set up and again on every search change, then replaces
// the rows shown. The runner trims and lower-cases the query once, so the matching functions lower
// only their own side of the comparison. Clicking a plan is the one row action here: it reports
// the plan's id and closes the picker.
QList<BillingPlan> resolveVisiblePlansForPicker(const QList<BillingPlan>& plans,
                                                const std::optional<BillingPlan>& currentPlan,
                                                const std::optional<QString>& selectedPlanId, bool restrict) {
  // Plans keep the order in which they came in; the current plan, if it has to be added below,
  // comes last.
  QList<BillingPlan> visible;
  for (const BillingPlan& plan : plans) {
    // Without `restrict` every plan passes. With it, an inactive plan stays only while it is the
    // selected one: from A active, B inactive and C inactive with C selected, the picker offers A
    // and C.
    if (!restrict || plan.isActive || (selectedPlanId && plan.id == *selectedPlanId)) visible.append(plan);
  }
  // The workspace may hold a plan that is absent from `plans`. It is added only while it is still
  // the selected one, so the selection keeps a row to be marked on; a current plan that has been
  // swapped for another is not brought back.
  if (currentPlan && selectedPlanId && currentPlan->id == *selectedPlanId) {
    // Compared by id, so that a plan already taken in the loop does not get a second row.
    const bool listed = std::any_of(visible.begin(), visible.end(),
                                    [&](const BillingPlan& plan) { return plan.id == *selectedPlanId; });
    if (!listed) visible.append(*currentPlan);
  }
  return visible;
}

// Only the period is put in unconditionally, so the subtitle is never empty; the other parts
// appear when the plan has them.
QString planSubtitle(const BillingPlan& plan) {
  QStringList parts;
  if (!plan.price.isEmpty())
    parts << tr_(QStringLiteral("workspace_plan_price")) + QStringLiteral(": ") + plan.price;
  // A missing period and one below 1 both read as unlimited: 0 shows the unlimited text, while 1
  // shows "1".
  const bool unlimited = !plan.periodDays || *plan.periodDays < 1;
  parts << tr_(QStringLiteral("workspace_plan_period")) + QStringLiteral(": ") +
               (unlimited ? tr_(QStringLiteral("workspace_tariff_unlimited"))
                          : QString::number(*plan.periodDays));
  // The test is for presence, not for the value, so a limit of 0 is shown as well.
  if (plan.maxMembers)
    parts << tr_(QStringLiteral("workspace_max_members")) + QStringLiteral(": ") +
                 QString::number(*plan.maxMembers);
  if (!plan.isActive) parts << tr_(QStringLiteral("workspace_plan_inactive"));
  // Joining a list keeps separators between parts only, whichever of them were left out.
  return parts.join(QStringLiteral(" · "));
}

namespace {
// The answer points into the list passed in, so it is good only while that list lives and stays
// unchanged; the callers here use it at once and do not store it. With duplicate ids the first
// plan wins.
const BillingPlan* firstPlan(const QList<BillingPlan>& plans, const QString& id) {
  for (const BillingPlan& plan : plans) {
    if (plan.id == id) return &plan;
  }
  // Null tells the callers that the plan is not in the list, and both of them check for it.
  return nullptr;
}
}  // namespace

QString subscriptionTitle(const BillingSubscription& subscription, const QList<BillingPlan>& plans) {
  const BillingPlan* plan = firstPlan(plans, subscription.planId);
  // A subscription can refer to a plan that is not in the list; its raw plan id then stands as the
  // title, so the row is never left without one for that reason.
  return plan ? plan->name : subscription.planId;
}

// The status is written as it was received, untranslated, and always comes first; dates, renewal
// and creator follow when they are set.
QString subscriptionSubtitle(const BillingSubscription& s) {
  QStringList parts;
  parts << tr_(QStringLiteral("workspace_subscription_status")) + QStringLiteral(": ") + s.status;
  if (s.startedAt)
    parts << tr_(QStringLiteral("workspace_subscription_started")) + QStringLiteral(": ") +
                 fmtDt(s.startedAt);
  if (s.expiresAt)
    parts << tr_(QStringLiteral("workspace_tariff_expires")) + QStringLiteral(": ") +
                 fmtDtExpires(s.expiresAt);
  if (s.autoRenew) parts << tr_(QStringLiteral("workspace_subscription_auto_renew"));
  // An address that is present but empty is treated as absent, otherwise its label would stand
  // with nothing after it.
  if (s.createdByEmail && !s.createdByEmail->isEmpty())
    parts << tr_(QStringLiteral("workspace_subscription_created_by")) + QStringLiteral(": ") +
                 *s.createdByEmail;
  return parts.join(QStringLiteral(" · "));
}

// Expects a lower-case query, as the dialog runner supplies it: "pro" finds a plan named "Pro",
// whereas a query of "Pro" would find nothing.
bool subscriptionMatches(const BillingSubscription& s, const QList<BillingPlan>& plans,
                         const QString& query) {
  if (query.isEmpty()) return true;
  if (s.status.toLower().contains(query) || s.planId.toLower().contains(query)) return true;
  if (s.createdByEmail && s.createdByEmail->toLower().contains(query)) return true;
  // The plan name is tried last because it takes a walk through the plans. A subscription whose
  // plan is not listed can still be found by its status, plan id or creator.
  const BillingPlan* plan = firstPlan(plans, s.planId);
  return plan && plan->name.toLower().contains(query);
}

// The lookup is exact and case-sensitive. An action that has no entry is returned as it is, so an
// unfamiliar event still gets a title in the journal.
QString localizeEventAction(const QString& action) {
  // Built once, on the first call. It holds translation keys rather than translated texts, so the
  // wording is resolved anew on each call.
  static const QHash<QString, QString> keys = {
      {QStringLiteral("activate"), QStringLiteral("workspace_event_action_activate")},
      {QStringLiteral("deactivate"), QStringLiteral("workspace_event_action_deactivate")},
      {QStringLiteral("setdelete"), QStringLiteral("workspace_event_action_setdelete")},
      {QStringLiteral("undelete"), QStringLiteral("workspace_event_action_undelete")},
      {QStringLiteral("billing_block"), QStringLiteral("workspace_event_action_billing_block")},
      {QStringLiteral("billing_unblock"), QStringLiteral("workspace_event_action_billing_unblock")},
      {QStringLiteral("subscription_expired"), QStringLiteral("workspace_event_action_subscription_expired")},
      {QStringLiteral("billing_auto_renew"), QStringLiteral("workspace_event_action_billing_auto_renew")},
      {QStringLiteral("billing_auto_renew_failed"),
       QStringLiteral("workspace_event_action_billing_auto_renew_failed")},
      {QStringLiteral("create_invite"), QStringLiteral("workspace_event_action_create_invite")},
      {QStringLiteral("deactivate_invite"), QStringLiteral("workspace_event_action_deactivate_invite")},
      {QStringLiteral("user_joined"), QStringLiteral("workspace_event_action_user_joined")},
      {QStringLiteral("user_added"), QStringLiteral("workspace_event_action_user_added")},
      {QStringLiteral("user_login"), QStringLiteral("workspace_event_action_user_login")},
      {QStringLiteral("user_logout"), QStringLiteral("workspace_event_action_user_logout")},
      {QStringLiteral("user_removed"), QStringLiteral("workspace_event_action_user_removed")},
      {QStringLiteral("member_acl_updated"), QStringLiteral("workspace_event_action_member_acl_updated")},
      {QStringLiteral("ownership_transferred"),
       QStringLiteral("workspace_event_action_ownership_transferred")},
  };
  const auto key = keys.constFind(action);
  return key == keys.constEnd() ? action : tr_(*key);
}

// Names one person per event: the e-mail address if there is one, otherwise the name. The result
// is empty when the event has no person, reason or time.
QString eventSubtitle(const WorkspaceAuditEvent& event) {
  QStringList parts;
  QString who;
  if (event.userEmail && !event.userEmail->isEmpty()) {
    who = *event.userEmail;
  } else if (event.userName && !event.userName->isEmpty()) {
    who = *event.userName;
  }
  if (!who.isEmpty()) parts << tr_(QStringLiteral("workspace_event_user")) + QStringLiteral(": ") + who;
  // The reason stands without a label, unlike the person before it.
  if (event.reason && !event.reason->isEmpty()) parts << *event.reason;
  if (event.createdAt) parts << fmtDtFull(*event.createdAt);
  return parts.join(QStringLiteral(" · "));
}

// Searches the raw action code, not the localized title, along with the person and the reason;
// "login" finds `user_login`. The query must already be in lower case.
bool eventMatches(const WorkspaceAuditEvent& event, const QString& query) {
  if (query.isEmpty()) return true;
  if (event.action.toLower().contains(query)) return true;
  // The loop goes over addresses of the optional fields, so nothing is copied: `*text` is the
  // optional itself and `(*text)->` reaches its string. Unset fields are skipped.
  for (const auto* text : {&event.userEmail, &event.userName, &event.reason}) {
    if (*text && (*text)->toLower().contains(query)) return true;
  }
  return false;
}

namespace {
// A JSON member as text: strings as they are, numbers with all their digits as written.
QString memberText(const QString& json, const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  // A missing key and an explicit null both become an empty string, which the caller reads as "no
  // value".
  if (value.isUndefined() || value.isNull()) return {};
  if (value.isString()) return value.toString().trimmed();
  if (value.isDouble()) {
    // The number's own digits: found in the text, so that a long INN keeps every digit.
    const QString quoted = QStringLiteral("\"%1\"").arg(key);
    // For {"inn": 770123456789} the quoted key is found at 1 and is 5 characters long, so the
    // colon is looked for from 6. The blank at 7 is skipped, the digits run from 8 up to the brace
    // at 20, and the 12 characters between are returned untouched.
    const qsizetype at = json.indexOf(quoted);
    if (at >= 0) {
      qsizetype i = json.indexOf(u':', at + quoted.size());
      if (i >= 0) {
        ++i;
        while (i < json.size() && json[i].isSpace()) ++i;
        // Signs, the decimal point and the exponent letters count as part of the number, so 1.5e3
        // comes back as written and not as 1500.
        qsizetype end = i;
        while (end < json.size() && (json[end].isDigit() || QStringLiteral("+-.eE").contains(json[end])))
          ++end;
        if (end > i) return json.mid(i, end - i);
      }
    }
    return QString::number(value.toDouble(), 'g', 17);
  }
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  // Arrays and objects come back as compact JSON, so that they still fit into one line of text.
  return QString::fromUtf8(
             QJsonDocument(value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject()))
                 .toJson(QJsonDocument::Compact))
      .trimmed();
}
}  // namespace

// Returns no value for a missing or blank description, otherwise the trimmed text. Only a top-up
// whose text is a JSON object is reshaped; whatever fails on the way falls back to that trimmed
// text, so a description is not lost.
std::optional<QString> formatTxDescription(const std::optional<QString>& description, const QString& type) {
  if (!description || description->trimmed().isEmpty()) return std::nullopt;
  const QString d = description->trimmed();
  if (type != u"topup") return d;
  // Ordinary sentences are sorted out here by their first and last character, without running the
  // parser on them.
  if (!d.startsWith(u'{') || !d.endsWith(u'}')) return d;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(d.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return d;
  const QJsonObject object = document.object();
  const QString desc = memberText(d, object, QStringLiteral("desc"));
  const QString payType = memberText(d, object, QStringLiteral("paytype"));
  const QString name = memberText(d, object, QStringLiteral("name"));
  const QString inn = memberText(d, object, QStringLiteral("inn"));
  // A legal entity is named after the description: desc "Payment", name "Firm" and inn 123 give
  // "Payment (Firm ", then the translated prefix, then "123)". If both name and inn are empty, the
  // brackets are left out altogether.
  if (payType == u"legal_entity" && (!name.isEmpty() || !inn.isEmpty())) {
    QStringList inside;
    if (!name.isEmpty()) inside << name;
    if (!inn.isEmpty()) inside << tr_(QStringLiteral("workspace_tx_inn_prefix")) + inn;
    const QString parenthesis = u'(' + inside.join(u' ') + u')';
    return desc.isEmpty() ? parenthesis : desc + u' ' + parenthesis;
  }
  // An object without a usable `desc` is shown as its raw JSON rather than as an empty
  // description.
  return desc.isEmpty() ? d : desc;
}

// Joins the fields into one lower-case text to be searched with a single substring test. A query
// may therefore span neighbouring fields: "100 250" finds an amount of 100 followed by a balance
// of 250.
QString transactionSearchIndex(const BalanceTransaction& t) {
  QStringList parts;
  for (const QString* text : {&t.id, &t.workspaceId, &t.type, &t.amount, &t.balanceAfter}) {
    if (!text->isEmpty()) parts << *text;
  }
  // An optional that is set but empty adds just one more blank to the text, which does no harm to
  // the search.
  for (const std::optional<QString>* text :
       {&t.description, &t.referenceId, &t.userId, &t.email, &t.paymentId, &t.receipt, &t.currency,
        &t.refundId, &t.refundAmount, &t.refundStatus, &t.refundType, &t.refundEmail}) {
    if (*text) parts << **text;
  }
  // The moment is converted to local time first, so a date typed by the user is compared with
  // local days.
  if (t.createdAt) parts << t.createdAt->toLocal().toIsoString();
  return parts.join(u' ').toLower();
}

}  // namespace workspace_edit

using namespace workspace_edit;

namespace {

const QByteArray kPlanGlyph = "<path d='M4 7h16v12H4zM8 7V5h8v2M4 12h16'/>";
// The same card as above, but with a diagonal stroke in place of its horizontal line, so an
// inactive plan differs in shape as well as in colour.
const QByteArray kPlanOffGlyph = "<path d='M4 7h16v12H4zM8 7V5h8v2M4 4l16 16'/>";
const QByteArray kActiveGlyph = "<path d='M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18zM8 12l3 3 5-6'/>";
const QByteArray kInactiveGlyph = "<path d='M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18zM9 9l6 6M15 9l-6 6'/>";
const QByteArray kEventGlyph = "<path d='M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18zM12 7v5l3 3'/>";
const QByteArray kTopUpGlyph = "<path d='M12 19V5M6 11l6-6 6 6'/>";
const QByteArray kOtherTxGlyph = "<path d='M7 7h13l-3-3M17 17H4l3 3'/>";

const QColor kSoftRed = QColor::fromRgb(0xEF5350);

// Shows the list dialog and lists its rows again on every change of the search text. `onClick`, when
// given, is what a click on a row does with the row's key; `note`, when given, stands under the list.
QCoro::Task<> runLocalListDialog(QWidget* context, const QString& name, const QString& titleKey,
                                 qsizetype total,
                                 std::function<std::vector<TileRow>(const QString& query)> rowsFor,
                                 bool focusSearch, bool withCounter,
                                 std::function<void(AppModalDialog* dialog, const QString& key)> onClick = {},
                                 QWidget* note = nullptr) {
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(name);
  // Becomes null when the dialog is destroyed; the callbacks that may run late check it before
  // they use the dialog.
  const QPointer<AppModalDialog> guard(dialog);
  const ListDialogFrame frame = buildListDialogFrame(QStringLiteral("filter"));
  frame.counter->setVisible(withCounter);
  // Added ahead of the cancel button, so the note takes the place before it in the layout.
  if (note) frame.buttons->addWidget(note);
  frame.buttons->addWidget(cancelButton(guard), 0, Qt::AlignHCenter);
  // Captures by value: the connections belong to the dialog and must not depend on references to
  // locals of this coroutine.
  const auto apply = [frame, rowsFor, total, withCounter](const QString& text) {
    // The one place where the query is normalised: "  Pro " reaches the row producers as "pro".
    const QString query = text.trimmed().toLower();
    std::vector<TileRow> rows = rowsFor(query);
    // Counted before the rows are moved away; afterwards the vector can no longer be relied on for
    // its size.
    const qsizetype matched = qsizetype(rows.size());
    frame.setRows(std::move(rows));
    if (withCounter) {
      // Three matches of twelve read "3 / 12", while no match reads "0" without the total. The
      // total comes from the caller and can exceed the number of rows held here.
      frame.counter->setText(matched == 0 ? QStringLiteral("0")
                                          : QStringLiteral("%1 / %2").arg(matched).arg(total));
    }
  };
  QObject::connect(frame.search, &PickerSearchField::textChanged, dialog, apply);
  QObject::connect(frame.search, &PickerSearchField::cleared, dialog, [apply] { apply(QString()); });
  if (onClick) {
    frame.list->setClickable(true);
    QObject::connect(frame.list, &TileListView::rowClicked, dialog,
                     [guard, list = frame.list, onClick](int row) {
                       // The row number is valid only for the rows shown at the moment, so it is
                       // checked against the model and turned into the row's key. After filtering,
                       // the same number may stand for another entry of the source list.
                       if (guard && row >= 0 && row < int(list->tileModel()->rows().size()))
                         onClick(guard.data(), list->tileModel()->rows()[std::size_t(row)].key);
                     });
  }
  // Fills the list before the dialog is shown; an empty query lets every entry through.
  apply(QString());
  if (!focusSearch) {
    // The search field asks for the focus when it is shown; these lists leave it alone.
    QTimer::singleShot(0, dialog, [guard] {
      if (guard) guard->setFocus(Qt::OtherFocusReason);
    });
  }
  FormModalOptions options;
  options.title = tr_(titleKey);
  options.width = 440;
  options.minWidth = 320;
  options.maxWidth = 600;
  options.minHeight = 500;
  dialog->setContent(new FormModalTemplate(frame.body, options));
  co_await runModalDialog(dialog);
}

}  // namespace

// The parameters are taken by value because a coroutine outlives the call that started it. The
// visible plans are settled once at the start, and the search then filters within them.
QCoro::Task<> workspace_edit::showPlanPickerDialog(QList<BillingPlan> plans, QWidget* context,
                                                   std::optional<BillingPlan> currentPlan,
                                                   std::optional<QString> selectedPlanId,
                                                   std::function<void(QString planId)> onPick,
                                                   bool restrict) {
  const QList<BillingPlan> visible =
      resolveVisiblePlansForPicker(plans, currentPlan, selectedPlanId, restrict);
  auto rowsFor = [visible, selectedPlanId](const QString& query) {
    std::vector<TileRow> rows;
    for (const BillingPlan& plan : visible) {
      // The search looks at the plan's name alone; price and period in the subtitle are not
      // matched.
      if (!query.isEmpty() && !plan.name.toLower().contains(query)) continue;
      TileRow row;
      // The key is what a click hands to `onPick`, so it has to be the plan's id.
      row.key = plan.id;
      row.glyph = plan.isActive ? kPlanGlyph : kPlanOffGlyph;
      row.iconColor = plan.isActive ? kBlue : QColor(0x9E, 0x9E, 0x9E, 200);
      row.title = plan.name;
      row.subtitle = planSubtitle(plan);
      if (!plan.isActive) row.subtitleColor = kOrange;
      // With no selected id no row is marked.
      row.selected = selectedPlanId && plan.id == *selectedPlanId;
      rows.push_back(std::move(row));
    }
    return rows;
  };
  // The picker closes; the choice goes to the edit dialog.
  auto pick = [onPick](AppModalDialog* dialog, const QString& id) {
    // The choice is reported before the picker closes. Without a callback the click simply closes
    // it.
    if (onPick) onPick(id);
    dialog->accept();
  };
  co_await runLocalListDialog(context, QStringLiteral("wsPlanPickerDialog"),
                              QStringLiteral("workspace_assign_plan"), int(visible.size()), rowsFor, true,
                              false, pick);
}

QCoro::Task<> showWorkspaceSubscriptionsDialog(QList<BillingPlan> plans, QWidget* context,
                                               SubscriptionsList list) {
  const QList<BillingSubscription> subscriptions = list.items;
  // Keeps the total from falling below what is listed: 50 items with a total of 0 count as 50, and
  // 50 items with a total of 120 keep 120.
  const qsizetype total = std::max(list.total, subscriptions.size());
  MyText* note = nullptr;
  // The search covers only the subscriptions held here, so the note is made when there are more:
  // with 50 of 120 the counter starts at "50 / 120".
  if (total > subscriptions.size()) {
    note = listedFirstNote(QStringLiteral("subscriptions_listed_first"), subscriptions.size(), total);
    note->setObjectName(QStringLiteral("wsSubscriptionsListedNote"));
  }
  auto rowsFor = [plans, subscriptions](const QString& query) {
    std::vector<TileRow> rows;
    for (const BillingSubscription& s : subscriptions) {
      if (!subscriptionMatches(s, plans, query)) continue;
      // Only the exact status "active" is shown in green; any other status gets the red glyph.
      const bool active = s.status == u"active";
      TileRow row;
      row.glyph = active ? kActiveGlyph : kInactiveGlyph;
      row.iconColor = active ? kGreen : kSoftRed;
      row.title = subscriptionTitle(s, plans);
      row.subtitle = subscriptionSubtitle(s);
      rows.push_back(std::move(row));
    }
    return rows;
  };
  // An empty function stands in the click position because the note is the parameter after it; the
  // runner then connects no row click.
  const std::function<void(AppModalDialog*, const QString&)> noClick;
  co_await runLocalListDialog(context, QStringLiteral("wsSubscriptionsDialog"),
                              QStringLiteral("workspace_subscriptions_btn"), total, rowsFor, false, true,
                              noClick, note);
}

// The events are filtered in the order given and the counter's total is their number; no click
// action is passed on.
QCoro::Task<> showWorkspaceEventsDialog(QWidget* context, QList<WorkspaceAuditEvent> events) {
  auto rowsFor = [events](const QString& query) {
    std::vector<TileRow> rows;
    for (const WorkspaceAuditEvent& event : events) {
      if (!eventMatches(event, query)) continue;
      TileRow row;
      row.glyph = kEventGlyph;
      row.iconColor = kBlue;
      row.title = localizeEventAction(event.action);
      row.subtitle = eventSubtitle(event);
      rows.push_back(std::move(row));
    }
    return rows;
  };
  co_await runLocalListDialog(context, QStringLiteral("wsEventsDialog"),
                              QStringLiteral("workspace_events_btn"), int(events.size()), rowsFor, false,
                              true);
}

QCoro::Task<> showWorkspaceTransactionsDialog(QWidget* context, QList<BalanceTransaction> transactions) {
  // The search texts are prepared once, so each keystroke costs substring tests and no new
  // formatting of every transaction.
  QList<QString> index;
  for (const BalanceTransaction& t : transactions) index << transactionSearchIndex(t);
  auto rowsFor = [transactions, index](const QString& query) {
    std::vector<TileRow> rows;
    for (qsizetype i = 0; i < transactions.size(); ++i) {
      // `index` and `transactions` are parallel by position; neither may be sorted or filtered
      // without the other.
      if (!query.isEmpty() && !index[i].contains(query)) continue;
      const BalanceTransaction& t = transactions[i];
      const bool topUp = t.type == u"topup";
      QStringList lines;
      // The balance line is always there; the lines after it appear only when their field holds
      // something.
      lines << tr_(QStringLiteral("tx_balance_label")) + QStringLiteral(": ") + t.balanceAfter;
      if (t.referenceId && !t.referenceId->isEmpty())
        lines << tr_(QStringLiteral("tx_id_label")) + QStringLiteral(": ") + *t.referenceId;
      if (t.email && !t.email->isEmpty())
        lines << tr_(QStringLiteral("tx_email_label")) + QStringLiteral(": ") + *t.email;
      if (t.receipt && !t.receipt->isEmpty())
        lines << tr_(QStringLiteral("tx_receipt_label")) + QStringLiteral(": ") + *t.receipt;
      if (t.createdAt)
        lines << tr_(QStringLiteral("tx_date_label")) + QStringLiteral(": ") + fmtDtFull(*t.createdAt);
      // The row shows the reshaped description, while the search text holds the raw one, so
      // members of a top-up's JSON that are not displayed can be searched for too.
      const std::optional<QString> description = formatTxDescription(t.description, t.type);
      if (description && !description->isEmpty())
        lines << tr_(QStringLiteral("tx_description_label")) + QStringLiteral(": ") + *description;
      TileRow row;
      row.key = t.id;
      row.glyph = topUp ? kTopUpGlyph : kOtherTxGlyph;
      row.iconColor = topUp ? kGreen : kOrange;
      row.pill = t.type;
      row.pillColor = row.iconColor;
      row.title = t.amount;
      // One line per field, so the height of a tile depends on how many fields the transaction
      // has.
      row.subtitle = lines.join(u'\n');
      rows.push_back(std::move(row));
    }
    return rows;
  };
  co_await runLocalListDialog(context, QStringLiteral("wsTransactionsDialog"),
                              QStringLiteral("workspace_transactions_btn"), int(transactions.size()), rowsFor,
                              false, true);
}
