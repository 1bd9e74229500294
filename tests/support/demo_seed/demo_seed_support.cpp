// Demo support and messages: the member's support issues with the support side's answer, the inbox
// notices they raised, the administrators' broadcasts and a template, two documents of the member's
// workspace and a conversion in the converter's history. Issues, notices and the conversion are dated
// in the days before the demo starts.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_notifications.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_talvex.h"

namespace test {
namespace {

// The card's live thread: the member and the support side talk in the first issue, and the support
// side has it open (the card shows its presence dot).
void seedDemoIssueThreads(FakeIssues& issues, const DemoSeed& seed, const std::string& report) {
  issues.addComment(report, seed.member.id, "Спасибо! Пока выгружаю остатки в XLSX вручную.",
                    demoDaysAgo(3, 9, 5));
  issues.addComment(report, seed.admin.id, "Верно, так отчёт соберётся. Напишем, когда выйдет исправление.",
                    demoDaysAgo(3, 9, 40));
  issues.setPeerOpen(true);
}

}  // namespace

void seedDemoSupport(FakeBackend& backend, DemoSeed& seed) {
  FakeServiceState& state = backend.state();
  const std::string& member = seed.member.id;

  // Issues: one the support side is working on, one resolved, one still waiting.
  FakeIssues& issues = state.area<FakeIssues>();
  const std::string report =
      issues.addIssue({.reporterId = member,
                       .summary = "Отчёт по остаткам пустой",
                       .description = "После выбора склада «Торговый зал» отчёт не строится.",
                       .workspaceId = seed.workspaceId,
                       .files = {{"снимок-экрана.png", "\x89PNG demo screenshot"}},
                       .createdAt = demoDaysAgo(4, 10, 15)});
  issues.addComment(report, seed.admin.id, "Спасибо, воспроизвели. Исправление будет в ближайшем обновлении.",
                    demoDaysAgo(4, 11, 40));
  seedDemoIssueThreads(issues, seed, report);
  const std::string howTo = issues.addIssue({.reporterId = member,
                                             .summary = "Как добавить сотрудника?",
                                             .description = "Нужно дать доступ кладовщику.",
                                             .createdAt = demoDaysAgo(12, 14)});
  issues.addComment(howTo, seed.admin.id, "Откройте «Участники» и нажмите «Пригласить».",
                    demoDaysAgo(12, 15, 10));
  issues.resolveIssue(howTo, seed.admin.id, "Приглашение отправляется на e-mail сотрудника.",
                      demoDaysAgo(11, 10));
  issues.addIssue({.reporterId = member,
                   .summary = "Не приходит письмо подтверждения",
                   .createdAt = demoDaysAgo(1, 17, 45)});

  // The inbox: the answer to the first issue (unread) and an older notice (read).
  FakeNotifications& notifications = state.area<FakeNotifications>();
  notifications.notify(member, {.type = "user_issue_reply",
                                .entityId = report,
                                .title = "Support replied to your issue",
                                .body = "Thank you, we reproduced it.",
                                .titleRu = "Поддержка ответила на обращение",
                                .bodyRu = "Спасибо, воспроизвели.",
                                .createdAt = demoDaysAgo(4, 11, 40)});
  notifications.notify(member, {.type = "user_issue",
                                .entityId = report,
                                .title = "Your issue was registered",
                                .titleRu = "Обращение зарегистрировано",
                                .read = true,
                                .createdAt = demoDaysAgo(4, 10, 15)});

  // Broadcasts: one sent to every account, one waiting for its time, and a template.
  notifications.addBroadcast({seed.member.id, seed.admin.id, seed.root.id}, "Зенмор 1.8: отчёты по поставкам",
                             "Новый отчёт по планам поставок и выгрузка в XLSX.", false, demoDaysAgo(6, 12));
  notifications.addBroadcast({seed.member.id}, "Плановые работы в субботу",
                             "С 02:00 до 04:00 сервис недоступен.", true, demoDaysAgo(1, 16));
  notifications.addTemplate("Плановые работы", "Scheduled maintenance", "The service will be unavailable.");

  // Documents of the workspace and the converter's history.
  FakeDocuments& documents = state.area<FakeDocuments>();
  documents.addDocument("накладная-0412.pdf", "%PDF-1.7 demo waybill", {}, {}, seed.workspaceId, member);
  documents.addDocument("счёт-фактура-0412.pdf", "%PDF-1.7 demo invoice", {}, {}, seed.workspaceId, member);
  state.area<FakeTalvex>().addConversion(member, "заказы-декабрь.json",
                                         R"([{"sku":"BM6-30","product":"Болт М6","qty":120,"paid":true},)"
                                         R"({"sku":"GM6","product":"Гайка М6","qty":80,"paid":false}])",
                                         demoDaysAgo(2, 15, 20));
}

}  // namespace test
