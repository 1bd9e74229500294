// The broadcasts and broadcast templates screens on their routes against the fake service: what an
// administrator without root is offered, the delete confirmation that counts hidden ticks, a click that
// opens a row, the template edit that waits for a fresh copy and saves under the row's id, and a broadcast
// created with every text typed.

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>

#include <QTest>
#include "api/pb/notifications.pb.h"
#include "controller/apps/admin/broadcast_dialog_services_setup.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/utils/broadcast_labels.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/inbox/broadcast_templates_table_box.h"
#include "helpers/widgets/inbox/broadcasts_table_box.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "support/end_to_end_support.h"
#include "support/hostile_answers.h"
#include "support/outside_field_text.h"
#include "support/preferences_fixture.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/table_clicks.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_broadcast_list_screen.h"
#include "view/apps/admin/admin_broadcast_template_list_screen.h"

using namespace std::chrono_literals;

namespace {

constexpr int64_t kRootBit = int64_t{1} << 1;
constexpr int64_t kAdminBit = int64_t{1} << 2;

class AdminBroadcastScreensTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    installBroadcastDialogServices();
  }
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    for (auto* dialog : window.findChildren<AppModalDialog*>())
      if (dialog->isVisible()) dialog->reject();
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
  }
  void signIn(int64_t acl) {
    backend.state().locked([&](test::FakeModel& model) { model.accounts[adminId].acl = acl; });
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("olga@example.com")},
                                           {QStringLiteral("password"), QStringLiteral("Secret-1")}}));
  }
  test::FakeNotifications& fake() { return backend.state().area<test::FakeNotifications>(); }
  AdminBroadcastListScreen* openBroadcasts() {
    open(QStringLiteral("/app/admin/broadcasts"));
    auto* screen = qobject_cast<AdminBroadcastListScreen*>(navigator().currentPage());
    EXPECT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    if (screen) {
      EXPECT_TRUE(test::waitUntil([&] { return !screen->controller()->isLoading; }));
    }
    test::processEventsFor(30ms);
    return screen;
  }
  AdminBroadcastTemplateListScreen* openTemplates() {
    open(QStringLiteral("/app/admin/broadcast-templates"));
    auto* screen = qobject_cast<AdminBroadcastTemplateListScreen*>(navigator().currentPage());
    EXPECT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    if (screen) {
      EXPECT_TRUE(test::waitUntil([&] { return !screen->controller()->isLoading; }));
    }
    test::processEventsFor(30ms);
    return screen;
  }
  AppModalDialog* openDialog(const char* name) {
    AppModalDialog* found = nullptr;
    test::waitUntil([&] {
      for (auto* d : window.findChildren<AppModalDialog*>(QString::fromLatin1(name)))
        if (d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
  // The create form, opened with the screen's button as a user opens it.
  AppModalDialog* openCreateForm(AdminBroadcastListScreen* screen) {
    auto* createButton = screen->findChild<QWidget*>(QStringLiteral("broadcastCreateButton"));
    EXPECT_NE(createButton, nullptr);
    if (!createButton) return nullptr;
    test::click(createButton);
    return openDialog("broadcastCreateDialog");
  }
  // Types into a line of the form as a user does.
  void typeLine(QWidget* form, const char* name, const QString& text) {
    auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    test::typeText(edit, text);
  }
  // A body is written in the markdown editor the field opens.
  void typeBody(QWidget* form, const char* name, const QString& text) {
    auto* field = form->findChild<BroadcastMarkdownField*>(QString::fromLatin1(name));
    ASSERT_NE(field, nullptr) << name;
    test::click(field->findChild<QWidget*>(QStringLiteral("broadcastMarkdownBox")));
    AppModalDialog* editor = openDialog("markdownEditorModal");
    ASSERT_NE(editor, nullptr) << name;
    auto* input = editor->findChild<QPlainTextEdit*>();
    ASSERT_NE(input, nullptr);
    test::typeText(input, text);
    test::click(editor->findChild<QWidget*>(QStringLiteral("markdownEditorSave")));
    ASSERT_TRUE(test::waitUntil([&] { return field->shownText() == text; }))
        << field->shownText().toStdString();
  }

  std::string adminId = backend.state().addAccount(
      {.email = "olga@example.com", .password = "Secret-1", .name = "Ольга", .acl = kAdminBit});
};

// The badge's box holds its label measured in the font that paints it, so a label is whole wherever
// the status column (140 wide, 4 px padding on each side) has room, in both languages.
TEST(BroadcastStatusBadgeTest, TheLabelIsWholeWhereTheCellHasRoomAndElidedOnlyWhereItHasNot) {
  test::resetAppearance();
  const QRect statusCell(4, 0, 140 - 8, 47);
  for (const char* code : {"ru", "en"}) {
    test::PreferencesFixture prefs({.language = Language::findFromCode(QString::fromLatin1(code))});
    QFont cellFont(MyTextStyle::fontFamily());
    cellFont.setPixelSize(14);
    for (const char* status : {"pending", "sent", "canceled"}) {
      const QString label = broadcastStatusLabel(QString::fromLatin1(status));
      SCOPED_TRACE(label.toStdString());
      const BroadcastsTableBox::StatusBadge badge =
          BroadcastsTableBox::statusBadge(label, cellFont, statusCell);
      const double textWidth = QFontMetricsF(badge.font).horizontalAdvance(label);
      EXPECT_EQ(badge.text, label);
      EXPECT_GE(badge.box.width() - 2 * BroadcastsTableBox::statusBadgePaddingX, textWidth);
      EXPECT_LE(badge.box.right(), statusCell.right());

      const QRect narrow(4, 0, 40, 47);
      const BroadcastsTableBox::StatusBadge cut = BroadcastsTableBox::statusBadge(label, cellFont, narrow);
      EXPECT_EQ(cut.box.width(), narrow.width());
      EXPECT_NE(cut.text, label);
      EXPECT_TRUE(cut.text.endsWith(QChar(0x2026)) || cut.text.isEmpty());
    }
  }
}

TEST_F(AdminBroadcastScreensTest, AnAdministratorWithoutRootGetsNeitherDeleteNorPurge) {
  signIn(kAdminBit);
  const std::string sent = fake().addBroadcast({.titleEn = "Ушла", .status = "sent", .createdBy = adminId});
  AdminBroadcastListScreen* screen = openBroadcasts();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->deleteButton(), nullptr);
  test::click(screen->chip(QStringLiteral("sent")));
  ASSERT_TRUE(test::waitUntil([&] { return screen->controller()->items().size() == 1; }));
  test::processEventsFor(30ms);
  EXPECT_EQ(screen->table()->counterText(), "1 / 1");

  // A click outside the check column opens the broadcast: no purge for it.
  GenericTable* table = screen->table()->table();
  const int row = test::tableRowOf(table, QString::fromStdString(sent));
  ASSERT_GE(row, 0);
  test::clickTableCell(table, row, QStringLiteral("title"));
  AppModalDialog* view = openDialog("broadcastViewDialog");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("broadcastViewPurge")), nullptr);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("broadcastViewCancel")), nullptr);
}

// Broadcasts whose status and author come from the service as a megabyte without a break each (a status
// of its own, listed once every status is): the list shows them and the view of one opens within the
// bound, the texts shown by their start. The status badge measured the whole status at every paint of
// its cell: the view over ten such rows took seconds.
TEST_F(AdminBroadcastScreensTest, OutsideStatusesAndAuthorsAreListedAndViewedInTime) {
  signIn(kAdminBit);
  std::vector<std::string> ids;
  for (int i = 0; i < 10; ++i)
    ids.push_back(fake().addBroadcast({.titleEn = "Outside", .status = "sent", .createdBy = adminId}));
  const std::string outside = test::unbrokenLine(1 << 20);
  backend.setResponseMutator(rpc::kNotificationsListBroadcasts,
                             [outside](google::protobuf::Message& answer, const test::FakeCall&) {
                               auto& list = dynamic_cast<zenmor::BroadcastsListResponse&>(answer);
                               for (zenmor::Broadcast& broadcast : *list.mutable_broadcasts()) {
                                 broadcast.set_status(outside);
                                 broadcast.set_created_by_email(outside);
                               }
                             });
  AdminBroadcastListScreen* screen = openBroadcasts();
  ASSERT_NE(screen, nullptr);
  const qint64 started = test::threadCpuMs();
  for (const char* status : {"sent", "canceled"}) {
    test::click(screen->chip(QString::fromLatin1(status)));
    test::waitUntil([&] { return !screen->controller()->isLoading; });
  }
  GenericTable* table = screen->table()->table();
  int row = -1;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (row = test::tableRowOf(table, QString::fromStdString(ids.front()))) >= 0; }));
  test::clickTableCell(table, row, QStringLiteral("title"));
  AppModalDialog* view = openDialog("broadcastViewDialog");
  ASSERT_NE(view, nullptr);
  (void)window.grab();
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  ten broadcasts with an outside status and author, listed and one viewed: " << ms << " ms"
            << std::endl;
  EXPECT_LT(ms, test::kHostileBoundMs / 5);
  bool startShown = false;
  for (const QLabel* label : view->findChildren<QLabel*>())
    startShown = startShown || label->text().startsWith(tr_(QStringLiteral("status")) + QStringLiteral(": ") +
                                                        QString::fromStdString(outside.substr(0, 20)));
  EXPECT_TRUE(startShown);
  backend.clearResponseMutator(rpc::kNotificationsListBroadcasts);
}

// A broadcast scheduled for later stayed pending for ever on the demo's service and never reached its
// recipients: when its time comes it is sent, and its recipient holds it in the inbox.
TEST_F(AdminBroadcastScreensTest, AScheduledBroadcastIsSentWhenItsTimeComes) {
  signIn(kAdminBit);
  const qint64 sendAt = QDateTime::currentSecsSinceEpoch() + 2;
  const QString id = QString::fromStdString(fake().addBroadcast({.titleEn = "Stock-taking at noon",
                                                                 .target = "ids",
                                                                 .userIds = {adminId},
                                                                 .status = "pending",
                                                                 .createdBy = adminId,
                                                                 .sendAt = sendAt}));
  AdminBroadcastListScreen* screen = openBroadcasts();
  ASSERT_NE(screen, nullptr);
  GenericTable* table = screen->table()->table();
  const auto statusShown = [&] {
    const int row = test::tableRowOf(table, id);
    return row < 0 ? QString() : table->gridRows()[size_t(row)].value(u"status").toString();
  };
  // The pending ones are listed from the start.
  ASSERT_TRUE(test::waitUntil([&] {
    return statusShown() == broadcastStatusLabel(QStringLiteral("pending"));
  })) << statusShown().toStdString();

  ASSERT_TRUE(test::waitUntil([&] { return QDateTime::currentSecsSinceEpoch() > sendAt; }, 5s));
  test::click(screen->chip(QStringLiteral("sent")));
  EXPECT_TRUE(test::waitUntil([&] { return statusShown() == broadcastStatusLabel(QStringLiteral("sent")); }))
      << statusShown().toStdString();
  const std::vector<zenmor::Notification> inbox = fake().inbox(adminId);
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox.front().title(), "Stock-taking at noon");
  EXPECT_EQ(inbox.front().created_at().seconds(), sendAt);
}

TEST_F(AdminBroadcastScreensTest, TheDeleteConfirmationCountsTicksTheSearchHides) {
  signIn(kAdminBit | kRootBit);
  const std::string lunch = fake().addBroadcast({.titleEn = "Lunch", .status = "pending"});
  const std::string dinner = fake().addBroadcast({.titleEn = "Dinner", .status = "pending"});
  AdminBroadcastListScreen* screen = openBroadcasts();
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->deleteButton(), nullptr);
  EXPECT_FALSE(screen->deleteButton()->isEnabled());
  GenericTable* table = screen->table()->table();
  // The check column only ticks: no dialog opens.
  for (const std::string& id : {lunch, dinner})
    test::clickTableCell(table, test::tableRowOf(table, QString::fromStdString(id)), QStringLiteral("check"));
  test::processEventsFor(30ms);
  EXPECT_EQ(openDialog("broadcastViewDialog"), nullptr);
  EXPECT_EQ(screen->controller()->selectedCount(), 2);
  EXPECT_TRUE(screen->cancelButton()->isEnabled());

  table->searchField()->setFocus();
  QTest::keyClicks(table->searchField(), QStringLiteral("DINNER"));
  test::processEventsFor(30ms);
  EXPECT_EQ(screen->table()->counterText(), "1 / 2");
  ASSERT_TRUE(screen->deleteButton()->isEnabled());
  test::click(screen->deleteButton());
  AppModalDialog* ask = openDialog("deleteConfirmDialog");
  ASSERT_NE(ask, nullptr);
  auto* message = ask->findChild<MyText*>(QStringLiteral("confirmMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), tr_(QStringLiteral("admin_broadcast_delete_warning"),
                                 {{QStringLiteral("count"), QStringLiteral("2")}}));
  test::click(ask->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
  ASSERT_TRUE(test::waitUntil([&] { return fake().broadcasts().empty(); }));
}

TEST_F(AdminBroadcastScreensTest, TemplateEditOpensOnAFreshCopyAndSavesUnderTheRowsId) {
  signIn(kAdminBit);
  const std::string id = fake().addTemplate({.name = "Профилактика",
                                             .titleEn = "Maintenance",
                                             .bodyEn = "Tonight",
                                             .target = "",
                                             .updated = false});
  AdminBroadcastTemplateListScreen* screen = openTemplates();
  ASSERT_NE(screen, nullptr);
  GenericTable* table = screen->table()->table();
  const int row = test::tableRowOf(table, QString::fromStdString(id));
  ASSERT_GE(row, 0);
  // No audience and no update time read "—".
  EXPECT_EQ(table->gridRows()[size_t(row)].value(u"target").toString(), "—");
  EXPECT_EQ(table->gridRows()[size_t(row)].value(u"updated").toString(), "—");

  // A copy that cannot be fetched opens nothing.
  backend.queueReply(rpc::kNotificationsGetBroadcastTemplate,
                     test::FakeReply::serviceError({.code = 40400,
                                                    .http = 404,
                                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                                    .messageEn = "Template not found",
                                                    .messageRu = "Шаблон не найден"}));
  test::clickTableCell(table, row, QStringLiteral("name"));
  ASSERT_TRUE(
      test::waitUntil([&] { return backend.callCount(rpc::kNotificationsGetBroadcastTemplate) == 1; }));
  test::processEventsFor(50ms);
  EXPECT_EQ(openDialog("broadcastTemplateEditDialog"), nullptr);

  // The fetched copy: the dialog opens on it, and the save goes to the row's id.
  test::clickTableCell(table, row, QStringLiteral("title"));
  AppModalDialog* edit = openDialog("broadcastTemplateEditDialog");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(backend.callCount(rpc::kNotificationsGetBroadcastTemplate), 2);
  EXPECT_EQ(edit->findChild<QLineEdit*>(QStringLiteral("broadcastTemplateName"))->text(), "Профилактика");
  test::click(edit->findChild<FormPrimaryButton*>(QStringLiteral("saveButton")));
  ASSERT_TRUE(test::waitUntil(
      [&] { return backend.callCount("/zenmor.NotificationsService/UpdateBroadcastTemplate") == 1; }));
  EXPECT_EQ(backend.lastCall("/zenmor.NotificationsService/UpdateBroadcastTemplate")
                ->requestAs<zenmor::UpdateBroadcastTemplateRequest>()
                .id(),
            id);
}

// Another administrator's template body of a megabyte without a break: the markdown editor opens on it
// within the bound, showing it read-only with the note that it is too long to edit here and no
// toolbar to work on it, and a template saved without editing sends the body as it came.
TEST_F(AdminBroadcastScreensTest, AMegabyteTemplateBodyOpensTheMarkdownEditorInTimeAndGoesBackAsItCame) {
  signIn(kAdminBit);
  const QString body = test::outsideFieldText();
  const std::string id =
      fake().addTemplate({.name = "Длинный", .titleEn = "Long", .bodyEn = body.toStdString()});
  AdminBroadcastTemplateListScreen* screen = openTemplates();
  ASSERT_NE(screen, nullptr);
  GenericTable* table = screen->table()->table();
  const int row = test::tableRowOf(table, QString::fromStdString(id));
  ASSERT_GE(row, 0);
  test::clickTableCell(table, row, QStringLiteral("title"));
  AppModalDialog* edit = openDialog("broadcastTemplateEditDialog");
  ASSERT_NE(edit, nullptr);
  auto* field = edit->findChild<BroadcastMarkdownField*>(QStringLiteral("broadcastBodyEn"));
  ASSERT_NE(field, nullptr);

  const qint64 started = test::threadCpuMs();
  test::click(field->box());
  AppModalDialog* editor = openDialog("markdownEditorModal");
  ASSERT_NE(editor, nullptr);
  auto* source = editor->findChild<QPlainTextEdit*>(QStringLiteral("markdownEditorField"));
  ASSERT_NE(source, nullptr);
  (void)editor->grab();
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  the markdown editor on a megabyte body: " << ms << " ms" << std::endl;
  // The editor's preview renders the same megabyte beside it: the bound is that of a hostile text for
  // the renderer (word-wrapped in the source field, the opening took minutes).
  EXPECT_LT(ms, test::kHostileBoundMs);
  EXPECT_TRUE(test::showsTooLongToEdit(source, body));
  auto* toolbar = editor->findChild<QWidget*>(QStringLiteral("markdownToolbar"));
  ASSERT_NE(toolbar, nullptr);
  EXPECT_FALSE(toolbar->isEnabled());

  test::click(editor->findChild<QWidget*>(QStringLiteral("markdownEditorSave")));
  ASSERT_TRUE(test::waitUntil([&] { return openDialog("markdownEditorModal") == nullptr; }));
  test::click(edit->findChild<FormPrimaryButton*>(QStringLiteral("saveButton")));
  const std::string update = "/zenmor.NotificationsService/UpdateBroadcastTemplate";
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(update) == 1; }));
  const auto request = backend.lastCall(update)->requestAs<zenmor::UpdateBroadcastTemplateRequest>();
  std::string sent;
  for (const auto& entry : request.body())
    if (entry.key() == "en") sent = entry.value();
  EXPECT_TRUE(sent == body.toStdString()) << sent.size() << " bytes sent of " << body.toStdString().size();
}

// A broadcast written from nothing: every text typed key by key, so each is heap data the call road must
// keep alive until the request is written; the service gets them under their languages, and the list
// and the opened row show them.
// The templates a new broadcast may start from are the service's: twenty thousand of them were each
// looked up among all the others for their labels at every repaint of the form, and their menu built a
// button of 44 px for each, a panel as tall as all of them together, whose rows past the window's
// height no one could reach. A template's name of a megabyte was laid out whole in its row. The form
// and its menu open within the bound of the interface thread's work, the menu as tall as the window
// lets it be, and its last template is picked as its first is.
TEST_F(AdminBroadcastScreensTest, ThousandsOfTemplatesOrHostileNamesOpenTheFormAndItsMenuInTime) {
  const struct {
    const char* what;
    test::HostileShape shape;
  } shapes[] = {{"20,000 templates", test::HostileShape::manyRows},
                {"hostile names", test::HostileShape::mixedText}};
  fake().addTemplate({.name = "Профилактика", .titleEn = "Maintenance", .bodyEn = "Tonight."});
  signIn(kAdminBit);
  for (const auto& c : shapes) {
    SCOPED_TRACE(c.what);
    const test::HostileShape shape = c.shape;
    backend.setResponseMutator(rpc::kNotificationsListBroadcastTemplates,
                               [shape](google::protobuf::Message& answer, const test::FakeCall&) {
                                 test::makeHostile(answer, shape);
                               });
    AdminBroadcastListScreen* screen = openBroadcasts();
    ASSERT_NE(screen, nullptr);
    qint64 started = test::threadCpuMs();
    test::click(screen->findChild<QWidget*>(QStringLiteral("broadcastCreateButton")));
    const QPointer<AppModalDialog> create = openDialog("broadcastCreateDialog");
    ASSERT_NE(create, nullptr);
    (void)window.grab();
    const qint64 opened = test::threadCpuMs() - started;

    auto* templates = create->findChild<BroadcastSelectFieldBase*>(QStringLiteral("broadcastTemplatePicker"));
    ASSERT_NE(templates, nullptr);
    started = test::threadCpuMs();
    test::click(templates->box());
    ASSERT_TRUE(templates->isMenuOpen());
    (void)window.grab();
    const qint64 menu = test::threadCpuMs() - started;
    EXPECT_LE(templates->menuPanel()->geometry().bottom(), window.height());

    // The last template is reached by scrolling the menu, and picked by a click as the first is.
    QListView* rows = templates->menuList();
    ASSERT_NE(rows, nullptr);
    const QModelIndex last = rows->model()->index(rows->model()->rowCount() - 1, 0);
    rows->scrollTo(last);
    backend.clearCalls();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(last).center());
    EXPECT_FALSE(templates->isMenuOpen());
    ASSERT_TRUE(backend.waitForCalls(rpc::kNotificationsGetBroadcastTemplate, 1));
    auto* field = dynamic_cast<BroadcastSelectField<QString>*>(templates);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->value().isEmpty());
    EXPECT_EQ(QString::fromStdString(backend.lastCall(rpc::kNotificationsGetBroadcastTemplate)
                                         ->requestAs<zenmor::GetBroadcastTemplateRequest>()
                                         .id()),
              field->value());
    test::processEventsFor(50ms);

    started = test::threadCpuMs();
    create->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !create; }));
    const qint64 closed = test::threadCpuMs() - started;
    std::cout << "  " << c.what << ": form " << opened << " ms, menu " << menu << " ms, close " << closed
              << " ms" << std::endl;
    EXPECT_LT(opened, test::kHostileBoundMs);
    EXPECT_LT(menu, test::kHostileBoundMs);
    EXPECT_LT(closed, test::kHostileBoundMs);
    backend.clearResponseMutator(rpc::kNotificationsListBroadcastTemplates);
  }
}

TEST_F(AdminBroadcastScreensTest, ABroadcastWithTypedTextsReachesTheServiceAsTypedAndItsRowShowsThem) {
  signIn(kAdminBit);
  AdminBroadcastListScreen* screen = openBroadcasts();
  ASSERT_NE(screen, nullptr);
  AppModalDialog* create = openCreateForm(screen);
  ASSERT_NE(create, nullptr);

  typeLine(create, "broadcastTitleEn", QStringLiteral("Maintenance tonight"));
  typeLine(create, "broadcastTitleRu", QStringLiteral("Профилактика сегодня"));
  typeBody(create, "broadcastBodyEn", QStringLiteral("The service **pauses** at 22:00."));
  typeBody(create, "broadcastBodyRu", QStringLiteral("Сервис *остановится* в 22:00."));
  QTest::keyClicks(create->findChild<QLineEdit*>(QStringLiteral("broadcastVersionField")),
                   QStringLiteral("2.4.1"));
  test::click(
      create->findChild<BroadcastLabeledCheckbox*>(QStringLiteral("broadcastPlatform_web"))->checkBox());

  test::click(create->findChild<FormPrimaryButton*>(QStringLiteral("saveButton")));
  ASSERT_TRUE(
      test::waitUntil([&] { return !test::shownDialog(&window, QStringLiteral("broadcastCreateDialog")); }));
  const auto call = backend.lastCall("/zenmor.NotificationsService/CreateBroadcast");
  ASSERT_TRUE(call);
  const auto request = call->requestAs<zenmor::CreateBroadcastRequest>();
  const auto texts = [](const auto& entries) {
    std::map<std::string, QString> byKey;
    for (const auto& entry : entries) byKey[entry.key()] = QString::fromStdString(entry.value());
    return byKey;
  };
  EXPECT_EQ(texts(request.title()),
            (std::map<std::string, QString>{{"en", "Maintenance tonight"}, {"ru", "Профилактика сегодня"}}));
  EXPECT_EQ(texts(request.body()), (std::map<std::string, QString>{{"en", "The service **pauses** at 22:00."},
                                                                   {"ru", "Сервис *остановится* в 22:00."}}));
  EXPECT_EQ(request.template_id(), "");
  EXPECT_EQ(request.body_format(), "markdown");
  EXPECT_EQ(request.target(), "all");
  EXPECT_TRUE(request.user_ids().empty());
  EXPECT_FALSE(request.has_send_at());
  EXPECT_EQ(std::vector<std::string>(request.platforms().begin(), request.platforms().end()),
            std::vector<std::string>{"web"});
  EXPECT_EQ(request.version(), "2.4.1");

  // The new broadcast went out at once: among the sent ones its row opens on the texts as typed.
  ASSERT_EQ(fake().broadcasts().size(), 1u);
  const QString id = QString::fromStdString(fake().broadcasts().front().id());
  ASSERT_TRUE(test::waitUntil([&] { return !screen->controller()->isLoading; }));
  test::click(screen->chip(QStringLiteral("sent")));
  GenericTable* table = screen->table()->table();
  ASSERT_TRUE(test::waitUntil([&] { return test::tableRowOf(table, id) >= 0; }));
  test::processEventsFor(30ms);
  const int row = test::tableRowOf(table, id);
  const auto& shown = table->gridRows()[size_t(row)];
  EXPECT_EQ(shown.value(u"title").toString(), "Maintenance tonight");
  EXPECT_EQ(shown.value(u"status").toString(), broadcastStatusLabel(QStringLiteral("sent")));
  EXPECT_EQ(shown.value(u"version").toString(), broadcastVersionLabel(QStringLiteral("2.4.1")));
  test::clickTableCell(table, row, QStringLiteral("title"));
  AppModalDialog* view = openDialog("broadcastViewDialog");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->findChild<QLineEdit*>(QStringLiteral("broadcastTitleEn"))->text(), "Maintenance tonight");
  EXPECT_EQ(view->findChild<QLineEdit*>(QStringLiteral("broadcastTitleRu"))->text(), "Профилактика сегодня");
  EXPECT_EQ(view->findChild<BroadcastMarkdownField*>(QStringLiteral("broadcastBodyEn"))->shownText(),
            "The service **pauses** at 22:00.");
  EXPECT_EQ(view->findChild<BroadcastMarkdownField*>(QStringLiteral("broadcastBodyRu"))->shownText(),
            "Сервис *остановится* в 22:00.");
}

// An Enter in a filled form sends the broadcast, as the form's Enter does; the next Enter, in the next
// form opened empty, is refused. The success and the refusal show apart, each in its own colour under its
// own title: read in one red box under "Error", the user could not tell that the broadcast had gone out.
TEST_F(AdminBroadcastScreensTest, TheBroadcastSentByEnterAndTheNextFormsRefusalShowApart) {
  signIn(kAdminBit);
  AdminBroadcastListScreen* screen = openBroadcasts();
  ASSERT_NE(screen, nullptr);
  AppModalDialog* create = openCreateForm(screen);
  ASSERT_NE(create, nullptr);
  typeLine(create, "broadcastTitleEn", QStringLiteral("Maintenance tonight"));
  typeBody(create, "broadcastBodyEn", QStringLiteral("The service pauses at 22:00."));
  QTest::keyClick(create->findChild<QLineEdit*>(QStringLiteral("broadcastTitleEn")), Qt::Key_Return);
  ASSERT_TRUE(backend.waitForCalls("/zenmor.NotificationsService/CreateBroadcast", 1));
  ASSERT_TRUE(
      test::waitUntil([&] { return !test::shownDialog(&window, QStringLiteral("broadcastCreateDialog")); }));

  AppModalDialog* next = openCreateForm(screen);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next->focusWidget(), nullptr);
  QTest::keyClick(next->focusWidget(), Qt::Key_Return);

  const struct {
    AppMessageStatus status;
    const char* title;
    const char* text;
  } expected[] = {{AppMessageStatus::info, "msg_info", "admin_broadcast_created"},
                  {AppMessageStatus::error, "msg_error", "admin_broadcast_en_required"}};
  QList<AppSnackbar*> shown;
  ASSERT_TRUE(test::waitUntil([&] {
    shown = AppTooltipNotifier::instance().snackbars();
    return shown.size() == 2 && shown.last()->window() == next && shown.first()->window() == next;
  })) << shown.size();
  EXPECT_EQ(backend.callCount("/zenmor.NotificationsService/CreateBroadcast"), 1);
  for (qsizetype i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].text);
    const AppSnackbar* box = shown[i];
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->status(), expected[i].status);
    EXPECT_EQ(box->backgroundColor(), AppSnackbar::backgroundFor(expected[i].status));
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("appSnackbarTitle"))->text(),
              tr_(QString::fromLatin1(expected[i].title)));
    EXPECT_EQ(box->texts(), QStringList{tr_(QString::fromLatin1(expected[i].text))});
  }
  EXPECT_FALSE(shown[0]->geometry().intersects(shown[1]->geometry()));
}

}  // namespace
