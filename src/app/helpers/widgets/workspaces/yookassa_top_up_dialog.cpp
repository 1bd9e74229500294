/*
 * Builds the modal dialog that collects a balance top-up and hands it to the caller's submit
 * callback. The widgets are laid out once, top to bottom; from then on the flags, the payer type
 * and the errors live in one TopUpState, and its repaint closure copies them into the widgets. The
 * INN field feeds a single-shot timer, the timer starts the name look-up, and the answer fills the
 * read-only name field that the submit check reads. Handlers therefore change the state first and
 * call repaint afterwards. The state is a child of the dialog, so its timer and closures end with
 * it.
 */
#include "helpers/widgets/workspaces/yookassa_top_up_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/url_service.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/decimal_text.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"

using namespace stock_dialogs;

namespace {

// Counted from the last edit: each change of the INN stops the timer, and only a complete INN
// starts it again.
constexpr int kLookupDelayMs = 350;
// This is the limit for the digits filter and the live check. innLength spells out its 12
// separately, so a change here has to be made there too.
constexpr int kInnMaxLength = 12;

// The errors are kept as translation keys: their lines show them in the language of the moment.
const QString kAmountRequired = QStringLiteral("workspace_top_up_amount_required");
// Also shown for text that does not parse as a number, not just for zero or a negative amount.
const QString kAmountPositive = QStringLiteral("workspace_top_up_amount_positive");
const QString kNameRequired = QStringLiteral("workspace_top_up_payer_name_required");
const QString kInnRequired = QStringLiteral("workspace_top_up_inn_required");
const QString kInnDigits = QStringLiteral("workspace_top_up_inn_digits");
const QString kInnLength = QStringLiteral("workspace_top_up_inn_length");
const QString kOrgNotFound = QStringLiteral("workspace_top_up_org_not_found");

// Accepts ASCII digits only, so digits of other scripts fail. An empty text passes, because the
// loop finds nothing wrong; callers deal with emptiness themselves.
bool allDigits(const QString& text) {
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Eleven digits count as incomplete: someone typing on from 10 to 12 passes through 11, which
// drops the name found for the first ten.
bool innLength(const QString& text) {
  return text.size() == 10 || text.size() == 12;
}

// The live check of the INN while it is typed: only a wrong character or an overlong text is an error.
std::optional<QString> liveInnError(const QString& text) {
  // The character check comes first, so an overlong text with a letter in it is reported for the
  // letter.
  if (!text.isEmpty() && !allDigits(text)) return kInnDigits;
  if (text.size() > kInnMaxLength) return kInnLength;
  // Five digits, for example, give no error yet; a text that is too short is reported on submit
  // only.
  return std::nullopt;
}

// What the dialog keeps while open; it belongs to the dialog and ends with it.
struct TopUpState : QObject {
  using QObject::QObject;
  // Set once the submit check has passed and cleared by the callback given to _runSubmit. While it
  // is set, a second submit and a change of payer are ignored.
  bool submitting = false;
  YooKassaPayerType payerType = YooKassaPayerType::individual;
  // Drives the spinner and the name field's placeholder. An edit that leaves the INN incomplete
  // switches it off too.
  bool lookupLoading = false;
  // The INN of the latest look-up, emptied as soon as the field no longer holds 10 or 12
  // characters.
  QString lastLookedUpInn;
  // The three errors are independent, so one failed submit can show several at once.
  std::optional<QString> amountError;
  std::optional<QString> nameError;
  std::optional<QString> innError;
  QTimer* lookupTimer = nullptr;
  // Both closures are assigned once the widgets exist. They hold this object as a raw pointer,
  // which works because they are its own members.
  std::function<void()> repaint;
  std::function<void()> submit;
};

// Stands in for the look-up when the caller passed none: the empty answer takes the usual path and
// shows the organisation as not found.
QCoro::Task<std::optional<QString>> noName() {
  co_return std::nullopt;
}

// Stands in for a missing submit callback, with the answer that keeps the dialog open.
QCoro::Task<bool> refused() {
  co_return false;
}

// A field's error line in red under it, hidden while there is none.
MyText* errorLine(const QString& name) {
  MyTextOptions options;
  options.color = formDestructiveColor();
  auto* line = new MyText(QString(), MyTextType::bodySmall, options);
  line->setObjectName(name);
  line->hide();
  return line;
}

void showError(MyText* line, const std::optional<QString>& error) {
  // No error also empties the text, so a hidden line keeps no old message.
  line->setText(error.value_or(QString()));
  line->setVisible(error.has_value());
}

// The consent paragraph with its four document links.
QLabel* consentText(const ContentTheme& theme) {
  // The three values go in through one arg call, which replaces all markers in a single pass; a
  // percent sign inside a translated label is then not taken for a marker.
  const QString link =
      QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration: underline;\">%3</a>");
  const QString primary = theme.primary.name();
  // Translations become part of rich text, so characters such as "&" and "<" must be escaped or
  // they would be read as markup.
  const auto escaped = [](const QString& translated) { return translated.toHtmlEscaped(); };
  const QString html = escaped(tr_(QStringLiteral("workspace_top_up_consent_intro"))) +
                       link.arg(QStringLiteral("/public_offer.html"), primary,
                                escaped(tr_(QStringLiteral("workspace_top_up_consent_offer")))) +
                       QStringLiteral(", ") +
                       link.arg(QStringLiteral("/privacy.html"), primary,
                                escaped(tr_(QStringLiteral("workspace_top_up_consent_privacy")))) +
                       QStringLiteral(", ") +
                       link.arg(QStringLiteral("/consent.html"), primary,
                                escaped(tr_(QStringLiteral("workspace_top_up_consent_personal_data")))) +
                       escaped(tr_(QStringLiteral("workspace_top_up_consent_and"))) +
                       link.arg(QStringLiteral("/pricing.html"), primary,
                                escaped(tr_(QStringLiteral("workspace_top_up_consent_tariffs")))) +
                       escaped(tr_(QStringLiteral("workspace_top_up_consent_outro")));
  auto* label = new QLabel(html);
  label->setObjectName(QStringLiteral("topUpConsent"));
  label->setWordWrap(true);
  label->setTextFormat(Qt::RichText);
  // With this off, a click emits linkActivated instead of letting Qt open the bare path; the
  // handler below passes the path through UrlService.
  label->setOpenExternalLinks(false);
  const bool dark = ThemeCustomizer::instance().themeMode == ThemeMode::dark;
  QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
  // The alpha survives only because the colour is written as HexArgb below; the default name()
  // would drop it.
  text.setAlphaF(0.7);
  label->setStyleSheet(
      QStringLiteral("QLabel { font-size: 12px; color: %1; }").arg(text.name(QColor::HexArgb)));
  QObject::connect(label, &QLabel::linkActivated, label, [](const QString& path) {
    launchIn(nullptr, UrlService::goToUrl(path), QStringLiteral("legal document link"));
  });
  return label;
}

QWidget* framedConsent(const ContentTheme& theme) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("topUpConsentBox"));
  box->setAttribute(Qt::WA_StyledBackground);
  QColor border = theme.onBackground;
  // Alpha runs to 255, so 30 gives the border about 12 percent of the colour, and the 8 below
  // gives the fill about 3 percent.
  border.setAlpha(30);
  QColor shade = theme.onBackground;
  shade.setAlpha(8);
  // The selector is the object name, so the border and fill stay on the box and do not spread to
  // the label inside it.
  box->setStyleSheet(
      QStringLiteral("#topUpConsentBox { border: 1px solid %1; border-radius: 8px; background: %2; }")
          .arg(border.name(QColor::HexArgb), shade.name(QColor::HexArgb)));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->addWidget(consentText(theme));
  return box;
}

// A label above a field, weight 600.
MyText* fieldLabel(const QString& text) {
  MyTextOptions options;
  options.fontWeight = 600;
  return new MyText(text, MyTextType::bodyMedium, options);
}

}  // namespace

// Works through an event filter that is a child of the field and so lives exactly as long as it is
// needed.
void clearStartingZeroOnFocus(QLineEdit* field) {
  struct ZeroClearer : QObject {
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
      // The press is watched as well, because a click on a field that already has the focus brings
      // no FocusIn.
      if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // Only the exact text "0" is cleared; "0.5" or "10" stays.
        if (edit->text() == u"0") edit->clear();
      }
      // The event goes on to the field, which still takes the focus and places its cursor as
      // usual.
      return false;
    }
  };
  field->installEventFilter(new ZeroClearer(field));
}

// Judges single characters, not the number: "12a.5" becomes "12.5", while "1.2.3" passes unchanged
// and is left to the parse on submit.
QString yooKassaAmountFilter(const QString& text) {
  QString kept;
  for (const QChar c : text) {
    if ((c >= u'0' && c <= u'9') || c == u'.') kept.append(c);
  }
  return kept;
}

QCoro::Task<> showYooKassaTopUpPaymentDialog(QWidget* parent, YooKassaTopUpSubmit onSubmit,
                                             YooKassaOrgNameLookup lookupOrgName) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("yooKassaTopUpDialog"));
  // Turns null when the dialog is destroyed, which lets the closures notice that it has gone.
  const QPointer<AppModalDialog> guard(dialog);
  // Serves as the context object of the connections below, so they are cut when the dialog deletes
  // it.
  auto* state = new TopUpState(dialog);
  const ContentTheme& theme = AdminTheme::theme().contentTheme;

  auto* body = new QWidget;
  auto* column = _buildColumnLayout(body);

  // 1. The amount.
  auto* amount = new QLineEdit(QStringLiteral("0"));
  amount->setObjectName(QStringLiteral("topUpAmountField"));
  StyledFieldOptions amountOptions;
  amountOptions.autofocus = true;
  amountOptions.decimalKeyboard = true;
  amountOptions.inputFilter = yooKassaAmountFilter;
  column->addWidget(
      _buildStyledField(amount, theme, QString(), QStringLiteral("workspace_top_up_amount"), amountOptions));
  MyText* amountError = errorLine(QStringLiteral("topUpAmountError"));
  column->addWidget(amountError);
  // Once the focus has emptied the field, submitting without typing reports a missing amount
  // rather than one that is not positive.
  clearStartingZeroOnFocus(amount);
  column->addSpacing(16);

  // 2. The payer.
  column->addWidget(fieldLabel(QStringLiteral("workspace_top_up_payer")));
  column->addSpacing(8);
  auto* payers = new QWidget;
  auto* payerRow = new QHBoxLayout(payers);
  payerRow->setContentsMargins(0, 0, 0, 0);
  payerRow->setSpacing(16);
  auto* individual = new QRadioButton(tr_(QStringLiteral("workspace_top_up_payer_individual")));
  individual->setObjectName(QStringLiteral("payerIndividual"));
  auto* legalEntity = new QRadioButton(tr_(QStringLiteral("workspace_top_up_payer_legal_entity")));
  legalEntity->setObjectName(QStringLiteral("payerLegalEntity"));
  // Must agree with the default payerType in TopUpState, since the first repaint sets both buttons
  // from there.
  individual->setChecked(true);
  payerRow->addWidget(individual);
  payerRow->addWidget(legalEntity);
  payerRow->addStretch(1);
  column->addWidget(payers);

  // 3. The legal entity: its INN and the name found by it.
  auto* legal = new QWidget;
  // Shown and hidden as one block. Hiding it keeps the INN and name, so they are back when the
  // user returns to the legal entity.
  legal->setObjectName(QStringLiteral("topUpLegalEntity"));
  auto* legalColumn = _buildColumnLayout(legal);
  legalColumn->addSpacing(16);
  legalColumn->addWidget(fieldLabel(QStringLiteral("workspace_top_up_inn_label")));
  legalColumn->addSpacing(8);
  auto* innRow = new QWidget;
  auto* innLayout = new QHBoxLayout(innRow);
  innLayout->setContentsMargins(0, 0, 0, 0);
  auto* inn = new QLineEdit;
  inn->setObjectName(QStringLiteral("topUpInnField"));
  inn->setPlaceholderText(QStringLiteral("7707083893"));
  inn->setInputMethodHints(Qt::ImhDigitsOnly);
  org_form::attachDigitsFilter(inn, kInnMaxLength);
  auto* innSpinner = new BusySpinner(16, 2);
  innSpinner->setObjectName(QStringLiteral("topUpInnSpinner"));
  innLayout->addWidget(inn, 1);
  innLayout->addWidget(innSpinner);
  legalColumn->addWidget(innRow);
  MyText* innError = errorLine(QStringLiteral("topUpInnError"));
  legalColumn->addWidget(innError);
  legalColumn->addSpacing(16);
  legalColumn->addWidget(fieldLabel(QStringLiteral("workspace_top_up_payer_name_label")));
  legalColumn->addSpacing(8);
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("topUpPayerNameField"));
  // The name comes from the look-up only; the user cannot type one.
  name->setReadOnly(true);
  QColor shade = theme.onBackground;
  shade.setAlpha(18);
  name->setStyleSheet(
      QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 0 12px; }")
          .arg(shade.name(QColor::HexArgb)));
  name->setMinimumHeight(44);
  legalColumn->addWidget(name);
  MyText* nameError = errorLine(QStringLiteral("topUpPayerNameError"));
  legalColumn->addWidget(nameError);
  column->addWidget(legal);
  column->addSpacing(16);

  // 4. The consent, 5. the buttons.
  column->addWidget(framedConsent(theme));
  column->addSpacing(24);
  // The callbacks are empty for now; repaint supplies the real ones.
  auto* buttons = _buildSaveCancelButtons(theme, {}, {}, false, QStringLiteral("workspace_top_up_submit"));
  column->addWidget(buttons);

  state->lookupTimer = new QTimer(state);
  state->lookupTimer->setSingleShot(true);
  state->lookupTimer->setInterval(kLookupDelayMs);

  // Sets the widgets from the whole state, so it can be called after any change and as often as
  // needed.
  state->repaint = [guard, state, amountError, individual, legalEntity, legal, innSpinner, innError, name,
                    nameError, buttons] {
    if (!guard) return;
    showError(amountError, state->amountError);
    const bool isLegal = state->payerType == YooKassaPayerType::legalEntity;
    // setChecked emits toggled but not clicked, so this does not call back into choose.
    individual->setChecked(!isLegal);
    legalEntity->setChecked(isLegal);
    for (QRadioButton* choice : {individual, legalEntity}) {
      QFont font = choice->font();
      font.setWeight(choice->isChecked() ? QFont::DemiBold : QFont::Medium);
      choice->setFont(font);
      choice->setEnabled(!state->submitting);
    }
    legal->setVisible(isLegal);
    innSpinner->setVisible(state->lookupLoading);
    showError(innError, state->innError);
    // A name too long to show keeps the note that says so.
    if (!outsideTextTooLong(name))
      name->setPlaceholderText(tr_(state->lookupLoading
                                       ? QStringLiteral("workspace_top_up_payer_name_loading")
                                       : QStringLiteral("workspace_top_up_payer_name_hint")));
    showError(nameError, state->nameError);
    // While submitting, both callbacks are empty, so the buttons can neither close the dialog nor
    // submit again.
    buttons->set(state->submitting ? std::function<void()>() : _closeAction(guard),
                 state->submitting ? std::function<void()>() : state->submit, state->submitting);
  };

  // The clicked button has already checked itself; repaint then brings both buttons in line with
  // payerType.
  const auto choose = [state](YooKassaPayerType type) {
    if (state->submitting) return;
    state->payerType = type;
    state->repaint();
  };
  QObject::connect(individual, &QRadioButton::clicked, state,
                   [state, choose] { choose(YooKassaPayerType::individual); });
  QObject::connect(legalEntity, &QRadioButton::clicked, state,
                   [state, choose] { choose(YooKassaPayerType::legalEntity); });

  // The look-up of the payer's name, once the INN has been still for 350 ms.
  const auto lookUp = [state, name, lookupOrgName](const QString& text) {
    // The same INN is skipped only while a name is shown. After a look-up without a result the
    // name is empty, so the same INN is tried again.
    if (text == state->lastLookedUpInn && !outsideFieldText(name).isEmpty()) return;
    state->lastLookedUpInn = text;
    state->lookupLoading = true;
    // An earlier "not found" must not stand beside the running spinner.
    state->nameError.reset();
    state->repaint();
    auto finding = lookupOrgName ? lookupOrgName(text) : noName();
    launchIn(state, std::move(finding), QStringLiteral("payer look-up"),
             [state, name](std::optional<QString> found) {
               state->lookupLoading = false;
               // A missing name and one of spaces only are treated alike: both end up empty and
               // set the not-found error.
               const QString shown = found.value_or(QString()).trimmed();
               setOutsideText(name, shown);
               if (shown.isEmpty()) state->nameError = kOrgNotFound;
               state->repaint();
             });
  };
  // The INN is read when the timer fires, not when it was started.
  QObject::connect(state->lookupTimer, &QTimer::timeout, state, [inn, lookUp] { lookUp(inn->text()); });
  QObject::connect(inn, &QLineEdit::textChanged, state, [state, inn, name] {
    // The text as it is now: the digits filter may have rewritten the edit this signal still carries.
    const QString text = inn->text();
    state->lookupTimer->stop();
    state->innError = liveInnError(text);
    // The name shown belongs to the complete INN. Deleting one of 10 digits clears the name and
    // lastLookedUpInn, so typing the digit again starts a new look-up.
    if (!innLength(text)) {
      setOutsideText(name, QString());
      state->lastLookedUpInn.clear();
      state->lookupLoading = false;
    }
    state->repaint();
    // The length alone is not enough: a text of 12 characters with a letter in it has the right
    // length but already carries an error.
    if (!state->innError && innLength(text)) state->lookupTimer->start();
  });

  state->submit = [guard, state, amount, inn, name, onSubmit] {
    // Needed besides the disabled buttons, because the FormSubmitScope below calls this closure
    // directly.
    if (state->submitting) return;
    // The check: every error cleared, then each field on its own.
    state->amountError.reset();
    state->nameError.reset();
    state->innError.reset();
    const QString amountText = amount->text().trimmed();
    if (amountText.isEmpty()) {
      state->amountError = kAmountRequired;
    } else {
      const std::optional<decimal_text::Decimal> value = decimal_text::parse(amountText);
      // The empty result is tested first, since the other two tests dereference the value.
      if (!value || value->negative || value->isZero()) state->amountError = kAmountPositive;
    }
    const bool isLegal = state->payerType == YooKassaPayerType::legalEntity;
    const QString payerName = outsideFieldText(name).trimmed();
    const QString payerInn = inn->text().trimmed();
    // For an individual the INN and name are not checked, so leftovers in the hidden block cannot
    // stop the payment.
    if (isLegal) {
      // The name is also empty while a first look-up is still running, so submitting too early is
      // refused here.
      if (payerName.isEmpty()) state->nameError = kNameRequired;
      if (payerInn.isEmpty()) {
        state->innError = kInnRequired;
      } else if (!allDigits(payerInn)) {
        state->innError = kInnDigits;
      } else if (!innLength(payerInn)) {
        state->innError = kInnLength;
      }
    }
    // Tested after all the fields, so the user sees every error in one go.
    if (state->amountError || state->nameError || state->innError) {
      state->repaint();
      return;
    }
    // Set before the repaint, so the buttons are already disabled when the caller's callback
    // starts.
    state->submitting = true;
    state->repaint();
    // The payer's name and INN stay unset unless the payer is a legal entity, even if the hidden
    // fields hold text.
    YooKassaTopUpInput input{amountText, state->payerType, std::nullopt, std::nullopt};
    if (isLegal) {
      input.payerName = payerName;
      input.payerInn = payerInn;
    }
    // The input is captured by value, so later edits in the fields do not change what is being
    // submitted.
    _runSubmit(
        guard, [onSubmit, input] { return onSubmit ? onSubmit(input) : refused(); },
        [state] { state->submitting = false; }, [state] { state->repaint(); });
  };

  // Has to follow the assignment of submit, because repaint copies that closure into the button.
  // This first call also hides the legal entity block and the spinner.
  state->repaint();
  FormModalOptions frame;
  frame.title = tr_(QStringLiteral("workspace_top_up_balance"));
  frame.width = 420;
  frame.maxWidth = 520;
  frame.minHeight = 420;
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), [state] {
    if (state->submit) state->submit();
  }));
  co_await runModalDialog(dialog);
}
