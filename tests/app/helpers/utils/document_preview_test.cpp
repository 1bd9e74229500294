/*
 * Checks how a file's name and declared media type choose a preview kind, and how the bytes of a
 * text preview become a string. Table rows feed both inputs to the classifier, where an empty
 * optional means that there is no preview. A second table and a CPU time limit hold the same
 * classifier to inputs of a megabyte. The decoding test stands apart and shares no state with the
 * others.
 */
#include "helpers/utils/document_preview.h"

#include <gtest/gtest.h>

#include "support/thread_cpu.h"

namespace {

// Either input can be enough: "Report.PDF" needs no type and "scan" needs no extension. Where both
// speak, order matters: "notes.md" sent as text/plain is markdown, so the markdown rule has to
// come before the plain text one. SVG gets no kind although its type starts with "image/", so a
// bare prefix test would break that row.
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
    // The yes/no answer must agree with the kind on every row, or a file could be offered for
    // preview with no kind to show it by.
    EXPECT_EQ(isDocumentPreviewable(QString::fromLatin1(c.name), QString::fromLatin1(c.contentType)),
              c.kind.has_value());
  }
}

// A name or media type from outside may be of any length: its kind is read from the name's end and the
// type's start, at the cost of a short one. A files list of a hundred rows read the whole of each (ten
// scans of a 256 KB type a row, 0.3 s of the interface thread in all).
TEST(DocumentPreviewKindTest, ANameOrTypeOfAnyLengthIsReadAtItsEndsOnly) {
  using K = DocumentPreviewKind;
  const QString megabyte(1 << 20, u'a');
  const struct {
    const char* what;
    QString name;
    QString contentType;
    std::optional<K> kind;
  } cases[] = {
      {"a long name's extension", megabyte + QStringLiteral(".PDF"), {}, K::pdf},
      {"a long name's blanks after the extension",
       QStringLiteral("scan.png") + QString(1 << 20, u' '),
       {},
       K::image},
      {"a long name of double extension", megabyte + QStringLiteral(".tar.gz"), {}, K::archive},
      {"an extension longer than any", QStringLiteral("a.") + megabyte, {}, std::nullopt},
      {"a type with long parameters", QStringLiteral("x"),
       QStringLiteral("application/pdf; ") + QStringLiteral("p=q; ").repeated(200'000), K::pdf},
      {"a word beyond any type's length", QStringLiteral("x"), megabyte + QStringLiteral("zip"),
       std::nullopt},
      {"a long name and a long type", megabyte, megabyte, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(documentPreviewKind(c.name, c.contentType), c.kind);
  }
  const QString longType = QStringLiteral("application/") + megabyte;
  const qint64 started = test::threadCpuMs();
  // The strings are built before the clock starts, so only the 200 classifications are measured.
  for (int i = 0; i < 200; ++i) (void)documentPreviewKind(megabyte, longType);
  EXPECT_LT(test::threadCpuMs() - started, test::kHostileBoundMs / 10) << "200 kinds of megabyte names";
}

TEST(DocumentPreviewKindTest, TextDecodingReplacesMalformedSequences) {
  // The literal is split after \xFF because a hex escape takes every hex digit that follows, and
  // "b" is one. The bad byte turns into U+FFFD, whose UTF-8 form is EF BF BD, and its neighbours
  // survive.
  EXPECT_EQ(decodeDocumentPreviewText(QByteArray("a\xFF"
                                                 "b")),
            QString::fromUtf8("a\xEF\xBF\xBD"
                              "b"));
  EXPECT_EQ(decodeDocumentPreviewText(QString::fromUtf8("акт").toUtf8()), QString::fromUtf8("акт"));
  EXPECT_EQ(decodeDocumentPreviewText({}), QString());
}

}  // namespace
