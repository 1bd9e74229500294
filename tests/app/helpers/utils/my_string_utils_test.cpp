/*
 * Checks address recognition, the test for Russian domains and normalisation against one table. In
 * the table an address counts as Russian only if it is also a valid address, so a new row must
 * keep to that.
 */
#include <gtest/gtest.h>

#include "helpers/utils/my_string_utils.h"

namespace {

TEST(MyStringUtilsTest, RecognisesEmailAddressesAndRussianDomains) {
  struct Case {
    QString address;
    bool email;
    bool russian;
  };
  const QString at = QStringLiteral("@");
  const QString longLabel = QString(63, u'a');
  // 254 characters: four labels of 63 and the two-letter top level.
  const QString domain254 = longLabel + "." + longLabel + "." + longLabel + "." + QString(59, u'a') + ".ru";
  // The local part may have 64 characters but not 65, and may hold a space only within quotes. A
  // domain needs a dot or a bracketed address. Only the last label makes it Russian, in plain or
  // xn-- form: ru.com doesn't count.
  const Case cases[] = {
      {"  Ivan" + at + "Mail.RU  ", true, true},
      {"a" + at + "b", false, false},
      {"a" + at + "b.c", true, false},
      {"a" + at + "[10.0.0.1]", true, false},
      {"a" + at + "-b.ru", false, false},
      {"a" + at + "b-.ru", false, false},
      {"a" + at + "b..ru", false, false},
      {"a" + at + ".b.ru", false, false},
      {"a" + at + domain254, false, false},
      {QString(64, u'a') + at + "b.ru", true, true},
      {QString(65, u'a') + at + "b.ru", false, false},
      {"\"ivan petrov\"" + at + "b.ru", true, true},
      {"iv an" + at + "b.ru", false, false},
      {"ivan" + at + "mail.com", true, false},
      {"ivan" + at + "пример.рф", true, true},
      {"ivan" + at + "пример.xn--p1ai", true, true},
      {"ivan" + at + "site.su", true, true},
      {"ivan" + at + "city.moscow", true, true},
      {"ivan" + at + "city.xn--80adxhks", true, true},
      {"ivan" + at + "ru.com", true, false},
      {at + "b.ru", false, false},
      {"ivan" + at, false, false},
      {"ivan.b.ru", false, false},
      {"a" + at + "b" + at + "c.ru", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    EXPECT_EQ(MyStringUtils::isEmail(c.address), c.email);
    EXPECT_EQ(MyStringUtils::isRussianDomainEmail(c.address), c.russian);
  }
  // Three labels of 63 with their dots make 192; 59 letters and .ru bring it to 254.
  EXPECT_EQ(domain254.size(), 254);
  EXPECT_EQ(MyStringUtils::normalizeEmail("  Ivan" + at + "Mail.RU  "), "ivan" + at + "mail.ru");
}

}  // namespace
