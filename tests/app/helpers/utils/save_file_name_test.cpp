#include "helpers/utils/files/save_bytes.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_save_dialogs.h"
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plainSaveFileName(c.input, QStringLiteral("fallback.bin")), c.expected);
  }
}

TEST(SaveFileNameTest, TheSaveDialogIsOfferedThePlainName) {
  auto dialogs = std::make_shared<test::FakeSaveDialogs>();
  FileDialogs::setSharedForTesting(dialogs);
  EXPECT_FALSE(test::runTask(saveBytesWithDialog(nullptr, QStringLiteral("invoice\u202Efdp.exe"), "x")));
  FileDialogs::setSharedForTesting(nullptr);
  ASSERT_EQ(dialogs->requests.size(), 1);
  EXPECT_EQ(dialogs->requests[0].proposedName, QStringLiteral("invoicefdp.exe"));
}

}  // namespace
