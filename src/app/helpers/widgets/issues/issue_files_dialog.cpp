/*
 * Collects files for a support issue before upload, or previews and downloads the ones the service
 * already holds for it. One widget serves both modes: rows come from _drafts in draft mode and
 * from _remote otherwise. A click starts a coroutine through launchIn; those that change the
 * shared state (_drafts, _adding, _downloadingAll, _downloading) call refresh(), which redraws
 * buttons and rows from it. The dialog can close during a wait, so the coroutines that write state
 * hold a QPointer to it and test that before writing. The openers at the end build the modal
 * frame, run it and turn its outcome into the return value.
 */
#include "helpers/widgets/issues/issue_files_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>
#include <algorithm>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/document_filename.h"
#include "helpers/utils/document_preview.h"
#include "helpers/utils/document_zip.h"
#include "helpers/utils/files/save_bytes.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/utils/pick_document_attachment.h"
#include "helpers/utils/shown_name.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/documents/document_row_parts.h"
#include "helpers/widgets/documents/documents_dialog.h"
#include "helpers/widgets/documents/listed_files.h"
#include "helpers/widgets/documents/refused_files.h"
#include "helpers/widgets/issues/issue_dialog_services.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/report_modal_template.h"

namespace {

using namespace document_row;

void showFileError(std::exception_ptr error, const char* fallbackKey) {
  AppTooltipNotifier::instance().showErrorFromException(std::move(error), QString::fromLatin1(fallbackKey));
}

// Wraps bytes already in memory in a task, so that a draft fits the same DocumentBytesLoader type
// as a file that has to be fetched. The parameter is taken by value and therefore lives in the
// coroutine itself.
QCoro::Task<QByteArray> draftBytes(QByteArray bytes) {
  co_return bytes;
}

}  // namespace

// Borrows the naming helper for archive entries with an empty second argument, so single saves and
// remote previews share one rule for names.
QString plainIssueFileName(const QString& name) {
  return uniqueArchiveEntryName(name, {});
}

// ---- One row -------------------------------------------------------------------------------------

IssueFileActionsTile::IssueFileActionsTile(const QString& name, const QString& contentType, qint64 size,
                                           const std::optional<MicroDateTime>& createdAt, bool busy,
                                           Actions actions, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("issueFileTile"));
  // The property keeps the name exactly as given, while the label below shows a form prepared for
  // display.
  setProperty("fileName", name);
  const QColor onSurface = AppTheme::theme().onSurface;
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(12);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("issueFileIcon"));
  icon->setPixmap(documentKindIcon(documentPreviewKind(name, contentType), onSurface, 22).pixmap(22, 22));
  layout->addWidget(icon, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // The file's name and its size and date: two values.
  MyTextOptions title;
  title.fontWeight = 600;
  title.kind = ShownTextKind::value;
  auto* nameLabel =
      new DataLabel(shownOutsideText(plainShownName(name), kShownValueBound), MyTextType::bodyMedium, title);
  nameLabel->setObjectName(QStringLiteral("issueFileName"));
  texts->addWidget(nameLabel);
  QString subtitle = formatByteSize(size);
  // Drafts pass no creation time, so their subtitle is the size alone.
  if (createdAt) subtitle += QStringLiteral(" · ") + formatIssueDate(createdAt->toQDateTime());
  MyTextOptions muted;
  muted.muted = true;
  muted.kind = ShownTextKind::value;
  auto* subtitleLabel = new DataLabel(subtitle, MyTextType::bodySmall, muted);
  subtitleLabel->setObjectName(QStringLiteral("issueFileSubtitle"));
  texts->addWidget(subtitleLabel);
  layout->addLayout(texts, 1);

  // The spinner stands in place of the buttons: returning here means a busy row has nothing to
  // click until the list is rebuilt.
  if (busy) {
    auto* spinner = new BusySpinner(18, 2);
    spinner->setObjectName(QStringLiteral("issueFileBusy"));
    layout->addWidget(spinner);
    return;
  }
  // An empty function adds no button, so the caller decides what a row offers by what it fills in:
  // rows of stored files leave out rename and remove, and a file that can't be previewed has no
  // eye button.
  const auto add = [&](const std::function<void()>& action, const QByteArray& glyph, const char* tooltip,
                       const char* objectName, const QColor& color) {
    if (!action) return;
    QToolButton* button = rowButton(glyph, tooltip, objectName, color);
    connect(button, &QToolButton::clicked, this, action);
    layout->addWidget(button);
  };
  add(actions.preview, kEyeGlyph, "ws_document_preview", "issueFilePreview", onSurface);
  add(actions.download, kDownloadGlyph, "ws_document_download", "issueFileDownload", onSurface);
  add(actions.rename, kEditGlyph, "ws_document_rename", "issueFileRename", onSurface);
  add(actions.remove, kDeleteGlyph, "delete", "issueFileDelete", formDestructiveColor());
}

// ---- The dialog ----------------------------------------------------------------------------------

IssueFilesDialog::IssueFilesDialog(AppModalDialog* dialog, std::optional<QString> issueId,
                                   QList<IssueAttachment> drafts, QList<IssueFile> remote, bool draftMode,
                                   QWidget* parent)
    : QWidget(parent),
      _dialog(dialog),
      _issueId(std::move(issueId)),
      _draftMode(draftMode),
      _remote(std::move(remote)) {
  // Attachments become drafts here and are turned back by attachments() when the dialog is
  // continued; in between, renames and deletions touch only this list.
  for (const IssueAttachment& a : drafts) _drafts.append({a.filename, a.bytes});
  const QColor accent = AppTheme::primaryColor();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  auto* downloadAllButton =
      new FormOutlinedButton(iconLabel(kDownloadGlyph, tr_("ws_document_download_all"), accent));
  downloadAllButton->setObjectName(QStringLiteral("issueFilesDownloadAll"));
  downloadAllButton->setOnPressed([this] { downloadAll(); });
  // Kept as a plain QWidget pointer, which refresh() casts statically to FormButtonBase. Whatever
  // is stored in _downloadAllButton, _addButton or _footerButtons must therefore suit the use
  // refresh() makes of it.
  _downloadAllButton = downloadAllButton;
  top->addWidget(downloadAllButton, 1);
  // Stored files can't be added to from here, so _addButton stays null outside draft mode and
  // refresh() has to test it.
  if (_draftMode) {
    auto* add = new FormOutlinedButton(iconLabel(kAddGlyph, tr_("add"), accent));
    add->setObjectName(QStringLiteral("issueFilesAdd"));
    add->setOnPressed([this] { attachFiles(); });
    _addButton = add;
    top->addWidget(add, 1);
  }
  column->addLayout(top);
  column->addSpacing(12);

  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("issueFilesList"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  column->addWidget(_scroll, 1);
  column->addSpacing(16);

  // Footer buttons are also collected in _footerButtons, which lets refresh() disable them
  // together while files are being added or zipped.
  auto addFooter = [&](FormButtonBase* button, const char* name) {
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(260);
    column->addWidget(button, 0, Qt::AlignHCenter);
    _footerButtons.append(button);
  };
  // Closing by button waits until the running work is done. _dialog is a QPointer, so it reads as
  // null once the modal has been destroyed.
  const auto cancel = [this] {
    if (_dialog && !busy()) _dialog->reject();
  };
  if (_draftMode) {
    auto* next = new FormPrimaryButton(buttonLabel(tr_("ws_document_continue"), Qt::white));
    // The value given to closeWith() must stay a QList<IssueAttachment>:
    // showIssueAttachmentsDialog() looks for exactly that type and takes anything else as a
    // cancel.
    next->setOnPressed([this] {
      if (_dialog && !busy()) _dialog->closeWith(attachments());
    });
    addFooter(next, "issueFilesContinue");
    column->addSpacing(10);
    auto* back = new FormOutlinedButton(buttonLabel(tr_("cancel"), accent));
    back->setOnPressed(cancel);
    addFooter(back, "issueFilesCancel");
  } else {
    // The issue's files are the service's already: the one button only closes the dialog.
    auto* close = new FormPrimaryButton(buttonLabel(tr_("close"), Qt::white));
    close->setOnPressed(cancel);
    addFooter(close, "issueFilesClose");
  }
  // Has to come last, since it uses the buttons and the scroll area created above.
  refresh();
}

QList<IssueAttachment> IssueFilesDialog::attachments() const {
  QList<IssueAttachment> out;
  for (const Draft& d : _drafts) out.append({d.name, d.bytes});
  return out;
}

// Brings the widgets in line with the state. Call it after each change to _drafts, _downloading,
// _adding or _downloadingAll, as nothing else updates the rows or the enabled buttons. A single
// stored file being downloaded does not count as busy(), so it changes its own row and leaves the
// other buttons usable.
void IssueFilesDialog::refresh() {
  auto* downloadAllButton = static_cast<FormButtonBase*>(_downloadAllButton);
  downloadAllButton->setLoading(_downloadingAll);
  downloadAllButton->setEnabled(!isEmpty() && !busy());
  if (auto* add = static_cast<FormButtonBase*>(_addButton)) {
    add->setLoading(_adding);
    add->setEnabled(!busy());
  }
  for (QWidget* button : _footerButtons) button->setEnabled(!busy());
  rebuildList();
}

// Builds the whole list anew instead of patching rows. Draft rows capture their position, which is
// right only until _drafts changes; rebuilding after a change gives the remaining rows their new
// positions.
void IssueFilesDialog::rebuildList() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  if (isEmpty()) {
    MyTextOptions o;
    o.muted = true;
    o.textAlign = Qt::AlignHCenter;
    auto* empty = new MyText(tr_("issue_files_empty"), MyTextType::bodyMedium, o);
    empty->setObjectName(QStringLiteral("issueFilesEmpty"));
    layout->addStretch(1);
    layout->addWidget(empty);
    layout->addStretch(1);
  } else if (_draftMode) {
    // At most kListedFiles rows are built, and a note with the full count follows when there are
    // more. The limit concerns display alone: downloadAll() and attachments() still go through the
    // complete list.
    for (int i = 0; i < std::min(_drafts.size(), kListedFiles); ++i) {
      const Draft& d = _drafts[i];
      IssueFileActionsTile::Actions actions;
      if (isDocumentPreviewable(d.name)) {
        // Captures the draft by value, because the reference d points into _drafts and would not
        // survive a change to that list.
        actions.preview = [this, d] {
          DocumentBytesLoader loader = [bytes = d.bytes] { return draftBytes(bytes); };
          launchIn(this, showDocumentBytesPreviewDialog(this, d.name, loader),
                   QStringLiteral("draft preview"));
        };
      }
      // Rows are addressed by position and not by name, since two drafts may carry the same name.
      actions.download = [this, i] { downloadDraft(i); };
      actions.rename = [this, i] { renameDraft(i); };
      actions.remove = [this, i] { deleteDraft(i); };
      // A draft has no content type or creation time, and its row is never shown as busy.
      layout->addWidget(
          new IssueFileActionsTile(d.name, QString(), d.bytes.size(), std::nullopt, false, actions));
    }
    if (_drafts.size() > kListedFiles) layout->addWidget(listedFilesNote(_drafts.size()));
    layout->addStretch(1);
  } else {
    for (qsizetype i = 0; i < std::min(_remote.size(), kListedFiles); ++i) {
      const IssueFile& f = _remote.at(i);
      IssueFileActionsTile::Actions actions;
      if (isDocumentPreviewable(f.filename, f.contentType)) {
        actions.preview = [this, f] {
          // The bytes are fetched when the preview calls the loader, not when the row is built.
          // The captures are used only before the co_await: a lambda coroutine reaches them
          // through its closure object, which may be gone when it resumes, while fetchRemote()
          // holds its own copy of the file.
          DocumentBytesLoader loader = [this, f]() -> QCoro::Task<QByteArray> {
            auto fetching = fetchRemote(f);
            const IssueLogFile file = co_await std::move(fetching);
            co_return file.data;
          };
          launchIn(
              this,
              showDocumentBytesPreviewDialog(this, plainIssueFileName(f.filename), loader, f.contentType),
              QStringLiteral("issue file preview"));
        };
      }
      // Stored files are addressed by id, which stays valid across rebuilds, and the same id
      // decides below whether this row shows the spinner.
      const QString id = f.id;
      actions.download = [this, id] { downloadRemote(id); };
      auto* tile = new IssueFileActionsTile(f.filename, f.contentType, f.size, f.createdAt,
                                            _downloading.contains(f.id), actions);
      tile->setProperty("fileId", f.id);
      layout->addWidget(tile);
    }
    if (_remote.size() > kListedFiles) layout->addWidget(listedFilesNote(_remote.size()));
    layout->addStretch(1);
  }
  _scroll->setWidget(content);  // deletes the previous list
}

// Gets the content of one stored file for preview, single download and ZIP alike. An issue's log
// is requested by the issue id alone, any other file by its own id together with the issue id. A
// missing issue id is sent as an empty string.
QCoro::Task<IssueLogFile> IssueFilesDialog::fetchRemote(IssueFile file) {
  const IssueDialogServices& services = IssueDialogServices::instance();
  const QString issueId = _issueId.value_or(QString());
  if (isIssueLogAttachment(file)) {
    auto downloading = services.downloadLog(issueId);
    co_return co_await std::move(downloading);
  }
  auto downloading = services.downloadFile(file.id, issueId);
  co_return co_await std::move(downloading);
}

void IssueFilesDialog::attachFiles() {
  if (!_draftMode || busy()) return;
  launchIn(this, runAttach(), QStringLiteral("issue files attach"));
}

// Asks for files, then takes them one by one, sorting out those that break a limit. _adding is set
// only after the picker has returned, so the dialog does not count as busy while the picker is
// open.
QCoro::Task<> IssueFilesDialog::runAttach() {
  const QPointer<IssueFilesDialog> self(this);
  auto picking = pickDocumentAttachmentsOrReport(this, kIssueMaxAttachmentBytes);
  const std::optional<QList<PickedFilePair>> picked = co_await std::move(picking);
  // Ends quietly when the dialog is gone, when the picker gave no result or when nothing was
  // chosen.
  if (!self || !picked || picked->isEmpty()) co_return;
  _adding = true;
  refresh();
  // Each file refused is named with its reason once the pick has been looked through; past the limit the
  // files not taken are named with it.
  RefusedFiles refused;
  std::optional<QString> lastKey;
  for (const PickedFilePair& file : *picked) {
    std::optional<QString> key;
    // The count is checked against the growing list, so refused files use up no place. With 9
    // drafts and a pick of one empty and two good files, the empty one is refused as empty, the
    // next becomes the tenth draft, and the last is refused for the limit.
    if (_drafts.size() >= kIssueMaxAttachments) {
      key = QStringLiteral("issues.attachments_limit");
    } else if (file.tooLarge) {
      // Tested before emptiness, so a file flagged as too large gets that reason even if it
      // carries no bytes.
      key = QStringLiteral("issues.attachment_too_large");
    } else if (file.bytes.isEmpty()) {
      key = QStringLiteral("issues.attachment_empty");
    }
    if (key) {
      refused.addKey(file.filename, *key);
      lastKey = key;
      continue;
    }
    _drafts.append({file.filename, file.bytes});
    refresh();
  }
  _adding = false;
  refresh();
  // With several reasons in one pick, the key of the last refusal is the one handed to show();
  // each file keeps its own reason from addKey().
  if (lastKey) refused.show(*lastKey);
}

void IssueFilesDialog::downloadDraft(int index) {
  if (index < 0 || index >= _drafts.size()) return;
  // The task receives a copy of the draft, so renaming or deleting the row while the save dialog
  // is open does not affect what is saved.
  launchIn(this, runDownloadDraft(_drafts[index]), QStringLiteral("draft download"));
}

QCoro::Task<> IssueFilesDialog::runDownloadDraft(Draft draft) {
  auto saving = attempt(saveBytesWithDialog(this, plainIssueFileName(draft.name), draft.bytes));
  Attempt<bool> saved = co_await std::move(saving);
  // Only a failure is reported. A save that completes with false passes without a message.
  if (saved.failed()) showFileError(saved.error, "issues.file_download.failed");
}

// Ignores a second request for an id still being downloaded, while different files may download
// side by side. An id not in _remote does nothing.
void IssueFilesDialog::downloadRemote(const QString& id) {
  if (_downloading.contains(id)) return;
  for (const IssueFile& f : _remote) {
    if (f.id == id) {
      launchIn(this, runDownloadRemote(f), QStringLiteral("issue file download"));
      return;
    }
  }
}

// Marks the file as downloading, fetches it, asks where to save it and clears the mark. A failure
// of either step ends up in one variable and is reported once.
QCoro::Task<> IssueFilesDialog::runDownloadRemote(IssueFile file) {
  const QPointer<IssueFilesDialog> self(this);
  _downloading.insert(file.id);
  refresh();
  auto fetching = attempt(fetchRemote(file));
  Attempt<IssueLogFile> fetched = co_await std::move(fetching);
  std::exception_ptr failure = fetched.error;
  // The save dialog needs this widget as its parent, so fetched bytes are dropped if the dialog
  // has closed meanwhile.
  if (!failure && self) {
    // The name from the list wins; the one that came with the content fills in when the list has
    // none.
    const QString name = file.filename.isEmpty() ? fetched.value->filename : file.filename;
    auto saving = attempt(saveBytesWithDialog(this, plainIssueFileName(name), fetched.value->data));
    Attempt<bool> saved = co_await std::move(saving);
    failure = saved.error;
  }
  if (failure) {
    // Goes through the application's notifier and not through this widget, so a failed fetch is
    // reported even after the dialog has closed.
    showFileError(failure,
                  isIssueLogAttachment(file) ? "issues.download.failed" : "issues.file_download.failed");
  }
  if (!self) co_return;
  // Reached after success and failure alike. Without it the row would keep its spinner and
  // downloadRemote() would refuse the id from then on.
  _downloading.remove(file.id);
  refresh();
}

void IssueFilesDialog::downloadAll() {
  if (isEmpty() || busy()) return;
  launchIn(this, runDownloadAll(), QStringLiteral("issue files download all"));
}

// Gathers the files in list order and saves them as one ZIP. Stored files are fetched one after
// another, and the first failure ends the loop: no partial archive is offered, just the error.
QCoro::Task<> IssueFilesDialog::runDownloadAll() {
  const QPointer<IssueFilesDialog> self(this);
  _downloadingAll = true;
  refresh();
  QList<ArchiveInputPair> files;
  std::exception_ptr failure;
  if (_draftMode) {
    for (const Draft& d : _drafts) files.append({d.bytes, d.name});
  } else {
    const QList<IssueFile> remote = _remote;
    for (const IssueFile& f : remote) {
      auto fetching = attempt(fetchRemote(f));
      Attempt<IssueLogFile> fetched = co_await std::move(fetching);
      if (fetched.failed()) {
        failure = fetched.error;
        break;
      }
      files.append({fetched.value->data, f.filename.isEmpty() ? fetched.value->filename : f.filename});
    }
  }
  // Nothing is saved or reported once the dialog is gone.
  if (!self) co_return;
  if (!failure) {
    auto saving = attempt(saveZipWithDialog(this, tr_("issue_files_archive_filename"), files));
    Attempt<bool> saved = co_await std::move(saving);
    if (saved.failed()) failure = saved.error;
  }
  if (failure) showFileError(failure, "issues.file_download.failed");
  // Tested again because the save dialog was another wait during which this widget may have been
  // destroyed.
  if (!self) co_return;
  // Success and failure both arrive here while the dialog lives. Leaving earlier with the flag set
  // would keep busy() true and the footer buttons disabled.
  _downloadingAll = false;
  refresh();
}

void IssueFilesDialog::renameDraft(int index) {
  if (index < 0 || index >= _drafts.size()) return;
  // The current name travels with the position, so that the task can tell later whether the same
  // draft is still there.
  launchIn(this, runRename(index, _drafts[index].name), QStringLiteral("draft rename"));
}

QCoro::Task<> IssueFilesDialog::runRename(int index, QString name) {
  const QPointer<IssueFilesDialog> self(this);
  auto asking = showRenameDocumentDialog(this, name);
  const std::optional<QString> stem = co_await std::move(asking);
  // The list may have changed meanwhile: only the draft still at that place under that name is renamed.
  if (!self || !stem || index >= _drafts.size() || _drafts[index].name != name) co_return;
  // The dialog supplies just the stem; the extension is taken from the old name, so a rename
  // leaves it as it was.
  _drafts[index].name = *stem + documentFilenameExtension(name);
  refresh();
}

void IssueFilesDialog::deleteDraft(int index) {
  if (index < 0 || index >= _drafts.size()) return;
  launchIn(this, runDelete(index), QStringLiteral("draft delete"));
}

// Removes a draft after confirmation. Reads the name straight away, so the index must already be
// checked, as deleteDraft() does.
QCoro::Task<> IssueFilesDialog::runDelete(int index) {
  const QPointer<IssueFilesDialog> self(this);
  const QString name = _drafts[index].name;
  auto asking =
      showDeleteConfirmDialog(this, tr_("ws_document_delete_title"), tr_("ws_document_delete_warning"));
  const std::optional<bool> confirmed = co_await std::move(asking);
  // Closing the question without an answer counts as no. The name guards against a shifted list:
  // with a, b, c and index 1, if a disappears meanwhile, index 1 holds c, which is not b, and
  // nothing is removed.
  if (!self || confirmed != true || index >= _drafts.size() || _drafts[index].name != name) co_return;
  _drafts.removeAt(index);
  refresh();
}

// ---- Openers -------------------------------------------------------------------------------------

namespace {

// Builds the modal without running it. The dialog is created first because the body needs its
// address to close it; the body is handed back through the out parameter, which must not be null.
AppModalDialog* filesDialog(QWidget* parent, const QString& title, IssueFilesDialog** body,
                            std::optional<QString> issueId, QList<IssueAttachment> drafts,
                            QList<IssueFile> remote, bool draftMode) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("issueFilesDialog"));
  ReportModalOptions frame;
  frame.title = title;
  frame.initialWidth = 580;
  frame.initialHeight = 560;
  frame.minWidth = 580;
  frame.minHeight = 420;
  *body = new IssueFilesDialog(dialog, std::move(issueId), std::move(drafts), std::move(remote), draftMode);
  dialog->setContent(new ReportModalTemplate(*body, frame));
  return dialog;
}

}  // namespace

QCoro::Task<std::optional<QList<IssueAttachment>>> showIssueAttachmentsDialog(QWidget* parent,
                                                                              QList<IssueAttachment> drafts,
                                                                              std::optional<QString> title) {
  // Takes the focus from the field being edited and lets the event loop turn once before the modal
  // is built.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  const QPointer<QWidget> owner(parent);
  auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
  co_await std::move(turn);
  // The parent may be destroyed during that turn. A null parent given by the caller is accepted;
  // only one that existed and has vanished ends the call.
  if (parent && !owner) co_return std::nullopt;
  IssueFilesDialog* body = nullptr;
  AppModalDialog* dialog = filesDialog(parent, title.value_or(tr_("issue_files_title")), &body, std::nullopt,
                                       std::move(drafts), {}, true);
  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null for an empty or different value, so a cancel becomes
  // nullopt. Continuing with no drafts left returns an empty list, which callers can tell from a
  // cancel.
  if (const auto* list = std::any_cast<QList<IssueAttachment>>(&result)) co_return *list;
  co_return std::nullopt;
}

// Runs the same body outside draft mode. There is nothing to hand back, so the modal's result is
// ignored.
QCoro::Task<> showIssueRemoteFilesDialog(QWidget* parent, QList<IssueFile> files, QString issueId) {
  IssueFilesDialog* body = nullptr;
  AppModalDialog* dialog =
      filesDialog(parent, tr_("issue_files_title"), &body, std::move(issueId), {}, std::move(files), false);
  co_await runModalDialog(dialog);
}
