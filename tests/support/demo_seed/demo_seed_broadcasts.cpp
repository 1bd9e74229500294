// Demo broadcasts and templates: what the administrators sent, what waits for its time and what was
// called off, and the templates new broadcasts start from.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_notifications.h"

namespace test {

// Adds three templates and four broadcasts to the fake notification store, covering the states
// sent, canceled and pending and the targets all, users and ids. Each broadcast names its author
// by an id from the seed, and one names the member as its recipient, so the accounts must be
// seeded first. Creation times are relative to today, which keeps the history recent whenever the
// demo is started.
void seedDemoBroadcasts(FakeBackend& backend, DemoSeed& seed) {
  FakeNotifications& notifications = backend.state().area<FakeNotifications>();
  // The bodies hold ** marks around a word, so this template also gives the screens a text with
  // markup in both languages.
  notifications.addTemplate({.name = "Ночная профилактика",
                             .titleEn = "Scheduled maintenance",
                             .titleRu = "Плановые работы",
                             .bodyEn = "The service will be **unavailable** tonight from 01:00 to 03:00.",
                             .bodyRu = "Сервис будет **недоступен** сегодня ночью с 01:00 до 03:00.",
                             .target = "all"});
  // The one template with platforms and a version next to its target, so a broadcast started from
  // it has each of these fields to fill in.
  notifications.addTemplate({.name = "Новая версия",
                             .titleEn = "A new version is out",
                             .titleRu = "Вышла новая версия",
                             .bodyEn = "Update the desktop client to get the new reports.",
                             .bodyRu = "Обновите клиент, чтобы получить новые отчёты.",
                             .target = "users",
                             .platforms = {"windows", "macos", "linux"},
                             .version = "1.8.0"});
  // Target, Russian body, platforms and version are left at their defaults, which gives the
  // screens a template that is only partly filled in.
  notifications.addTemplate({.name = "Черновик без аудитории",
                             .titleEn = "Draft",
                             .titleRu = "Черновик",
                             .bodyEn = "To be written.",
                             .updated = false});

  // The oldest entry: 20 days ago at 10:00, as the minute defaults to 0.
  notifications.addBroadcast({.titleEn = "Welcome to Zenmor",
                              .titleRu = "Добро пожаловать в Зенмор",
                              .bodyEn = "Thank you for joining.",
                              .bodyRu = "Спасибо, что вы с нами.",
                              .target = "all",
                              .status = "sent",
                              .createdBy = seed.root.id,
                              .createdAt = demoDaysAgo(20, 10)});
  // The target "ids" goes together with userIds, which here holds just the member. The member's
  // push state and devices are set in seedDemoAdminInbox under the same id.
  notifications.addBroadcast({.titleEn = "Stock-taking reminder",
                              .titleRu = "Напоминание об инвентаризации",
                              .bodyEn = "Count the stock before the month ends.",
                              .bodyRu = "Проведите инвентаризацию до конца месяца.",
                              .target = "ids",
                              .userIds = {seed.member.id},
                              .platforms = {"web"},
                              .status = "sent",
                              .createdBy = seed.admin.id,
                              .createdAt = demoDaysAgo(2, 9, 30)});
  // The entries are added 20, 2, 6 and 1 days back, so the order of insertion is not the order of
  // time. A list sorted by date therefore looks different from one shown as stored.
  notifications.addBroadcast({.titleEn = "Holiday hours",
                              .titleRu = "Праздничный график",
                              .bodyEn = "Support works 10:00–16:00 on holidays.",
                              .bodyRu = "Поддержка в праздники работает с 10:00 до 16:00.",
                              .target = "users",
                              .platforms = {"android", "ios"},
                              .status = "canceled",
                              .createdBy = seed.admin.id,
                              .createdAt = demoDaysAgo(6, 15)});
  // The newest entry, from yesterday at 11:00, and the only one that is pending. Its titles match
  // those of the first template, but its bodies leave out the hours and the markup.
  notifications.addBroadcast({.titleEn = "Scheduled maintenance",
                              .titleRu = "Плановые работы",
                              .bodyEn = "The service will be unavailable tonight.",
                              .bodyRu = "Сервис будет недоступен ночью.",
                              .target = "all",
                              .version = "1.8.0",
                              .status = "pending",
                              .createdBy = seed.root.id,
                              .createdAt = demoDaysAgo(1, 11)});
}

}  // namespace test
