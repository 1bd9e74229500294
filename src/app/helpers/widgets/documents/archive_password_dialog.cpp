/*
 * Asks for an archive's password in a modal dialog and tries it through a decode callback until
 * one try succeeds or the user cancels. The unlock button and the form's submit scope both lead to
 * submit(), which starts a coroutine that checks the text, turns busy, awaits the decode, and then
 * either closes the dialog with the result or shows an error. The busy flag keeps a second try
 * from starting while one runs. The decoded value leaves as the dialog's result, which
 * runArchivePasswordDialog returns to its caller.
 */
#include "helpers/widgets/documents/archive_password_dialog.h"

#include <QAction>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/document_archive.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "widgets/zenmor_text_field.h"

ArchivePasswordDialog::ArchivePasswordDialog(AppModalDialog* dialog, ArchivePasswordDecode decode,
                                             QWidget* parent)
    : QWidget(parent), _dialog(dialog), _decode(std::move(decode)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new MyText(tr_(QStringLiteral("ws_document_preview_archive_password_hint"))));
  column->addSpacing(16);

  ZenmorTextFieldOptions options;
  options.obscureText = true;
  options.autofocus = true;
  options.suffixIcon = strokeIcon(stroke_glyph::kEyeOff, AppTheme::theme().onSurface, 20);
  options.onSuffixTap = [this] {
    _obscure = !_obscure;
    _field->setObscureText(_obscure);
    _field->suffixAction()->setIcon(
        strokeIcon(_obscure ? stroke_glyph::kEyeOff : stroke_glyph::kEye, AppTheme::theme().onSurface, 20));
  };
  _field = new ZenmorTextField(tr_(QStringLiteral("password")), options);
  _field->setObjectName(QStringLiteral("archivePasswordField"));
  _field->lineEdit()->setObjectName(QStringLiteral("archivePasswordInput"));
  connect(_field, &ZenmorTextField::textChanged, this, [this] {
    // An edit clears the error of the last try. The lambda reads _error, which is made further
    // down, so the field's text must not change before the constructor gets there.
    if (!_error->text().isEmpty()) setError({});
  });
  column->addWidget(_field);

  MyTextOptions errorOptions;
  errorOptions.color = formDestructiveColor();
  // The gap is a widget, not layout spacing, so that it can be hidden with the error and leaves no
  // empty strip.
  _errorGap = new QWidget;
  _errorGap->setFixedHeight(8);
  _errorGap->hide();
  column->addWidget(_errorGap);
  _error = new MyText(QString(), MyTextType::bodySmall, errorOptions);
  _error->setObjectName(QStringLiteral("archivePasswordError"));
  _error->hide();
  column->addWidget(_error);
  column->addSpacing(20);

  _unlock = new FormPrimaryButton(
      buttonLabel(tr_(QStringLiteral("ws_document_preview_archive_unlock")), Qt::white));
  _unlock->setObjectName(QStringLiteral("archivePasswordUnlock"));
  _unlock->setOnPressed([this] { submit(); });
  _unlock->setFixedWidth(260);
  column->addWidget(_unlock, 0, Qt::AlignHCenter);
  column->addSpacing(10);
  _cancel = new FormOutlinedButton(buttonLabel(tr_(QStringLiteral("cancel")), AppTheme::primaryColor()));
  _cancel->setObjectName(QStringLiteral("archivePasswordCancel"));
  _cancel->setOnPressed([this] {
    if (_dialog) _dialog->reject();
  });
  _cancel->setFixedWidth(260);
  column->addWidget(_cancel, 0, Qt::AlignHCenter);
  column->addStretch(1);

  // The field takes the focus after the first frame, and once more after the next.
  QTimer::singleShot(0, this, [this] {
    focusField();
    QTimer::singleShot(16, this, [this] { focusField(); });
  });
}

QString ArchivePasswordDialog::errorText() const {
  return _error->text();
}

void ArchivePasswordDialog::focusField() {
  _field->lineEdit()->setFocus();
}

void ArchivePasswordDialog::setError(const QString& error) {
  _error->setText(error);
  _error->setVisible(!error.isEmpty());
  _errorGap->setVisible(!error.isEmpty());
}

void ArchivePasswordDialog::setBusy(bool busy) {
  _busy = busy;
  _unlock->setLoading(busy);
  _cancel->setEnabled(!busy);
}

void ArchivePasswordDialog::submit() {
  if (_busy) return;
  launchIn(this, trySubmit(), QStringLiteral("archive password"));
}

QCoro::Task<> ArchivePasswordDialog::trySubmit() {
  // The password as typed: blanks are part of it.
  const QString password = _field->text();
  if (password.isEmpty()) {
    setError(tr_(QString::fromLatin1(kArchivePasswordRequiredKey)));
    co_return;
  }
  setBusy(true);
  setError({});
  // The widget may be deleted while the decode runs; the coroutine would then resume with a
  // dangling this.
  const QPointer<ArchivePasswordDialog> self(this);
  auto decoding = attempt(_decode(password));
  Attempt<std::any> outcome = co_await std::move(decoding);
  if (!self) co_return;
  if (!outcome.failed()) {
    // The busy state is left on here, so no further try can start while the dialog closes.
    if (_dialog) _dialog->closeWith(std::move(*outcome.value));
    co_return;
  }
  // The general failure key stands unless the exception is a DocumentArchiveException, which
  // brings its own. Rethrowing is how the type behind an exception pointer is found.
  QString key = QString::fromLatin1(kArchiveFailedKey);
  try {
    std::rethrow_exception(outcome.error);
  } catch (const DocumentArchiveException& error) {
    key = error.messageKey();
  } catch (...) {
  }
  setBusy(false);
  setError(tr_(key));
  focusField();
}

QCoro::Task<std::any> runArchivePasswordDialog(QWidget* parent, ArchivePasswordDecode decode) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("archivePasswordDialog"));
  dialog->setBarrierDismissible(false);
  auto* content = new ArchivePasswordDialog(dialog, std::move(decode));
  FormModalOptions options;
  options.title = tr_(QStringLiteral("ws_document_preview_archive_password_title"));
  options.maxWidth = 440;
  options.width = 380;
  options.minHeight = 280;
  auto* scope = new FormSubmitScope(new FormModalTemplate(content, options));
  // The handler belongs to the scope, not to the content, so it holds the content weakly.
  scope->setOnSubmit([content = QPointer<ArchivePasswordDialog>(content)] {
    if (content && !content->busy()) content->submit();
  });
  dialog->setContent(scope);
  std::any result = co_await runModalDialog(dialog);
  co_return result;
}
