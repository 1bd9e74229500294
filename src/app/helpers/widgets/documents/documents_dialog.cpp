/*
 * Runs a modal list of stored documents and carries out uploads, downloads, renames and deletions
 * through the repository. showDocumentsDialog builds the window and waits for it, while
 * DocumentsDialog holds the document list and the busy flags. An action on the widget launches a
 * coroutine, which changes that state, calls refresh to redraw from it and, when the set of
 * documents changed, calls notifyIds so the waiting caller ends up with the current ids. The
 * widget can be destroyed while a coroutine is suspended, so the coroutines keep a QPointer to it
 * and test that before they touch members again. Failures are caught with attempt and shown as
 * tooltips.
 */
#include "helpers/widgets/documents/documents_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "domain/entities/product.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/document_filename.h"
#include "helpers/utils/document_preview.h"
#include "helpers/utils/document_zip.h"
#include "helpers/utils/files/save_bytes.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/utils/pick_document_attachment.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/utils/shown_name.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/documents/document_row_parts.h"
#include "helpers/widgets/documents/listed_files.h"
#include "helpers/widgets/documents/refused_files.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/modal_keyboard_scroll.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/report_modal_template.h"

namespace {

using namespace document_row;

MyText* documentsLabel(const QString& text, const QColor& color, int weight = 600) {
  return buttonLabel(text, color, weight);
}

QString formatDocumentDate(const std::optional<MicroDateTime>& value) {
  return shownDateTime(value, DateTimeForm::isoMinutes);
}

void showInfo(const QString& text, const QString& key) {
  AppTooltipNotifier::instance().showResolved({AppMessageStatus::info, text, key});
}

void showError(std::exception_ptr error, const char* fallbackKey) {
  AppTooltipNotifier::instance().showErrorFromException(std::move(error), QString::fromLatin1(fallbackKey));
}

// Every link of the document goes before the document itself; links already removed stay removed.
QCoro::Task<> deleteWithLinks(std::shared_ptr<DocumentsRepository> repository, QString id) {
  // The links are read from the repository at this moment, as the copy in the dialog's list may be
  // older. An exception from any step leaves the coroutine at once, so deleteDocument is reached
  // only after every unlink has succeeded.
  auto fetching = repository->getDocument(id);
  const Document fresh = co_await std::move(fetching);
  for (const DocumentLink& link : fresh.links) {
    auto unlinking = repository->unlink(link.entityId, link.entityType, id);
    co_await std::move(unlinking);
  }
  auto deleting = repository->deleteDocument(id);
  co_await std::move(deleting);
}

// Both parameters are taken by value and so live in the coroutine frame: the repository and the id
// stay valid through the wait even when the dialog that asked is gone.
QCoro::Task<QByteArray> downloadBytes(std::shared_ptr<DocumentsRepository> repository, QString id) {
  auto downloading = repository->download(std::move(id));
  const DocumentContent content = co_await std::move(downloading);
  co_return content.data;
}

}  // namespace

// With the title "Receipt" and a product label "Lamp" the result is "Receipt — Lamp"; with an
// empty label the dash is left out too. The article and the model come in the opposite order in
// productTitleLabel, and since both have the same type the compiler would not notice a swap.
QString documentsDialogTitle(const std::optional<QString>& title, const std::optional<QString>& productModel,
                             const std::optional<QString>& productArticle,
                             const std::optional<QString>& productName) {
  const QString base = title ? *title : tr_("ws_document_title");
  const QString product = productTitleLabel(productArticle, productModel, productName);
  return product.isEmpty() ? base : base + QStringLiteral(" — ") + product;
}

std::optional<QStringList> documentIdsOrNull(const QStringList& ids) {
  if (ids.isEmpty()) return std::nullopt;
  return ids;
}

QCoro::Task<std::optional<QStringList>> showDocumentsDialog(QWidget* parent, DocumentsAccess access,
                                                            DocumentsDialogOptions options) {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("documentsDialog"));
  // Shared between this coroutine and the callback held by the content widget. The ids can then be
  // read after the dialog has ended without touching the widget, which may be gone by then.
  auto reported = std::make_shared<QStringList>();
  ReportModalOptions frame;
  frame.title =
      documentsDialogTitle(options.title, options.productModel, options.productArticle, options.productName);
  frame.initialWidth = 580;
  frame.initialHeight = 560;
  frame.minWidth = 580;
  frame.minHeight = 420;
  frame.fillPhoneScreen = true;
  // Read before the options are moved into the content widget below; afterwards their fields must
  // not be relied on.
  const bool showContinue = options.showContinue;
  auto* content = new DocumentsDialog(dialog, std::move(access), std::move(options),
                                      [reported](const QStringList& ids) { *reported = ids; });
  dialog->setContent(new ReportModalTemplate(content, frame));
  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null for an empty result or one of another type, so the
  // value cast runs only when a bool is really there. A dialog that ended without closeWith(true)
  // counts as not continued.
  const bool continued = std::any_cast<bool>(&result) && std::any_cast<bool>(result);
  // Only continue mode tells the ways of closing apart. Without it the ids are returned however
  // the dialog was closed, because the uploads are already stored: after two uploads and Close the
  // caller gets both ids.
  if (showContinue && !continued) co_return std::nullopt;
  const QStringList ids = *reported;
  co_return ids;
}

QCoro::Task<std::optional<QStringList>> showBulkOperationDocumentsDialog(QWidget* parent,
                                                                         DocumentsAccess access,
                                                                         QString title) {
  // No entity is set, so the dialog works on a draft: the files are uploaded without a link, and
  // the caller receives their ids once Continue is pressed.
  DocumentsDialogOptions options;
  options.title = title;
  options.showContinue = true;
  auto showing = showDocumentsDialog(parent, std::move(access), std::move(options));
  co_return co_await std::move(showing);
}

QCoro::Task<> showDocumentPreviewDialog(QWidget* parent, Document document,
                                        std::shared_ptr<DocumentsRepository> repository) {
  // The loader owns its copies of the repository pointer and the id, so it can be called at any
  // later time. The lambda is not a coroutine itself; it passes the copies on to downloadBytes,
  // whose frame keeps them during the download.
  DocumentBytesLoader loader = [repository, id = document.id] { return downloadBytes(repository, id); };
  auto showing = showDocumentBytesPreviewDialog(parent, document.filename, loader, document.contentType);
  co_await std::move(showing);
}

// ---- The dialog ----------------------------------------------------------------------------------

DocumentsDialog::DocumentsDialog(AppModalDialog* dialog, DocumentsAccess access,
                                 DocumentsDialogOptions options,
                                 std::function<void(const QStringList&)> onIdsChanged, QWidget* parent)
    : QWidget(parent),
      _dialog(dialog),
      _access(std::move(access)),
      _options(std::move(options)),
      _onIdsChanged(std::move(onIdsChanged)) {
  // The permission is asked once, here, and a missing callback counts as a refusal. The answer
  // decides which widgets are built and which actions run, so a permission that changes later has
  // no effect on an open dialog.
  _canAttach = _access.canChange && _access.canChange();
  const QColor accent = AppTheme::primaryColor();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  auto* downloadAllButton =
      new FormOutlinedButton(iconLabel(kDownloadGlyph, tr_("ws_document_download_all"), accent));
  downloadAllButton->setObjectName(QStringLiteral("documentsDownloadAll"));
  _downloadAllButton = downloadAllButton;
  top->addWidget(downloadAllButton, 1);
  // Without the permission _addButton stays null, and so does _note further down. Code that uses
  // either has to test it first.
  if (_canAttach) {
    auto* add = new FormOutlinedButton(iconLabel(kAddGlyph, tr_("add"), accent));
    add->setObjectName(QStringLiteral("documentsAdd"));
    _addButton = add;
    top->addWidget(add, 1);
  }
  column->addLayout(top);

  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("documentsList"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  new PinScrollBottomOnShrink(_scroll);
  column->addWidget(_scroll, 1);

  if (_canAttach) {
    MyTextOptions strong;
    strong.fontWeight = 600;
    column->addWidget(new MyText(tr_("ws_document_note"), MyTextType::bodyMedium, strong));
    _note = new QPlainTextEdit;
    _note->setObjectName(QStringLiteral("documentsNote"));
    _note->setPlaceholderText(tr_("ws_document_note_placeholder"));
    const int line = _note->fontMetrics().lineSpacing();
    // Room for two lines of text plus 20 pixels: with a line spacing of 17 the field is 2 * 17 +
    // 20 = 54 pixels high.
    _note->setFixedHeight(2 * line + 20);
    column->addWidget(_note);
  }

  // Besides placing the button, this puts it in _footerButtons, the list refresh walks to disable
  // the footer during an upload or a full download. A footer button added by another way would
  // stay enabled then.
  auto addFooter = [&](FormButtonBase* button, const char* name) {
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(260);
    column->addWidget(button, 0, Qt::AlignHCenter);
    _footerButtons.append(button);
  };
  if (_options.showContinue) {
    auto* next = new FormPrimaryButton(documentsLabel(tr_("ws_document_continue"), Qt::white));
    // The value true is what showDocumentsDialog takes for Continue. The busy test keeps the
    // dialog open during a run, so that the ids of files still being uploaded are not missed.
    next->setOnPressed([this] {
      if (_dialog && !busy()) _dialog->closeWith(true);
    });
    addFooter(next, "documentsContinue");
    auto* cancel = new FormOutlinedButton(documentsLabel(tr_("cancel"), accent));
    cancel->setOnPressed([this] {
      if (_dialog && !busy()) _dialog->reject();
    });
    addFooter(cancel, "documentsCancel");
  } else {
    // What was uploaded is saved already: the one button only closes the dialog, and must not read as
    // if it undid the uploads.
    auto* close = new FormPrimaryButton(documentsLabel(tr_("close"), Qt::white));
    close->setOnPressed([this] {
      if (_dialog && !busy()) _dialog->reject();
    });
    addFooter(close, "documentsClose");
  }

  downloadAllButton->setOnPressed([this] { downloadAll(); });
  if (_addButton) static_cast<FormButtonBase*>(_addButton)->setOnPressed([this] { attachFiles(); });
  // The first refresh needs the buttons and the scroll area to exist, so it comes after they are
  // built. _loading starts as true, which makes it show the spinner before load has done anything.
  refresh();
  launchIn(this, load(), QStringLiteral("documents"));
}

// An id without a type, or a type of spaces only, does not bind: entityId "42" with entityType " "
// is a draft. load and runAttach both rely on this answer, so listing and uploading agree on the
// mode.
bool DocumentsDialog::isBound() const {
  return _options.entityType && _options.entityId && !_options.entityType->trimmed().isEmpty() &&
         !_options.entityId->trimmed().isEmpty();
}

// Gives back a copy, not a pointer into _documents, since the actions keep the document across
// waits during which the list can be replaced or shortened.
std::optional<Document> DocumentsDialog::documentById(const QString& id) const {
  for (const Document& d : _documents) {
    if (d.id == id) return d;
  }
  return std::nullopt;
}

// Reports the full list of ids in list order, not a difference, so the receiver can simply replace
// what it had. It must follow every change to which documents are listed; a rename keeps the ids
// and needs no call.
void DocumentsDialog::notifyIds() {
  QStringList ids;
  for (const Document& d : _documents) ids.append(d.id);
  if (_onIdsChanged) _onIdsChanged(ids);
}

// Brings all widgets in line with the state fields. Nothing watches those fields, so code that
// changes _loading, _uploading, _downloadingAll, _busyIds or _documents has to call this
// afterwards. The casts rely on the stored QWidget pointers having been created as form buttons in
// the constructor.
void DocumentsDialog::refresh() {
  auto* downloadAllButton = static_cast<FormButtonBase*>(_downloadAllButton);
  downloadAllButton->setLoading(_downloadingAll);
  downloadAllButton->setEnabled(!_documents.isEmpty() && !busy());
  if (auto* add = static_cast<FormButtonBase*>(_addButton)) {
    add->setLoading(_uploading);
    add->setEnabled(!busy());
  }
  if (_note) _note->setEnabled(!busy());
  for (QWidget* button : _footerButtons) button->setEnabled(!busy());
  rebuildList();
}

// Builds the content anew on each call, as a spinner, an empty text or rows. Pointers to row
// widgets therefore must not be kept across a refresh.
void DocumentsDialog::rebuildList() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  if (_loading) {
    auto* spinner = new BusySpinner(28, 3);
    spinner->setObjectName(QStringLiteral("documentsLoading"));
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
  } else if (_documents.isEmpty()) {
    MyTextOptions o;
    o.muted = true;
    o.textAlign = Qt::AlignHCenter;
    auto* empty = new MyText(tr_("ws_document_empty"), MyTextType::bodyMedium, o);
    empty->setObjectName(QStringLiteral("documentsEmpty"));
    layout->addStretch(1);
    layout->addWidget(empty);
    layout->addStretch(1);
  } else {
    // At most kListedFiles rows are created, and a note with the total follows when there are
    // more. The limit concerns the display only: notifyIds and downloadAll still cover the whole
    // list.
    for (qsizetype i = 0; i < std::min(_documents.size(), kListedFiles); ++i)
      layout->addWidget(documentRow(_documents.at(i)));
    if (_documents.size() > kListedFiles) layout->addWidget(listedFilesNote(_documents.size()));
    layout->addStretch(1);
  }
  _scroll->setWidget(content);  // deletes the previous list
}

// Builds a row from the document's current values and its busy state. Nothing updates a row later;
// a change shows when refresh builds the list again.
QWidget* DocumentsDialog::documentRow(const Document& document) {
  const QColor onSurface = AppTheme::theme().onSurface;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("documentRow"));
  row->setProperty("documentId", document.id);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(12);
  auto* icon = new QLabel;
  icon->setPixmap(documentKindIcon(documentPreviewKind(document.filename, document.contentType), onSurface)
                      .pixmap(22, 22));
  layout->addWidget(icon, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // The document's name and its size and date are values; its note a text of its own.
  MyTextOptions title;
  title.fontWeight = 600;
  title.kind = ShownTextKind::value;
  auto* name = new DataLabel(shownOutsideText(plainShownName(document.filename), kShownValueBound),
                             MyTextType::bodyMedium, title);
  name->setObjectName(QStringLiteral("documentName"));
  texts->addWidget(name);
  MyTextOptions muted;
  muted.muted = true;
  muted.kind = ShownTextKind::value;
  auto* subtitle = new DataLabel(
      formatByteSize(document.size) + QStringLiteral(" · ") + formatDocumentDate(document.createdAt),
      MyTextType::bodySmall, muted);
  subtitle->setObjectName(QStringLiteral("documentSubtitle"));
  texts->addWidget(subtitle);
  if (document.note && !document.note->isEmpty()) {
    MyTextOptions noteOptions = muted;
    noteOptions.maxLines = 3;
    noteOptions.kind = ShownTextKind::text;
    auto* note = new DataLabel(*document.note, MyTextType::bodySmall, noteOptions);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Caps the height at the lines allowed: with a line spacing of 15 and maxLines of 3 the note
    // gets at most 45 pixels. maxLines was set just above, so reading it is valid.
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * *noteOptions.maxLines);
    note->setObjectName(QStringLiteral("documentNote"));
    texts->addWidget(note);
  }
  layout->addLayout(texts, 1);

  // While a rename or deletion of this document is under way the spinner takes the place of all
  // its buttons, so no second action can be started from the row.
  if (_busyIds.contains(document.id)) {
    auto* spinner = new BusySpinner(18, 2);
    spinner->setObjectName(QStringLiteral("documentBusy"));
    layout->addWidget(spinner);
    return row;
  }
  // The click handlers capture this copy. The document parameter is a reference into _documents
  // and may no longer be valid when a button is pressed.
  const QString id = document.id;
  if (isDocumentPreviewable(document.filename, document.contentType)) {
    auto* preview = rowButton(kEyeGlyph, "ws_document_preview", "documentPreview", onSurface);
    connect(preview, &QToolButton::clicked, this, [this, id] { this->preview(id); });
    layout->addWidget(preview);
  }
  auto* download = rowButton(kDownloadGlyph, "ws_document_download", "documentDownload", onSurface);
  connect(download, &QToolButton::clicked, this, [this, id] { this->download(id); });
  layout->addWidget(download);
  if (_canAttach) {
    auto* rename = rowButton(kEditGlyph, "ws_document_rename", "documentRename", onSurface);
    connect(rename, &QToolButton::clicked, this, [this, id] { this->rename(id); });
    layout->addWidget(rename);
    auto* remove = rowButton(kDeleteGlyph, "delete", "documentDelete", formDestructiveColor());
    connect(remove, &QToolButton::clicked, this, [this, id] { this->remove(id); });
    layout->addWidget(remove);
  }
  return row;
}

// Fills the list in one of two ways: a bound dialog asks for the entity's documents in one
// request, a draft fetches its initial ids one by one. In both, the ids are reported only after a
// successful load.
QCoro::Task<> DocumentsDialog::load() {
  const QPointer<DocumentsDialog> self(this);
  const auto repository = _access.repository;
  if (isBound()) {
    _loading = true;
    refresh();
    auto listing = attempt(repository->listByEntity(*_options.entityId, *_options.entityType));
    Attempt<QList<Document>> outcome = co_await std::move(listing);
    if (!self) co_return;
    if (outcome.failed()) {
      showError(outcome.error, "documents.list.failed");
    } else {
      _documents = std::move(*outcome.value);
      notifyIds();
    }
    _loading = false;
    refresh();
    co_return;
  }
  QStringList ids;
  // Ids are trimmed and blank ones dropped before anything is requested: " 7 " and "" leave the
  // single id "7".
  for (const QString& id : _options.initialDocumentIds) {
    if (!id.trimmed().isEmpty()) ids.append(id.trimmed());
  }
  if (ids.isEmpty()) {
    _loading = false;
    refresh();
    notifyIds();
    co_return;
  }
  _loading = true;
  refresh();
  // Documents are gathered here and put into _documents only when all have arrived. The first
  // failure ends the load with the list untouched, so a draft is never shown half loaded.
  QList<Document> fetched;
  for (const QString& id : ids) {
    auto fetching = attempt(repository->getDocument(id));
    Attempt<Document> outcome = co_await std::move(fetching);
    if (!self) co_return;
    if (outcome.failed()) {
      showError(outcome.error, "documents.list.failed");
      _loading = false;
      refresh();
      co_return;
    }
    fetched.append(std::move(*outcome.value));
  }
  _documents = fetched;
  notifyIds();
  _loading = false;
  refresh();
}

void DocumentsDialog::attachFiles() {
  if (!_canAttach || busy()) return;
  launchIn(this, runAttach(), QStringLiteral("documents attach"));
}

QCoro::Task<> DocumentsDialog::runAttach() {
  const QPointer<DocumentsDialog> self(this);
  auto picking = pickDocumentAttachmentsOrReport(this, kDocumentUploadLimit);
  const std::optional<QList<PickedFilePair>> picked = co_await std::move(picking);
  // Ends quietly when the dialog has gone or nothing was picked. _uploading is raised only after
  // this point, so these exits have no flag to lower.
  if (!self || !picked || picked->isEmpty()) co_return;

  _uploading = true;
  refresh();
  const auto repository = _access.repository;
  const QList<Document> snapshot = _documents;
  QList<Document> uploaded;
  // The note is read once, before the first upload, so every file of the run gets the same text. A
  // blank field is sent as no note rather than as an empty one.
  const QString typed = _note ? _note->toPlainText().trimmed() : QString();
  const std::optional<QString> note = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
  const bool bound = isBound();
  // In a draft both stay empty even if one of the options was given, so half an entity reference
  // never reaches the repository.
  const std::optional<QString> entityId = bound ? _options.entityId : std::nullopt;
  const std::optional<QString> entityType = bound ? _options.entityType : std::nullopt;
  // Each file refused is named with its reason once the run has ended.
  RefusedFiles refused;
  const QString failedKey = QStringLiteral("documents.upload.failed");
  for (const PickedFilePair& file : *picked) {
    // Over the upload limit: not read, not sent, and told like the service's refusal of too much data.
    if (file.tooLarge) {
      refused.add(file.filename, file.tooLarge, failedKey);
      continue;
    }
    auto uploading = attempt(repository->upload(file.bytes, entityId, entityType, file.filename, note));
    Attempt<Document> outcome = co_await std::move(uploading);
    // When the dialog has been destroyed the run stops here, and the files after this one are not
    // sent.
    if (!self) co_return;
    if (outcome.failed()) {
      refused.add(file.filename, outcome.error, failedKey);
      continue;
    }
    uploaded.append(std::move(*outcome.value));
    // Each success is shown and reported at once, so a later failure does not lose it. With 2
    // documents listed and 3 files picked, of which the second is refused, the list grows to 3 and
    // then to 4.
    _documents = snapshot + uploaded;
    refresh();
    notifyIds();
  }
  // The note is cleared only if at least one file was stored; when all were refused the text stays
  // for another try. With 3 files picked and 1 refused, the message is a warning with the count 1
  // instead of the plain confirmation.
  if (!uploaded.isEmpty()) {
    if (_note) _note->clear();
    if (refused.isEmpty()) {
      showInfo(tr_("ws_document_uploaded"), QStringLiteral("ws_document_uploaded"));
    } else {
      AppTooltipNotifier::instance().showResolved(
          {AppMessageStatus::warn,
           tr_("ws_document_uploaded") + tr_(QStringLiteral("ws_document_upload_errors"),
                                             {{QStringLiteral("count"), QString::number(refused.count())}}),
           QStringLiteral("ws_document_uploaded")});
    }
  }
  refused.show(failedKey);
  _uploading = false;
  refresh();
}

void DocumentsDialog::download(const QString& id) {
  if (const auto document = documentById(id))
    launchIn(this, runDownload(*document), QStringLiteral("document download"));
}

QCoro::Task<> DocumentsDialog::runDownload(Document document) {
  const QPointer<DocumentsDialog> self(this);
  auto downloading = attempt(downloadBytes(_access.repository, document.id));
  Attempt<QByteArray> bytes = co_await std::move(downloading);
  // The error is shown before the test of self, as the notifier does not depend on the dialog: a
  // failed download is reported even after the dialog was closed. The save step needs the widget
  // as its parent, so the test comes before it.
  if (bytes.failed()) {
    showError(bytes.error, "documents.download.failed");
    co_return;
  }
  if (!self) co_return;
  auto saving = attempt(saveBytesWithDialog(this, document.filename, *bytes.value));
  Attempt<bool> saved = co_await std::move(saving);
  if (saved.failed()) showError(saved.error, "documents.download.failed");
}

void DocumentsDialog::downloadAll() {
  if (_documents.isEmpty() || busy()) return;
  launchIn(this, runDownloadAll(), QStringLiteral("documents download all"));
}

QCoro::Task<> DocumentsDialog::runDownloadAll() {
  const QPointer<DocumentsDialog> self(this);
  _downloadingAll = true;
  refresh();
  // The loop runs over its own copy, because _documents may change during the waits.
  const QList<Document> documents = _documents;
  QList<ArchiveInputPair> files;
  std::exception_ptr failure;
  for (const Document& d : documents) {
    auto downloading = attempt(downloadBytes(_access.repository, d.id));
    Attempt<QByteArray> bytes = co_await std::move(downloading);
    if (!self) co_return;
    if (bytes.failed()) {
      // Leaves the loop instead of returning, so that the code below still reports the error and
      // lowers _downloadingAll; otherwise the buttons would stay disabled. One failed download
      // means no archive at all, not one with files missing.
      failure = bytes.error;
      break;
    }
    files.append({*bytes.value, d.filename});
  }
  if (!failure) {
    auto saving = attempt(saveZipWithDialog(this, tr_("ws_document_archive_filename"), files));
    Attempt<bool> saved = co_await std::move(saving);
    if (saved.failed()) failure = saved.error;
  }
  if (failure) showError(failure, "documents.download.failed");
  // The error above is reported even when the dialog went away during the saving; only the flag
  // and the redraw need the widget.
  if (!self) co_return;
  _downloadingAll = false;
  refresh();
}

void DocumentsDialog::preview(const QString& id) {
  if (const auto document = documentById(id)) {
    launchIn(this, showDocumentPreviewDialog(this, *document, _access.repository),
             QStringLiteral("document preview"));
  }
}

void DocumentsDialog::rename(const QString& id) {
  // The check is per document: while one is being renamed or deleted, the others can still be
  // changed.
  if (!_canAttach || _busyIds.contains(id)) return;
  if (const auto document = documentById(id))
    launchIn(this, runRename(*document), QStringLiteral("document rename"));
}

QCoro::Task<> DocumentsDialog::runRename(Document document) {
  const QPointer<DocumentsDialog> self(this);
  auto asking = showRenameDocumentDialog(this, document.filename);
  const std::optional<QString> stem = co_await std::move(asking);
  // Cancelling, or confirming the stem unchanged, sends no request: "report" entered for
  // "report.pdf" ends here.
  if (!self || !stem || *stem == documentFilenameStem(document.filename)) co_return;
  // Marked busy only once a new name is known, so the row keeps its buttons while the question is
  // open. Each path below that still has the widget must reach the removal of the mark at the end.
  _busyIds.insert(document.id);
  refresh();
  auto renaming = attempt(_access.repository->updateFilename(*stem, document.id));
  Attempt<Document> outcome = co_await std::move(renaming);
  if (!self) co_return;
  if (outcome.failed()) {
    showError(outcome.error, "documents.rename.failed");
  } else {
    // The entry is looked up again by id, since the list may have changed during the request. Only
    // the filename and the links are taken from the reply; the other fields keep their listed
    // values.
    for (Document& d : _documents) {
      if (d.id != document.id) continue;
      d.filename = outcome.value->filename;
      d.links = outcome.value->links;
    }
    showInfo(tr_("ws_document_renamed"), QStringLiteral("ws_document_renamed"));
  }
  _busyIds.remove(document.id);
  refresh();
}

void DocumentsDialog::remove(const QString& id) {
  if (!_canAttach || _busyIds.contains(id)) return;
  if (const auto document = documentById(id))
    launchIn(this, runDelete(*document), QStringLiteral("document delete"));
}

QCoro::Task<> DocumentsDialog::runDelete(Document document) {
  const QPointer<DocumentsDialog> self(this);
  auto asking =
      showDeleteConfirmDialog(this, tr_("ws_document_delete_title"), tr_("ws_document_delete_warning"));
  const std::optional<bool> confirmed = co_await std::move(asking);
  // Comparing the optional with true covers both ways of declining: no answer and an explicit
  // false.
  if (!self || confirmed != true) co_return;
  _busyIds.insert(document.id);
  refresh();
  auto deleting = attempt(deleteWithLinks(_access.repository, document.id));
  Attempt<void> outcome = co_await std::move(deleting);
  if (!self) co_return;
  // After a failure the document stays listed, even if some of its links were already removed, and
  // the deletion can be tried again. Only a complete deletion takes it off the list and out of the
  // reported ids.
  if (outcome.failed()) {
    showError(outcome.error, "documents.delete.failed");
  } else {
    _documents.removeIf([&document](const Document& d) { return d.id == document.id; });
    notifyIds();
    showInfo(tr_("ws_document_deleted"), QStringLiteral("ws_document_deleted"));
  }
  _busyIds.remove(document.id);
  refresh();
}

// ---- Rename --------------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> showRenameDocumentDialog(QWidget* parent, QString currentName) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("renameDocumentDialog"));
  // The extension is split off and shown beside the field, so that only the stem is edited: for
  // "report.pdf" the field holds "report".
  const QString extension = documentFilenameExtension(currentName);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  MyTextOptions strong;
  strong.fontWeight = 500;
  column->addWidget(new MyText(tr_("ws_document_rename_label"), MyTextType::bodyMedium, strong));
  auto* row = new QHBoxLayout;
  auto* field = new QLineEdit;
  field->setObjectName(QStringLiteral("renameDocumentField"));
  field->setPlaceholderText(tr_("ws_document_rename_hint"));
  setOutsideText(field, documentFilenameStem(currentName));
  field->setMinimumHeight(40);
  row->addWidget(field, 1);
  if (!extension.isEmpty()) {
    auto* suffix = new DataLabel(plainShownName(extension), MyTextType::bodyMedium, strong);
    suffix->setObjectName(QStringLiteral("renameDocumentExtension"));
    row->addWidget(suffix);
  }
  column->addLayout(row);
  MyTextOptions errorOptions;
  errorOptions.color = formDestructiveColor();
  auto* error = new MyText(QString(), MyTextType::bodySmall, errorOptions);
  error->setObjectName(QStringLiteral("renameDocumentError"));
  error->hide();
  column->addWidget(error);
  if (!extension.isEmpty()) {
    MyTextOptions muted;
    muted.muted = true;
    column->addWidget(new MyText(tr_(QStringLiteral("ws_document_rename_extension"),
                                     {{QStringLiteral("ext"), plainShownName(extension)}}),
                                 MyTextType::bodySmall, muted));
  }
  column->addSpacing(12);
  // textEdited fires for the user's typing but not for text set by code, so the error disappears
  // as soon as the name is corrected.
  QObject::connect(field, &QLineEdit::textEdited, error, [error] {
    error->setText(QString());
    error->hide();
  });
  // Shared by the Save button and the FormSubmitScope around the form, so both apply the same
  // check. A name that documentFilenameUpdatePayload refuses shows the error and leaves the dialog
  // open; otherwise the dialog closes with the stem it returned.
  const auto submit = [dialog, field, error, currentName] {
    const std::optional<QString> stem = documentFilenameUpdatePayload(outsideFieldText(field), currentName);
    if (!stem) {
      error->setText(tr_("ws_document_rename_invalid_ext"));
      error->show();
      return;
    }
    dialog->closeWith(*stem);
  };
  auto* save = new FormPrimaryButton(documentsLabel(tr_("save"), Qt::white));
  save->setObjectName(QStringLiteral("renameDocumentSave"));
  save->setOnPressed(submit);
  save->setFixedWidth(260);
  column->addWidget(save, 0, Qt::AlignHCenter);
  auto* cancel = new FormOutlinedButton(documentsLabel(tr_("cancel"), AppTheme::primaryColor()));
  cancel->setObjectName(QStringLiteral("renameDocumentCancel"));
  cancel->setOnPressed([dialog] { dialog->reject(); });
  cancel->setFixedWidth(260);
  column->addWidget(cancel, 0, Qt::AlignHCenter);

  FormModalOptions frame;
  frame.title = tr_("ws_document_rename_title");
  frame.width = 380;
  frame.maxWidth = 440;
  frame.minHeight = 280;
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), submit));
  // The zero timer puts this off until the event loop runs again, after runModalDialog below has
  // been called. With the field as its context object the call is dropped if the field is
  // destroyed first.
  QTimer::singleShot(0, field, [field] {
    field->setFocus();
    field->selectAll();
  });
  const std::any result = co_await runModalDialog(dialog);
  // The cast matches the exact type, so submit has to close the dialog with a QString. Cancelling
  // leaves no such value, the pointer is null and the caller gets nothing.
  if (const QString* stem = std::any_cast<QString>(&result)) co_return *stem;
  co_return std::nullopt;
}
