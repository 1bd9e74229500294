#pragma once

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "helpers/widgets/documents/documents_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/stocks/stock_operation_dialogs.h"

class MyText;
class QLineEdit;
class QPlainTextEdit;

struct DocumentsAttachOptions {
  QStringList documentIds;
  std::function<void(const QStringList&)> onDocumentIdsChanged;
  std::optional<QString> productModel;
  std::optional<QString> productArticle;
  std::optional<QString> productName;
  bool enabled = true;
};

// A paperclip and "Documents" (or "Documents: N"): opens the documents dialog for a draft with the
// ids chosen so far, and hands back a changed list after Continue.
class DocumentsAttachButton : public FormTextActionButton {
  Q_OBJECT
 public:
  DocumentsAttachButton(DocumentsAccess access, DocumentsAttachOptions options, QWidget* parent = nullptr);

  QStringList documentIds() const { return _options.documentIds; }
  void setDocumentIds(const QStringList& ids);
  QString labelText() const;

  // The button's content: the paperclip and the label.
  struct Parts {
    QWidget* widget;
    MyText* label;
  };

 private:
  DocumentsAttachButton(Parts parts, DocumentsAccess access, DocumentsAttachOptions options, QWidget* parent);
  QCoro::Task<> open();

  DocumentsAccess _access;
  DocumentsAttachOptions _options;
  MyText* _label;
};

struct OperationNoteOptions {
  DocumentsAttachOptions documents;
  std::optional<QString> noteLabel;  // "ws_stock_note" when absent
  int minLines = 4;
  int maxLines = 5;
};

// The note of an operation with its documents: the attach button, the label and the note field
// (single-line when at most one line is allowed).
class OperationNoteWithDocuments : public QWidget {
  Q_OBJECT
 public:
  OperationNoteWithDocuments(DocumentsAccess access, OperationNoteOptions options, QWidget* parent = nullptr);

  DocumentsAttachButton* attachButton() const { return _attach; }
  QString noteText() const;
  void setNoteText(const QString& text);
  QWidget* noteField() const;

 private:
  DocumentsAttachButton* _attach;
  QLineEdit* _line = nullptr;
  QPlainTextEdit* _lines = nullptr;
};

// The attach control of the stock operation dialogs over the documents dialog.
OperationDocumentsAttach operationDocumentsAttach(DocumentsAccess access);
