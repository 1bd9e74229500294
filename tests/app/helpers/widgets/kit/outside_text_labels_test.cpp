// Dialogs that show texts of the service or of other users in word-wrapped labels, each given one
// unbroken megabyte: laid out whole, a label held the window for about eleven seconds and made its
// dialog as wide as the word. Each lays out a bounded start that wraps inside the window.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

#include "core/launch_in.h"
#include "domain/entities/workspace.h"
#include "domain/entities/ws_stock.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "helpers/widgets/reports/ws_report_tables.h"
#include "helpers/widgets/stocks/stock_dialogs.h"
#include "helpers/widgets/stocks/ws_journal_dialogs.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog_parts.h"
#include "helpers/widgets/workspaces/ws_member_card_dialog.h"
#include "support/dialog_host.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "support/whole_text_steps.h"

namespace {

class OutsideTextLabelsTest : public test::DialogHostTest {};

TEST_F(OutsideTextLabelsTest, AMegabyteWithoutASpaceLaysOutInBoundedTimeInsideTheWindow) {
  const QString word(1024 * 1024, u'w');
  const QString shortWord(40, u'w');
  struct Case {
    const char* name;
    // Opens the dialog (or places the label) with the text and answers the label that shows it.
    std::function<QLabel*(const QString& text)> open;
  };
  const Case cases[] = {
      {"the note and the product of a journal entry",
       [&](const QString& word) {
         StockJournalFull entry;
         entry.id = QStringLiteral("entry-1");
         entry.quantity = QStringLiteral("1");
         entry.note = word;
         entry.productName = word;
         showJournalViewDialog(&window, entry);
         return in<QLabel>("journalViewDialog", "journalViewNote");
       }},
      {"the parent of a new sub-stock",
       [&](const QString& word) {
         CreateSubStockCallback create = [](const QString&, bool) -> QCoro::Task<bool> { co_return false; };
         launchIn(&window, showCreateSubStockDialog(&window, false, create, word),
                  QStringLiteral("sub-stock"));
         return in<QLabel>("createSubStockDialog", "subStockParentName");
       }},
      {"the name on a member card",
       [&](const QString& word) {
         WorkspaceMember member;
         member.userId = QStringLiteral("u1");
         member.name = word;
         member.email = word;
         MemberAvatarLoader none = [](QString, QString) -> QCoro::Task<QByteArray> {
           co_return QByteArray();
         };
         launchIn(&window, showWsMemberCardDialog(&window, member, none), QStringLiteral("member card"));
         return in<QLabel>("wsMemberCardDialog", "memberCardName");
       }},
      {"a text of the workspace administration dialog",
       [&](const QString& word) {
         QLabel* label = workspace_edit::dataText(word, true);
         label->setParent(&window);
         label->setObjectName(QStringLiteral("workspaceDataText"));
         label->setGeometry(0, 0, 600, 400);
         label->show();
         return label;
       }},
  };
  // The same dialog with a short text first: what the megabyte may add to it is bounded, whatever the
  // dialog itself costs on a busy machine under the sanitizers. Laid out whole, one such label cost about
  // eleven seconds in an optimised build and far more under the sanitizers; the bounded start of a
  // selectable label costs up to about a second and a half here on a machine shared by several builds.
  constexpr qint64 kMaxExtraMs = 5000;
  const auto close = [&] {
    for (AppModalDialog* open : window.findChildren<AppModalDialog*>()) open->reject();
    delete window.findChild<QLabel*>(QStringLiteral("workspaceDataText"));
    wait(std::chrono::milliseconds(50));
  };
  const auto timedOpen = [&](const Case& c, const QString& text, QLabel** label) {
    const qint64 started = test::threadCpuMs();
    *label = c.open(text);
    (void)window.grab();
    return test::threadCpuMs() - started;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLabel* label = nullptr;
    const qint64 shortMs = timedOpen(c, shortWord, &label);
    ASSERT_NE(label, nullptr);
    close();
    const qint64 ms = timedOpen(c, word, &label);
    ASSERT_NE(label, nullptr);
    std::cout << "  " << c.name << ": " << ms << " ms (short text: " << shortMs << " ms)" << std::endl;
    EXPECT_LT(ms - shortMs, kMaxExtraMs) << "took " << ms << " ms against " << shortMs << " ms";
    EXPECT_LE(label->minimumSizeHint().width(), window.width());
    EXPECT_LE(label->window()->width(), window.width());
    EXPECT_TRUE(label->text().startsWith(QString(kUnbrokenRunPiece, u'w') + QChar(0x200B)));
    EXPECT_LE(label->text().size(), kMaxLabelTextLength + kMaxLabelTextLength / kUnbrokenRunPiece + 1);
    close();
  }
}

// Texts of their own held to a label's bound: a journal entry's note and the text of a report the client
// does not know. Past the bound the rest was reachable nowhere; the label's copy is the whole text, and
// an action under it opens the whole text, read to its end and copied whole.
TEST_F(OutsideTextLabelsTest, ATextOfItsOwnBeyondTheBoundIsReadAndCopiedWhole) {
  QString text;
  for (int i = 1; i <= 3001; ++i) text += QStringLiteral("line %1 of the pasted log\n").arg(i);
  text.chop(1);
  std::unique_ptr<QWidget> report;
  struct Case {
    const char* name;
    std::function<QLabel*()> open;  // the label that shows the text
  };
  const Case cases[] = {
      {"the note of a journal entry",
       [&] {
         StockJournalFull entry;
         entry.id = QStringLiteral("entry-1");
         entry.quantity = QStringLiteral("1");
         entry.note = text;
         showJournalViewDialog(&window, entry);
         return in<QLabel>("journalViewDialog", "journalViewNote");
       }},
      {"the text of a report of an unknown kind",
       [&] {
         report = std::move(buildReportTable(UnknownReport{text}, SupplyReportMode::fulfillment).table);
         report->setParent(&window);
         report->setGeometry(0, 0, 800, 600);
         report->show();
         return report->findChild<QLabel*>(QStringLiteral("reportUnknownText"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLabel* label = c.open();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text().contains(QStringLiteral("line 3001 "))) << "the label holds a bounded start";
    EXPECT_TRUE(test::copiedFromLabel(label) == text) << "the label's copy";
    OutsideTextView* view = test::openWholeText(&window, label->parentWidget());
    ASSERT_NE(view, nullptr) << "no way to the rest";
    EXPECT_EQ(view->shownText(), text);
    view->selectAll();
    view->copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == text) << "the whole view's copy";
    for (AppModalDialog* open : window.findChildren<AppModalDialog*>()) open->reject();
    report.reset();
    wait(std::chrono::milliseconds(50));
  }
}

}  // namespace
