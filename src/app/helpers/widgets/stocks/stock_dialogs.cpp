/*
 * Builds and runs four modal forms for stocks, each a coroutine that lasts until its dialog
 * closes. Each makes a FormDialogState owned by the dialog, lays out its fields, stores the
 * closures doSave and repaint in the state, repaints once and hands the body to setFormContent.
 * Saving sets busy, repaints and starts _runSubmit, whose answer either closes the dialog or
 * clears busy and repaints. The closures hold the state by raw pointer, so they may run only while
 * the dialog exists.
 */
#include "helpers/widgets/stocks/stock_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "widgets/custom_switch.h"

using namespace stock_dialogs;

namespace {

// What a form dialog keeps while open; it belongs to the dialog and ends with it.
struct FormDialogState : QObject {
  using QObject::QObject;
  // Set when doSave starts a callback and cleared when the dialog stays open after the answer.
  // doSave returns early while it is set, so Enter cannot start a second save during the first.
  bool busy = false;
  std::optional<Org> org;
  bool isProvider = false;
  // Brings the widgets in line with the state; code that changes busy or the organisation calls it
  // afterwards.
  std::function<void()> repaint;
  // Reached from the save button and from Enter. The Enter handler does not ask whether the button
  // is enabled, so each doSave checks its own conditions again.
  std::function<void()> doSave;
};

// The callers pass translation keys here, while names that come from outside go through
// _buildDataLabel. A text too long for its one line ends in an ellipsis.
MyText* strongText(const QString& text, int weight = 600) {
  MyTextOptions o;
  o.fontWeight = weight;
  o.maxLines = 1;
  o.overflow = TextOverflow::ellipsis;
  o.softWrap = false;
  return new MyText(text, MyTextType::bodyMedium, o);
}

// Opens the form: the frame inside a submit scope whose Enter runs doSave.
void setFormContent(AppModalDialog* dialog, FormDialogState* state, QWidget* body, const QString& titleKey,
                    double width, double maxWidth, double minHeight) {
  FormModalOptions frame;
  frame.title = tr_(titleKey);
  frame.width = width;
  frame.maxWidth = maxWidth;
  frame.minHeight = minHeight;
  // The handler looks doSave up in the state when Enter is pressed instead of copying it now, so
  // it runs whatever closure the state holds by then.
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), [state] {
    if (state->doSave) state->doSave();
  }));
}

// An empty short name counts as a missing one. The picker shows this name and doSave sends it, so
// the stock gets the name the user saw.
QString orgName(const Org& org) {
  return org.shortName && !org.shortName->isEmpty() ? *org.shortName : org.fullName;
}

// The organisation field: a placeholder with an add button, or the organisation with change and clear.
void fillOrgPicker(QWidget* holder, FormDialogState* state, const std::function<void()>& pick) {
  std::optional<PickedItem> item;
  if (state->org) {
    item = PickedItem{orgName(*state->org),
                      tr_(QStringLiteral("admin_org_inn")) + QStringLiteral(": ") + state->org->inn,
                      QStringLiteral("orgPickerName")};
  }
  // Clearing goes through repaint, which fills this holder again with the placeholder and disables
  // Save, since no organisation is left.
  auto clear = [state] {
    state->org.reset();
    state->repaint();
  };
  _fillPickerField(holder, item, QStringLiteral("ws_stock_org_not_selected"), pick, clear, !state->busy);
}

}  // namespace

// Every part of the pattern is optional, so it matches any text, if only with nothing: "7,25kg"
// gives "7,25", ".5" stays ".5" and "x5" gives an empty text. The expression is static, so it is
// built once and not on every edit.
QString supplyPlanQuantityFilter(const QString& text) {
  static const QRegularExpression leading(QStringLiteral("^[0-9]*[.,]?[0-9]*"));
  return leading.match(text).captured(0);
}

QCoro::Task<> showCreateTopLevelStockDialog(QWidget* parent, std::optional<Org> initialOrg,
                                            CreateTopLevelStockCallback onCreate,
                                            OrgSearchFunction searchOrgs) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("createTopLevelStockDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  // The dialog is the parent, so the state is deleted with it and needs no deletion here.
  auto* state = new FormDialogState(dialog);
  state->org = std::move(initialOrg);
  const ContentTheme& theme = AdminTheme::theme().contentTheme;

  auto* body = new QWidget;
  auto* column = _buildColumnLayout(body);
  column->addWidget(strongText(QStringLiteral("ws_stock_organization")));
  column->addSpacing(8);
  auto* orgHolder = new QWidget;
  orgHolder->setObjectName(QStringLiteral("orgPicker"));
  column->addWidget(orgHolder);
  column->addSpacing(24);
  auto* buttons = _buildSaveCancelButtons(theme, {}, {});
  column->addWidget(buttons);

  auto pick = [guard, state, searchOrgs] {
    // The guard is tested first because the state dies with the dialog: reading busy after that
    // would touch freed memory.
    if (!guard || state->busy) return;
    // The form takes the organisation and repaints before the search closes, so Save is already
    // enabled when the user is back at the form.
    OrgSelectedCallback onSelected = [state](AppModalDialog* search, const Org& org) {
      state->org = org;
      state->repaint();
      search->accept();
    };
    showOrgSearchDialog(guard, true, onSelected, searchOrgs, tr_(QStringLiteral("ws_stock_select_org")));
  };
  state->doSave = [guard, state, onCreate] {
    if (state->busy || !state->org) return;
    state->busy = true;
    state->repaint();
    // The values are copied out of the state and captured by the submit closure. The callback
    // takes them by reference, so they have to outlive its suspensions, and the closure kept by
    // _runSubmit sees to that.
    const QString inn = state->org->inn;
    const QString name = orgName(*state->org);
    // A QCoro task starts at once and runs on when its handle is dropped, so nothing is awaited
    // here. The closures using the raw state are reached only if the guard shows that the dialog
    // still exists.
    _runSubmit(
        guard, [onCreate, inn, name] { return onCreate(inn, name); }, [state] { state->busy = false; },
        [state] { state->repaint(); });
  };
  // An empty function disables a button, so while busy both are off, and without an organisation
  // only Save is. The closure copies `pick` but reads doSave from the state on each run.
  state->repaint = [guard, state, orgHolder, buttons, pick] {
    fillOrgPicker(orgHolder, state, pick);
    buttons->set(state->busy ? std::function<void()>() : _closeAction(guard),
                 !state->busy && state->org ? state->doSave : std::function<void()>(), state->busy);
  };
  // This first run comes after doSave is stored; run earlier, it would pass on an empty function
  // and leave Save disabled even with an initial organisation.
  state->repaint();
  setFormContent(dialog, state, body, QStringLiteral("ws_stock_create"), 420, 500, 300);
  co_await runModalDialog(dialog);
}

QCoro::Task<> showCreateSubStockDialog(QWidget* parent, bool initialIsProvider,
                                       CreateSubStockCallback onCreate, const QString& parentName) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("createSubStockDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto* state = new FormDialogState(dialog);
  state->isProvider = initialIsProvider;
  const ContentTheme& theme = AdminTheme::theme().contentTheme;

  auto* body = new QWidget;
  auto* column = _buildColumnLayout(body);
  auto* parentRow = new QHBoxLayout;
  parentRow->setSpacing(0);
  parentRow->addWidget(strongText(QStringLiteral("ws_stock_parent")));
  parentRow->addSpacing(8);
  auto* parentLabel = _buildDataLabel(parentName, 500);
  parentLabel->setObjectName(QStringLiteral("subStockParentName"));
  // The width the name would like is ignored and the label takes what the row has left, so a long
  // parent name does not widen the dialog.
  parentLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  parentRow->addWidget(parentLabel, 1);
  column->addLayout(parentRow);
  column->addSpacing(12);
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("stockNameField"));
  StyledFieldOptions nameOptions;
  nameOptions.autofocus = true;
  column->addWidget(_buildStyledField(name, theme, QStringLiteral("ws_stock_name_hint"),
                                      QStringLiteral("ws_stock_name"), nameOptions));
  column->addSpacing(12);
  auto* providerRow = new QHBoxLayout;
  providerRow->setSpacing(0);
  providerRow->addWidget(strongText(QStringLiteral("ws_stock_provider")), 0, Qt::AlignVCenter);
  providerRow->addSpacing(12);
  auto* provider = new CustomSwitch(initialIsProvider);
  provider->setObjectName(QStringLiteral("stockProviderSwitch"));
  // A toggle goes to the state, which doSave reads, and back to the switch, so the two agree. No
  // repaint is needed, as no button depends on this value.
  provider->setOnChanged([state, provider](bool value) {
    state->isProvider = value;
    provider->setValue(value);
  });
  providerRow->addWidget(provider);
  providerRow->addStretch(1);
  column->addLayout(providerRow);
  column->addSpacing(24);
  auto* buttons = _buildSaveCancelButtons(theme, {}, {});
  column->addWidget(buttons);

  state->doSave = [guard, state, name, onCreate] {
    // A name of spaces only trims to nothing and is not sent. The trimmed copy is what the
    // callback gets, so typing during the save does not change it.
    const QString trimmed = name->text().trimmed();
    if (state->busy || trimmed.isEmpty()) return;
    state->busy = true;
    state->repaint();
    const bool isProvider = state->isProvider;
    _runSubmit(
        guard, [onCreate, trimmed, isProvider] { return onCreate(trimmed, isProvider); },
        [state] { state->busy = false; }, [state] { state->repaint(); });
  };
  // Runs on every change of the name as well as on busy changes. Typing during a save therefore
  // repaints too, and busy keeps both buttons disabled then.
  state->repaint = [guard, state, name, provider, buttons] {
    const bool ready = !state->busy && !name->text().trimmed().isEmpty();
    provider->setEnabled(!state->busy);
    buttons->set(state->busy ? std::function<void()>() : _closeAction(guard),
                 ready ? state->doSave : std::function<void()>(), state->busy);
  };
  // Save follows the typing.
  QObject::connect(name, &QLineEdit::textChanged, state, [state] { state->repaint(); });
  state->repaint();
  setFormContent(dialog, state, body, QStringLiteral("ws_stock_create"), 380, 450, 300);
  co_await runModalDialog(dialog);
}

QCoro::Task<> showEditStockDialog(QWidget* parent, const QString& currentName, RenameStockCallback onRename) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("editStockDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto* state = new FormDialogState(dialog);
  const ContentTheme& theme = AdminTheme::theme().contentTheme;

  auto* body = new QWidget;
  auto* column = _buildColumnLayout(body);
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("stockNameField"));
  // The name is put in with setOutsideText and read back in doSave with outsideFieldText; keep the
  // two together when changing either.
  setOutsideText(name, currentName);
  StyledFieldOptions nameOptions;
  nameOptions.autofocus = true;
  column->addWidget(_buildStyledField(name, theme, QStringLiteral("ws_stock_name_hint"),
                                      QStringLiteral("ws_stock_name"), nameOptions));
  column->addSpacing(24);
  auto* buttons = _buildSaveCancelButtons(theme, {}, {});
  column->addWidget(buttons);

  // Busy is the one condition here: the name is not compared with the old one, so an unchanged
  // name is sent as well.
  state->doSave = [guard, state, name, onRename] {
    if (state->busy) return;
    state->busy = true;
    state->repaint();
    const QString trimmed = outsideFieldText(name).trimmed();
    _runSubmit(
        guard, [onRename, trimmed] { return onRename(trimmed); }, [state] { state->busy = false; },
        [state] { state->repaint(); });
  };
  // The buttons depend on busy alone, so this dialog does not need to repaint while the user
  // types.
  state->repaint = [guard, state, buttons] {
    buttons->set(state->busy ? std::function<void()>() : _closeAction(guard),
                 state->busy ? std::function<void()>() : state->doSave, state->busy);
  };
  state->repaint();
  setFormContent(dialog, state, body, QStringLiteral("ws_stock_edit"), 380, 450, 280);
  co_await runModalDialog(dialog);
}

QCoro::Task<> showEditSupplyPlanDialog(QWidget* parent, const std::optional<QString>& currentNote,
                                       const QString& currentQuantity, EditSupplyPlanCallback onSave,
                                       const QString& productName, const QString& providerStockName) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("editSupplyPlanDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto* state = new FormDialogState(dialog);
  const ContentTheme& theme = AdminTheme::theme().contentTheme;

  auto* body = new QWidget;
  auto* column = _buildColumnLayout(body);
  auto* info = new QWidget;
  auto* infoLines = _buildColumnLayout(info);
  infoLines->addWidget(_buildDataLabel(productName, 600));
  infoLines->addWidget(_buildDataLabel(
      tr_(QStringLiteral("ws_supply_plan_col_provider")) + QStringLiteral(": ") + providerStockName, 400,
      true, true));
  // The box only tells which position is edited; it has no trailing button, as the product and its
  // provider cannot be changed here.
  column->addWidget(_buildFilledBox(theme, info, nullptr));
  column->addSpacing(16);
  auto* quantity = new QLineEdit;
  quantity->setObjectName(QStringLiteral("supplyPlanQuantityField"));
  setOutsideText(quantity, currentQuantity);
  StyledFieldOptions quantityOptions;
  quantityOptions.autofocus = true;
  quantityOptions.decimalKeyboard = true;
  quantityOptions.inputFilter = supplyPlanQuantityFilter;
  column->addWidget(_buildStyledField(quantity, theme, QStringLiteral("ws_supply_plan_quantity"),
                                      QStringLiteral("ws_supply_plan_quantity"), quantityOptions));
  column->addSpacing(16);
  auto* note = new QLineEdit;
  note->setObjectName(QStringLiteral("supplyPlanNoteField"));
  setOutsideText(note, currentNote.value_or(QString()));
  column->addWidget(_buildStyledField(note, theme, QStringLiteral("ws_supply_plan_note_placeholder"),
                                      QStringLiteral("ws_supply_plan_note")));
  column->addSpacing(24);
  auto* buttons = _buildSaveCancelButtons(theme, {}, {});
  column->addWidget(buttons);

  state->doSave = [guard, state, quantity, note, onSave] {
    const QString amount = outsideFieldText(quantity).trimmed();
    // With an empty quantity the save ends here without a message and the dialog stays as it was;
    // repaint does not look at the field, so the button can still be pressed then.
    if (state->busy || amount.isEmpty()) return;
    state->busy = true;
    state->repaint();
    const QString trimmedNote = outsideFieldText(note).trimmed();
    // A note that is empty or only spaces is sent as absent, not as an empty text, so emptying the
    // field is how a note is taken away.
    const std::optional<QString> sentNote = trimmedNote.isEmpty() ? std::nullopt : std::optional(trimmedNote);
    _runSubmit(
        guard, [onSave, amount, sentNote] { return onSave(amount, sentNote); },
        [state] { state->busy = false; }, [state] { state->repaint(); });
  };
  state->repaint = [guard, state, buttons] {
    buttons->set(state->busy ? std::function<void()>() : _closeAction(guard),
                 state->busy ? std::function<void()>() : state->doSave, state->busy);
  };
  state->repaint();
  setFormContent(dialog, state, body, QStringLiteral("ws_supply_plan_edit_product"), 420, 500, 360);
  co_await runModalDialog(dialog);
}
