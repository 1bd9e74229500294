/*
 * Runs the form that sends a support issue with a log archive and optional files. Opening it
 * starts prepareArchive, which asks for the service's version and builds the archive while the
 * user types. Fields, checkbox and tasks change a few shared values (_submitting,
 * _preparingArchive, _archive, _attachments), and refresh derives the whole visible state from
 * them, so each change must be followed by refresh. Sending passes through canSubmit, submit and
 * runSubmit, which closes the dialog on success. The tasks can outlast the form, so they check a
 * guarded pointer after waiting and before they touch a member.
 */
#include "helpers/widgets/issues/create_issue_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/documents/document_row_parts.h"
#include "helpers/widgets/issues/issue_dialog_services.h"
#include "helpers/widgets/issues/issue_files_dialog.h"
#include "helpers/widgets/issues/issue_note_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/modal_keyboard_scroll.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/kit/shift_enter_text_field.h"

namespace {

// The label starts without a parent; the layout it is added to hands it to the widget that owns
// that layout.
MyText* text(const char* key, MyTextType type, int weight = 400, bool muted = false) {
  MyTextOptions o;
  o.fontWeight = weight;
  o.muted = muted;
  auto* label = new MyText(tr_(key), type, o);
  return label;
}

// A refusal of this client: the message of its key.
void showClientError(const char* key) {
  AppTooltipNotifier::instance().showErrorFromException(nullptr, QString::fromLatin1(key));
}

}  // namespace

// A failed health call and a blank answer both give "unknown", so an unreachable service does not
// keep the archive from being built. The answer is otherwise used trimmed.
QCoro::Task<QString> serverVersionAtIssue() {
  auto asking = attempt(IssueDialogServices::instance().serviceVersion());
  Attempt<QString> health = co_await std::move(asking);
  if (health.failed()) co_return QStringLiteral("unknown");
  const QString version = health.value->trimmed();
  co_return version.isEmpty() ? QStringLiteral("unknown") : version;
}

CreateIssueDialog::CreateIssueDialog(AppModalDialog* dialog, QWidget* parent)
    : QWidget(parent), _dialog(dialog) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  column->addWidget(text("issue_summary", MyTextType::bodyMedium, 600));
  column->addSpacing(8);
  _summary = new QLineEdit;
  _summary->setObjectName(QStringLiteral("issueSummaryField"));
  _summary->setPlaceholderText(tr_("issue_summary_hint"));
  _summary->setMinimumHeight(40);
  boundOneLineField(_summary);
  connect(_summary, &QLineEdit::textChanged, this, [this] { refresh(); });
  column->addWidget(_summary);

  column->addSpacing(12);
  column->addWidget(text("issue_description", MyTextType::bodyMedium, 600));
  column->addSpacing(8);
  ShiftEnterTextFieldOptions descriptionOptions;
  descriptionOptions.minLines = 4;
  descriptionOptions.maxLines = 8;
  descriptionOptions.hint = tr_("issue_description_hint");
  _description = new ShiftEnterTextField(descriptionOptions);
  _description->setObjectName(QStringLiteral("issueDescriptionField"));
  // The field can submit while the send button is disabled, so the same condition is tested here;
  // otherwise the shortcut would get round a missing consent or an unfinished archive.
  _description->setOnSubmit([this] {
    if (canSubmit()) submit();
  });
  // What went wrong is the most there is to write: the box takes the dialog's free height, from its four
  // lines up, rather than leave half the dialog empty under eight.
  _description->setMaximumHeight(QWIDGETSIZE_MAX);
  _description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  column->addWidget(_description, 1);
  // Return in the summary moves on to the description and does not send. The empty qOverload picks
  // the setFocus without arguments, as QWidget has a second one that takes a reason.
  connect(_summary, &QLineEdit::returnPressed, _description, qOverload<>(&QWidget::setFocus));

  column->addSpacing(8);
  _spinner = new BusySpinner(16, 2);
  _spinner->setObjectName(QStringLiteral("issueArchiveSpinner"));
  column->addWidget(_spinner);
  MyTextOptions warningOptions;
  warningOptions.color = formDestructiveColor();
  _warning = new MyText(tr_("issue_log_warning"), MyTextType::bodySmall, warningOptions);
  _warning->setObjectName(QStringLiteral("issueLogWarning"));
  column->addWidget(_warning);

  column->addSpacing(8);
  column->addWidget(text("issue_email_hint", MyTextType::bodySmall));
  column->addSpacing(8);
  auto* consentRow = new QWidget;
  // A QCheckBox cannot wrap its own text, so the box stands alone, aligned to the top, with the
  // two texts in a column beside it.
  auto* consentLayout = new QHBoxLayout(consentRow);
  consentLayout->setContentsMargins(0, 0, 0, 0);
  consentLayout->setSpacing(8);
  _consent = new QCheckBox;
  _consent->setObjectName(QStringLiteral("issueLogConsent"));
  connect(_consent, &QCheckBox::toggled, this, [this] { refresh(); });
  consentLayout->addWidget(_consent, 0, Qt::AlignTop);
  auto* consentTexts = new QVBoxLayout;
  consentTexts->setSpacing(2);
  consentTexts->addWidget(text("issue_log_consent", MyTextType::bodySmall, 500));
  consentTexts->addWidget(text("issue_log_secrets", MyTextType::bodySmall, 400, true));
  consentLayout->addLayout(consentTexts, 1);
  column->addWidget(consentRow);

  column->addSpacing(16);
  const QColor accent = AppTheme::primaryColor();
  // Kept as a member because refresh rewrites it with the number of attached files.
  _attachLabel = buttonLabel(issueAttachLabel(0), accent);
  _attachLabel->setObjectName(QStringLiteral("issueAttachLabel"));
  _attach = new FormOutlinedButton(_attachLabel);
  _attach->setObjectName(QStringLiteral("issueAttach"));
  _attach->setFixedWidth(260);
  _attach->setOnPressed([this] { pickFiles(); });
  column->addWidget(_attach, 0, Qt::AlignHCenter);
  column->addSpacing(10);
  _send = new FormPrimaryButton(buttonLabel(tr_("send"), Qt::white));
  _send->setObjectName(QStringLiteral("issueSend"));
  _send->setFixedWidth(260);
  _send->setOnPressed([this] {
    if (canSubmit()) submit();
  });
  column->addWidget(_send, 0, Qt::AlignHCenter);
  column->addSpacing(6);
  MyTextOptions hintOptions;
  hintOptions.muted = true;
  hintOptions.textAlign = Qt::AlignHCenter;
  _consentHint = new MyText(QStringLiteral("issue_send_needs_consent"), MyTextType::bodySmall, hintOptions);
  _consentHint->setObjectName(QStringLiteral("issueSendNeedsConsent"));
  column->addWidget(_consentHint);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ModalKeyboardScroll(content));
  // Sets the first visible state. It touches nearly every widget made above, so it has to stay
  // below them.
  refresh();
  // Focus is set from the event loop, after this constructor has returned. With the field as the
  // timer's context, the call is dropped if the field is destroyed first.
  QTimer::singleShot(0, _summary, [field = _summary] { field->setFocus(); });
  // Started last: a QCoro task runs at once up to its first suspension, and this one ends in
  // refresh.
  launchIn(this, prepareArchive(), QStringLiteral("support log archive"));
}

// False also while there is no archive yet or its build failed, so callers that need the reason
// must look at _archive too. An archive of exactly the limit still fits.
bool CreateIssueDialog::archiveFits() const {
  return _archive && _archive->bytes.size() <= kIssueMaxLogArchiveBytes;
}

// The description and the files are optional; consent, a summary that is more than blanks and a
// finished archive within the limit are not.
bool CreateIssueDialog::canSubmit() const {
  return !_submitting && !_preparingArchive && archiveFits() && _consent->isChecked() &&
         !_summary->text().trimmed().isEmpty();
}

void CreateIssueDialog::refresh() {
  _summary->setEnabled(!_submitting);
  _description->setEnabled(!_submitting);
  _consent->setEnabled(!_submitting);
  _attach->setEnabled(!_submitting);
  _spinner->setVisible(_preparingArchive);
  // The warning waits until the build has ended, then covers two cases: the build failed, or its
  // archive is over the limit. In both, canSubmit stays false and the send button stays disabled.
  _warning->setVisible(!_preparingArchive && (_archiveFailed || (_archive && !archiveFits())));
  _attachLabel->setText(issueAttachLabel(_attachments.size()));
  _send->setLoading(_submitting);
  _send->setEnabled(canSubmit());
  // Missing consent is the one obstacle named under the button; a blank summary only leaves the
  // button disabled.
  _consentHint->setVisible(!_submitting && !_consent->isChecked());
}

// No archive stands for a failed build. A prepareArchive that is still running writes its own
// result when it ends.
void CreateIssueDialog::setArchiveForTesting(std::optional<SupportLogArchive> archive) {
  _archive = std::move(archive);
  _archiveFailed = !_archive;
  _preparingArchive = false;
  refresh();
}

// The version comes first because the archive is built with it. Nothing between the two waits
// touches the form, so one check of the guarded pointer after the second is enough.
QCoro::Task<> CreateIssueDialog::prepareArchive() {
  const QPointer<CreateIssueDialog> self(this);
  auto versioning = serverVersionAtIssue();
  const QString version = co_await std::move(versioning);
  auto building = attempt(buildDailySupportLogZip(version));
  Attempt<SupportLogArchive> built = co_await std::move(building);
  if (!self) co_return;
  if (built.failed()) {
    _archiveFailed = true;
  } else {
    _archive = std::move(*built.value);
  }
  _preparingArchive = false;
  refresh();
}

// Repeats the conditions of canSubmit one by one, so that a direct call is refused with a message.
void CreateIssueDialog::submit() {
  if (_submitting) return;
  if (_summary->text().trimmed().isEmpty()) return showClientError("issues.summary_required");
  if (!_consent->isChecked()) return showClientError("issues.consent_required");
  if (!archiveFits()) return showClientError("issues.file_too_large");
  // Set before the task starts: it blocks a second submit, and refresh locks the fields while the
  // request runs.
  _submitting = true;
  refresh();
  launchIn(this, runSubmit(), QStringLiteral("create issue"));
}

QCoro::Task<> CreateIssueDialog::runSubmit() {
  const QPointer<CreateIssueDialog> self(this);
  const QString workspaceId = IssueDialogServices::instance().connectedWorkspaceId();
  // The form's values are read here, before the first wait, so the request does not depend on the
  // form afterwards.
  auto creating = attempt(IssueDialogServices::instance().create(
      _archive->bytes, _description->toPlainText().trimmed(), _archive->fileName, _attachments,
      _summary->text().trimmed(), workspaceId));
  Attempt<UserIssue> created = co_await std::move(creating);
  if (created.failed()) {
    // The error is shown even if the form is gone. If it is still there, it is unlocked with its
    // contents kept, ready for another try.
    AppTooltipNotifier::instance().showErrorFromException(created.error);
    if (!self) co_return;
    _submitting = false;
    refresh();
    co_return;
  }
  // From here _submitting stays true, so the form remains locked during the inbox refresh and the
  // same issue cannot be sent twice. The list and the inbox are updated without the form; only
  // closing the dialog needs it.
  IssuesListSync::instance().notifyChanged();
  auto refreshing = NotificationsInboxService::instance().refresh();
  co_await std::move(refreshing);
  AppTooltipNotifier::instance().showEvent(QStringLiteral("issues.created"));
  if (self && _dialog) _dialog->closeWith(true);
}

void CreateIssueDialog::pickFiles() {
  if (!_submitting) launchIn(this, runPickFiles(), QStringLiteral("create issue attach"));
}

// The picker starts from the current files and its answer replaces them: with two attached and
// three returned, three remain and not five. No answer leaves the list as it was.
QCoro::Task<> CreateIssueDialog::runPickFiles() {
  const QPointer<CreateIssueDialog> self(this);
  auto picking = showIssueAttachmentsDialog(this, _attachments);
  const std::optional<QList<IssueAttachment>> files = co_await std::move(picking);
  if (!self || !files) co_return;
  _attachments = *files;
  refresh();
}

// The task ends when the dialog does and returns no result; a list of issues learns of a new one
// through IssuesListSync. The form is given the dialog so that it can close it after sending.
QCoro::Task<> showCreateIssueDialog(QWidget* parent) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("createIssueDialog"));
  ReportModalOptions frame;
  frame.title = tr_("issue_create_title");
  frame.initialWidth = 560;
  frame.initialHeight = 640;
  frame.minWidth = 320;
  frame.minHeight = 360;
  frame.fillPhoneScreen = true;
  dialog->setContent(new ReportModalTemplate(new CreateIssueDialog(dialog), frame));
  co_await runModalDialog(dialog);
}
