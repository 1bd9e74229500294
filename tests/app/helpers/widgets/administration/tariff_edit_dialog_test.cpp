// What the plan dialog makes of its five texts before anything is sent.

#include <gtest/gtest.h>

#include "helpers/widgets/administration/tariff_edit_dialog.h"

namespace {

// The function under test answers with one of two alternatives, an error key as QString or the
// values as TariffEditValues, and a row states which one is due.
TEST(TariffEditDialogTest, TheFormIsReadTrimmedAndNumbersMustFitTheServicesFields) {
  struct Case {
    const char* what;
    QString name{}, price{}, period{}, members{};
    QString error{};  // empty: read
    // Compared where the row expects values; nullopt means the plan has no such limit. Rows that
    // leave these out expect nullopt.
    std::optional<qint64> periodDays{}, maxMembers{};
  };
  // The limits sit on both sides of 2147483647, the largest signed 32-bit value: 2147483648 is one
  // too many though it fits 64 bits. The twenty nines do not fit 64 bits either, and must give the
  // same key. A zero differs by field: as a period it becomes nullopt, as a member limit it stays
  // 0.
  const Case cases[] = {
      {"no name",
       QStringLiteral("  "),
       QStringLiteral("1"),
       {},
       {},
       QStringLiteral("admin_tariff_fields_required")},
      {"no price",
       QStringLiteral("A"),
       QStringLiteral(" "),
       {},
       {},
       QStringLiteral("admin_tariff_fields_required")},
      {"no limits", QStringLiteral("A"), QStringLiteral("1"), {}, {}, {}, std::nullopt, std::nullopt},
      {"period 0 is none, members 0 is 0",
       QStringLiteral("A"),
       QStringLiteral("1"),
       QStringLiteral("0"),
       QStringLiteral("0"),
       {},
       std::nullopt,
       0},
      {"the largest 32-bit values",
       QStringLiteral("A"),
       QStringLiteral("1"),
       QStringLiteral(" 2147483647 "),
       QStringLiteral("2147483647"),
       {},
       2147483647,
       2147483647},
      {"a period past 32 bits",
       QStringLiteral("A"),
       QStringLiteral("1"),
       QStringLiteral("2147483648"),
       {},
       QStringLiteral("admin_tariff_period_invalid")},
      {"a period past 64 bits",
       QStringLiteral("A"),
       QStringLiteral("1"),
       QStringLiteral("99999999999999999999"),
       {},
       QStringLiteral("admin_tariff_period_invalid")},
      {"a negative period",
       QStringLiteral("A"),
       QStringLiteral("1"),
       QStringLiteral("-5"),
       {},
       QStringLiteral("admin_tariff_period_invalid")},
      {"a member limit past 32 bits",
       QStringLiteral("A"),
       QStringLiteral("1"),
       {},
       QStringLiteral("2147483648"),
       QStringLiteral("admin_tariff_max_members_invalid")},
      {"a member limit past 64 bits", QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("30"),
       QStringLiteral("99999999999999999999"), QStringLiteral("admin_tariff_max_members_invalid")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The description is padded in all rows, so its trimming is checked wherever a row is read.
    const auto read = readTariffForm(c.name, QStringLiteral("  описание "), c.price, c.period, c.members);
    if (!c.error.isEmpty()) {
      // Stops the test before std::get, which would throw on the other alternative.
      ASSERT_TRUE(std::holds_alternative<QString>(read));
      EXPECT_EQ(std::get<QString>(read), c.error);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<TariffEditValues>(read));
    const TariffEditValues& values = std::get<TariffEditValues>(read);
    EXPECT_EQ(values.name, c.name.trimmed());
    EXPECT_EQ(values.description, QStringLiteral("описание"));
    EXPECT_EQ(values.price, c.price.trimmed());
    // For the typed " 2147483647 " this expects the number itself, so the blanks around it are no
    // error.
    EXPECT_EQ(values.periodDays, c.periodDays);
    EXPECT_EQ(values.maxMembers, c.maxMembers);
  }
}

}  // namespace
