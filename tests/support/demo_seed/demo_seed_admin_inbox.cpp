// Demo administrators' inbox: the devices and push states the delivery reports show for the demo's
// broadcast recipients, and a notice in the administrator's own inbox.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_notifications.h"
#include "fake_backend/fake_service_state.h"

namespace test {

// Fills in what the delivery reports and one inbox show for two accounts made earlier: push states
// and devices for the member and the administrator, then a notice for the administrator. The seed
// is only read here, and its ids are empty until seedDemoAccounts has run, so that area has to
// come first.
void seedDemoAdminInbox(FakeBackend& backend, DemoSeed& seed) {
  FakeNotifications& notifications = backend.state().area<FakeNotifications>();
  notifications.setReportPushStatus(seed.member.id, "sent");
  notifications.addReportDevice(seed.member.id, {.platform = "macos",
                                                 .appVersion = "1.8.0",
                                                 .language = "ru",
                                                 .updatedAtSeconds = 1767258000,
                                                 .pushEligible = true});
  // A second device under the same member id. It leaves updatedAtSeconds and pushEligible at their
  // defaults, so the member has one fully described device and one sparse one.
  notifications.addReportDevice(seed.member.id,
                                {.platform = "android", .appVersion = "1.7.2", .language = "ru"});
  notifications.setReportPushStatus(seed.admin.id, "skipped");
  notifications.addReportDevice(seed.admin.id,
                                {.platform = "web", .language = "en", .updatedAtSeconds = 1767171600});
  // The notice moves with the calendar, at 10:16 local time four days before today, while the
  // device times above are fixed.
  notifications.notify(seed.admin.id, {.type = "user_issue",
                                       .title = "A new support issue",
                                       .body = "A member asked for help.",
                                       .titleRu = "Новое обращение",
                                       .bodyRu = "Участник попросил помощи.",
                                       .createdAt = demoDaysAgo(4, 10, 16)});
}

}  // namespace test
