/*
 * Checks the text form of an organisation without opening a dialog. An Org is turned into texts by
 * fromOrg, single texts are overwritten with setText, and toOrg builds the Org that a save would
 * send. The parts passed to toOrg beside the texts, such as the accounts and the stored dates,
 * come from the Org the form was filled from, so rebuild hands that same Org back in. Two tables
 * cover the parsing rules for dates and for the other fields, and two plain tests cover an
 * untouched form and a refill.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "helpers/widgets/catalogue/org_form_controllers.h"

namespace {

using F = OrgFormField;

// The fields are read in the local zone, the one the form uses for a typed date without an offset.
// The last number given is the microseconds, so cases with a fraction call fromCalendarFields
// themselves.
MicroDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return MicroDateTime::fromCalendarFields(year, month, day, hour, minute, second, 0,
                                           MicroDateTime::Zone::Local);
}

MicroDateTime utc(int year, int month, int day, int hour, int minute, int second) {
  return MicroDateTime::fromCalendarFields(year, month, day, hour, minute, second, 0,
                                           MicroDateTime::Zone::Utc);
}

// Leaves kpp, okato, shortName and both form dates unset. The tests lean on that: okato has to
// come back absent, and the date cases put their own stored value in.
Org sampleOrg() {
  Org org;
  org.inn = QStringLiteral("7701234567");
  org.ogrn = QStringLiteral("1027700000001");
  org.fullName = QStringLiteral("ООО Ромашка");
  org.okved = QStringLiteral("47.11");
  org.okpo = QStringLiteral("12345678");
  org.phones = QStringList{QStringLiteral("89990000001"), QStringLiteral("89990000002")};
  org.emails = QStringList{QStringLiteral("a@b.ru")};
  org.branchCount = 2;
  org.source = QStringLiteral("db");
  org.bankAccounts = QList<OrgBankAccount>{OrgBankAccount{}};
  org.createdAt = local(2021, 6, 1, 8, 30);
  org.updatedAt = local(2022, 7, 2, 9, 45);
  return org;
}

// The reference must be the Org the form was built from. Its ogrnDate and registrationDate are
// what toOrg falls back on when the typed text gives no usable date.
Org rebuild(const OrgFormControllers& form, const Org& reference) {
  return form.toOrg(reference.bankAccounts, reference.branches, reference.createdAt, reference.ogrnDate,
                    reference.registrationDate, reference.updatedAt);
}

// The date field of the form: what it shows for a stored date, and what a typed text sends back.
TEST(OrgFormControllersTest, DateFieldsShowAndSendByTheRules) {
  struct Case {
    const char* name;
    std::optional<MicroDateTime> stored;  // the organisation's date when the dialog opened
    std::optional<QString> typed;         // the field's text at Save; absent: left as shown
    QString shown;
    std::optional<MicroDateTime> sent;
  };
  // The offset cases are worked out by hand: 10:20:30 at +03:00 is 07:20:30 UTC, and 10:20 at
  // -01:30 is 11:50 UTC. The expected value is then turned to local time, so the table holds
  // whatever zone the machine runs in. A text that can't be read as a date yields the stored date,
  // and with nothing stored it yields none.
  const Case cases[] = {
      {"no date", std::nullopt, std::nullopt, "", std::nullopt},
      {"1970-01-01 stands for no date", local(1970, 1, 1), std::nullopt, "", std::nullopt},
      {"1970-01-01 at noon too", local(1970, 1, 1, 12), std::nullopt, "", std::nullopt},
      {"a date is shown as its day", local(2020, 1, 1, 15, 4, 5), std::nullopt, "2020-01-01",
       local(2020, 1, 1)},
      {"a day gives local midnight", std::nullopt, "2024-03-05", "", local(2024, 3, 5)},
      {"blanks around the day", local(2020, 1, 1), "  2024-03-05 ", "2020-01-01", local(2024, 3, 5)},
      {"cleared keeps the stored date", local(2020, 1, 1), "", "2020-01-01", local(2020, 1, 1)},
      {"cleared 1970 sends none", local(1970, 1, 1), "", "", std::nullopt},
      {"typed 1970-01-01 keeps the stored date", local(2020, 1, 1), "1970-01-01", "2020-01-01",
       local(2020, 1, 1)},
      {"date and time", std::nullopt, "2024-03-05T10:20", "", local(2024, 3, 5, 10, 20)},
      {"date and time with seconds", std::nullopt, "2024-03-05T10:20:30", "", local(2024, 3, 5, 10, 20, 30)},
      {"with a fraction", std::nullopt, "2024-03-05T10:20:30.250", "",
       MicroDateTime::fromCalendarFields(2024, 3, 5, 10, 20, 30, 250000, MicroDateTime::Zone::Local)},
      {"UTC", std::nullopt, "2024-03-05T10:20:30Z", "", utc(2024, 3, 5, 10, 20, 30).toLocal()},
      {"with an offset", std::nullopt, "2024-03-05T10:20:30+03:00", "", utc(2024, 3, 5, 7, 20, 30).toLocal()},
      {"with a short offset", std::nullopt, "2024-03-05T10:20-0130", "",
       utc(2024, 3, 5, 11, 50, 0).toLocal()},
      {"another notation keeps the stored date", local(2020, 1, 1), "05.03.2024", "2020-01-01",
       local(2020, 1, 1)},
      {"no such day", local(2020, 1, 1), "2024-02-30", "2020-01-01", local(2020, 1, 1)},
      {"no such hour", local(2020, 1, 1), "2024-03-05T24:00", "2020-01-01", local(2020, 1, 1)},
      {"a number is no date", local(2020, 1, 1), "1709596800", "2020-01-01", local(2020, 1, 1)},
      {"a blank instead of T", std::nullopt, "2024-03-05 10:20", "", std::nullopt},
      {"a zone needs a time", std::nullopt, "2024-03-05Z", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Org org = sampleOrg();
    // Both date fields get the same stored value and later the same text, so one table proves that
    // they follow the same rules.
    org.ogrnDate = c.stored;
    org.registrationDate = c.stored;
    OrgFormControllers form = OrgFormControllers::fromOrg(org);
    EXPECT_EQ(form.text(F::ogrnDate), c.shown);
    EXPECT_EQ(form.text(F::registrationDate), c.shown);
    // An absent text leaves the field as fromOrg filled it, which differs from an empty text: that
    // one is really set and stands for a field the user cleared.
    if (c.typed) {
      form.setText(F::ogrnDate, *c.typed);
      form.setText(F::registrationDate, *c.typed);
    }
    const Org sent = rebuild(form, org);
    for (const auto& date : {sent.ogrnDate, sent.registrationDate}) {
      // Presence is compared first and stops the test on a mismatch, because the lines below
      // dereference both values. When both are absent there is nothing more to compare.
      ASSERT_EQ(date.has_value(), c.sent.has_value());
      if (!date) continue;
      // The instant is compared by its microseconds and the zone is checked apart from it, so a
      // right moment still carried as UTC would fail on the next line.
      EXPECT_EQ(date->microsecondsSinceEpoch(), c.sent->microsecondsSinceEpoch());
      EXPECT_FALSE(date->isUtc()) << "organisation dates are local";
    }
  }
}

TEST(OrgFormControllersTest, TextsBecomeTheOrganisationSentOnSave) {
  struct Case {
    const char* name;
    F field;
    QString text;
    // Each case brings its own check because the fields have different types: lists, an optional
    // number and texts.
    std::function<void(const Org&)> check;
  };
  // Lists are cut at commas, each piece is trimmed and empty pieces are dropped: "  8999 , , 8123
  // " gives two phones, while ",, ," leaves nothing and makes the whole list absent instead of
  // empty.
  const Case cases[] = {
      {"phones split and trimmed", F::phones, "  8999 , , 8123 ",
       [](const Org& o) {
         EXPECT_EQ(o.phones, (QStringList{"8999", "8123"}));
       }},
      {"only commas and blanks give no phones", F::phones, ",, ,",
       [](const Org& o) { EXPECT_FALSE(o.phones); }},
      {"e-mails the same way", F::emails, " a@b.ru,c@d.ru ",
       [](const Org& o) {
         EXPECT_EQ(o.emails, (QStringList{"a@b.ru", "c@d.ru"}));
       }},
      {"a branch count that is no number is absent", F::branchCount, "x",
       [](const Org& o) { EXPECT_FALSE(o.branchCount); }},
      {"a negative count stays", F::branchCount, "-3", [](const Org& o) { EXPECT_EQ(o.branchCount, -3); }},
      {"a count with blanks", F::branchCount, " 7 ", [](const Org& o) { EXPECT_EQ(o.branchCount, 7); }},
      {"an empty optional text is absent", F::kpp, "   ", [](const Org& o) { EXPECT_FALSE(o.kpp); }},
      {"an optional text is trimmed", F::shortName, " Ромашка ",
       [](const Org& o) { EXPECT_EQ(o.shortName, QStringLiteral("Ромашка")); }},
      {"a required text stays even when empty", F::fullName, "  ",
       [](const Org& o) { EXPECT_EQ(o.fullName, QString()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Org org = sampleOrg();
    // The form is built anew for each case, so one case's edit can't leak into the next.
    OrgFormControllers form = OrgFormControllers::fromOrg(org);
    form.setText(c.field, c.text);
    c.check(rebuild(form, org));
  }
}

TEST(OrgFormControllersTest, UnchangedFormCarriesTheHiddenFieldsAndDropsTheSource) {
  const Org org = sampleOrg();
  const OrgFormControllers form = OrgFormControllers::fromOrg(org);
  // A list is shown joined by a comma and a blank. The split on the way back trims that blank,
  // which is why the phones below equal the original ones.
  EXPECT_EQ(form.text(F::phones), QStringLiteral("89990000001, 89990000002"));
  EXPECT_EQ(form.text(F::branchCount), QStringLiteral("2"));
  const Org sent = rebuild(form, org);
  EXPECT_FALSE(sent.source) << "the result has no source, even when the reference had one";
  EXPECT_EQ(sent.inn, org.inn);
  EXPECT_EQ(sent.okved, org.okved);
  EXPECT_EQ(sent.okpo, org.okpo);
  EXPECT_FALSE(sent.okato);
  EXPECT_EQ(sent.phones, org.phones);
  EXPECT_EQ(sent.emails, org.emails);
  EXPECT_EQ(sent.branchCount, 2);
  // The accounts have no text in the form and come through the reference, so this checks that
  // toOrg passes the list on.
  ASSERT_TRUE(sent.bankAccounts);
  EXPECT_EQ(sent.bankAccounts->size(), 1);
  EXPECT_EQ(sent.createdAt, org.createdAt);
  EXPECT_EQ(sent.updatedAt, org.updatedAt);
}

TEST(OrgFormControllersTest, FillFromReplacesEveryTextTheHiddenOnesIncluded) {
  OrgFormControllers form = OrgFormControllers::fromOrg(sampleOrg());
  // The sample has no kpp, so this text can come only from typing. It has to vanish too: a refill
  // doesn't keep the user's edits.
  form.setText(F::kpp, QStringLiteral("typed"));
  // The okpo, phones and branch count stay unset here though the sample had them, so the empty
  // texts expected below show that absent values overwrite old ones.
  Org fetched;
  fetched.inn = QStringLiteral("7701234567");
  fetched.fullName = QStringLiteral("ООО Ромашка-2");
  fetched.okved = QStringLiteral("10.11");
  form.fillFrom(fetched);
  EXPECT_EQ(form.text(F::kpp), QString());
  EXPECT_EQ(form.text(F::okved), QStringLiteral("10.11"));
  EXPECT_EQ(form.text(F::okpo), QString());
  EXPECT_EQ(form.text(F::phones), QString());
  EXPECT_EQ(form.text(F::branchCount), QString());
}

}  // namespace
