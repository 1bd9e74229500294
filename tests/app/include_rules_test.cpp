// The layer walls of the application library, read from the #include lines of its sources: a table of
// forbidden (folder, target) pairs. The session layer (helpers/services/session/) is reached only from
// the views, the controllers, the route table, the locator and the shell; the layers below never reach
// up. A break names the file and line.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

#ifndef ZENMOR_SOURCE_ROOT
#error "ZENMOR_SOURCE_ROOT names the repository's root"
#endif

namespace {

struct IncludeLine {
  QString file;  // relative to src/app, for example "data/avatar_cache.cpp"
  int line = 0;
  QString target;  // as written between the quotes
};

// A folder (ending in "/") or a single file, and a target folder or file that it must not include.
struct ForbiddenPair {
  const char* from;
  const char* to;
};

const char* const kSession = "helpers/services/session/";

const ForbiddenPair kForbidden[] = {
    // The session wall: only view/, controller/, routes.cpp, di/ and the shell include the session layer.
    {"api/", kSession},
    {"core/", kSession},
    {"data/", kSession},
    {"domain/", kSession},
    {"utils/", kSession},
    {"helpers/widgets/", kSession},
    {"widgets/", kSession},
    {"helpers/utils/", kSession},
    {"helpers/theme/", kSession},
    {"helpers/services/storage/", kSession},
    {"helpers/services/localizations/", kSession},
    {"helpers/services/messages/", kSession},
    {"helpers/services/permissions/", kSession},
    // data/ calls only the protocol, core/, domain/ and itself.
    {"data/", "helpers/"},
    {"data/", "view/"},
    {"data/", "controller/"},
    {"data/", "di/"},
    // domain/ knows no transport, no services and no screens.
    {"domain/", "api/"},
    {"domain/", "data/"},
    {"domain/", "helpers/"},
    {"domain/", "view/"},
    {"domain/", "controller/"},
    {"domain/", "di/"},
    // core/ and utils/ serve everyone and use nobody above them.
    {"core/", "api/"},
    {"core/", "data/"},
    {"core/", "helpers/"},
    {"core/", "view/"},
    {"core/", "controller/"},
    {"core/", "di/"},
    {"utils/", "data/"},
    {"utils/", "helpers/services/"},
    {"utils/", "view/"},
    {"utils/", "controller/"},
    {"utils/", "di/"},
    // The preference store stores values: the language and the theme read and write through it.
    {"helpers/services/storage/", "helpers/services/localizations/"},
    {"helpers/services/storage/", "helpers/services/messages/"},
    {"helpers/services/storage/", "helpers/theme/"},
    // The language and its texts sit below the theme: the customizer holds the language, never the reverse.
    {"helpers/services/localizations/language.h", "helpers/theme/"},
    {"helpers/services/localizations/language.cpp", "helpers/theme/"},
    {"helpers/services/localizations/translator.h", "helpers/theme/"},
    {"helpers/services/localizations/translator.cpp", "helpers/theme/"},
    {"helpers/services/messages/app_message_catalog.h", "helpers/theme/"},
    {"helpers/services/messages/app_message_catalog.cpp", "helpers/theme/"},
    {"helpers/services/storage/", "helpers/widgets/"},
    {"helpers/services/storage/", "data/"},
    // The UI kit and the shell controls show what they are given.
    {"helpers/widgets/", "data/"},
    {"helpers/widgets/", "di/"},
    {"helpers/widgets/", "domain/usecases/"},
    {"helpers/widgets/", "view/"},
    {"widgets/", "data/"},
    {"widgets/", "di/"},
    {"widgets/", "view/"},
    {"widgets/", "controller/"},
    // The widgets' kit, the markdown view and the documents' dialogs serve every screen: they know no
    // controller. The data table knows only the bases of the list controllers. An area's folder reaches
    // its own area's controllers only (kAreaControllers).
    {"helpers/widgets/kit/", "controller/"},
    {"helpers/widgets/markdown/", "controller/"},
    {"helpers/widgets/documents/", "controller/"},
    {"helpers/widgets/table/", "controller/apps/"},
    // Controllers hold state and work; what they show is the views' business.
    {"controller/", "view/"},
    // Views do no I/O: the work goes through their controllers.
    {"view/", "api/"},
    {"view/", "data/"},
    {"view/", "di/"},
    {"view/", "domain/repositories/"},
    {"view/", "domain/usecases/"},
};

// The screens' controllers that the dialogs and table boxes of an area of helpers/widgets/ may include;
// any other controller of a screen is out of their reach.
struct AreaControllers {
  const char* area;
  std::vector<const char*> controllers;
};

const AreaControllers kAreaControllers[] = {
    {"helpers/widgets/stocks/",
     {"controller/apps/workspace/ws_journal_list_controller.h",
      "controller/apps/workspace/ws_stock_list_controller.h"}},
    {"helpers/widgets/catalogue/",
     {"controller/apps/workspace/product_list_controller.h",
      "controller/apps/workspace/ws_org_list_controller.h",
      "controller/apps/workspace/ws_unit_list_controller.h", "controller/apps/admin/org_list_controller.h",
      "controller/apps/admin/unit_list_controller.h"}},
    {"helpers/widgets/workspaces/",
     {"controller/apps/workspace/workspace_list_controller.h",
      "controller/apps/workspace/ws_members_controller.h"}},
    {"helpers/widgets/reports/",
     {"controller/apps/workspace/ws_reports_controller.h",
      "controller/apps/workspace/ws_supply_plan_list_controller.h"}},
    {"helpers/widgets/issues/", {"controller/apps/support/issue_list_controller.h"}},
    {"helpers/widgets/inbox/",
     {"controller/apps/admin/broadcast_list_controller.h",
      "controller/apps/admin/broadcast_template_list_controller.h",
      "controller/apps/admin/admin_inbox_list_controller.h",
      "controller/apps/support/notifications_list_controller.h"}},
    {"helpers/widgets/administration/",
     {"controller/apps/admin/member_list_controller.h", "controller/apps/admin/tariff_list_controller.h"}},
};

bool within(const QString& path, const char* folderOrFile) {
  const QString prefix = QString::fromLatin1(folderOrFile);
  return prefix.endsWith(u'/') ? path.startsWith(prefix) : path == prefix;
}

// The quoted includes of one file's text, with their line numbers.
std::vector<IncludeLine> parseIncludes(const QString& file, const QString& text) {
  static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
  std::vector<IncludeLine> lines;
  const QStringList rows = text.split(u'\n');
  for (int i = 0; i < rows.size(); ++i) {
    const QRegularExpressionMatch match = include.match(rows[i]);
    if (match.hasMatch()) lines.push_back({file, i + 1, match.captured(1)});
  }
  return lines;
}

// Every quoted include of the sources under `root`, file paths relative to it.
std::vector<IncludeLine> readIncludes(const QString& root) {
  std::vector<IncludeLine> lines;
  QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString relative = path.mid(root.size() + 1);
    for (IncludeLine& line : parseIncludes(relative, QString::fromUtf8(file.readAll())))
      lines.push_back(std::move(line));
  }
  return lines;
}

// "file:line: includes target (from -> to)" for every include that meets a forbidden pair.
QStringList violations(const std::vector<IncludeLine>& lines) {
  QStringList found;
  for (const IncludeLine& include : lines) {
    for (const ForbiddenPair& pair : kForbidden) {
      if (!within(include.file, pair.from) || !within(include.target, pair.to)) continue;
      found.append(QStringLiteral("%1:%2: includes %3 (%4 must not include %5)")
                       .arg(include.file)
                       .arg(include.line)
                       .arg(include.target, QString::fromLatin1(pair.from), QString::fromLatin1(pair.to)));
    }
  }
  for (const IncludeLine& include : lines) {
    if (!include.file.startsWith(u"helpers/widgets/") || !include.target.startsWith(u"controller/apps/"))
      continue;
    bool allowed = false;
    for (const AreaControllers& area : kAreaControllers) {
      if (!within(include.file, area.area)) continue;
      for (const char* controller : area.controllers)
        allowed = allowed || include.target == QLatin1String(controller);
    }
    if (!allowed)
      found.append(QStringLiteral("%1:%2: includes %3 (a controller of another area)")
                       .arg(include.file)
                       .arg(include.line)
                       .arg(include.target));
  }
  return found;
}

TEST(IncludeRulesTest, TheApplicationLibraryKeepsItsLayerWalls) {
  const QString root = QStringLiteral(ZENMOR_SOURCE_ROOT "/src/app");
  const std::vector<IncludeLine> lines = readIncludes(root);
  // The sources were found: a wrong root must not pass as a clean one.
  ASSERT_GT(lines.size(), 500u) << root.toStdString();
  const QStringList found = violations(lines);
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(IncludeRulesTest, TheCheckerReportsAForbiddenIncludeWithItsFileAndLine) {
  std::vector<IncludeLine> lines;
  const auto add = [&lines](const char* file, const char* text) {
    for (IncludeLine& line : parseIncludes(QString::fromLatin1(file), QString::fromLatin1(text)))
      lines.push_back(std::move(line));
  };
  // Allowed: a view and the shell reach the session; storage reaches core; a header its own folder.
  add("view/layouts/top_bar.cpp", "#include \"helpers/services/session/auth_service.h\"\n");
  add("main.cpp", "#include <QTimer>\n#include \"helpers/services/session/auth_service.h\"\n");
  add("helpers/services/storage/local_storage.cpp", "#include \"core/app_paths.h\"\n");
  // Forbidden: data reaching the session, storage reaching the theme, a view reaching the locator.
  add("data/repositories/user_repository_impl.cpp",
      "#include \"data/avatar_cache.h\"\n\n  #  include \"helpers/services/session/auth_service.h\"\n");
  add("helpers/services/storage/local_storage.cpp",
      "// header\n#include \"helpers/services/storage/local_storage.h\"\n#include "
      "\"helpers/theme/theme_customizer.h\"\n");
  add("view/layouts/about.cpp", "#include \"di/locator.h\"\n");
  add("controller/layout/layout_controller.cpp", "#include \"view/layouts/shell_actions.h\"\n");
  // The kit reaching a controller base, a table box its own area's controller, and one another's.
  add("helpers/widgets/kit/delete_confirm_dialog.cpp", "#include \"controller/my_controller.h\"\n");
  add("helpers/widgets/workspaces/ws_members_table_box.h",
      "#include \"controller/apps/workspace/ws_members_controller.h\"\n");
  add("helpers/widgets/issues/issues_table_box.cpp",
      "#include \"controller/apps/workspace/ws_members_controller.h\"\n");
  // A lone file named like a folder's prefix is not inside it.
  add("routes.cpp", "#include \"helpers/services/session/route_middlewares.h\"\n");

  const QStringList found = violations(lines);
  EXPECT_EQ(
      found,
      QStringList({
          "data/repositories/user_repository_impl.cpp:3: includes helpers/services/session/auth_service.h "
          "(data/ must not include helpers/services/session/)",
          "data/repositories/user_repository_impl.cpp:3: includes helpers/services/session/auth_service.h "
          "(data/ must not include helpers/)",
          "helpers/services/storage/local_storage.cpp:3: includes helpers/theme/theme_customizer.h "
          "(helpers/services/storage/ must not include helpers/theme/)",
          "view/layouts/about.cpp:1: includes di/locator.h (view/ must not include di/)",
          "controller/layout/layout_controller.cpp:1: includes view/layouts/shell_actions.h "
          "(controller/ must not include view/)",
          "helpers/widgets/kit/delete_confirm_dialog.cpp:1: includes controller/my_controller.h "
          "(helpers/widgets/kit/ must not include controller/)",
          "helpers/widgets/issues/issues_table_box.cpp:1: includes "
          "controller/apps/workspace/ws_members_controller.h "
          "(a controller of another area)",
      }));
}

}  // namespace
