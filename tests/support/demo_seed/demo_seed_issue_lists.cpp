// Demo issue lists: requests of other users for the administrators' list (every status, several
// reporters), the administrators' inbox notices that mark a few of them as waiting, and a comment of
// support in the member's inbox that marks the member's issue.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_notifications.h"
#include "fake_backend/fake_service_state.h"

namespace test {

void seedDemoIssueLists(FakeBackend& backend, DemoSeed& seed) {
  FakeServiceState& state = backend.state();
  constexpr int64_t userRole = int64_t{1} << 3;
  const std::string petr = state.addAccount({.email = "petr.sklad@zenmor.test",
                                             .password = "demo-petr-1",
                                             .name = "Пётр Складской",
                                             .acl = userRole});
  const std::string irina = state.addAccount({.email = "irina.buh@zenmor.test",
                                              .password = "demo-irina-1",
                                              .name = "Ирина Бухгалтер",
                                              .acl = userRole});

  FakeIssues& issues = state.area<FakeIssues>();
  const struct {
    const std::string& reporter;
    const char* summary;
    const char* status;
  } requests[] = {
      {petr, "Не сходится остаток после перемещения", "open"},
      {irina, "Выгрузка XLSX открывается с ошибкой", "in_progress"},
      {petr, "Дубли товаров после импорта CSV", "open"},
      {irina, "Нужен доступ к отчётам для аудитора", "resolved"},
      {petr, "Неверная единица измерения у «Гвозди 50 мм»", "in_progress"},
      {irina, "Письмо со счётом не пришло", "withdrawn"},
      {petr, "Медленно открывается журнал операций", "open"},
  };
  std::vector<std::string> ids;
  for (const auto& request : requests)
    ids.push_back(issues.addIssue({.reporterId = request.reporter,
                                   .summary = request.summary,
                                   .description = "Подробности во вложенном журнале.",
                                   .status = request.status}));

  // The administrators' inbox: a new request and a user's reply wait for them.
  FakeNotifications& notifications = state.area<FakeNotifications>();
  for (const std::string& admin : {seed.admin.id, seed.root.id}) {
    notifications.notify(admin, {.type = "user_issue",
                                 .entityId = ids[6],
                                 .title = "New support request",
                                 .titleRu = "Новое обращение"});
    notifications.notify(admin, {.type = "user_issue_reply",
                                 .entityId = ids[1],
                                 .title = "The user replied",
                                 .titleRu = "Пользователь ответил"});
  }

  // The member's own list: support commented on the unanswered issue.
  const std::string waiting = issues.addIssue({.reporterId = seed.member.id,
                                               .summary = "Не печатается накладная на принтере",
                                               .description = "Печать зависает на 50%."});
  issues.addComment(waiting, seed.admin.id, "Подскажите, какая модель принтера?");
  notifications.notify(seed.member.id, {.type = "user_issue_comment",
                                        .entityId = waiting,
                                        .title = "Support commented on your issue",
                                        .titleRu = "Поддержка прокомментировала обращение"});
}

}  // namespace test
