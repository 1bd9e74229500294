#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "domain/entities/document.h"
#include "domain/repositories/documents_repository.h"

class AppModalDialog;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

// What the documents dialog works with, handed in by whoever opens it: the documents of the service,
// and whether the current member may change them (attach, note, rename, delete).
struct DocumentsAccess {
  std::shared_ptr<DocumentsRepository> repository;
  std::function<bool()> canChange;
};

struct DocumentsDialogOptions {
  // Bound to an entity when both are non-blank; a draft otherwise.
  std::optional<QString> entityId;
  std::optional<QString> entityType;
  QStringList initialDocumentIds;
  std::optional<QString> productArticle;
  std::optional<QString> productModel;
  std::optional<QString> productName;
  // The first step of a bulk operation: Continue closes with the ids, anything else with nothing.
  bool showContinue = false;
  std::optional<QString> title;
};

// The dialog's title: the given title (or "ws_document_title") followed by " — " and the product's
// label when there is one.
QString documentsDialogTitle(const std::optional<QString>& title, const std::optional<QString>& productModel,
                             const std::optional<QString>& productArticle,
                             const std::optional<QString>& productName);

// The modal documents dialog: lists the documents of an entity or a draft, attaches, previews,
// downloads one or all, renames and deletes. It returns the ids it ended with (in continue mode only
// after Continue).
QCoro::Task<std::optional<QStringList>> showDocumentsDialog(QWidget* parent, DocumentsAccess access,
                                                            DocumentsDialogOptions options);

// The first step of a bulk CSV operation: documents for a draft, then Continue.
QCoro::Task<std::optional<QStringList>> showBulkOperationDocumentsDialog(QWidget* parent,
                                                                         DocumentsAccess access,
                                                                         QString title);

// Nothing for an empty list, else the list.
std::optional<QStringList> documentIdsOrNull(const QStringList& ids);

// Asks for a document's new name; the new stem, or nothing when cancelled.
QCoro::Task<std::optional<QString>> showRenameDocumentDialog(QWidget* parent, QString currentName);

// The preview of one stored document, its content fetched through the repository.
QCoro::Task<> showDocumentPreviewDialog(QWidget* parent, Document document,
                                        std::shared_ptr<DocumentsRepository> repository);

// The body of the documents dialog with its state.
class DocumentsDialog : public QWidget {
  Q_OBJECT
 public:
  DocumentsDialog(AppModalDialog* dialog, DocumentsAccess access, DocumentsDialogOptions options,
                  std::function<void(const QStringList&)> onIdsChanged, QWidget* parent = nullptr);

  bool isBound() const;
  bool canAttach() const { return _canAttach; }
  bool loading() const { return _loading; }
  bool busy() const { return _uploading || _downloadingAll; }
  const QList<Document>& documents() const { return _documents; }
  QPlainTextEdit* noteField() const { return _note; }

  void attachFiles();
  void downloadAll();
  void download(const QString& id);
  void preview(const QString& id);
  void rename(const QString& id);
  void remove(const QString& id);

 private:
  QCoro::Task<> load();
  QCoro::Task<> runAttach();
  QCoro::Task<> runDownloadAll();
  QCoro::Task<> runDownload(Document document);
  QCoro::Task<> runRename(Document document);
  QCoro::Task<> runDelete(Document document);
  std::optional<Document> documentById(const QString& id) const;
  void notifyIds();
  void refresh();
  void rebuildList();
  QWidget* documentRow(const Document& document);

  QPointer<AppModalDialog> _dialog;
  DocumentsAccess _access;
  DocumentsDialogOptions _options;
  std::function<void(const QStringList&)> _onIdsChanged;
  bool _canAttach = false;
  QList<Document> _documents;
  bool _loading = true;
  bool _uploading = false;
  bool _downloadingAll = false;
  QSet<QString> _busyIds;

  QWidget* _downloadAllButton = nullptr;
  QWidget* _addButton = nullptr;
  QVBoxLayout* _listLayout = nullptr;
  QWidget* _listContent = nullptr;
  QScrollArea* _scroll = nullptr;
  QPlainTextEdit* _note = nullptr;
  QList<QWidget*> _footerButtons;
};
