/*
 * Lets the user attach documents to a form and, where needed, write a note beside them. Pressing
 * the button opens the documents dialog with the current ids; a changed selection is stored, shown
 * in the label and then passed to the owner's callback. The note widget puts such a button above a
 * single-line or multi-line field, and the factory at the end hands out buttons to code that only
 * knows the operation's arguments.
 */
#include "helpers/widgets/documents/documents_attach_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/documents/document_row_parts.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"

namespace {

// Returns the label along with its box, because the text is set later, once the options are known,
// and changes with the selection.
DocumentsAttachButton::Parts attachContent() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* icon = new QLabel;
  icon->setPixmap(strokeIcon(document_row::kPaperclipGlyph, AppTheme::primaryColor(), 18).pixmap(18, 18));
  row->addWidget(icon);
  MyTextOptions o;
  o.fontWeight = 600;
  o.color = AppTheme::primaryColor();
  auto* label = new MyText(QString(), MyTextType::bodyMedium, o);
  row->addWidget(label);
  return {box, label};
}

}  // namespace

DocumentsAttachButton::DocumentsAttachButton(DocumentsAccess access, DocumentsAttachOptions options,
                                             QWidget* parent)
    : DocumentsAttachButton(attachContent(), std::move(access), std::move(options), parent) {}

// Takes the content already built, so that one call to attachContent() can supply both the widget
// for the base class and the label kept in _label.
DocumentsAttachButton::DocumentsAttachButton(Parts parts, DocumentsAccess access,
                                             DocumentsAttachOptions options, QWidget* parent)
    : FormTextActionButton(parts.widget, {}, parent),
      _access(std::move(access)),
      _options(std::move(options)),
      _label(parts.label) {
  setObjectName(QStringLiteral("documentsAttachButton"));
  _label->setText(labelText());
  // Checked only here: a button created disabled never gets a press handler from this class.
  if (_options.enabled) setOnPressed([this] { launchIn(this, open(), QStringLiteral("documents attach")); });
}

QString DocumentsAttachButton::labelText() const {
  if (_options.documentIds.isEmpty()) return tr_(QStringLiteral("ws_document_title"));
  return tr_(QStringLiteral("ws_document_draft_count"),
             {{QStringLiteral("count"), QString::number(_options.documentIds.size())}});
}

// Does not call onDocumentIdsChanged, so an owner can set the ids from inside that callback
// without starting a loop.
void DocumentsAttachButton::setDocumentIds(const QStringList& ids) {
  _options.documentIds = ids;
  _label->setText(labelText());
}

QCoro::Task<> DocumentsAttachButton::open() {
  // The button may be destroyed while the dialog is open, so a guarded pointer is taken before the
  // wait.
  const QPointer<DocumentsAttachButton> self(this);
  DocumentsDialogOptions dialog;
  dialog.initialDocumentIds = _options.documentIds;
  dialog.productModel = _options.productModel;
  dialog.productArticle = _options.productArticle;
  dialog.productName = _options.productName;
  dialog.showContinue = true;
  auto showing = showDocumentsDialog(this, _access, dialog);
  const std::optional<QStringList> ids = co_await std::move(showing);
  // self must be tested first, since reading _options goes through this. The comparison respects
  // order: going from a, b to b, a counts as a change, while the same list again or no result
  // leaves everything as it was.
  if (!self || !ids || *ids == _options.documentIds) co_return;
  setDocumentIds(*ids);
  // Comes last, so the callback already finds the new ids and label in place.
  if (_options.onDocumentIdsChanged) _options.onDocumentIdsChanged(*ids);
}

OperationNoteWithDocuments::OperationNoteWithDocuments(DocumentsAccess access, OperationNoteOptions options,
                                                       QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const bool enabled = options.documents.enabled;
  _attach = new DocumentsAttachButton(std::move(access), options.documents);
  column->addWidget(_attach, 0, Qt::AlignLeft);
  MyTextOptions strong;
  strong.fontWeight = 600;
  column->addWidget(new MyText(tr_(options.noteLabel.value_or(QStringLiteral("ws_stock_note"))),
                               MyTextType::bodyMedium, strong));
  const QString hint = tr_(QStringLiteral("ws_stock_note_placeholder"));
  // Exactly one of the two fields is created, under the same object name; the accessors below tell
  // them apart by whether _line is set.
  if (options.maxLines <= 1) {
    _line = new QLineEdit;
    _line->setObjectName(QStringLiteral("operationNoteField"));
    _line->setPlaceholderText(hint);
    _line->setEnabled(enabled);
    column->addWidget(_line);
  } else {
    _lines = new QPlainTextEdit;
    _lines->setObjectName(QStringLiteral("operationNoteField"));
    _lines->setPlaceholderText(hint);
    _lines->setEnabled(enabled);
    const int line = _lines->fontMetrics().lineSpacing();
    // A minimum below 1 is treated as one line. With a line spacing of 16, minLines 2 and maxLines
    // 5 give heights from 52 to 100.
    _lines->setMinimumHeight(std::max(1, options.minLines) * line + 20);
    _lines->setMaximumHeight(options.maxLines * line + 20);
    column->addWidget(_lines);
  }
}

QString OperationNoteWithDocuments::noteText() const {
  return _line ? outsideFieldText(_line) : outsideFieldText(_lines);
}

void OperationNoteWithDocuments::setNoteText(const QString& text) {
  if (_line) {
    setOutsideText(_line, text);
  } else {
    setOutsideText(_lines, text);
  }
}

QWidget* OperationNoteWithDocuments::noteField() const {
  return _line ? static_cast<QWidget*>(_line) : _lines;
}

OperationDocumentsAttach operationDocumentsAttach(DocumentsAccess access) {
  // The access is captured by value, so the returned function can outlive this call and make
  // several buttons.
  return [access](const OperationDocumentsArgs& args) -> QWidget* {
    DocumentsAttachOptions options;
    // The ids are read once, when the button is made; later changes reach it only through
    // setDocumentIds. Without a getter it starts empty.
    options.documentIds = args.documentIds ? args.documentIds() : QStringList();
    options.onDocumentIdsChanged = args.onChanged;
    options.productModel = args.productModel;
    options.productArticle = args.productArticle;
    options.productName = args.productName;
    return new DocumentsAttachButton(access, options);
  };
}
