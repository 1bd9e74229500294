/*
 * Checks how a file name supplied by someone else becomes the one proposed for saving. Two tables
 * feed plainSaveFileName directly, one for characters and paths and one for length, with a
 * fallback name for inputs of which nothing remains. The last test goes through
 * saveBytesWithDialog and a fake dialog, to show that the cleaned name is the one the user is
 * offered.
 */
#include "helpers/utils/files/save_bytes.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/file_dialogs_double.h"
#include "support/run_task.h"

namespace {

// Names from the service or another user reach the save dialog as proposals: nothing in them may hide
// the file, leave the folder, or make the name read other than it is.
TEST(SaveFileNameTest, ProposalsFromOthersArePlain) {
  struct Case {
    const char* name;
    QString input;
    QString expected;
  } cases[] = {
      {"ordinary name", QStringLiteral("Остатки 2026.pdf"), QStringLiteral("Остатки 2026.pdf")},
      {"right-to-left override", QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("invoicefdp.exe")},
      {"isolates and marks", QStringLiteral("\u2067a\u2069\u200Eb\u200F\u061C.txt"),
       QStringLiteral("ab.txt")},
      {"control characters", QStringLiteral("a\u0007b\tc\u001B[31m\u007F.txt"),
       QStringLiteral("abc[31m.txt")},
      {"nul inside", QStringLiteral("re") + QChar(0) + QStringLiteral("port.csv"),
       QStringLiteral("report.csv")},
      {"leading dot", QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
      {"leading dots after a hidden mark", QStringLiteral("\u202E..profile"), QStringLiteral("profile")},
      {"inner dots stay", QStringLiteral("a..b.tar.gz"), QStringLiteral("a..b.tar.gz")},
      {"path", QStringLiteral("../../etc/.passwd"), QStringLiteral("passwd")},
      {"windows path", QStringLiteral("C:\\Users\\x\\doc.txt"), QStringLiteral("doc.txt")},
      {"dot dot", QStringLiteral(".."), QStringLiteral("fallback.bin")},
      {"only hidden characters", QStringLiteral("\u202E\u0001 "), QStringLiteral("fallback.bin")},
      {"empty", QString(), QStringLiteral("fallback.bin")},
      {"zero-width space, joiners and word joiner", QStringLiteral("in\u200Bvo\u200Cic\u200De\u2060.pdf"),
       QStringLiteral("invoice.pdf")},
      {"byte-order mark and soft hyphen", QStringLiteral("\uFEFFact\u00AD.pdf"), QStringLiteral("act.pdf")},
      {"line and paragraph separators", QStringLiteral("a\u2028b\u2029c.txt"), QStringLiteral("abc.txt")},
      {"tag characters",
       QStringLiteral("flag") + QString::fromUcs4(U"\U000E0041\U000E007F") + QStringLiteral(".png"),
       QStringLiteral("flag.png")},
      {"leading dot behind zero-width characters", QStringLiteral("\u200B\uFEFF.hidden"),
       QStringLiteral("hidden")},
      {"lone surrogate", QChar(0xD800) + QStringLiteral("x.txt"), QStringLiteral("x.txt")},
      {"letters outside the basic plane stay", QString::fromUcs4(U"\U0001F4C4 scan.pdf"),
       QString::fromUcs4(U"\U0001F4C4 scan.pdf")},
  };
  // The fallback is expected exactly as passed when cleaning leaves nothing, as with "..", or when
  // the input is empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plainSaveFileName(c.input, QStringLiteral("fallback.bin")), c.expected);
  }
}

// A name of a megabyte from another user is cut to what a file system takes for one name, at a character
// boundary and with its extension kept, before it reaches the save dialog's text field or an archive.
TEST(SaveFileNameTest, LongNamesAreCutToOneFileNameKeepingTheExtension) {
  // Length is measured in UTF-8 bytes, not in QString units: 300 two-byte letters are already 600
  // bytes before the extension. An extension longer than the whole limit cannot be kept, so that
  // name is cut at its end like any other text.
  const auto utf8 = [](const QString& s) { return s.toUtf8().size(); };
  struct Case {
    const char* name;
    QString input;
    QString expectedStart;
    QString expectedEnd;
  } cases[] = {
      {"a megabyte of letters", QString(1 << 20, u'a') + QStringLiteral(".pdf"), QStringLiteral("aaaa"),
       QStringLiteral("a.pdf")},
      {"two-byte letters", QString(300, QChar(0x0416)) + QStringLiteral(".xlsx"), QString(QChar(0x0416)),
       QChar(0x0416) + QStringLiteral(".xlsx")},
      {"four-byte characters",
       QString::fromUcs4(std::u32string(100, U'\U0001F4C4').c_str()) + QStringLiteral(".txt"),
       QString::fromUcs4(U"\U0001F4C4"), QString::fromUcs4(U"\U0001F4C4") + QStringLiteral(".txt")},
      {"an extension too long to be one", QStringLiteral("a.") + QString(400, u'x'), QStringLiteral("a.xxx"),
       QStringLiteral("xxx")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString plain = plainSaveFileName(c.input, QStringLiteral("fallback.bin"));
    EXPECT_LE(utf8(plain), kMaxFileNameBytes);
    // A UTF-8 character takes at most four bytes, so stopping at a character boundary wastes three
    // at most.
    EXPECT_GT(utf8(plain), kMaxFileNameBytes - 4) << "cut no shorter than it needs";
    EXPECT_TRUE(plain.startsWith(c.expectedStart));
    EXPECT_TRUE(plain.endsWith(c.expectedEnd)) << plain.right(12).toStdString();
    // Half of a surrogate pair has no UTF-8 form and would come back as a replacement character,
    // so the round trip would differ.
    EXPECT_EQ(QString::fromUtf8(plain.toUtf8()), plain) << "no character cut in half";
  }
  // 251 letters and ".pdf" make 255 bytes, a length that must pass unchanged.
  const QString fits = QString(251, u'b') + QStringLiteral(".pdf");
  EXPECT_EQ(plainSaveFileName(fits, QString()), fits);
}

TEST(SaveFileNameTest, TheSaveDialogIsOfferedThePlainName) {
  auto dialogs = std::make_shared<test::FileDialogsDouble>();
  FileDialogs::setSharedForTesting(dialogs);
  EXPECT_FALSE(test::runTask(saveBytesWithDialog(nullptr, QStringLiteral("invoice\u202Efdp.exe"), "x")));
  // The double is removed before the assertion below, which would leave the test on failure and
  // keep the double installed for later tests. The local pointer still gives access to the
  // recorded requests.
  FileDialogs::setSharedForTesting(nullptr);
  ASSERT_EQ(dialogs->saveRequests.size(), 1);
  EXPECT_EQ(dialogs->saveRequests[0].proposedName, QStringLiteral("invoicefdp.exe"));
}

}  // namespace
