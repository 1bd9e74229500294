// Demo inbox: unread notices for every demo account (workspace invitations, billing and support
// notices, a broadcast with a formatted body), so that the bell, its panel and the notifications list
// have something to show, and a few read ones for the list's read state; all from the days before the demo
// starts.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_notifications.h"
#include "fake_backend/fake_service_state.h"

namespace test {

// Gives each account that seed.accounts() returns its own copy of the same four notices, posted
// from the oldest (8 days ago) to the newest (1 day ago). The texts and ids are the same for all
// accounts, in English and in Russian side by side. Two notices point at the demo workspace, so
// seedDemoWorkspaces has to fill seed.workspaceId and seed.workspaceName first, and the accounts
// must already be in the seed.
void seedDemoNotifications(FakeBackend& backend, DemoSeed& seed) {
  FakeNotifications& notifications = backend.state().area<FakeNotifications>();
  for (const DemoAccount& account : seed.accounts()) {
    // The one notice of the four that is marked read; the others leave the flag out. Designated
    // initializers must follow the order in which the struct declares its fields, so a new field
    // goes in at its declared place, not at the end.
    notifications.notify(account.id,
                         {.type = "billing_low_balance",
                          .entityType = "workspace",
                          .entityId = seed.workspaceId,
                          .title = "Balance is running low",
                          .body = "The balance of the workspace will last for about **7 days**.",
                          .titleRu = "Баланс заканчивается",
                          .bodyRu = "Баланса рабочего пространства хватит примерно на **7 дней**.",
                          .read = true,
                          .createdAt = demoDaysAgo(8, 9)});
    notifications.notify(account.id, {.type = "workspace_invite",
                                      .entityType = "workspace",
                                      .entityId = seed.workspaceId,
                                      .title = "You were added to a workspace",
                                      .body = "You can now work in «" + seed.workspaceName + "».",
                                      .titleRu = "Вас добавили в рабочее пространство",
                                      .bodyRu = "Теперь вы работаете в «" + seed.workspaceName + "».",
                                      .createdAt = demoDaysAgo(5, 12, 30)});
    // The body is Markdown: the blank lines made by \n\n separate the heading, the list and the
    // closing paragraph, and joining them would change how it renders. The entity id is a fixed
    // label that this function makes up, not one returned by addBroadcast.
    notifications.notify(account.id,
                         {.type = "admin_broadcast",
                          .entityType = "notification_broadcast",
                          .entityId = "demo-broadcast-release",
                          .title = "What is new in the December release",
                          .body = "## Supply plans\n\n- export to **XLSX**\n- substitutions of products\n\n"
                                  "Details: [release notes](https://example.com/releases)",
                          .titleRu = "Что нового в декабрьском выпуске",
                          .bodyRu = "## Планы поставок\n\n- выгрузка в **XLSX**\n- замены товаров\n\n"
                                    "Подробности: [заметки к выпуску](https://example.com/releases)",
                          .createdAt = demoDaysAgo(3, 10)});
    // The count of 3 and the warehouse name are fixed text, not computed from the stock, so a
    // change to the demo stock has to be repeated here in both languages.
    notifications.notify(account.id, {.type = "stock_low",
                                      .entityType = "stock",
                                      .entityId = "demo-stock",
                                      .title = "Stock is below the minimum",
                                      .body = "3 products of «Торговый зал» are below their minimum.",
                                      .titleRu = "Остатки ниже минимума",
                                      .bodyRu = "3 товара склада «Торговый зал» ниже минимального остатка.",
                                      .createdAt = demoDaysAgo(1, 8, 15)});
  }
}

}  // namespace test
