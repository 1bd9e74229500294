/*
 * Asks for a text, optionally with files, and returns both once the user confirms.
 * IssueComposeDialog holds the field and the chosen files; each change that matters runs through
 * refresh(), which sets the OK button and the attach label. Both the field's submit and the button
 * lead to submit(), which closes the modal with an IssueComposeResult. showIssueComposeDialog()
 * waits for that value, and the functions after it are presets that differ in title, attachments
 * and whether content is required.
 */
#include "helpers/widgets/issues/issue_note_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/documents/document_row_parts.h"
#include "helpers/widgets/issues/issue_files_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/modal_keyboard_scroll.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/kit/shift_enter_text_field.h"

namespace {

// A portrait phone screen: the shortest side under 600 and at least as tall as wide.
bool stackPortraitActions(const QWidget* widget) {
  // Falls back to the primary screen when the widget has none; without any screen the buttons stay
  // side by side.
  const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QSize size = screen->size();
  // A 390 x 844 screen stacks the buttons. Turned to 844 x 390 it does not, nor does 800 x 1280,
  // whose shorter side is not under 600.
  return std::min(size.width(), size.height()) < 600 && size.height() >= size.width();
}

}  // namespace

QString issueAttachLabel(qsizetype count) {
  if (count == 0) return tr_("issue_attach_files");
  return tr_(QStringLiteral("issue_files_count"), {{QStringLiteral("count"), QString::number(count)}});
}

IssueComposeDialog::IssueComposeDialog(AppModalDialog* dialog, const QString& prompt, bool enableAttach,
                                       bool requireContent, QWidget* parent)
    : QWidget(parent), _dialog(dialog), _enableAttach(enableAttach), _requireContent(requireContent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  MyTextOptions strong;
  strong.fontWeight = 600;
  auto* promptLabel = new MyText(prompt, MyTextType::bodyMedium, strong);
  promptLabel->setObjectName(QStringLiteral("issueComposePrompt"));
  column->addWidget(promptLabel);
  column->addSpacing(8);
  ShiftEnterTextFieldOptions fieldOptions;
  fieldOptions.expands = true;
  _field = new ShiftEnterTextField(fieldOptions);
  _field->setObjectName(QStringLiteral("issueComposeField"));
  _field->setOnSubmit([this] { submit(); });
  // Typing can change the OK button only when content is required, so otherwise the signal is left
  // unconnected.
  if (_requireContent) connect(_field, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
  column->addWidget(_field, 1);
  column->addSpacing(12);

  const QColor accent = AppTheme::primaryColor();
  _ok = new FormPrimaryButton(buttonLabel(tr_("ok"), Qt::white));
  _ok->setObjectName(QStringLiteral("issueComposeOk"));
  _ok->setOnPressed([this] { submit(); });
  if (_enableAttach) {
    QWidget* attachContent =
        document_row::iconLabel(document_row::kPaperclipGlyph, issueAttachLabel(0), accent);
    // The label is looked up inside the finished icon row so that refresh() can change its text
    // later; iconLabel() therefore has to contain a MyText.
    _attachLabel = attachContent->findChild<MyText*>();
    _attachLabel->setObjectName(QStringLiteral("issueComposeAttachLabel"));
    _attach = new FormOutlinedButton(attachContent);
    _attach->setObjectName(QStringLiteral("issueComposeAttach"));
    _attach->setOnPressed([this] { pickFiles(); });
    // The direction is chosen once, when the dialog is built, and does not follow a later
    // rotation. QBoxLayout is the common base that accepts stretch factors for either direction.
    QBoxLayout* actions = stackPortraitActions(this) ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                                     : static_cast<QBoxLayout*>(new QHBoxLayout);
    actions->setSpacing(8);
    actions->addWidget(_attach, 1);
    actions->addWidget(_ok, 1);
    column->addLayout(actions);
  } else {
    column->addWidget(_ok);
  }
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ModalKeyboardScroll(content));
  refresh();
}

// Spaces and line breaks alone do not count as text, but a single file is enough without any.
bool IssueComposeDialog::hasContent() const {
  return !_field->toPlainText().trimmed().isEmpty() || !_files.isEmpty();
}

bool IssueComposeDialog::canSubmit() const {
  return !_requireContent || hasContent();
}

void IssueComposeDialog::submit() {
  // Checked here as well as on the button, because the field can submit without going through OK.
  if (!canSubmit() || !_dialog) return;
  // The text leaves untrimmed, and the type must match the any_cast in showIssueComposeDialog().
  _dialog->closeWith(IssueComposeResult{_field->toPlainText(), _files});
}

void IssueComposeDialog::pickFiles() {
  if (_enableAttach) launchIn(this, runPickFiles(), QStringLiteral("issue compose attach"));
}

QCoro::Task<> IssueComposeDialog::runPickFiles() {
  const QPointer<IssueComposeDialog> self(this);
  auto picking = showIssueAttachmentsDialog(this, _files);
  const std::optional<QList<IssueAttachment>> files = co_await std::move(picking);
  // A cancelled files dialog leaves the selection as it was, whereas continuing with an empty list
  // clears it.
  if (!self || !files) co_return;
  _files = *files;
  refresh();
}

void IssueComposeDialog::refresh() {
  _ok->setEnabled(canSubmit());
  // Null when attachments are disabled, since the label is created only together with the attach
  // button.
  if (_attachLabel) _attachLabel->setText(issueAttachLabel(_files.size()));
}

QCoro::Task<std::optional<IssueComposeResult>> showIssueComposeDialog(QWidget* parent, QString prompt,
                                                                      QString title, bool enableAttach,
                                                                      bool requireContent) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("issueComposeDialog"));
  ReportModalOptions frame;
  frame.title = title;
  frame.initialWidth = 560;
  frame.initialHeight = 380;
  frame.minWidth = 320;
  frame.minHeight = 260;
  frame.fillPhoneScreen = false;
  auto* body = new IssueComposeDialog(dialog, prompt, enableAttach, requireContent);
  dialog->setContent(new ReportModalTemplate(body, frame));
  // Focus goes to the field once the body sits in the dialog, so typing can start at once.
  body->field()->setFocus();
  const std::any result = co_await runModalDialog(dialog);
  if (const auto* composed = std::any_cast<IssueComposeResult>(&result)) co_return *composed;
  co_return std::nullopt;
}

QCoro::Task<std::optional<IssueComposeResult>> showIssueBulkCommentDialog(QWidget* parent) {
  // Content is required here: OK stays disabled until there is some text or a file.
  auto showing =
      showIssueComposeDialog(parent, tr_("issue_comment_hint"), tr_("issue_bulk_comment_title"), true, true);
  co_return co_await std::move(showing);
}

QCoro::Task<std::optional<IssueComposeResult>> showIssueResolveNoteDialog(QWidget* parent, bool bulk) {
  // The note may stay empty. OK then still returns a result, which differs from the nullopt of a
  // closed dialog.
  auto showing =
      showIssueComposeDialog(parent, tr_("issue_resolve_note"),
                             tr_(bulk ? "issue_bulk_resolve_title" : "issue_resolve_title"), true, false);
  co_return co_await std::move(showing);
}

QCoro::Task<std::optional<QString>> showIssueNoteDialog(QWidget* parent, QString prompt, QString title) {
  auto showing = showIssueComposeDialog(parent, std::move(prompt), std::move(title), false, false);
  const std::optional<IssueComposeResult> result = co_await std::move(showing);
  // Keeps a dismissed dialog apart from an empty text that was confirmed. Files need no handling,
  // as attaching is switched off.
  if (!result) co_return std::nullopt;
  co_return result->text;
}
