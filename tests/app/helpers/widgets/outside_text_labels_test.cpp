// Dialogs that show texts of the service or of other users in word-wrapped labels, each given one
// unbroken megabyte: laid out whole, a label held the window for about eleven seconds and made its
// dialog as wide as the word. Each lays out a bounded start that wraps inside the window.

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <iostream>
#include <memory>

#include "core/launch_in.h"
#include "dialog_host.h"
#include "domain/entities/workspace.h"
#include "domain/entities/ws_stock.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/stock_dialogs.h"
#include "helpers/widgets/workspace_admin_edit_dialog_parts.h"
#include "helpers/widgets/ws_journal_dialogs.h"
#include "helpers/widgets/ws_member_card_dialog.h"

namespace {

// CPU time of the calling thread, so time spent waiting or taken by other processes doesn't count
// against the limit. Fractions of a millisecond are dropped: 2 s and 345,678,901 ns give 2345.
qint64 labelsCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class OutsideTextLabelsTest : public test::DialogHostTest {};

TEST_F(OutsideTextLabelsTest, AMegabyteWithoutASpaceLaysOutInBoundedTimeInsideTheWindow) {
  const QString word(1024 * 1024, u'w');
  struct Case {
    const char* name;
    // Opens the dialog (or places the label) and answers the label that shows the text.
    std::function<QLabel*()> open;
  };
  const Case cases[] = {
      {"the note and the product of a journal entry",
       [&] {
         StockJournalFull entry;
         entry.id = QStringLiteral("entry-1");
         entry.quantity = QStringLiteral("1");
         entry.note = word;
         entry.productName = word;
         showJournalViewDialog(&window, entry);
         return in<QLabel>("journalViewDialog", "journalViewNote");
       }},
      {"the parent of a new sub-stock",
       [&] {
         // The callback is there to satisfy the signature; the test never submits the dialog.
         CreateSubStockCallback create = [](const QString&, bool) -> QCoro::Task<bool> { co_return false; };
         launchIn(&window, showCreateSubStockDialog(&window, false, create, word),
                  QStringLiteral("sub-stock"));
         return in<QLabel>("createSubStockDialog", "subStockParentName");
       }},
      {"the name on a member card",
       [&] {
         WorkspaceMember member;
         member.userId = QStringLiteral("u1");
         member.name = word;
         member.email = word;
         // Answers with an empty picture, so no image decoding enters the measured time.
         MemberAvatarLoader none = [](QString, QString) -> QCoro::Task<QByteArray> {
           co_return QByteArray();
         };
         launchIn(&window, showWsMemberCardDialog(&window, member, none), QStringLiteral("member card"));
         return in<QLabel>("wsMemberCardDialog", "memberCardName");
       }},
      {"a text of the workspace administration dialog",
       [&] {
         // This case opens no dialog: the label is placed on the window itself, so the reject()
         // loop below doesn't remove it and it needs its own delete.
         QLabel* label = workspace_edit::dataText(word, true);
         label->setParent(&window);
         label->setObjectName(QStringLiteral("workspaceDataText"));
         label->setGeometry(0, 0, 600, 400);
         label->show();
         return label;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock starts before the dialog is built and stops after the grab, which forces layout
    // and painting; without the grab the costly part could fall outside the measurement.
    const qint64 started = labelsCpuMs();
    QLabel* label = c.open();
    ASSERT_NE(label, nullptr);
    (void)window.grab();
    const qint64 ms = labelsCpuMs() - started;
    std::cout << "  " << c.name << ": " << ms << " ms" << std::endl;
    EXPECT_LT(ms, 1000) << "took " << ms << " ms";
    // A label's minimum width follows its longest unbreakable piece, so this fails if the word
    // can't wrap.
    EXPECT_LE(label->minimumSizeHint().width(), window.width());
    EXPECT_LE(label->window()->width(), window.width());
    // U+200B is a zero-width space: it gives the line breaker a place to wrap without showing
    // anything.
    EXPECT_TRUE(label->text().startsWith(QString(kUnbrokenRunPiece, u'w') + QChar(0x200B)));
    // The bound is the longest kept text, one break for each full piece of it, and one character
    // more.
    EXPECT_LE(label->text().size(), kMaxLabelTextLength + kMaxLabelTextLength / kUnbrokenRunPiece + 1);
    for (AppModalDialog* open : window.findChildren<AppModalDialog*>()) open->reject();
    // In the dialog cases findChild gives null here, and deleting null does nothing.
    delete window.findChild<QLabel*>(QStringLiteral("workspaceDataText"));
    // Gives the closed dialog time to go away, so the next case starts with an empty window.
    wait(std::chrono::milliseconds(50));
  }
}

}  // namespace
