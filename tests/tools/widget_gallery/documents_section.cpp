/*
 * Builds the gallery's column of buttons for documents and, for unattended runs, opens the same
 * dialogs and grabs them into images. The sample bytes are made in memory, then handed either
 * straight to a preview or to a repository that one shared access object exposes, so the documents
 * dialog and the attach button work on the same list. The dialogs are coroutines that nobody
 * awaits: a call starts one and returns while the dialog is still open. The grabbing code
 * therefore has to run the event loop itself between opening, grabbing and closing.
 */
#include "documents_section.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

#include "helpers/theme/app_theme.h"
#include "helpers/utils/document_zip.h"
#include "helpers/utils/zenmor_log_format.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/documents/documents_attach_button.h"
#include "helpers/widgets/documents/documents_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"

namespace {

QByteArray pngSample() {
  QImage image(320, 200, QImage::Format_RGB32);
  image.fill(QColor(0x1E88E5));
  QPainter painter(&image);
  painter.setPen(Qt::white);
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Накладная №12"));
  painter.end();
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

QByteArray pdfSample() {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  QPainter painter(&writer);
  // The coordinates are in the writer's own units, by default 1200 to the inch, so 200, 400 puts
  // the start of the text about 4 mm right and 8 mm down.
  painter.drawText(200, 400, QStringLiteral("Акт сверки"));
  // Ending the painter makes the writer put out the rest of the PDF; until then the buffer holds
  // an incomplete document.
  painter.end();
  return out;
}

QByteArray logSample() {
  return QByteArray(kZenmorLogMarkerLine) +
         "2026-01-02 10:00:00.120 REQ /zenmor.DocumentsService/Get {\"id\": \"d1\"}\n"
         "2026-01-02 10:00:00.180 RES /zenmor.DocumentsService/Get {\"filename\": \"act.pdf\", \"size\": "
         "120}\n"
         "2026-01-02 10:00:01.002 ERR /zenmor.DocumentsService/Delete NOT_FOUND\n";
}

// Documents kept in memory for the gallery's documents dialog.
class GalleryDocuments : public DocumentsRepository {
 public:
  // The list starts empty and add() numbers by its size, so these three get the ids d1, d2 and d3
  // in this order.
  GalleryDocuments() {
    add(QStringLiteral("накладная.png"), pngSample(), QStringLiteral("Поставка от 12 марта"));
    add(QStringLiteral("акт.pdf"), pdfSample(), std::nullopt);
    add(QStringLiteral("zenmor.log"), logSample(), std::nullopt);
  }

  // Ignores the entity, so any entity shows the same documents. Like the other overrides it awaits
  // nothing, and a QCoro task starts at the call, so the result is ready on return.
  QCoro::Task<QList<Document>> listByEntity(QString, QString) override {
    const QList<Document> copy = _documents;
    co_return copy;
  }
  QCoro::Task<Document> getDocument(QString id) override {
    const Document found = byId(id);
    co_return found;
  }
  QCoro::Task<DocumentContent> download(QString id) override {
    // An id with no bytes gives empty content here, while byId() throws for an id it can't find.
    const DocumentContent content{_bytes.value(id)};
    co_return content;
  }
  QCoro::Task<Document> upload(QByteArray bytes, std::optional<QString>, std::optional<QString>,
                               QString filename, std::optional<QString> note) override {
    const Document added = add(filename, bytes, note);
    co_return added;
  }
  QCoro::Task<Document> updateFilename(QString filename, QString id) override {
    for (Document& d : _documents) {
      if (d.id == id) d.filename = filename;
    }
    // Read back after the loop so the caller gets the new name. For an unknown id the loop changes
    // nothing and byId() throws; the task keeps the exception and rethrows it to whoever awaits
    // it.
    const Document renamed = byId(id);
    co_return renamed;
  }
  // Listing doesn't look at entities, so there is no link to take away and the list stays as it
  // is.
  QCoro::Task<> unlink(QString, QString, QString) override { co_return; }
  QCoro::Task<QString> deleteDocument(QString id) override {
    _documents.removeIf([&id](const Document& d) { return d.id == id; });
    co_return QStringLiteral("deleted");
  }

 private:
  Document byId(const QString& id) const {
    for (const Document& d : _documents) {
      if (d.id == id) return d;
    }
    throw std::runtime_error("no such document");
  }
  Document add(const QString& name, const QByteArray& bytes, std::optional<QString> note) {
    Document d;
    d.id = QStringLiteral("d%1").arg(_documents.size() + 1);
    d.filename = name;
    d.size = bytes.size();
    d.note = std::move(note);
    // A fixed moment, 10:00 UTC on 1 January 2026, also for uploads, so the date shown doesn't
    // vary from run to run.
    d.createdAt = MicroDateTime::fromMillisecondsSinceEpoch(1767261600000);
    _documents.append(d);
    _bytes.insert(d.id, bytes);
    return d;
  }

  QList<Document> _documents;
  QHash<QString, QByteArray> _bytes;
};

DocumentsAccess galleryAccess() {
  // Created at the first call and kept until exit, so uploads and renames outlast a closed dialog.
  // That call draws text for the samples, which needs the application object to exist already.
  static const auto documents = std::make_shared<GalleryDocuments>();
  return {documents, [] { return true; }};
}

MyText* buttonText(const QString& value) {
  MyTextOptions o;
  o.fontWeight = 600;
  o.color = AppTheme::primaryColor();
  return new MyText(value, MyTextType::bodyMedium, o);
}

// The arguments are taken by value because the coroutine outlives the click that starts it;
// references would dangle once the dialog is awaited.
QCoro::Task<> preview(QPointer<QWidget> parent, QString name, QByteArray bytes) {
  if (!parent) co_return;
  // The captured bytes live in the lambda, not in the coroutine it starts. That holds because the
  // task runs at once and reads them before the call returns.
  DocumentBytesLoader loader = [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; };
  co_await showDocumentBytesPreviewDialog(parent->window(), name, loader);
}

QCoro::Task<> documents(QPointer<QWidget> parent) {
  if (!parent) co_return;
  DocumentsDialogOptions options;
  options.entityType = QStringLiteral("stock_journal");
  options.entityId = QStringLiteral("gallery");
  options.productModel = QStringLiteral("M-1");
  co_await showDocumentsDialog(parent->window(), galleryAccess(), options);
}

}  // namespace

// The returned widget has no parent; the layout it is added to takes it over.
QWidget* documentsSection() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  MyTextOptions titleOptions;
  titleOptions.fontWeight = 700;
  column->addWidget(
      new MyText(QStringLiteral("Documents and previews"), MyTextType::titleMedium, titleOptions));

  const QByteArray zip = zipNamedFiles({{pngSample(), QStringLiteral("scans/накладная.png")},
                                        {logSample(), QStringLiteral("logs/zenmor.log")},
                                        {QByteArray("# Акт\n\n- [x] сверено"), QStringLiteral("акт.md")},
                                        {QByteArray("MZ"), QStringLiteral("setup.exe")}});
  const struct {
    QString label;
    QString name;
    QByteArray bytes;
  } previews[] = {
      {QStringLiteral("PDF preview…"), QStringLiteral("акт.pdf"), pdfSample()},
      {QStringLiteral("Image preview…"), QStringLiteral("накладная.png"), pngSample()},
      {QStringLiteral("Markdown preview…"), QStringLiteral("notes.md"),
       QByteArray("# Notes\n\n**Count** on Friday")},
      {QStringLiteral("Support log preview…"), QStringLiteral("zenmor.log"), logSample()},
      {QStringLiteral("Archive preview…"), QStringLiteral("bundle.zip"), zip},
  };
  for (const auto& p : previews) {
    auto* button = new FormOutlinedButton(buttonText(p.label));
    // The name and bytes are copied into the handler because the array is gone by the time of a
    // click. The returned task is dropped, which doesn't stop the coroutine.
    button->setOnPressed([button, name = p.name, bytes = p.bytes] { preview(button, name, bytes); });
    column->addWidget(button);
  }
  auto* dialog = new FormOutlinedButton(buttonText(QStringLiteral("Documents dialog…")));
  dialog->setOnPressed([dialog] { documents(dialog); });
  column->addWidget(dialog);
  column->addWidget(new DocumentsAttachButton(galleryAccess(), {}));
  // Takes up the spare height, so the buttons stay together at the top of a tall cell.
  column->addStretch(1);
  return box;
}

bool grabDocumentsDialogs(QWidget* host, const QString& base) {
  // Forty rounds of 10 ms run the event loop for at least 0.4 s. The pauses give timers and
  // delayed work time to come due, which processEvents() alone would not wait for.
  const auto settle = [] {
    for (int i = 0; i < 40; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
  };
  // Takes the last visible dialog found under the host, or the host itself if there is none. The
  // result tells only whether the file was written, not which of the two was grabbed.
  const auto grabTop = [host](const QString& file) {
    QDialog* top = nullptr;
    for (QDialog* d : host->findChildren<QDialog*>()) {
      if (d->isVisible()) top = d;
    }
    const QImage image = (top ? top->grab() : host->grab()).toImage();
    // Closed only after the grab, so the next call doesn't find this dialog still open.
    if (top) top->reject();
    return image.save(file);
  };
  documents(host);
  settle();
  const bool dialogSaved = grabTop(base + QStringLiteral("_dialog.png"));
  settle();
  const QByteArray zip = zipNamedFiles({{pngSample(), QStringLiteral("scans/накладная.png")},
                                        {logSample(), QStringLiteral("logs/zenmor.log")},
                                        {QByteArray("MZ"), QStringLiteral("setup.exe")}});
  preview(host, QStringLiteral("bundle.zip"), zip);
  settle();
  const bool archiveSaved = grabTop(base + QStringLiteral("_archive.png"));
  settle();
  preview(host, QStringLiteral("zenmor.log"), logSample());
  settle();
  const bool logSaved = grabTop(base + QStringLiteral("_log.png"));
  settle();
  // Each image is attempted even when an earlier one could not be written; one failure is enough
  // for false.
  return dialogSaved && archiveSaved && logSaved;
}
