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
  // Opened in the days before the demo starts, the oldest first.
  const struct {
    const std::string& reporter;
    const char* summary;
    const char* status;
    int daysAgo;
    int hour;
  } requests[] = {
      {petr, "Не сходится остаток после перемещения", "open", 10, 9},
      {irina, "Выгрузка XLSX открывается с ошибкой", "in_progress", 9, 14},
      {petr, "Дубли товаров после импорта CSV", "open", 8, 11},
      {irina, "Нужен доступ к отчётам для аудитора", "resolved", 7, 16},
      {petr, "Неверная единица измерения у «Гвозди 50 мм»", "in_progress", 5, 10},
      {irina, "Письмо со счётом не пришло", "withdrawn", 3, 12},
      {petr, "Медленно открывается журнал операций", "open", 1, 9},
  };
  std::vector<std::string> ids;
  for (const auto& request : requests)
    ids.push_back(issues.addIssue({.reporterId = request.reporter,
                                   .summary = request.summary,
                                   .description = "Подробности во вложенном журнале.",
                                   .status = request.status,
                                   .createdAt = demoDaysAgo(request.daysAgo, request.hour)}));

  // The administrators' inbox: a new request and a user's reply wait for them.
  FakeNotifications& notifications = state.area<FakeNotifications>();
  for (const std::string& admin : {seed.admin.id, seed.root.id}) {
    notifications.notify(admin, {.type = "user_issue",
                                 .entityId = ids[6],
                                 .title = "New support request",
                                 .titleRu = "Новое обращение",
                                 .createdAt = demoDaysAgo(1, 9)});
    notifications.notify(admin, {.type = "user_issue_reply",
                                 .entityId = ids[1],
                                 .title = "The user replied",
                                 .titleRu = "Пользователь ответил",
                                 .createdAt = demoDaysAgo(2, 17, 30)});
  }

  // The member's own list: support commented on the unanswered issue.
  const std::string waiting = issues.addIssue({.reporterId = seed.member.id,
                                               .summary = "Не печатается накладная на принтере",
                                               .description = "Печать зависает на 50%.",
                                               .createdAt = demoDaysAgo(2, 11)});
  issues.addComment(waiting, seed.admin.id, "Подскажите, какая модель принтера?", demoDaysAgo(2, 13, 20));
  notifications.notify(seed.member.id, {.type = "user_issue_comment",
                                        .entityId = waiting,
                                        .title = "Support commented on your issue",
                                        .titleRu = "Поддержка прокомментировала обращение",
                                        .createdAt = demoDaysAgo(2, 13, 20)});
}

}  // namespace test
