/*
 * Builds two modal dialogs for one stock journal entry: a read-only view of its fields, and a form
 * that asks the controller for a storno with an optional note and documents. Both put a column of
 * widgets into a form template and run it as a modal dialog, but the view returns to its caller at
 * once while the storno form is a coroutine that lasts until the dialog closes. Handlers keep
 * their own copies of the data and guarded pointers to the dialog. In the storno form the
 * controller alone knows whether the entry is busy, and the controls are set from its answer.
 */
#include "helpers/widgets/stocks/ws_journal_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "controller/apps/workspace/ws_journal_list_controller.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/utils/journal_entry_status.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/utils/shown_name.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/kit/whole_text.h"

namespace {

const QByteArray kEntryDocumentGlyph = QByteArrayLiteral(
    "<path d='M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z'/><path d='M14 3v5h5'/>");
const QByteArray kOperationGlyph = QByteArrayLiteral(
    "<path d='M4 7h16'/><path d='M4 12h16'/><path d='M4 17h10'/><circle cx='19' cy='17' r='2'/>");

MyText* text(const QString& value, MyTextType type, int weight, bool muted = false) {
  MyTextOptions options;
  options.fontWeight = weight;
  options.muted = muted;
  return new MyText(value, type, options);
}

// A text button made of a 14 px icon, a 6 px gap and a label.
FormTextActionButton* iconTextButton(const QByteArray& glyph, const QString& labelKey, const char* name) {
  auto* label = new QWidget;
  // The layout is installed on the widget from the start, so widgets added to it become that
  // widget's children and need no parent of their own.
  auto* row = new QHBoxLayout(label);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* icon = new QLabel;
  // The icon is rendered once in the theme's colour of this moment; it does not follow a later
  // theme change.
  icon->setPixmap(strokeIconPixmap(glyph, AdminTheme::theme().contentTheme.primary, 14, 2));
  row->addWidget(icon);
  row->addWidget(text(labelKey, MyTextType::bodySmall, 600));
  auto* button = new FormTextActionButton(label);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// One row of the view: the label in a 160 px box, 8 px, the value filling the rest, within a value's
// bound: a name, a code or an address is one value among the view's twenty (each laid out up to a
// label's bound held the window for seconds). The note and the documents are texts of their own,
// within a text's bound and with a way to the rest.
QWidget* field(const QString& labelKey, const QString& value, const QString& name, bool ownText = false) {
  // Returned without a parent; adding it to the dialog's column gives it one.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->setSpacing(8);
  auto* label = text(labelKey, MyTextType::bodySmall, 600, true);
  // The fixed width makes the values of all rows start at the same x, whatever the length of the
  // translated label.
  label->setFixedWidth(160);
  // Top alignment keeps the label beside the first line when the value wraps over several.
  layout->addWidget(label, 0, Qt::AlignTop);
  // The value as stored: a plain label, never looked up as a text key.
  auto* shown = new MeasuredLabel(ownText ? ShownTextKind::text : ShownTextKind::value, value);
  // A label left to detect the format itself would render markup found in a stored name or note
  // instead of showing it as typed.
  shown->setTextFormat(Qt::PlainText);
  shown->setWordWrap(true);
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont font(MyTextStyle::fontFamily());
  font.setPixelSize(12);
  font.setWeight(QFont::Medium);
  shown->setFont(font);
  // The name goes on the value's label, not on the row or on the wrapper made below, so a lookup
  // by name finds the widget that holds the text.
  shown->setObjectName(name);
  layout->addWidget(ownText ? withWayToWholeText(shown, value, tr_(labelKey)) : shown, 1);
  return row;
}

// Drops the dialog's result, leaving a task that only tells when it closed. The task is taken by
// value so that it lives in this coroutine's frame for the whole wait.
QCoro::Task<> awaitClosed(QCoro::Task<std::any> shown) {
  co_await std::move(shown);
}

QString orEmpty(const std::optional<QString>& value) {
  // An absent value becomes an empty text: the row is still shown, with nothing beside its label.
  return value.value_or(QString());
}

void openEntryDocuments(QWidget* parent, const StockJournalFull& entry, const QString& type,
                        const QString& id) {
  // Filled by position with the type, the id, then the product's model, article and name. The type
  // says what the id belongs to: an operation or a single journal entry.
  DocumentsDialogRequest request{type, id, entry.productModel, entry.productArticle, entry.productName};
  auto open = openDocumentsDialog(parent, std::move(request));
  launchIn(parent, std::move(open), QStringLiteral("journal documents"));
}

}  // namespace

QString journalDateTimeText(const std::optional<MicroDateTime>& value) {
  return shownDateTime(value, DateTimeForm::isoSeconds);
}

QString journalDocumentLine(const Document& document) {
  // Only the name is certain. An empty type or a size of 0 is skipped along with its separator, so
  // a line may have one, two or three parts.
  QStringList parts{plainShownName(document.filename)};
  if (!document.contentType.isEmpty()) parts.append(document.contentType);
  if (document.size > 0) parts.append(formatByteSize(document.size));
  return parts.join(QStringLiteral(" · "));
}

void showJournalViewDialog(QWidget* parent, const StockJournalFull& entry) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("journalViewDialog"));
  // Becomes null when the dialog is destroyed; the button handlers test it before using the dialog
  // as a parent.
  const QPointer<AppModalDialog> guard(dialog);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QString status = journalEntryStatusKey(entry.isCancelled, entry.isInventory, entry.stornoId);
  // One line per document, joined by line breaks into the last row of the table; without documents
  // that row shows "-".
  QStringList documents;
  for (const Document& document : entry.documents) documents.append(journalDocumentLine(document));
  // The order here is the order on screen. label is a translation key, name the object name of the
  // value's label, and ownText stays false except for the note and the documents, the two long
  // texts.
  const struct {
    const char* label;
    QString value;
    const char* name;
    bool ownText = false;
  } rows[] = {
      {"admin_journal_created_at", journalDateTimeText(entry.createdAt), "journalViewCreatedAt"},
      {"admin_journal_storno", tr_(journalEntryStatusTextKey(status)), "journalViewStatus"},
      {"admin_journal_product_name", entry.productName, "journalViewProductName"},
      {"admin_journal_product_full_name", entry.productFullName, "journalViewProductFullName"},
      {"admin_journal_product_model", entry.productModel, "journalViewProductModel"},
      {"admin_journal_product_article", entry.productArticle, "journalViewProductArticle"},
      {"admin_journal_manufacturer_name", entry.manufacturerShortName, "journalViewManufacturer"},
      {"admin_journal_manufacturer_inn", entry.manufacturerInn, "journalViewManufacturerInn"},
      {"admin_journal_product_units", entry.productUnits ? entry.productUnits->base.name : QString(),
       "journalViewUnits"},
      {"admin_journal_quantity", entry.quantity, "journalViewQuantity"},
      {"admin_journal_is_active", entry.isActive ? QStringLiteral("+") : QStringLiteral("-"),
       "journalViewIsActive"},
      {"admin_journal_stock_dt", orEmpty(entry.stockDtName), "journalViewStockDt"},
      {"admin_journal_stock_dt_org", orEmpty(entry.stockDtOrgName), "journalViewStockDtOrg"},
      {"admin_journal_stock_dt_inn", orEmpty(entry.stockDtInn), "journalViewStockDtInn"},
      {"admin_journal_stock_kt", orEmpty(entry.stockKtName), "journalViewStockKt"},
      {"admin_journal_stock_kt_org", orEmpty(entry.stockKtOrgName), "journalViewStockKtOrg"},
      {"admin_journal_stock_kt_inn", orEmpty(entry.stockKtInn), "journalViewStockKtInn"},
      {"admin_journal_user_name", entry.userName, "journalViewUserName"},
      {"admin_journal_user_email", entry.userEmail, "journalViewUserEmail"},
      {"admin_journal_note", orEmpty(entry.note), "journalViewNote", true},
      {"ws_document_title", documents.isEmpty() ? QStringLiteral("-") : documents.join(u'\n'),
       "journalViewDocuments", true},
  };
  for (const auto& row : rows)
    column->addWidget(
        field(QString::fromLatin1(row.label), row.value, QString::fromLatin1(row.name), row.ownText));

  // An entry without an operation gets no button. The test also covers the dereference in the
  // handler below, which works on its own unchanging copy of the entry.
  if (entry.operationId && !entry.operationId->isEmpty()) {
    column->addSpacing(8);
    auto* operation = iconTextButton(kOperationGlyph, QStringLiteral("ws_document_operation_btn"),
                                     "journalOperationDocuments");
    // Captures the entry by value: this function returns while the dialog is still open, and the
    // caller's reference may be gone by the time of the click.
    operation->setOnPressed([guard, entry] {
      if (guard) openEntryDocuments(guard, entry, QStringLiteral("stock_operation"), *entry.operationId);
    });
    column->addWidget(operation, 0, Qt::AlignLeft);
  }
  // Takes up the spare height, so that a short list of rows stays at the top and is not spread
  // over the frame.
  column->addStretch(1);

  auto* documentsButton = iconTextButton(kEntryDocumentGlyph, QStringLiteral("admin_journal_documents_btn"),
                                         "journalEntryDocuments");
  // Opens the same documents dialog as the operation button, but for this entry's own id; it is
  // offered for each entry, in the header.
  documentsButton->setOnPressed([guard, entry] {
    if (guard) openEntryDocuments(guard, entry, QStringLiteral("stock_journal"), entry.id);
  });
  FormModalOptions frame;
  frame.title = tr_(QStringLiteral("admin_journal_view_title"));
  frame.headerAction = documentsButton;
  frame.width = 480;
  frame.maxWidth = 600;
  frame.minHeight = 500;
  dialog->setContent(new FormModalTemplate(body, frame));
  // This function is not a coroutine, so the wait for the closing is launched separately and the
  // caller goes on without a result.
  auto run = runModalDialog(dialog);
  auto closed = awaitClosed(std::move(run));
  launchIn(nullptr, std::move(closed), QStringLiteral("journal entry view"));
}

// The entry is taken by value because the coroutine is suspended while the dialog is open; a
// reference could outlive what the caller passed.
QCoro::Task<> showJournalStornoDialog(QWidget* parent, WsJournalListController* controller,
                                      StockJournalFull entry) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("journalStornoDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  // The controller is not owned here and may go away while the dialog is open, so the handlers
  // reach it only through this pointer.
  const QPointer<WsJournalListController> owner(controller);
  // Shared by the attach control's callbacks and the submit handler. Each holds the list itself,
  // so none depends on a local variable of this coroutine.
  auto documentIds = std::make_shared<QStringList>();

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  MyTextOptions warningOptions;
  warningOptions.softWrap = true;
  column->addWidget(
      new MyText(QStringLiteral("admin_journal_storno_warning"), MyTextType::bodyMedium, warningOptions));
  column->addSpacing(12);

  // The note block: the attach control (when the documents library provides one), the label, the
  // note field of three lines.
  QWidget* attach = nullptr;
  // There are two ways to end up without the control: no factory is set, or the factory returns
  // null. In both, attach stays null, no gap is added and the ids stay empty.
  if (const OperationDocumentsAttach& makeAttach = operationDocumentsAttach()) {
    OperationDocumentsArgs args;
    // The control reads the current ids through this callback and reports changes through the next
    // one; the list kept here is what a storno sends.
    args.documentIds = [documentIds] { return *documentIds; };
    args.onChanged = [documentIds](const QStringList& ids) {
      if (ids != *documentIds) *documentIds = ids;
    };
    args.productModel = entry.productModel;
    args.productArticle = entry.productArticle;
    args.productName = entry.productName;
    attach = makeAttach(args);
    if (attach) {
      attach->setObjectName(QStringLiteral("stornoDocumentsAttach"));
      column->addWidget(attach);
      column->addSpacing(8);
    }
  }
  column->addWidget(text(QStringLiteral("admin_journal_note"), MyTextType::bodyMedium, 600));
  column->addSpacing(8);
  auto* note = new QPlainTextEdit;
  note->setObjectName(QStringLiteral("stornoNoteField"));
  note->setPlaceholderText(tr_(QStringLiteral("ws_stock_note_placeholder")));
  const int line = note->fontMetrics().lineSpacing();
  // Three text lines plus 20 px for the frame and margins: a line spacing of 15 gives 65. It is
  // computed once, from the font the field has now.
  note->setFixedHeight(3 * line + 20);
  column->addWidget(note);
  column->addSpacing(20);

  MyTextOptions redOptions;
  redOptions.fontWeight = 600;
  redOptions.color = formDestructiveColor();
  auto* stornoLabel =
      new MyText(QStringLiteral("admin_journal_cancel_entry"), MyTextType::bodyMedium, redOptions);
  FormTextActionButtonOptions stornoOptions;
  stornoOptions.progressColor = formDestructiveColor();
  auto* stornoButton = new FormTextActionButton(stornoLabel, stornoOptions);
  stornoButton->setObjectName(QStringLiteral("stornoConfirmButton"));
  column->addWidget(stornoButton, 0, Qt::AlignRight);
  column->addSpacing(10);
  MyTextOptions whiteOptions;
  whiteOptions.color = Qt::white;
  whiteOptions.fontWeight = 600;
  FormPrimaryButtonOptions closeOptions;
  closeOptions.width = 260;
  auto* closeButton = new FormPrimaryButton(
      new MyText(QStringLiteral("cancel"), MyTextType::bodyMedium, whiteOptions), closeOptions);
  closeButton->setObjectName(QStringLiteral("stornoCloseButton"));
  column->addWidget(closeButton, 0, Qt::AlignHCenter);

  // The handlers need only the id, so they copy this and not the whole entry.
  const QString entryId = entry.id;
  // A controller that is gone counts as not busy, so callers that go on to use it must test owner
  // themselves, as doStorno does.
  auto busy = [owner, entryId] { return owner && owner->isEntryBusy(entryId); };
  // The single way to start a storno, used by the button and by the form's submit. The busy test
  // makes a second call do nothing while the first is running.
  auto doStorno = [guard, owner, entryId, note, documentIds, busy] {
    if (!guard || !owner || busy()) return;
    // A note of nothing but spaces or line breaks is sent as absent, not as an empty text; "
    // returned " is sent as "returned".
    const QString trimmed = note->toPlainText().trimmed();
    std::optional<QString> noteValue = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    // Likewise, no attached documents means no list at all, not an empty one.
    std::optional<QStringList> ids =
        documentIds->isEmpty() ? std::nullopt : std::optional<QStringList>(*documentIds);
    auto storno = owner->stornoEntry(entryId, std::move(ids), std::move(noteValue));
    // Only a storno reported as done closes the dialog. Otherwise it stays open with the note and
    // the documents as they were, ready for another try. The guard is tested again because the
    // dialog may have gone while the request ran.
    launchIn(guard, std::move(storno), QStringLiteral("journal storno"), [guard](bool done) {
      if (done && guard) guard->accept();
    });
  };
  // Sets all the controls from the controller's busy state and keeps no flag of its own, so it can
  // run at any time and any number of times.
  auto repaint = [guard, busy, note, attach, stornoButton, closeButton, doStorno] {
    if (!guard) return;
    const bool running = busy();
    // While the entry is busy both buttons get an empty handler. The explicit std::function on
    // both sides is needed because the two branches of ?: must have one type.
    stornoButton->setOnPressed(running ? std::function<void()>() : std::function<void()>(doStorno));
    stornoButton->setLoading(running);
    closeButton->setOnPressed(running ? std::function<void()>() : std::function<void()>([guard] {
      if (guard) guard->reject();
    }));
    note->setEnabled(!running);
    if (attach) attach->setEnabled(!running);
  };
  // The first call gives the buttons their handlers, which they lack until now, and shows the
  // right state if the entry is already busy when the dialog opens.
  repaint();
  // Later calls come from the controller's updates of its table, which is how the start and the
  // end of a storno reach these controls. With a null controller the dialog still opens, but
  // doStorno returns at its owner test.
  if (controller) controller->subscribe(dialog, WsJournalListController::tableId, repaint);

  FormModalOptions frame;
  frame.title = tr_(QStringLiteral("admin_journal_storno_title"));
  frame.width = 320;
  frame.maxWidth = 380;
  frame.minHeight = 420;
  // Submitting the form takes the same path as the button, so the note and the documents are
  // handled alike.
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), [doStorno, busy] {
    if (!busy()) doStorno();
  }));
  // Ends when the dialog closes, either way. The result is dropped, so the caller cannot tell a
  // finished storno from a cancelled dialog by awaiting this.
  co_await runModalDialog(dialog);
}
