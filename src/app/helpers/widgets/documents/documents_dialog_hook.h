#pragma once

// The documents dialog as the screens open it. The documents library registers its dialog here when
// it is part of the application; until then nothing opens and the callers go on as after a close.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include <QStringList>

#include "helpers/widgets/stocks/stock_operation_dialogs.h"

class QWidget;

// The entity whose documents are shown ("stock_journal" with an entry id, "stock_operation" with an
// operation id) and the product texts the dialog shows in its header.
struct DocumentsDialogRequest {
  QString entityType;
  QString entityId;
  std::optional<QString> productModel;
  std::optional<QString> productArticle;
  std::optional<QString> productName;
};
// Completes when the dialog has closed.
using DocumentsDialogOpener = std::function<QCoro::Task<>(QWidget* parent, DocumentsDialogRequest request)>;

void setDocumentsDialogOpener(DocumentsDialogOpener opener);
const DocumentsDialogOpener& documentsDialogOpener();
// Opens the registered dialog; completes at once when none is registered.
QCoro::Task<> openDocumentsDialog(QWidget* parent, DocumentsDialogRequest request);

// The first step of a bulk operation (a CSV import): documents attached to a draft, then Continue.
// Answers the chosen ids (maybe none), or nothing when the user left without continuing.
using BulkDocumentsDialogOpener =
    std::function<QCoro::Task<std::optional<QStringList>>(QWidget* parent, QString title)>;

void setBulkDocumentsDialogOpener(BulkDocumentsDialogOpener opener);
// Opens the registered dialog; without one there is no documents step: no ids, and the operation goes
// on.
QCoro::Task<std::optional<QStringList>> openBulkDocumentsDialog(QWidget* parent, QString title);

// The attach-documents control of the note blocks (none registered: the dialogs offer no documents).
void setOperationDocumentsAttach(OperationDocumentsAttach attach);
const OperationDocumentsAttach& operationDocumentsAttach();
