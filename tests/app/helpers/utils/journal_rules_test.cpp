/*
 * Checks the journal rules as plain functions first, then two small views that show their results.
 * Tables of cases feed entries built by entry() into the status, sign, quantity and
 * counted-quantity functions, and a loop compares the results under a trace that names the row.
 * The stock rules rest on one convention: an inventory entry adds to its Dt stock and takes from
 * its Kt stock. The view tests run in a fixture because label texts come from the translator and
 * so need a fixed language.
 */
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/journal_entry_status.h"
#include "helpers/utils/journal_stock_quantity.h"
#include "helpers/widgets/stocks/journal_documents_cell.h"
#include "support/preferences_fixture.h"
#include "support/ui_test_support.h"

namespace {

using Opt = std::optional<QString>;

// The arguments are positional: dt, the receiving stock, comes before kt, the giving one, and {}
// leaves either absent. A createdMs of 0 leaves createdAt untouched, so pass real times wherever
// the order of entries matters.
StockJournal entry(QString id, QString quantity, Opt dt, Opt kt, bool isActive, bool isInventory,
                   qint64 createdMs = 0, bool isCancelled = false) {
  StockJournal e;
  e.id = std::move(id);
  e.quantity = std::move(quantity);
  e.stockDtId = std::move(dt);
  e.stockKtId = std::move(kt);
  e.isActive = isActive;
  e.isInventory = isInventory;
  e.isCancelled = isCancelled;
  if (createdMs) e.createdAt = MicroDateTime::fromMillisecondsSinceEpoch(createdMs);
  return e;
}

// The rules are tried in the order cancelled, storno, inventory, active. An inventory with storno
// id s1 yields storno, but with an empty id it falls through to inventory, so an empty string
// counts as no storno. A further storno is possible exactly in the rows that end as inventory or
// active.
TEST(JournalRules, StatusKindFirstRuleThatHoldsDecides) {
  struct Case {
    bool cancelled;
    bool inventory;
    Opt stornoId;
    QString key;
    bool canStorno;
  } cases[] = {
      {true, true, QString("s1"), "cancelled", false}, {false, true, QString("s1"), "storno", false},
      {false, true, QString(""), "inventory", true},   {false, false, std::nullopt, "active", true},
      {true, false, std::nullopt, "cancelled", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    EXPECT_EQ(journalEntryStatusKey(c.cancelled, c.inventory, c.stornoId), c.key);
    EXPECT_EQ(journalEntryCanStorno(c.cancelled, c.inventory, c.stornoId), c.canStorno);
  }
}

// The sign and the displayed quantity are decided separately and can differ. With Dt A, Kt B and
// no viewed stock the sign is +, since Dt settles it, while the quantity shows -1, since Kt
// settles that. A non-inventory entry shows its number unsigned even when the viewed stock is its
// Dt.
TEST(JournalRules, SignAndQuantityOfEntries) {
  struct Case {
    const char* name;
    StockJournal e;
    // A non-empty counted quantity replaces the entry's own and carries no sign: 10.000 shows as
    // 10. An empty one counts as absent, so the last row falls back to the entry's 4 and shows +4.
    Opt counted;
    // An inventory between A and B viewed from S shows a plain 4, because neither of its stocks is
    // the viewed one.
    Opt viewed;
    // For an inventory without stocks the isActive flag decides: + when active, - when not.
    QString sign;
    QString quantity;
  } cases[] = {
      {"non-inventory ignores the stocks",
       entry("1", "5.0", QString("S"), std::nullopt, false, false),
       {},
       QString("S"),
       "-",
       "5"},
      {"inventory without stocks", entry("2", "3", std::nullopt, std::nullopt, true, true), {}, {}, "+", "3"},
      {"inventory without stocks, inactive",
       entry("3", "3", std::nullopt, std::nullopt, false, true),
       {},
       QString("S"),
       "-",
       "3"},
      {"inventory out of a stock, none viewed",
       entry("4", "2.50", std::nullopt, QString("S"), true, true),
       {},
       {},
       "-",
       "-2.5"},
      {"inventory into a stock, none viewed",
       entry("5", "2", QString("S"), std::nullopt, false, true),
       {},
       {},
       "+",
       "+2"},
      {"both stocks, none viewed",
       entry("6", "1", QString("A"), QString("B"), false, true),
       {},
       {},
       "+",
       "-1"},
      {"both stocks equal the viewed one",
       entry("7", "1", QString("S"), QString("S"), false, true),
       {},
       QString("S"),
       "+",
       "-1"},
      {"viewed stock elsewhere",
       entry("8", "4", QString("A"), QString("B"), true, true),
       {},
       QString("S"),
       "+",
       "4"},
      {"counted quantity wins", entry("9", "4", QString("S"), std::nullopt, true, true), QString("10.000"),
       QString("S"), "+", "10"},
      {"empty counted quantity", entry("10", "4", QString("S"), std::nullopt, true, true), QString(""),
       QString("S"), "+", "+4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(journalMovementSign(c.e, c.viewed), c.sign);
    EXPECT_EQ(journalQuantityDisplay(c.e, c.counted, c.viewed), c.quantity);
  }

  // The full variants take no viewed stock. Kt is set here, so the result is - and -7 although
  // isActive is true.
  StockJournalFull full;
  full.quantity = "7";
  full.isInventory = true;
  full.stockKtId = "S";
  full.isActive = true;
  EXPECT_EQ(journalMovementSignFull(full), "-");
  EXPECT_EQ(journalQuantityDisplayFull(full), "-7");
}

// Text that parses comes back trimmed and in its shortest form, so 2.50 becomes 2.5 and -0.0 loses
// its sign. Text that doesn't parse, such as 1,5 with a comma, is returned unchanged rather than
// dropped, and so is 1e400, which is beyond the range of a double. Very small values keep an
// exponent: 0.0000001 becomes 1e-7.
TEST(JournalRules, NumbersAreParsedAndFormatted) {
  struct Case {
    Opt in;
    Opt out;
  } cases[] = {
      {std::nullopt, std::nullopt},         {QString("5.0"), QString("5")},
      {QString(" 5.0 "), QString("5")},     {QString("1e3"), QString("1000")},
      {QString("-0.0"), QString("0")},      {QString("10.000"), QString("10")},
      {QString("2.50"), QString("2.5")},    {QString("1,5"), QString("1,5")},
      {QString("abc"), QString("abc")},     {QString(""), QString("")},
      {QString("0.1"), QString("0.1")},     {QString("0.0000001"), QString("1e-7")},
      {QString("1e400"), QString("1e400")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.value_or("<absent>").toStdString());
    EXPECT_EQ(formatJournalQuantity(c.in), c.out);
  }
  // Parsing accepts surrounding blanks and exponents, but blank text and a decimal comma give no
  // value.
  EXPECT_EQ(parseJournalQuantity(QString(" -1.5e2 ")), -150.0);
  EXPECT_EQ(parseJournalQuantity(QString("1,5")), std::nullopt);
  EXPECT_EQ(parseJournalQuantity(QString("   ")), std::nullopt);
  EXPECT_EQ(parseJournalQuantity(std::nullopt), std::nullopt);
}

// The walk starts at the current balance with the newest entry and undoes each movement to reach
// the balance before it. With balance 10 and a receipt of 2 newer than the inventory, the
// inventory gets 10 - 2 = 8. An inventory that is itself the newest entry gets the balance as it
// stands.
TEST(JournalRules, CountedQuantitiesWalkBackFromTheBalance) {
  const QString s = "S";
  struct Case {
    const char* name;
    Opt balance;
    QList<StockJournal> entries;
    // Keyed by entry id. Cancelled inventories and those of other stocks get no key, and a balance
    // that is absent or unparsable gives an empty map. The decimal row needs exact arithmetic: 0.3
    // - 0.1 - 0.1 in doubles falls just short of 0.1. With equal times the input order must
    // survive sorting: r1 comes first, so inv gets 10 - 1 = 9, not 10.
    QHash<QString, QString> expected;
  } cases[] = {
      {"inventory right after the balance",
       QString("10"),
       {entry("inv", "3", s, {}, true, true, 2000), entry("rec", "4", s, {}, true, false, 1000)},
       {{"inv", "10"}}},
      {"a newer receipt",
       QString("10"),
       {entry("rec2", "2", s, {}, true, false, 3000), entry("inv", "3", s, {}, true, true, 2000),
        entry("rec", "4", s, {}, true, false, 1000)},
       {{"inv", "8"}}},
      {"unsorted input is sorted newest first",
       QString("10"),
       {entry("inv", "3", s, {}, true, true, 2000), entry("rec2", "2", s, {}, true, false, 3000)},
       {{"inv", "8"}}},
      {"a cancelled inventory counts but gets nothing",
       QString("10"),
       {entry("inv2", "1", s, {}, true, true, 3000), entry("inv", "3", s, {}, true, true, 2000, true)},
       {{"inv2", "10"}}},
      {"an inventory out of the stock",
       QString("5"),
       {entry("inv", "2", {}, s, false, true, 2000)},
       {{"inv", "5"}}},
      {"an inventory elsewhere changes nothing",
       QString("5"),
       {entry("inv", "2", QString("T"), {}, true, true, 2000)},
       {}},
      {"exact decimals",
       QString("0.3"),
       {entry("r1", "0.1", s, {}, true, false, 4000), entry("r2", "0.1", s, {}, true, false, 3000),
        entry("inv", "0.05", s, {}, true, true, 2000)},
       {{"inv", "0.1"}}},
      {"equal times keep the service's order",
       QString("10"),
       {entry("r1", "1", s, {}, true, false, 2000), entry("inv", "3", s, {}, true, true, 2000)},
       {{"inv", "9"}}},
      {"absent balance", std::nullopt, {entry("inv", "3", s, {}, true, true, 2000)}, {}},
      {"unparsable balance", QString("x"), {entry("inv", "3", s, {}, true, true, 2000)}, {}},
      {"no entries", QString("10"), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(buildInventoryCountedQuantities(c.balance, c.entries, s), c.expected);
  }
}

// The prefs member is built before SetUp runs, so English is already in force when the appearance
// is reset.
class JournalViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
  test::PreferencesFixture prefs{{.language = Language::english()}};
};

// A key outside the four known ones takes the text and colour of active.
TEST_F(JournalViewsTest, StatusLabelTextsAndColours) {
  struct Case {
    QString key;
    QString textKey;
    QColor color;
  } cases[] = {
      {"cancelled", "admin_journal_status_cancelled", QColor(0xF4, 0x43, 0x36)},
      {"storno", "admin_journal_status_storno", QColor(0xFF, 0x98, 0x00)},
      {"inventory", "admin_journal_status_inventory", QColor(0x8B, 0xC3, 0x4A)},
      {"active", "admin_journal_status_active", QColor(0x4C, 0xAF, 0x50)},
      {"something else", "admin_journal_status_active", QColor(0x4C, 0xAF, 0x50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    EXPECT_EQ(JournalEntryStatusLabel::text(c.key), tr_(c.textKey));
    EXPECT_NE(JournalEntryStatusLabel::text(c.key), c.textKey);  // translated
    EXPECT_EQ(journalEntryStatusColor(c.key), c.color);
  }
}

TEST_F(JournalViewsTest, DocumentsCellColoursAndWidth) {
  EXPECT_EQ(JournalDocumentsCell::colorFor(0), QColor(0x70, 0x80, 0x90));
  EXPECT_EQ(JournalDocumentsCell::colorFor(3), QColor(0x21, 0x96, 0xF3));
  EXPECT_EQ(JournalDocumentsCell::toolTip(), tr_("ws_document_title"));
  // Without documents only the icon is drawn: the cell is narrower than with a count.
  EXPECT_LT(JournalDocumentsCell::contentSize(0).width(), JournalDocumentsCell::contentSize(12).width());
}

}  // namespace
