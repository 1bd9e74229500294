#include "helpers/utils/document_preview.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentPreviewKindTest, TheFirstRuleThatHoldsChoosesTheKind) {
  using K = DocumentPreviewKind;
  const struct {
    const char* name;
    const char* contentType;
    std::optional<K> kind;
  } cases[] = {
      {"Report.PDF", "", K::pdf},
      {"scan", "application/pdf", K::pdf},
      {"photo", "image/png", K::image},
      {"photo.JPEG", "", K::image},
      {"vector", "image/svg+xml", std::nullopt},
      {"notes", "text/markdown", K::markdown},
      {"notes.md", "text/plain", K::markdown},
      {"data", "application/json", K::text},
      {"table.csv", "", K::text},
      {"server.log", "", K::text},
      {"readme", "text/plain; charset=utf-8", K::text},
      {"backup.tar.gz", "", K::archive},
      {"bundle", "application/zip", K::archive},
      {"x.7z", "", std::nullopt},
      {"setup.exe", "application/octet-stream", std::nullopt},
      {".pdf", "", K::pdf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(documentPreviewKind(QString::fromLatin1(c.name), QString::fromLatin1(c.contentType)), c.kind);
    EXPECT_EQ(isDocumentPreviewable(QString::fromLatin1(c.name), QString::fromLatin1(c.contentType)),
              c.kind.has_value());
  }
}

TEST(DocumentPreviewKindTest, TextDecodingReplacesMalformedSequences) {
  EXPECT_EQ(decodeDocumentPreviewText(QByteArray("a\xFF"
                                                 "b")),
            QString::fromUtf8("a\xEF\xBF\xBD"
                              "b"));
  EXPECT_EQ(decodeDocumentPreviewText(QString::fromUtf8("акт").toUtf8()), QString::fromUtf8("акт"));
  EXPECT_EQ(decodeDocumentPreviewText({}), QString());
}

}  // namespace
