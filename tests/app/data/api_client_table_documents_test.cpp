// The operation table: documents, with the workspace token while one is held, else the user's; the upload
// and the download with the 180 s deadline of file transfers.
#include "data/api_client.h"
#include "data/models/document_models.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_service_state.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;

// The kind and the id of the entity are shared by documentOf and the rows, so Unlink names the
// same link that documentOf has made.
const QString journalEntry = test::heapText(u"stock_journal");
const QString entryId = test::heapText(u"5a0c1e2f-0000-4000-8000-00000000d001");

// A document of the row's own, linked to the journal entry.
QString documentOf(const Context& x) {
  // Adds the document directly to the fake's state, without a client call, and returns its new id.
  // A further call adds another document, so rows do not compete for one. The kind comes before
  // the id here, the reverse of the client methods below.
  return QString::fromStdString(x.state->area<test::FakeDocuments>().addDocument(
      "накладная.pdf", "%PDF-1.7", journalEntry.toStdString(), entryId.toStdString()));
}

// The rows expect the active token mode, unlike a table fixed to the user's token. Where
// documentOf is an argument, it runs before the client method is entered, so the document exists
// by the time the request is made.
const test::ApiRowGroup documentsRows(
    "DocumentsService",
    {
        {"Upload", TokenMode::active, 180,
         [](ApiClient& c, const Context&) -> Task {
           // The only row that brings its own bytes; it needs no document from documentOf.
           co_await c.uploadDocument(QString(), QByteArrayLiteral("%PDF-1.7"), entryId, journalEntry,
                                     test::heapText(u"накладная.pdf"), std::nullopt);
         }},
        {"Get", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.getDocument(QString(), documentOf(x)); }},
        {"Download", TokenMode::active, 180,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.downloadDocument(QString(), documentOf(x));
         }},
        {"ListByEntity", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Adds no document first, so the row does not depend on what the list contains.
           co_await c.listDocumentsByEntity(QString(), entryId, journalEntry);
         }},
        {"Unlink", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The entity has to be the one documentOf links to, otherwise there would be no such
           // link to remove.
           co_await c.unlinkDocument(QString(), entryId, journalEntry, documentOf(x));
         }},
        {"UpdateFilename", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The new name differs from the one documentOf gives, so this is a real change.
           co_await c.updateDocumentFilename(QString(), test::heapText(u"счёт.pdf"), documentOf(x));
         }},
        {"Delete", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.deleteDocument(QString(), documentOf(x)); }},
    });

}  // namespace
