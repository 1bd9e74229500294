/*
 * Checks how the entities are copied, converted and read: copies with some fields changed, a
 * workspace organisation turned into a registry one, permission bits, and the label of a product.
 * The copy tests start from a filled sample and look both at what was replaced and at what had to
 * stay. Absent, empty and false are kept apart throughout, since a change that is not given must
 * leave the field alone. Times are small, mostly distinct numbers of microseconds, so that a
 * mixed-up field shows.
 */
#include <gtest/gtest.h>

#include <concepts>
#include <limits>

#include "domain/entities/billing.h"
#include "domain/entities/org.h"
#include "domain/entities/product.h"
#include "domain/entities/unit.h"
#include "domain/entities/user.h"
#include "domain/entities/workspace.h"

namespace {

// Entities are values without value equality: lists are freed of duplicates by id, never by
// comparing entities.
static_assert(!std::equality_comparable<User>);
// These are checked as the file compiles: a type that gains operator== stops the build here.
static_assert(!std::equality_comparable<Org>);
static_assert(!std::equality_comparable<WsOrg>);
static_assert(!std::equality_comparable<Product>);
static_assert(!std::equality_comparable<UnitData>);
static_assert(!std::equality_comparable<WorkspaceDetail>);
static_assert(!std::equality_comparable<BalanceTransaction>);

// Makes a time from a bare number of microseconds, which the tests can read back exactly.
MicroDateTime at(qint64 micros) {
  return MicroDateTime::fromMicrosecondsSinceEpoch(micros);
}

// The five times run from 1 to 5, so each value names the field it belongs to. The mask 0b1010 has
// bits 1 and 3 set.
User sampleUser() {
  User user;
  user.id = "u-1";
  user.email = "a@b.ru";
  user.name = "Анна";
  user.acl = 0b1010;
  user.blocked = true;
  user.vemail = true;
  user.vemailAt = at(1);
  user.createdAt = at(2);
  user.updatedAt = at(3);
  user.blockedAt = at(4);
  user.lastLoginAt = at(5);
  user.avatarId = "ab12";
  user.hasPassword = true;
  return user;
}

// An absent change means "keep", so it cannot also mean "clear"; the avatar and the blocking time
// therefore have clear flags, which win when a new value is given too. The blocked flag and its
// time are independent: unblocking alone leaves the time at 4.
TEST(UserTest, CopyWithReplacesGivenFieldsAndClearsOnlyByFlag) {
  struct Case {
    const char* name;
    User::Changes changes;
    std::optional<QString> avatarId;
    // Without a value, the row expects the copy to have no blocking time.
    std::optional<qint64> blockedAtMicros;
    bool blocked;
    QString email;
    qint64 acl;
  } cases[] = {
      {"nothing given", {}, "ab12", 4, true, "a@b.ru", 0b1010},
      {"clear flag wins over a new avatar",
       {.avatarId = "cd34", .clearAvatarId = true},
       std::nullopt,
       4,
       true,
       "a@b.ru",
       0b1010},
      {"new avatar", {.avatarId = "cd34"}, "cd34", 4, true, "a@b.ru", 0b1010},
      {"unblocked keeps blockedAt", {.blocked = false}, "ab12", 4, false, "a@b.ru", 0b1010},
      {"unblocked and cleared",
       {.blocked = false, .clearBlockedAt = true},
       "ab12",
       std::nullopt,
       false,
       "a@b.ru",
       0b1010},
      {"clear flag wins over a new blockedAt",
       {.blockedAt = at(9), .clearBlockedAt = true},
       "ab12",
       std::nullopt,
       true,
       "a@b.ru",
       0b1010},
      {"new blockedAt", {.blockedAt = at(9), .clearBlockedAt = false}, "ab12", 9, true, "a@b.ru", 0b1010},
      {"mask and e-mail",
       {.acl = std::numeric_limits<qint64>::min(), .email = "c@d.ru"},
       "ab12",
       4,
       true,
       "c@d.ru",
       std::numeric_limits<qint64>::min()},
  };
  // One user serves every row, so a copyWith that changed its source would spoil the rows after
  // it.
  const User user = sampleUser();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const User copy = user.copyWith(c.changes);
    EXPECT_EQ(copy.avatarId, c.avatarId);
    EXPECT_EQ(copy.blockedAt.has_value(), c.blockedAtMicros.has_value());
    // EXPECT does not stop the test, so after a mismatch above one side may be empty and must not
    // be dereferenced.
    if (copy.blockedAt && c.blockedAtMicros) {
      EXPECT_EQ(copy.blockedAt->microsecondsSinceEpoch(), *c.blockedAtMicros);
    }
    EXPECT_EQ(copy.blocked, c.blocked);
    EXPECT_EQ(copy.email, c.email);
    // The mask is replaced as a whole, not merged: the last row puts bit 63 alone in place of bits
    // 1 and 3.
    EXPECT_EQ(copy.acl, c.acl);
    // Never changed by copyWith.
    EXPECT_EQ(copy.id, "u-1");
    EXPECT_EQ(copy.name, QStringLiteral("Анна"));
    EXPECT_TRUE(copy.vemail);
    EXPECT_EQ(copy.lastLoginAt->microsecondsSinceEpoch(), 5);
    EXPECT_TRUE(copy.hasPassword);
  }
  EXPECT_EQ(user.avatarId, "ab12");  // the original is untouched
}

// The smallest qint64 has only bit 63 set, -1 has all 64, and the largest has bits 0 to 62. Bits
// outside 0 to 63 must answer false, even for -1; shifting by such a count would be undefined in
// C++.
TEST(UserTest, PermissionsReadTheMaskAsSixtyFourUnsignedBits) {
  struct Case {
    qint64 acl;
    int bit;
    bool has;
  } cases[] = {
      {std::numeric_limits<qint64>::min(), 63, true},
      {std::numeric_limits<qint64>::min(), 62, false},
      {std::numeric_limits<qint64>::min(), 64, false},
      {std::numeric_limits<qint64>::min(), -1, false},
      {-1, 0, true},
      {-1, 63, true},
      {-1, 64, false},
      {std::numeric_limits<qint64>::max(), 63, false},
      {std::numeric_limits<qint64>::max(), 62, true},
      {0b1000, 3, true},
      {0b1000, 2, false},
      {0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.acl << " bit " << c.bit);
    User user;
    user.acl = c.acl;
    EXPECT_EQ(user.hasPermission(c.bit), c.has);
    EXPECT_EQ(user.permissions().has(c.bit), c.has);
    // The mask comes back as the same signed number, negative ones included.
    EXPECT_EQ(user.permissions().toInt64(), c.acl);
  }
}

TEST(UserTest, HasAvatarNeedsANonEmptyId) {
  User user;
  EXPECT_FALSE(user.hasAvatar());
  // The optional now holds a value, but an empty one, which must count as no avatar just as an
  // absent id does.
  user.avatarId = QString();
  EXPECT_FALSE(user.hasAvatar());
  user.avatarId = "x";
  EXPECT_TRUE(user.hasAvatar());
}

// Every list here is filled, so a copy that loses one it was not asked to change is noticed.
Org sampleOrg() {
  Org org;
  org.inn = "7707083893";
  org.ogrn = "1";
  org.fullName = "Ромашка";
  org.kpp = "773601001";
  org.branches = QList<OrgBranch>{{"1", "Тверь", std::nullopt, std::nullopt}};
  org.bankAccounts = QList<OrgBankAccount>{{.bik = "044525225"}};
  org.phones = QStringList{"+7 1"};
  org.emails = QStringList{"a@b.ru"};
  org.source = "db";
  return org;
}

TEST(OrgTest, CopyWithReplacesOnlyWhatIsGiven) {
  const Org org = sampleOrg();
  // A given list takes the place of the old one: "+7 1" is gone, not followed by the new numbers.
  const Org phonesOnly = org.copyWith({.phones = QStringList{"+7 2", "+7 3"}});
  EXPECT_EQ(phonesOnly.phones, (QStringList{"+7 2", "+7 3"}));
  EXPECT_EQ(phonesOnly.emails, QStringList{"a@b.ru"});
  ASSERT_TRUE(phonesOnly.branches.has_value());
  EXPECT_EQ((*phonesOnly.branches)[0].addressFull, QStringLiteral("Тверь"));
  ASSERT_TRUE(phonesOnly.bankAccounts.has_value());
  EXPECT_EQ((*phonesOnly.bankAccounts)[0].bik, "044525225");
  EXPECT_EQ(phonesOnly.inn, "7707083893");

  // Designated initialisers must follow the order in which the fields are declared, so a new one
  // cannot be put just anywhere in this list.
  const Org renamed = org.copyWith({.fullName = "Лютик", .inn = "1234567890", .ogrn = "2"});
  EXPECT_EQ(renamed.fullName, QStringLiteral("Лютик"));
  EXPECT_EQ(renamed.inn, "1234567890");
  EXPECT_EQ(renamed.ogrn, "2");
  EXPECT_EQ(renamed.kpp, "773601001");
  EXPECT_EQ(renamed.source, "db");
  EXPECT_EQ(renamed.phones, QStringList{"+7 1"});

  // An empty list is a given value: the e-mails end up present and empty, neither kept nor absent.
  const Org emptied = org.copyWith({.emails = QStringList()});
  ASSERT_TRUE(emptied.emails.has_value());
  EXPECT_TRUE(emptied.emails->isEmpty());
}

// Fields carry over by meaning, and what the workspace organisation leaves unset stays unset: no
// accounts or e-mails were given, so the result has none, rather than empty lists.
TEST(OrgTest, WorkspaceOrganisationBecomesARegistryOneWithoutSource) {
  WsOrg ws;
  ws.inn = "7707083893";
  ws.ogrn = "1";
  ws.kpp = "773601001";
  ws.fullName = "Ромашка";
  ws.okfs = "16";
  ws.registrationDate = at(7);
  ws.branchCount = 2;
  // The second branch has nothing but its first field, which shows that an absent address does not
  // turn into an empty string.
  ws.branches =
      QList<WsOrgBranch>{{"1", "Тверь", at(1), at(2)}, {"2", std::nullopt, std::nullopt, std::nullopt}};
  ws.phones = QStringList{"+7 1"};
  ws.createdAt = at(3);
  ws.updatedAt = at(4);

  const Org org = ws.toOrg();
  EXPECT_EQ(org.inn, "7707083893");
  EXPECT_EQ(org.kpp, "773601001");
  EXPECT_EQ(org.okfs, "16");
  EXPECT_EQ(org.registrationDate->microsecondsSinceEpoch(), 7);
  EXPECT_EQ(org.branchCount, 2);
  ASSERT_TRUE(org.branches.has_value());
  ASSERT_EQ(org.branches->size(), 2);
  EXPECT_EQ((*org.branches)[0].kpp, "1");
  EXPECT_EQ((*org.branches)[0].addressFull, QStringLiteral("Тверь"));
  EXPECT_EQ((*org.branches)[0].createdAt->microsecondsSinceEpoch(), 1);
  EXPECT_EQ((*org.branches)[0].updatedAt->microsecondsSinceEpoch(), 2);
  EXPECT_FALSE((*org.branches)[1].addressFull.has_value());
  EXPECT_FALSE(org.bankAccounts.has_value());
  EXPECT_EQ(org.phones, QStringList{"+7 1"});
  EXPECT_FALSE(org.emails.has_value());
  EXPECT_FALSE(org.source.has_value());
  // Created at 3 and updated at 4, so a swap of the two would show here.
  EXPECT_EQ(org.updatedAt->microsecondsSinceEpoch(), 4);

  // The values are given by position, and several neighbours are plain texts of the same kind, so
  // a reordered field would still compile; the checks below would catch it for the fields they
  // read.
  const WsOrgBankAccount account{"1", "40702810", "Банк", "044525225", "30101810", at(5), at(6)};
  const OrgBankAccount registryAccount = account.toOrgBankAccount();
  EXPECT_EQ(registryAccount.settlementAccount, "40702810");
  EXPECT_EQ(registryAccount.bankName, QStringLiteral("Банк"));
  EXPECT_EQ(registryAccount.correspondentAccount, "30101810");
  EXPECT_EQ(registryAccount.updatedAt->microsecondsSinceEpoch(), 6);
}

TEST(ProductTest, CopyWithKeepsWhatIsNotGiven) {
  Product product;
  product.id = "p-1";
  product.name = "Болт";
  product.article = "A-1";
  product.manufacturer = sampleOrg();
  product.isActive = true;
  product.updatedAt = at(10);

  // False is a value given, not a change left out, so it must replace the true set above.
  const Product deactivated = product.copyWith({.isActive = false});
  EXPECT_FALSE(deactivated.isActive);
  ASSERT_TRUE(deactivated.manufacturer.has_value());
  EXPECT_EQ(deactivated.manufacturer->inn, "7707083893");
  // copyWith does not stamp the time itself: it stays at 10 unless the caller passes a new one, as
  // the next copy does with 11.
  EXPECT_EQ(deactivated.updatedAt->microsecondsSinceEpoch(), 10);
  EXPECT_EQ(deactivated.article, "A-1");

  Org other;
  other.inn = "1234567890";
  // The manufacturer is replaced as a whole by one that has only its INN.
  const Product moved = product.copyWith({.manufacturer = other, .updatedAt = at(11)});
  EXPECT_TRUE(moved.isActive);
  EXPECT_EQ(moved.manufacturer->inn, "1234567890");
  EXPECT_EQ(moved.updatedAt->microsecondsSinceEpoch(), 11);
}

// The first of model, article and name that is not blank wins, and it is trimmed. With model "   "
// and article "  A-1 " the model counts as missing and the label is "A-1".
TEST(ProductTest, DisplayLabelPrefersModelThenArticleThenName) {
  struct Case {
    const char* name;
    std::optional<QString> article;
    std::optional<QString> model;
    std::optional<QString> productName;
    QString expected;
  } cases[] = {
      {"blank model falls to the trimmed article", "  A-1 ", "   ", "Болт", "A-1"},
      {"model wins", "A-1", " М8 ", "Болт", "М8"},
      {"model wins over blanks", std::nullopt, "М8", std::nullopt, "М8"},
      {"name when the others are blank", "", "\t", " Болт ", "Болт"},
      {"blank name stays blank", std::nullopt, std::nullopt, "   ", ""},
      {"all absent", std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments go article, model, name, though the model is preferred. All three have the
    // same type, so a swap would compile. With nothing usable the label is an empty string.
    EXPECT_EQ(productDisplayLabel(c.article, c.model, c.productName), c.expected);
  }
}

}  // namespace
