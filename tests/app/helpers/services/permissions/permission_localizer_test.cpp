// Permission texts: the strict check of the system file, the language fallback, the role-name and
// bit-number fallbacks, and the shipped files.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/app_paths.h"
#include "helpers/services/localizations/asset_text_cache.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/services/permissions/permission_definitions.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/session/ws_acl_info_service.h"
#include "helpers/theme/theme_customizer.h"
#include "support/run_task.h"

namespace {

// Runs the localizers on files that each test writes into its own temporary directory. What they
// load is static and the services are shared instances, so state is cleared on both sides of a
// test.
class PermissionLocalizerTest : public ::testing::Test {
 protected:
  // A fatal failure here skips the test's body, but TearDown() still runs.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("assets/perm")));
    AppPaths::setAssetBaseForTesting(dir.path());
    reset();
  }
  // The language and both role lists outlive the fixture; left set, they would change which
  // fallback the next test gets.
  void TearDown() override {
    reset();
    AppPaths::resetForTesting();
    ThemeCustomizer::resetForTesting();
    SystemInfoService::instance().clear();
    WsAclInfoService::instance().clear();
  }
  // Clears the cached file texts together with what the localizers made of them; either one left
  // behind could answer with the previous case's file.
  static void reset() {
    AssetTextCache::clearForTesting();
    AclPermissionLocalizer::resetForTesting();
    WsPermissionLocalizer::resetForTesting();
  }
  // Truncating lets a shorter text replace a longer one cleanly. The file is closed when `file`
  // goes out of scope, so the text is on disk on return. A failed assertion leaves only this
  // helper, not the calling test.
  void write(const QString& name, const QByteArray& json) {
    QFile file(dir.filePath(QStringLiteral("assets/perm/") + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
  }
  // Sets the field directly, so a language without texts, such as "de", can be chosen too.
  static void useLanguage(const QString& code) {
    ThemeCustomizer::instance().currentLanguage = Language(code, code, 0);
  }

  // Deleted with its files when the fixture is destroyed, after TearDown() has pointed AppPaths
  // elsewhere.
  QTemporaryDir dir;
};

TEST_F(PermissionLocalizerTest, TheSystemFileIsCheckedStrictlyAndAgainAfterAFailure) {
  const QByteArray valid =
      R"({"1": {"en": {"name": "Root", "description": "All"}, "ru": {"name": "Р", "description": "В"}}})";
  // Messages are compared whole, so they also fix the order of the checks: for {"1": {}, "x": {}}
  // the missing "en" of bit 1 is reported before the bad key "x" is reached.
  struct Case {
    const char* name;
    QByteArray json;  // empty: no file
    std::string message;
  } cases[] = {
      {"no file", QByteArray(), "acl_perm.json is empty"},
      {"not an object", "[1, 2]", "acl_perm.json is empty"},
      {"a key that is no bit", R"({"1": {}, "x": {}})", "ACL bit 1 must contain \"en\" object"},
      {"the first bad key counts", R"({"x": {"en": {}}})", "ACL key must be numeric bit value: x"},
      {"a value that is no object", R"({"4": "root"})", "ACL bit 4 must be an object"},
      {"no Russian texts", R"({"4": {"en": {"name": "A", "description": "B"}}})",
       "ACL bit 4 must contain \"ru\" object"},
      {"a blank name", R"({"4": {"en": {"name": "  ", "description": "B"}, "ru": {}}})",
       "ACL bit 4 locale \"en\" must contain non-empty \"name\""},
      {"a description that is no text", R"({"4": {"en": {"name": "A", "description": 5}, "ru": {}}})",
       "ACL bit 4 locale \"en\" must contain non-empty \"description\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before ended with a successful load, which would otherwise still stand.
    reset();
    QFile::remove(dir.filePath(QStringLiteral("assets/perm/acl_perm.json")));
    if (!c.json.isEmpty()) write(QStringLiteral("acl_perm.json"), c.json);
    try {
      test::runTask(AclPermissionLocalizer::ensureLoaded());
      // Reached only if nothing was thrown. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const PermissionFormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_FALSE(AclPermissionLocalizer::isLoaded());
    // Fixed on disk, the next load succeeds.
    AssetTextCache::clearForTesting();
    // The localizer itself is not reset, only the text cache: the load succeeds because the failed
    // one left nothing marked as loaded.
    write(QStringLiteral("acl_perm.json"), valid);
    test::runTask(AclPermissionLocalizer::ensureLoaded());
    EXPECT_TRUE(AclPermissionLocalizer::isLoaded());
  }
}

TEST_F(PermissionLocalizerTest, TextsFallBackToEnglishThenToRoleNamesThenFail) {
  write(QStringLiteral("acl_perm.json"), R"({
    "1": {"en": {"name": "Root", "description": "Everything"}, "ru": {"name": "Корень", "description": "Всё"}},
    "2": {"en": {"name": "Admin", "description": "Console"}, "ru": {"name": "Админ", "description": "Консоль"}}
  })");
  test::runTask(AclPermissionLocalizer::ensureLoaded());
  // Bit 7 is in the role list but not in the file, and bit 9 is in neither; the fallbacks below
  // rest on this.
  SystemInfoService::instance().setAclList({{QStringLiteral(" admin "), 2}, {QStringLiteral("support"), 7}});

  useLanguage(QStringLiteral("de"));
  EXPECT_EQ(AclPermissionLocalizer::resolveBitName(1), QStringLiteral("Root"));
  useLanguage(QStringLiteral("ru"));
  EXPECT_EQ(AclPermissionLocalizer::resolveBitName(1), QStringLiteral("Корень"));
  // The file's text for bit 2 wins over the role's own name, "admin".
  EXPECT_EQ(AclPermissionLocalizer::resolveRoleName({QStringLiteral(" admin "), 2}), QStringLiteral("Админ"));
  EXPECT_EQ(AclPermissionLocalizer::resolveBitDescription(2), QStringLiteral("Консоль"));
  // No text: the role list names the bit; nothing at all is an error of the shipped data.
  EXPECT_EQ(AclPermissionLocalizer::resolveBitName(7), QStringLiteral("support"));
  try {
    AclPermissionLocalizer::resolveBitName(9);
    ADD_FAILURE() << "resolved";
  } catch (const std::logic_error& e) {
    EXPECT_EQ(std::string(e.what()), "ACL localization is missing for bit 9");
  }
  // A blank role name is no fallback, so this throws just as a bit without any name does.
  EXPECT_THROW(AclPermissionLocalizer::resolveRoleDescription({QStringLiteral("  "), 9}), std::logic_error);
}

TEST_F(PermissionLocalizerTest, WorkspaceTextsFallBackToTheBitNumberAndNeedNoFile) {
  test::runTask(WsPermissionLocalizer::ensureLoaded());
  EXPECT_TRUE(WsPermissionLocalizer::isLoaded());
  // The name is stored with a trailing space and comes back trimmed.
  WsAclInfoService::instance().setAclWsList({{QStringLiteral("Owner "), 3}});
  EXPECT_EQ(WsPermissionLocalizer::resolveBitName(3), QStringLiteral("Owner"));

  // The workspace file is not checked: a Russian entry with only a description still counts as the
  // Russian text, and its empty name falls through to the role's name.
  reset();
  // Written after reset(), because the load without a file already counted as loaded. reset()
  // leaves the role list alone, so bit 3 is still "Owner " there.
  write(QStringLiteral("ws_perm.json"),
        R"({"3": {"en": {"name": "Owner", "description": "Owns"}, "ru": {"description": "Владеет"}}})");
  test::runTask(WsPermissionLocalizer::ensureLoaded());
  useLanguage(QStringLiteral("ru"));
  // The result is the trimmed name of the role passed in, neither the English text "Owner" nor the
  // list's name.
  EXPECT_EQ(WsPermissionLocalizer::resolveRoleName({QStringLiteral(" owner"), 3}), QStringLiteral("owner"));
  EXPECT_EQ(WsPermissionLocalizer::resolveRoleDescription({QStringLiteral("owner"), 3}),
            QStringLiteral("Владеет"));
  // Bit 11 is in neither the file nor the list, and the role below has an empty name, so the
  // number is all that is left.
  EXPECT_EQ(WsPermissionLocalizer::resolveBitName(11), QStringLiteral("11"));
  EXPECT_EQ(WsPermissionLocalizer::resolveRoleDescription({QString(), 4}), QStringLiteral("4"));
}

TEST_F(PermissionLocalizerTest, TheShippedFilesPassAndNameTheRolesInBothLanguages) {
  // Drops the temporary directory set by SetUp(), so the loads below read the shipped files.
  AppPaths::resetForTesting();
  test::runTask(AclPermissionLocalizer::ensureLoaded());
  test::runTask(WsPermissionLocalizer::ensureLoaded());
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ru")}) {
    SCOPED_TRACE(language.toStdString());
    useLanguage(language);
    for (int bit : {1, 2, 3}) {
      EXPECT_FALSE(AclPermissionLocalizer::resolveBitName(bit).isEmpty());
      EXPECT_FALSE(AclPermissionLocalizer::resolveBitDescription(bit).isEmpty());
      // A workspace bit without a text gives its number instead of throwing, so "3" for bit 3
      // would mean a missing name. No role list is set here, so the names have to come from the
      // file.
      EXPECT_NE(WsPermissionLocalizer::resolveBitName(bit), QString::number(bit));
    }
  }
  useLanguage(QStringLiteral("en"));
  EXPECT_EQ(WsPermissionLocalizer::resolveBitName(3), QStringLiteral("Owner"));
}

}  // namespace
