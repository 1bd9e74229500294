// The document and converter repositories against the fake service over TLS, through the one authorised
// client as the application wires it.
#include <gtest/gtest.h>

#include "api/pb/documents.pb.h"
#include "api/pb/talvex.pb.h"
#include "data/api_client.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/documents_repository_impl.h"
#include "data/repositories/talvex_repository_impl.h"
#include "data/ws_token_manager.h"
#include "domain/usecases/documents_use_cases.h"
#include "domain/usecases/talvex_use_cases.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_session_test.h"
#include "fake_backend/fake_talvex.h"
#include "support/run_task.h"
#include "support/task_failure.h"

namespace {

// The type and identifier of the entity the tests link documents to. Both are plain strings, and
// the document calls take the identifier first and the type second, so a swap would compile
// unnoticed.
const QString journal = QStringLiteral("stock_journal");
const QString entryId = QStringLiteral("5a0c1e2f-0000-4000-8000-00000000d001");

// Starts with an account and a workspace known to the service but with no one signed in, so a test
// chooses which tokens exist: none, the user's alone, or the workspace's as well.
class DocumentsRepositoriesTest : public test::FakeSessionTest {
 protected:
  QString supportLog(const QString& awaited) { return test::supportLogText(supportDir.path(), awaited); }
  // What an upload of `bytes` bytes fails with: (http, client key); (0, "") when it goes out.
  std::pair<int, QString> uploadFailure(qsizetype bytes) {
    // Only ApiException is turned into a result; another exception leaves the helper and fails the
    // test. An error without a client key gives an empty text, so the code is what tells it from
    // success.
    try {
      test::runTask(documents.upload(QByteArray(bytes, 'x'), entryId, journal, QStringLiteral("big.bin"),
                                     std::nullopt));
    } catch (const ApiException& e) {
      return {e.http, e.clientKey.value_or(QString())};
    }
    return {0, QString()};
  }

  DocumentsUseCases documents{std::make_shared<DocumentsRepositoryImpl>(session.authorizedClient)};
  TalvexUseCases talvex{std::make_shared<TalvexRepositoryImpl>(session.authorizedClient)};
  std::string userId = backend.state().addAccount(
      {.email = "anna@example.com", .password = "Secret-1", .name = "Анна Иванова", .acl = 8});
  // Needs `userId` as a member, so it has to be declared after it.
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
};

TEST_F(DocumentsRepositoriesTest, WithoutASignedInUserNothingIsSent) {
  EXPECT_EQ(test::failureOf(documents.getDocument(QStringLiteral("d1"))), "Необходима авторизация");
  EXPECT_EQ(test::failureOf(
                documents.upload("%PDF", std::nullopt, std::nullopt, QStringLiteral("a.pdf"), std::nullopt)),
            "Необходима авторизация");
  EXPECT_EQ(test::failureOf(talvex.listConversions()), "Необходима авторизация");
  EXPECT_EQ(test::failureOf(talvex.convert("[]", QStringLiteral("a.json"))), "Необходима авторизация");
  // Covers all four calls above, the upload and the conversion included: none of their contents
  // left the client.
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(DocumentsRepositoriesTest, AnUploadedDocumentComesBackUnchangedAndOnlyTheSingleDocumentCarriesLinks) {
  const test::FakeTokenPair user = session.signIn(userId);
  // From here on both tokens exist, and the checks can tell which one a document call carries.
  const test::FakeTokenPair ws = session.connectWorkspace(userId, workspaceId);
  // The contents are 9 bytes of header, one zero byte and 14 bytes of tail, 24 in all. The zero
  // byte and the bytes that are not UTF-8 would be cut or altered if the contents were handled as
  // text anywhere on the way. The explicit length 14 counts the two escapes as one byte each.
  QByteArray bytes("%PDF-1.7\n");
  bytes.append('\0').append("\xff\xfe binary tail", 14);

  const Document uploaded = test::runTask(
      documents.upload(bytes, entryId, journal, QStringLiteral("накладная.pdf"), QStringLiteral("Поставка")));
  const auto upload = backend.lastCall("/zenmor.DocumentsService/Upload");
  // With a workspace connected, the document calls carry its token and not the user's.
  EXPECT_EQ(upload->bearerToken(), ws.accessToken);
  EXPECT_TRUE(upload->hasDeadlineOf(180));
  EXPECT_EQ(upload->requestAs<zenmor::UploadDocumentRequest>().note(), "Поставка");
  EXPECT_EQ(uploaded.filename, QStringLiteral("накладная.pdf"));
  EXPECT_EQ(uploaded.size, bytes.size());
  EXPECT_EQ(uploaded.workspaceId, QString::fromStdString(workspaceId));
  EXPECT_EQ(uploaded.note, QStringLiteral("Поставка"));
  ASSERT_EQ(uploaded.links.size(), 1);
  EXPECT_EQ(uploaded.links[0].entityType, journal);
  EXPECT_EQ(uploaded.links[0].entityId, entryId);

  // The download gives the same bytes, over the file-transfer deadline.
  EXPECT_EQ(test::runTask(documents.download(uploaded.id)).data, bytes);
  EXPECT_TRUE(backend.lastCall("/zenmor.DocumentsService/Download")->hasDeadlineOf(180));

  // The entity's list carries no links; the single document and a rename do.
  const QList<Document> listed = test::runTask(documents.listByEntity(entryId, journal));
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].id, uploaded.id);
  EXPECT_TRUE(listed[0].links.isEmpty());
  EXPECT_EQ(test::runTask(documents.getDocument(uploaded.id)).links.size(), 1);
  // The new name comes first and the identifier second.
  const Document renamed = test::runTask(documents.updateFilename(QStringLiteral("счёт.pdf"), uploaded.id));
  EXPECT_EQ(renamed.filename, QStringLiteral("счёт.pdf"));
  EXPECT_EQ(renamed.links.size(), 1);

  // Unlinked, the document leaves the entity's list but stays; deleted, it is gone.
  test::runTask(documents.unlink(entryId, journal, uploaded.id));
  // Unlinking takes away the connection only, so the document can still be read by its identifier,
  // now with no links.
  EXPECT_TRUE(test::runTask(documents.listByEntity(entryId, journal)).isEmpty());
  EXPECT_TRUE(test::runTask(documents.getDocument(uploaded.id)).links.isEmpty());
  EXPECT_FALSE(test::runTask(documents.deleteDocument(uploaded.id)).isEmpty());
  EXPECT_NE(test::failureOf(documents.getDocument(uploaded.id)).find("404"), std::string::npos);

  // Without a workspace the user's token goes.
  session.wsTokens->clear();
  test::runTask(documents.listByEntity(entryId, journal));
  // The document is already deleted, so the answer does not matter here; the test looks only at
  // the token the request carried.
  EXPECT_EQ(backend.lastCall("/zenmor.DocumentsService/ListByEntity")->bearerToken(), user.accessToken);

  // The support log shows the contents by their size only, both ways.
  const QString log = supportLog(QStringLiteral("DocumentsService.Download"));
  // For the 24 bytes above the log has to contain "<bytes: 24>".
  EXPECT_TRUE(log.contains(QStringLiteral("<bytes: %1>").arg(bytes.size()))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("binary tail")));
  // Protobuf's JSON form writes a bytes field as Base64, so contents that slipped through could
  // appear that way and the plain-text check above would miss them.
  EXPECT_FALSE(log.contains(QString::fromLatin1(bytes.toBase64())));
}

TEST_F(DocumentsRepositoriesTest, AnUploadWithoutEntityOrNoteSendsEmptyTexts) {
  session.signIn(userId);
  const Document uploaded = test::runTask(
      documents.upload("scan", std::nullopt, std::nullopt, QStringLiteral("скан.png"), std::nullopt));
  const auto& request =
      backend.lastCall("/zenmor.DocumentsService/Upload")->requestAs<zenmor::UploadDocumentRequest>();
  // Protobuf strings have no null, so the missing values go out as empty texts.
  EXPECT_EQ(request.entity_type(), "");
  EXPECT_EQ(request.entity_id(), "");
  EXPECT_EQ(request.note(), "");
  EXPECT_TRUE(uploaded.links.isEmpty());
  // On the way back the empty note becomes a missing value again, not an empty text.
  EXPECT_FALSE(uploaded.note);
}

TEST_F(DocumentsRepositoriesTest, AnUploadOverTheLimitFailsBeforeTheTokenIsLookedAt) {
  // Signed out: the size is refused first, with the payload-too-large failure.
  EXPECT_EQ(uploadFailure(kDocumentUploadLimit + 1),
            std::make_pair(413, QStringLiteral("common.payload_too_large")));
  EXPECT_EQ(backend.callCount(), 0);

  session.signIn(userId);
  // The same refusal with a valid token shows that the size check does not depend on the sign-in.
  EXPECT_EQ(uploadFailure(kDocumentUploadLimit + 1),
            std::make_pair(413, QStringLiteral("common.payload_too_large")));
  EXPECT_EQ(backend.callCount(), 0);
  // Exactly the limit goes out, and comes back whole.
  EXPECT_EQ(uploadFailure(kDocumentUploadLimit), std::make_pair(0, QString()));
  EXPECT_EQ(backend.callCount("/zenmor.DocumentsService/Upload"), 1);
  const QList<Document> listed = test::runTask(documents.listByEntity(entryId, journal));
  ASSERT_EQ(listed.size(), 1);
  // Compares every byte, so the receiving side must also accept a reply that carries a document of
  // the full size.
  EXPECT_EQ(test::runTask(documents.download(listed[0].id)).data, QByteArray(kDocumentUploadLimit, 'x'));
}

TEST_F(DocumentsRepositoriesTest, TheConverterKeepsAHistoryOfItsFirstTwentyNewestFirst) {
  const test::FakeTokenPair user = session.signIn(userId);
  // The workspace is connected on purpose: the converter must still use the user's token, unlike
  // the document calls.
  session.connectWorkspace(userId, workspaceId);
  const QByteArray source("[{\"sku\":\"A-1\",\"qty\":3}]");

  const TalvexConvertResult result = test::runTask(talvex.convert(source, QStringLiteral("orders.json")));
  // The result keeps the name of the source and changes only the extension.
  EXPECT_EQ(result.resultFilename, QStringLiteral("orders.xlsx"));
  EXPECT_TRUE(result.data.startsWith(QByteArray("PK\x03\x04", 4))) << "a workbook, a ZIP archive";
  const auto convert = backend.lastCall("/zenmor.TalvexService/Convert");
  EXPECT_EQ(convert->bearerToken(), user.accessToken);
  EXPECT_TRUE(convert->hasDeadlineOf(20));

  // 24 conversions in all: the history asks for page 1 of 20 by creation time, newest first.
  for (int i = 0; i < 23; ++i) test::runTask(talvex.convert("[]", QStringLiteral("batch-%1.json").arg(i)));
  const PaginatedTalvexConversions history = test::runTask(talvex.listConversions());
  const auto& request = backend.lastCall("/zenmor.TalvexService/ListConversions")
                            ->requestAs<zenmor::ListTalvexConversionsRequest>();
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.limit(), 20);
  EXPECT_EQ(request.sort_by(), "created_at");
  EXPECT_EQ(request.sort_order(), "desc");
  // No user filter is sent; the field stays empty.
  EXPECT_EQ(request.user_id(), "");
  // The total counts all conversions, while the page holds at most 20 of them.
  EXPECT_EQ(history.total, 24);
  ASSERT_EQ(history.items.size(), 20);
  EXPECT_EQ(history.items.first().sourceFilename, QStringLiteral("batch-22.json"));
  // The history holds orders.json and then batch-0 to batch-22, 24 in all. Newest first, the 20
  // rows run from batch-22 down to batch-3, which leaves out batch-2, batch-1, batch-0 and
  // orders.json.
  EXPECT_EQ(history.items.last().sourceFilename, QStringLiteral("batch-3.json"));
  // The text dates are read.
  ASSERT_TRUE(history.items.first().createdAt);
  EXPECT_TRUE(history.items.first().createdAt->isAfter(*history.items.last().createdAt));

  // Rename, both files, delete.
  const QString id = history.items.last().id;
  EXPECT_EQ(test::runTask(talvex.updateConversionName(id, QStringLiteral("Партия 3"))).name,
            QStringLiteral("Партия 3"));
  const TalvexFileData json = test::runTask(talvex.downloadSource(id));
  EXPECT_EQ(json.data, QByteArray("[]"));
  // The rename changed the conversion's own name; the source and result files keep theirs.
  EXPECT_EQ(json.filename, QStringLiteral("batch-3.json"));
  const TalvexFileData sheet = test::runTask(talvex.downloadResult(id));
  EXPECT_EQ(sheet.filename, QStringLiteral("batch-3.xlsx"));
  EXPECT_TRUE(sheet.data.startsWith("PK"));
  EXPECT_TRUE(backend.lastCall("/zenmor.TalvexService/DownloadResult")->hasDeadlineOf(20));
  EXPECT_FALSE(test::runTask(talvex.deleteConversion(id)).isEmpty());
  // One of the 24 was deleted.
  EXPECT_EQ(test::runTask(talvex.listConversions()).total, 23);

  // The spreadsheet is logged by its size.
  const QString log = supportLog(QStringLiteral("TalvexService.DeleteConversion"));
  EXPECT_TRUE(log.contains(QStringLiteral("<bytes: %1>").arg(result.data.size()))) << log.toStdString();
  // "A-1" is a value from the source of the first conversion, so its absence shows that the
  // uploaded JSON is not in the log either.
  EXPECT_FALSE(log.contains(QStringLiteral("A-1")));
}

}  // namespace
