/*
 * Runs the modal dialog in which a plan's product is paired with its analogs and a writer records,
 * replaces or cancels a substitution for one of them. A state object owned by the dialog holds the
 * fetched lists; load fills them, repaint merges them into rows, and buildRow turns a row into a
 * tile whose buttons start the next coroutine. After a successful write the lists are fetched
 * again rather than patched in place. The coroutines and callbacks hold the state through a
 * guarded pointer, because the dialog can be closed while a request is running, so the pointer has
 * to be tested again after a wait before it is used.
 */
#include "helpers/widgets/reports/supply_plan_substitutions_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/decimal_text.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/linked_items_dialog.h"
#include "helpers/widgets/kit/my_button.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/kit/whole_text.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"

using namespace stock_dialogs;

namespace {

// Bare SVG path elements without colour or size; strokeIcon and strokeIconPixmap are given both at
// the point of use, so the document glyph can serve a row button and a header button alike.
const QByteArray kSwapGlyph = "<path d='M4 8h13l-3-3M20 16H7l3 3'/>";
const QByteArray kChevronGlyph = "<path d='M9 6l6 6-6 6'/>";
const QByteArray kDocumentGlyph = "<path d='M6 3h8l4 4v14H6zM14 3v4h4M9 12h6M9 16h6'/>";
const QByteArray kJournalGlyph = "<path d='M5 3h12a2 2 0 0 1 2 2v16H7a2 2 0 0 1-2-2zM9 8h6M9 12h6'/>";

// Makes a missing text and an empty one the same, which lets buildRow decide with a single isEmpty
// whether a reason line is shown.
QString valueOr(const std::optional<QString>& text) {
  return text.value_or(QString());
}

// A value of a row or of the form (a product's name and model, quantities, who made a substitution and
// when) shown as one value among many is; a reason is a text of its own. Each label of ten thousand
// characters was shaped whole at every height its layout asked for.
QLabel* valueLabel(const QString& text, int weight, bool small = false, bool muted = false) {
  return _buildDataLabel(text, weight, small, muted, ShownTextKind::value);
}

// The texts of a quantity field as they are sent: trimmed, "," written as ".".
QString normalisedQuantity(const QString& typed) {
  QString text = typed.trimmed();
  // Every comma is replaced, not just the first, so a comma can't act as a thousands separator
  // here: " 1,000 " becomes "1.000".
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  return text;
}

// Text that doesn't parse gives false just as zero or a negative number does, so doSave needs one
// message for all three. The comparison is made on the decimal itself, without a detour through
// floating point.
bool isPositiveQuantity(const QString& text) {
  const std::optional<decimal_text::Decimal> value = decimal_text::parse(text);
  return value && decimal_text::compare(*value, decimal_text::Decimal{}) > 0;
}

// The button is created without a parent; adding it to the tile's layout gives it one, and with it
// an owner.
QToolButton* substitutionIconButton(const QByteArray& glyph, const QColor& color, const QString& tooltipKey,
                                    const QString& name) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIcon(strokeIcon(glyph, color, 18));
  button->setToolTip(tr_(tooltipKey));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// A list tile that acts on a click when enabled, tinted light blue under the pointer.
class SubstitutionTile : public QWidget {
 public:
  // An empty function is a valid argument and makes a passive tile: no hand cursor and no action.
  // buildRow passes one for rows that already have a substitution and for users who may not write.
  explicit SubstitutionTile(std::function<void()> onTap) : _onTap(std::move(onTap)) {
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("SubstitutionTile:hover { background: rgba(30, 136, 229, 20); }"));
    if (_onTap) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override {
    // Calling an empty std::function throws, so passive tiles need the first test.
    if (_onTap && isEnabled()) _onTap();
  }

 private:
  std::function<void()> _onTap;
};

// What the dialog's coroutines and callbacks share. It is a QObject so that it can be a child of
// the dialog, die with it, and be watched through a QPointer that turns null at that moment.
struct DialogState : QObject {
  SupplyPlan plan;
  ProductPageLoader listProducts;
  SupplyPlanSubstitutionsServices services;
  QList<ProductAnalog> analogs;
  QList<SupplyPlanSubstitutionView> substitutions;
  // Starts as true because the dialog paints once before its first load begins; with false that
  // paint would describe an empty list that nobody has asked for yet.
  bool loading = true;
  // Products whose substitution is being cancelled. Kept by id and not on the tile, because a
  // repaint builds new tiles and the mark has to outlast them.
  QSet<QString> busyProductIds;
  QPointer<AppModalDialog> dialog;
  // Null until the dialog has built its list; repaint returns early in that case.
  LinkedItemsListBody* body = nullptr;
  QWidget* documentsButton = nullptr;
  QWidget* journalButton = nullptr;

  // Asked again at each use, so a right that changes while the dialog is open takes effect at the
  // next paint or click. Without the function the dialog is read-only.
  bool canWrite() const { return services.canWrite && services.canWrite(); }
  void repaint();
  QWidget* buildRow(const SupplyPlanSubstitutionRow& row);
};

using SubstitutionsStatePtr = QPointer<DialogState>;

// Fetches the analogs, then the substitutions, and skips the second request when the first failed.
// The stored lists are replaced together after both succeeded, so a failure leaves the earlier
// rows in place instead of mixing new analogs with old substitutions.
QCoro::Task<> load(SubstitutionsStatePtr state) {
  if (!state) co_return;
  state->loading = true;
  state->repaint();
  // The ids are copied into the coroutine's own frame, so they stay alive while a request runs
  // even if the state is destroyed meanwhile.
  const QString productId = state->plan.productId;
  const QString planId = state->plan.id;
  auto analogsCall = state->services.listAnalogs(productId);
  Attempt<QList<ProductAnalog>> analogs = co_await attempt(std::move(analogsCall));
  std::optional<Attempt<PaginatedSubstitutions>> substitutions;
  if (!analogs.failed() && state) {
    auto substitutionsCall = state->services.listSubstitutions(planId);
    substitutions = co_await attempt(std::move(substitutionsCall));
  }
  // Must come before the test below: when the state vanished during the first request, the second
  // was never made and its optional is still empty.
  if (!state) co_return;
  // The order of the operands matters. After a failed first request the second optional holds
  // nothing, and the short circuit keeps it from being dereferenced here; the choice of error
  // below follows the same order.
  if (analogs.failed() || substitutions->failed()) {
    AppTooltipNotifier::instance().showErrorFromException(
        analogs.failed() ? analogs.error : substitutions->error, QStringLiteral("substitutions.list.failed"));
  } else {
    state->analogs = std::move(*analogs.value);
    state->substitutions = std::move(substitutions->value->items);
  }
  // Cleared after a failure too, otherwise the list would stay in its loading state with no
  // request running.
  state->loading = false;
  state->repaint();
}

// Starts a load that nobody awaits: the opening coroutine calls this and goes straight on to show
// the dialog while the lists arrive.
void startLoad(const SubstitutionsStatePtr& state) {
  if (state) launchIn(state.data(), load(state), QStringLiteral("substitutions load"));
}

// Awaits a neighbouring dialog and reloads afterwards when asked to.
QCoro::Task<> openThenReload(SubstitutionsStatePtr state, QCoro::Task<> opened, bool reload) {
  co_await std::move(opened);
  if (reload && state && state->dialog) {
    auto again = load(state);
    co_await std::move(again);
  }
}

// An edit is a replacement: the existing substitution is cancelled first and a new one created
// from the form. If the cancellation fails, nothing is created and the old one stands. For a new
// substitution the first step is skipped. The arguments are taken by value because they are used
// after waits during which the form may have closed.
QCoro::Task<> saveSubstitution(SubstitutionsStatePtr state, QPointer<AppModalDialog> form,
                               QPointer<LinkedItemFormScaffold> scaffold, SupplyPlanSubstitutionRow row,
                               std::optional<SupplyPlanSubstitutionView> existing, QString planned,
                               QString substitute, std::optional<QString> reason,
                               std::optional<QStringList> documentIds) {
  if (!state) co_return;
  // A copy, not a reference into the state. If the dialog is closed between the cancellation and
  // the creation, the second call still has its function and plan id to work with.
  const SupplyPlanSubstitutionsServices services = state->services;
  const QString planId = state->plan.id;
  bool cancelled = false;
  std::exception_ptr failure;
  if (existing) {
    auto cancel = services.cancelSubstitution(existing->substitution.id);
    Attempt<SupplyPlanSubstitution> outcome = co_await attempt(std::move(cancel));
    failure = outcome.error;
    cancelled = !outcome.failed();
  }
  // Reached with no error either after a successful cancellation or when there was nothing to
  // cancel. The state is not consulted here, so closing the dialog after the first step doesn't
  // leave an edit half done.
  if (!failure) {
    auto create = services.createSubstitution(std::move(documentIds), planId, planned, substitute,
                                              std::move(reason), row.productId);
    Attempt<SupplyPlanSubstitution> outcome = co_await attempt(std::move(create));
    failure = outcome.error;
  }
  // With the dialog gone there is no list to refresh and no message is shown; a form that still
  // exists merely leaves its saving look.
  if (!state || !state->dialog) {
    if (scaffold) scaffold->setSaving(false);
    co_return;
  }
  if (failure) {
    AppTooltipNotifier::instance().showErrorFromException(failure,
                                                          QStringLiteral("substitutions.create.failed"));
    // The form stays open with what was typed, so the user can correct it and submit again.
    if (scaffold) scaffold->setSaving(false);
    // The old substitution is gone on the service: the list shows what the service holds now.
    if (cancelled) {
      auto again = load(state);
      co_await std::move(again);
    }
    co_return;
  }
  // The wording follows what the user did: an edit is reported as one update although it took two
  // service calls.
  AppTooltipNotifier::instance().showResolved(
      ResolvedAppMessage{.status = AppMessageStatus::info,
                         .text = tr_(existing ? QStringLiteral("ws_substitution_updated")
                                              : QStringLiteral("ws_substitution_created")),
                         .key = std::nullopt});
  // The form closes before the reload, so the user is not kept waiting in it while the lists are
  // fetched.
  if (form) form->accept();
  auto again = load(state);
  co_await std::move(again);
}

// One form serves both cases. Without an existing substitution its fields start empty and saving
// creates; with one they are prefilled and saving replaces it. The coroutine stays suspended until
// the form is closed.
QCoro::Task<> showSubstitutionForm(SubstitutionsStatePtr state, SupplyPlanSubstitutionRow row,
                                   std::optional<SupplyPlanSubstitutionView> existing) {
  if (!state || !state->dialog) co_return;
  auto* form = new AppModalDialog(state->dialog);
  form->setObjectName(QStringLiteral("substitutionFormDialog"));
  // The callbacks below hold this guard instead of the raw pointer, since a save can finish after
  // the form has been destroyed.
  const QPointer<AppModalDialog> formGuard(form);
  const ContentTheme& theme = AdminTheme::theme().contentTheme;

  QList<QWidget*> fields;
  QString heading = row.name;
  if (!row.model.isEmpty()) heading += QStringLiteral(" · ") + row.model;
  auto* title = valueLabel(heading, 600);
  title->setObjectName(QStringLiteral("substitutionProductTitle"));
  fields << title;
  fields << valueLabel(
      tr_(QStringLiteral("ws_supply_plan_col_product")) + QStringLiteral(": ") + state->plan.productName, 400,
      true, true);
  auto* planned = new QLineEdit;
  planned->setObjectName(QStringLiteral("substitutionPlannedField"));
  // No filter restricts typing; the text is judged in doSave, once the user submits.
  StyledFieldOptions plannedOptions{.autofocus = true, .inputFilter = {}, .decimalKeyboard = true};
  fields << _buildStyledField(planned, theme, QString(),
                              tr_(QStringLiteral("ws_substitution_qty_planned")) + QStringLiteral(" (") +
                                  state->plan.unitName + QStringLiteral(")"),
                              plannedOptions);
  auto* substitute = new QLineEdit;
  substitute->setObjectName(QStringLiteral("substitutionSubstituteField"));
  StyledFieldOptions substituteOptions{.autofocus = false, .inputFilter = {}, .decimalKeyboard = true};
  fields << _buildStyledField(substitute, theme, QString(),
                              tr_(QStringLiteral("ws_substitution_qty_substitute")), substituteOptions);
  // Shared by the attachment widget, which reads and replaces the list through the two callbacks,
  // and by doSave, which reads it at submit time. Captured by value as a plain list, each would
  // hold its own copy and doSave would miss the changes.
  auto documentIds = std::make_shared<QStringList>();
  QWidget* attach = nullptr;
  // Attachments are optional: the service may be absent or return no widget. The pointer then
  // stays null, which setSaving allows for.
  if (state->services.documents) {
    OperationDocumentsArgs args;
    args.documentIds = [documentIds] { return *documentIds; };
    args.onChanged = [documentIds](const QStringList& ids) { *documentIds = ids; };
    args.productModel = row.model;
    args.productName = row.name;
    attach = state->services.documents(args);
    if (attach) fields << attach;
  }
  fields << _buildDataLabel(tr_(QStringLiteral("ws_substitution_reason")), 600, true);
  auto* reason = new QPlainTextEdit;
  reason->setObjectName(QStringLiteral("substitutionReasonField"));
  reason->setPlaceholderText(tr_(QStringLiteral("ws_substitution_reason_placeholder")));
  // Room for two lines of text plus 16 pixels: with a line spacing of 15 the field is 46 pixels
  // high.
  reason->setFixedHeight(QFontMetrics(reason->font()).lineSpacing() * 2 + 16);
  // Tab moves on to the next control instead of typing a tab character into the reason.
  reason->setTabChangesFocus(true);
  fields << reason;
  if (existing) {
    setOutsideText(planned, existing->substitution.qtyPlanned);
    setOutsideText(substitute, existing->substitution.qtySubstitute);
    // A missing reason is shown as an empty field, and doSave turns an empty field back into a
    // missing reason, so an untouched form doesn't change it.
    setOutsideText(reason, valueOr(existing->substitution.reason));
  }

  LinkedItemFormScaffoldOptions options;
  options.title = tr_(existing ? QStringLiteral("ws_substitution_edit_title")
                               : QStringLiteral("ws_substitution_create_title"));
  options.fields = fields;
  options.minHeight = 400;
  auto* scaffold = new LinkedItemFormScaffold(options);
  const QPointer<LinkedItemFormScaffold> scaffoldGuard(scaffold);
  // Lives apart from the widgets so that the save and cancel callbacks see the same flag: the
  // first refuses a second submit, the second refuses to close the form mid-save.
  auto saving = std::make_shared<bool>(false);
  // Switches the flag, the scaffold and the inputs together. The inputs are captured as raw
  // pointers, so they may be touched only after the guard on the scaffold that shows them has been
  // tested.
  auto setSaving = [scaffoldGuard, saving, planned, substitute, reason, attach](bool value) {
    *saving = value;
    if (!scaffoldGuard) return;
    scaffoldGuard->setSaving(value);
    for (QWidget* field : {static_cast<QWidget*>(planned), static_cast<QWidget*>(substitute),
                           static_cast<QWidget*>(reason), attach})
      if (field) field->setEnabled(!value);
  };
  // Bound to both the form's submit and the save button, so it can be triggered twice in quick
  // succession; the flag makes the second call return at once.
  auto doSave = [state, formGuard, scaffoldGuard, saving, setSaving, row, existing, planned, substitute,
                 reason, documentIds] {
    if (*saving || !state) return;
    const QString plannedText = normalisedQuantity(outsideFieldText(planned));
    const QString substituteText = normalisedQuantity(outsideFieldText(substitute));
    // Tested before the form is locked, so a refused entry leaves it editable. "2,5" and " 3 " are
    // checked and sent as "2.5" and "3"; an empty field or "0" stops here and nothing is sent.
    if (!isPositiveQuantity(plannedText) || !isPositiveQuantity(substituteText)) {
      AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("ws_substitution_qty_required")));
      return;
    }
    const QString reasonText = outsideFieldText(reason).trimmed();
    std::optional<QString> reasonValue;
    // A reason of nothing but spaces has been trimmed to empty by now and is sent as no reason at
    // all.
    if (!reasonText.isEmpty()) reasonValue = reasonText;
    std::optional<QStringList> ids;
    // An empty selection is likewise sent as absent, not as an empty list.
    if (!documentIds->isEmpty()) ids = *documentIds;
    // Set before the task is launched, so the form is already locked if another submit arrives
    // while the request is under way.
    setSaving(true);
    auto task = saveSubstitution(state, formGuard, scaffoldGuard, row, existing, plannedText, substituteText,
                                 reasonValue, ids);
    // The callback is the one place that clears the flag and enables the inputs again;
    // saveSubstitution resets nothing but the scaffold.
    launchIn(state.data(), std::move(task), QStringLiteral("substitution save"), [setSaving, formGuard] {
      if (formGuard) setSaving(false);
    });
  };
  scaffold->setOnSubmit(doSave);
  scaffold->saveButton()->setOnPressed(doSave);
  scaffold->cancelButton()->setOnPressed([formGuard, saving] {
    if (formGuard && !*saving) formGuard->reject();
  });
  form->setContent(scaffold);
  co_await runModalDialog(form);
}

// Works on the row as it was when its tile was built, so the substitution that is cancelled is the
// one the user saw and confirmed.
QCoro::Task<> clearSubstitution(SubstitutionsStatePtr state, SupplyPlanSubstitutionRow row) {
  if (!state || !row.active) co_return;
  auto ask = showDeleteConfirmDialog(state->dialog, tr_(QStringLiteral("ws_substitution_cancel_title")),
                                     tr_(QStringLiteral("ws_substitution_cancel_warning")));
  const std::optional<bool> confirmed = co_await std::move(ask);
  // Dismissing the question gives no value at all; comparing with true treats that the same as a
  // refusal.
  if (!state || !state->dialog || confirmed != true) co_return;
  // The repaint that follows swaps the row's buttons for a spinner, so the same cancellation can't
  // be started again from the row.
  state->busyProductIds.insert(row.productId);
  state->repaint();
  auto cancel = state->services.cancelSubstitution(row.active->substitution.id);
  Attempt<SupplyPlanSubstitution> outcome = co_await attempt(std::move(cancel));
  // Returning without removing the busy mark does no harm, since the dialog that would show it is
  // gone.
  if (!state || !state->dialog) co_return;
  if (outcome.failed()) {
    AppTooltipNotifier::instance().showErrorFromException(outcome.error,
                                                          QStringLiteral("substitutions.cancel.failed"));
  } else {
    AppTooltipNotifier::instance().showResolved(
        ResolvedAppMessage{.status = AppMessageStatus::info,
                           .text = tr_(QStringLiteral("ws_substitution_cancelled")),
                           .key = std::nullopt});
    // The mark is still set during this reload and is taken off afterwards, so the row doesn't
    // offer its buttons again before the new lists have been fetched.
    auto again = load(state);
    co_await std::move(again);
  }
  if (!state || !state->dialog) co_return;
  // Needed after a failure too: the substitution still stands then, and its buttons have to come
  // back.
  state->busyProductIds.remove(row.productId);
  state->repaint();
}

// Fills in just what a plan knows about its product. The plan supplies no active flag here, so it
// is set outright; the other fields keep their defaults.
Product planProduct(const SupplyPlan& plan) {
  Product product;
  product.id = plan.productId;
  product.name = plan.productName;
  product.model = plan.productModel;
  product.article = plan.productArticle;
  product.isActive = true;
  return product;
}

// Used by the list's add action and by the Enter key. It reloads afterwards because analogs added
// or removed there change which rows exist.
void openAnalogs(const SubstitutionsStatePtr& state) {
  if (!state || !state->services.openAnalogs) return;
  auto opened = state->services.openAnalogs(state->dialog, planProduct(state->plan), state->listProducts);
  launchIn(state.data(), openThenReload(state, std::move(opened), true), QStringLiteral("analogs dialog"));
}

// Chooses among four looks. An active row offers its documents, plus edit and clear for writers; a
// row without a substitution opens the form on a tap for writers and is disabled for readers. A
// busy product shows a spinner in place of whatever would stand at the right.
QWidget* DialogState::buildRow(const SupplyPlanSubstitutionRow& row) {
  const SubstitutionsStatePtr self(this);
  const bool write = canWrite();
  const bool active = row.active.has_value();
  std::function<void()> onTap;
  if (!active && write) {
    onTap = [self, row] {
      // The right is checked again at the click, because the tile may have been painted before it
      // was withdrawn.
      if (self && self->canWrite())
        launchIn(self.data(), showSubstitutionForm(self, row, std::nullopt),
                 QStringLiteral("substitution form"));
    };
  }
  auto* tile = new SubstitutionTile(onTap);
  tile->setObjectName(QStringLiteral("substitutionRow:") + row.productId);
  // A row without a substitution acts only for writers; an active row keeps its buttons working.
  tile->setEnabled(active || write);
  auto* layout = new QHBoxLayout(tile);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->setSpacing(12);
  auto* icon = new QLabel;
  QColor iconColor = AdminTheme::theme().contentTheme.onBackground;
  // Rows without a substitution are faded through the alpha of the theme's own colour, so they
  // follow the theme: 100 of 255 is about 39 percent here, and the title below uses 140, about 55
  // percent.
  if (!active) iconColor.setAlpha(100);
  icon->setPixmap(strokeIconPixmap(kSwapGlyph, active ? palette::kBlue600 : iconColor, 22));
  layout->addWidget(icon, 0, Qt::AlignTop);

  auto* texts = new QWidget;
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* title = valueLabel(row.titleText(), 600);
  title->setObjectName(QStringLiteral("substitutionRowTitle"));
  if (!active) {
    QPalette palette = title->palette();
    QColor faded = palette.color(QPalette::WindowText);
    faded.setAlpha(140);
    palette.setColor(QPalette::WindowText, faded);
    title->setPalette(palette);
  }
  column->addWidget(title);
  auto* first = new QWidget;
  auto* firstLine = new QHBoxLayout(first);
  firstLine->setContentsMargins(0, 0, 0, 0);
  firstLine->setSpacing(6);
  if (row.ratio)
    firstLine->addWidget(valueLabel(
        tr_(QStringLiteral("ws_analog_ratio")) + QStringLiteral(": ") + *row.ratio, 400, true, true));
  if (active) {
    auto* quantities =
        valueLabel(tr_(QStringLiteral("ws_substitution_col_qty_planned")) + QStringLiteral(": ") +
                       decimal_text::shortText(row.active->substitution.qtyPlanned) + QStringLiteral(" → ") +
                       tr_(QStringLiteral("ws_substitution_col_qty_substitute")) + QStringLiteral(": ") +
                       decimal_text::shortText(row.active->substitution.qtySubstitute),
                   400, true, true);
    quantities->setObjectName(QStringLiteral("substitutionRowQuantities"));
    firstLine->addWidget(quantities);
  }
  auto* badge = new LinkedItemBadge(tr_(active ? QStringLiteral("ws_substitution_status_active")
                                               : QStringLiteral("ws_substitution_status_inactive")),
                                    active ? palette::kGreen800 : palette::kGrey600);
  badge->setObjectName(QStringLiteral("substitutionRowBadge"));
  firstLine->addWidget(badge);
  // Takes up the spare width, which keeps the ratio, quantities and badge together on the left.
  firstLine->addStretch(1);
  column->addWidget(first);
  if (active) {
    column->addWidget(valueLabel(row.active->userName + QStringLiteral(" · ") +
                                     substitutionTimeText(row.active->substitution.createdAt),
                                 400, true, true));
    // The reason can be long, so it is shown as running text with a way to open it whole, unlike
    // the short values around it.
    if (const QString reason = valueOr(row.active->substitution.reason); !reason.isEmpty()) {
      column->addWidget(withWayToWholeText(_buildDataLabel(reason, 400, true, true, ShownTextKind::text),
                                           reason, tr_(QStringLiteral("ws_substitution_reason"))));
    }
  } else if (write) {
    auto* hint = _buildDataLabel(tr_(QStringLiteral("ws_substitution_tap_hint")), 400, true, true);
    hint->setObjectName(QStringLiteral("substitutionRowHint"));
    column->addWidget(hint);
  }
  layout->addWidget(texts, 1);

  // Tested before the active case, since a product being cancelled is still active in the lists
  // and would otherwise get its buttons back.
  if (busyProductIds.contains(row.productId)) {
    auto* spinner = new BusySpinner(18, 2);
    spinner->setObjectName(QStringLiteral("substitutionRowSpinner"));
    layout->addWidget(spinner, 0, Qt::AlignVCenter);
  } else if (active) {
    // Copied for the click handler, because a reload replaces the lists this row was built from.
    const SupplyPlanSubstitution substitution = row.active->substitution;
    auto* documents = new QToolButton;
    documents->setObjectName(QStringLiteral("substitutionDocuments"));
    documents->setAutoRaise(true);
    documents->setIcon(strokeIcon(kDocumentGlyph, palette::kBlue600, 16));
    documents->setText(QString::number(substitution.documents.size()));
    documents->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without the service the button stays visible but disabled, so the number of documents can
    // still be read.
    documents->setEnabled(bool(services.openDocuments));
    // With the state as context object the connection ends when the state is destroyed.
    QObject::connect(documents, &QToolButton::clicked, this, [self, row, substitution] {
      if (!self || !self->services.openDocuments) return;
      auto opened = self->services.openDocuments(self->dialog, QStringLiteral("supply_plan_substitution"),
                                                 substitution.id, row.model, std::nullopt, row.name);
      // Reloads afterwards so that the count on this button follows documents added or removed in
      // the other dialog.
      launchIn(self.data(), openThenReload(self, std::move(opened), true),
               QStringLiteral("substitution documents"));
    });
    layout->addWidget(documents, 0, Qt::AlignVCenter);
    if (write) {
      auto* edit =
          substitutionIconButton(stroke_glyph::kEdit, palette::kBlue600,
                                 QStringLiteral("ws_substitution_edit"), QStringLiteral("substitutionEdit"));
      QObject::connect(edit, &QToolButton::clicked, this, [self, row] {
        if (self && self->canWrite())
          launchIn(self.data(), showSubstitutionForm(self, row, row.active),
                   QStringLiteral("substitution form"));
      });
      layout->addWidget(edit, 0, Qt::AlignVCenter);
      auto* clear = substitutionIconButton(stroke_glyph::kClose, palette::kDangerRed,
                                           QStringLiteral("ws_substitution_clear"),
                                           QStringLiteral("substitutionClear"));
      QObject::connect(clear, &QToolButton::clicked, this, [self, row] {
        if (self) launchIn(self.data(), clearSubstitution(self, row), QStringLiteral("substitution cancel"));
      });
      layout->addWidget(clear, 0, Qt::AlignVCenter);
    }
  } else if (write) {
    auto* chevron = new QLabel;
    QColor muted = AdminTheme::theme().contentTheme.onBackground;
    muted.setAlpha(120);
    chevron->setPixmap(strokeIconPixmap(kChevronGlyph, muted, 18));
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
  }
  return tile;
}

// Derives the whole list afresh from the state. Code that changes a field must call this
// afterwards, since nothing watches the fields.
void DialogState::repaint() {
  if (!body) return;
  const QList<SupplyPlanSubstitutionRow> rows = supplyPlanSubstitutionRows(analogs, substitutions);
  const SubstitutionsStatePtr self(this);
  LinkedItemsListBodyOptions options;
  options.loading = loading;
  options.empty = rows.isEmpty();
  options.emptyText = tr_(QStringLiteral("ws_substitution_no_analogs"));
  options.itemCount = int(rows.size());
  // The builder keeps its own snapshot of the rows, the same one the item count comes from, so an
  // index stays valid even if the state's lists are replaced before a tile is built. Sharing
  // inside QList makes the capture cheap.
  options.itemBuilder = [self, rows](int index) -> QWidget* {
    // A blank widget stands in once the state is gone, so the list still gets something to place.
    return self ? self->buildRow(rows[index]) : new QWidget;
  };
  // Adding needs both the right to write and a dialog to open; either one alone leaves the action
  // off.
  options.canAdd = canWrite() && bool(services.openAnalogs);
  options.addLabel = tr_(QStringLiteral("ws_substitution_add_analog"));
  options.onAdd = [self] { openAnalogs(self); };
  options.onCancel = [self] {
    if (self && self->dialog) self->dialog->reject();
  };
  body->setOptions(options);
}

// The label is composed from an icon and a text inside one widget. Callers pass as enabled whether
// the service behind the button exists, and their callback tests it again before calling it.
QWidget* headerButton(const QByteArray& glyph, const QString& labelKey, const QString& name, bool enabled,
                      std::function<void()> onPressed) {
  FormOutlinedButtonOptions options;
  auto* label = new QWidget;
  auto* row = new QHBoxLayout(label);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* icon = new QLabel;
  icon->setPixmap(strokeIconPixmap(glyph, palette::kBlue600, 16));
  row->addWidget(icon);
  row->addWidget(new MyText(labelKey, MyTextType::labelLarge));
  auto* button = new FormOutlinedButton(label, options);
  button->setObjectName(name);
  button->setEnabled(enabled);
  button->setOnPressed(std::move(onPressed));
  return button;
}

}  // namespace

// Carries over identity, name and model; the ratio and the substitution belong to the row and have
// no place in a product.
Product SupplyPlanSubstitutionRow::toProduct() const {
  Product product;
  product.id = productId;
  product.name = name;
  product.model = model;
  product.isActive = true;
  return product;
}

// Merges the two lists into one row per product: analogs first, in their order, then active
// substitutions whose product is not among them. For a plan on "p1", a link p1 to p2 and an
// inverted link p2 to p1 both yield "p2" and give one row. An active substitution by "p7" without
// a link is appended without a ratio, and a cancelled one adds nothing.
QList<SupplyPlanSubstitutionRow> supplyPlanSubstitutionRows(
    const QList<ProductAnalog>& analogs, const QList<SupplyPlanSubstitutionView>& substitutions) {
  QList<SupplyPlanSubstitutionRow> rows;
  QSet<QString> seen;
  // Cancelled substitutions are passed over, and the first remaining match in list order wins.
  auto activeFor = [&](const QString& productId) -> std::optional<SupplyPlanSubstitutionView> {
    for (const SupplyPlanSubstitutionView& view : substitutions)
      if (!view.substitution.cancelledAt && view.substitution.substituteProductId == productId) return view;
    return std::nullopt;
  };
  for (const ProductAnalog& analog : analogs) {
    // An inverted link has the plan's product on the analog side, so the other product is found in
    // the first position. Name and model below must switch sides with it, or the row would show
    // the plan's own product.
    const QString other = analog.inverted ? analog.productId : analog.analogProductId;
    if (seen.contains(other)) continue;
    seen.insert(other);
    SupplyPlanSubstitutionRow row;
    row.productId = other;
    row.name = valueOr(analog.inverted ? analog.productName : analog.analogProductName);
    row.model = valueOr(analog.inverted ? analog.productModel : analog.analogProductModel);
    row.ratio = analog.ratio;
    row.active = activeFor(other);
    rows.append(row);
  }
  // Without this pass a substitution would disappear from the dialog as soon as its analog link
  // was removed, and could no longer be edited or cancelled here.
  for (const SupplyPlanSubstitutionView& view : substitutions) {
    if (view.substitution.cancelledAt || seen.contains(view.substitution.substituteProductId)) continue;
    // Also recorded in this pass, so two active substitutions by the same unlinked product give a
    // single row.
    seen.insert(view.substitution.substituteProductId);
    rows.append(SupplyPlanSubstitutionRow{.productId = view.substitution.substituteProductId,
                                          .name = view.substituteProductName,
                                          .model = view.substituteProductModel,
                                          .ratio = std::nullopt,
                                          .active = view});
  }
  return rows;
}

// Cut to minutes, which is enough to tell when a substitution was made.
QString substitutionTimeText(const std::optional<MicroDateTime>& time) {
  return shownDateTime(time, DateTimeForm::isoMinutes);
}

// Builds the dialog in a fixed order: the state and its fields, then the widgets that read them,
// then a first paint and the load. The coroutine ends after the dialog has closed.
QCoro::Task<> showSupplyPlanSubstitutionsDialog(QWidget* parent, SupplyPlan plan,
                                                ProductPageLoader listProducts,
                                                SupplyPlanSubstitutionsServices services) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("supplyPlanSubstitutionsDialog"));
  auto* state = new DialogState;
  // Makes the dialog the owner, so the state needs no delete of its own and the guarded pointers
  // turn null when the dialog is destroyed.
  state->setParent(dialog);
  state->plan = plan;
  state->listProducts = std::move(listProducts);
  // The parameter is emptied by the move, so the code below asks the state for its services. The
  // plan was copied and can still be used for the title.
  state->services = std::move(services);
  state->dialog = dialog;
  const SubstitutionsStatePtr self(state);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(0);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addWidget(
      headerButton(kDocumentGlyph, QStringLiteral("ws_supply_plan_document_btn"),
                   QStringLiteral("substitutionPlanDocuments"), bool(state->services.openDocuments),
                   [self] {
                     if (!self || !self->services.openDocuments) return;
                     auto opened = self->services.openDocuments(
                         self->dialog, QStringLiteral("supply_plan"), self->plan.id, self->plan.productModel,
                         self->plan.productArticle, self->plan.productName);
                     // No reload here or after the journal: neither the plan's own documents nor
                     // the journal appear in the rows.
                     launchIn(self.data(), openThenReload(self, std::move(opened), false),
                              QStringLiteral("plan documents"));
                   }),
      1);
  buttons->addWidget(
      headerButton(kJournalGlyph, QStringLiteral("ws_product_journal_btn"),
                   QStringLiteral("substitutionProductJournal"), bool(state->services.openProductJournal),
                   [self] {
                     if (!self || !self->services.openProductJournal) return;
                     auto opened = self->services.openProductJournal(self->dialog, self->plan);
                     launchIn(self.data(), openThenReload(self, std::move(opened), false),
                              QStringLiteral("product journal"));
                   }),
      1);
  column->addLayout(buttons);
  column->addSpacing(12);
  // Created with empty options; the real ones arrive with the first repaint, which does nothing
  // until this pointer is set.
  state->body = new LinkedItemsListBody(LinkedItemsListBodyOptions{});
  state->body->setObjectName(QStringLiteral("substitutionsList"));
  column->addWidget(state->body, 1);

  ReportModalOptions frame;
  frame.title = tr_(QStringLiteral("ws_substitution_title")) + QStringLiteral(" — ") + plan.productName;
  frame.initialWidth = 640;
  frame.initialHeight = 520;
  frame.minWidth = 420;
  frame.minHeight = 380;
  frame.fillPhoneScreen = true;
  auto* window = new ReportModalTemplate(content, frame);
  // Enter opens the analogs for those who may add them, and closes the dialog for everyone else.
  dialog->setContent(new FormSubmitScope(window, [self] {
    if (!self) return;
    if (self->canWrite() && self->services.openAnalogs) {
      openAnalogs(self);
    } else if (self->dialog) {
      self->dialog->reject();
    }
  }));
  // Puts the list into its loading state before the window appears. The load has to be started
  // before the await below, because nothing after that runs until the dialog is closed.
  state->repaint();
  startLoad(self);
  co_await runModalDialog(dialog);
}
