#pragma once

#include "fake_backend/fake_area.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zenmor {
class Broadcast;
class BroadcastTemplate;
class Notification;
}  // namespace zenmor

namespace test {

// NotificationsService: an inbox per user, push endpoints, broadcast templates and broadcasts.
//   Inbox: notifications newest first, with their texts in English and Russian (ListNotifications answers
//   in the language asked); ListNotifications honours only-unread, page and limit with total pages (0 for
//   an empty inbox); GetUnreadCount; marking one (NOT_FOUND when unknown), several (one error text per
//   unknown id) or all read. RegisterPushDevice and UnregisterPushDevice keep the endpoints.
//   Administration: any user's inbox (or every inbox) listed newest first with its recipient, and purges of
//   chosen entries, of an issue's entries and of a broadcast's entries.
//   Templates and broadcasts: listed (broadcasts newest first, filtered by status), created, changed,
//   cancelled while pending and deleted; a broadcast without a future send time is delivered at once to
//   its users (target "ids") or to every account, as one notification in each inbox. Its delivery report
//   pages its recipients, also those the service knows no user id of, with the page count or, when the
//   test says so, with total pages 0.
//   Deleting broadcasts and purging a broadcast's inboxes are for root callers only (others get
//   PERMISSION_DENIED); a purge answers "user <id> is not a recipient" for a user the broadcast did not
//   reach.
class FakeNotifications : public FakeArea {
 public:
  explicit FakeNotifications(FakeServiceState& state);
  ~FakeNotifications() override;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  struct NewNotification {
    std::string type = "user_issue";
    std::string entityType = "user_issue";
    std::string entityId{};
    std::string title{};
    std::string body{};
    std::string titleRu{};
    std::string bodyRu{};
    bool read = false;
    int64_t createdAt = 0;  // seconds since the epoch; 0: the area's next moment
  };
  struct Device {
    std::string userId;
    std::string platform;
    std::string userAgent;
    std::string version;
    std::string language;
  };

  // A notification in the user's inbox, the newest; yields its id.
  std::string notify(const std::string& userId, const NewNotification& notification);
  // A broadcast with a recipient per id (an empty id: a recipient the service knows no user id of): sent,
  // the recipients with an id find it in their inboxes; pending, it waits for a send time. Yields its id.
  // Made (and, sent, delivered) at `at`, 0 being the area's next moment.
  std::string addBroadcast(const std::vector<std::string>& recipientIds, const std::string& title,
                           const std::string& body = {}, bool pending = false, int64_t at = 0);
  // A template as CreateBroadcastTemplate makes it; yields its id.
  std::string addTemplate(const std::string& name, const std::string& title, const std::string& body);
  // Whether delivery reports give their page count (they do at first) or total pages 0.
  void setReportPageCount(bool given);
  // The push endpoints registered now, by endpoint.
  std::map<std::string, Device> devices();
  // The user's inbox, newest first.
  std::vector<zenmor::Notification> inbox(const std::string& userId);
  // What another session does to an inbox: the user reads the notification, or it is purged from it.
  void markRead(const std::string& userId, const std::string& notificationId);
  void removeNotification(const std::string& userId, const std::string& notificationId);

  // --- the administrators' inbox: AdminListNotifications and AdminPurgeRecipientsBatch answer root
  // callers only (PERMISSION_DENIED otherwise); a purge can be scripted to add error texts; delivery
  // reports show each user's devices and push state.
  struct ReportDevice {
    std::string platform;
    std::string appVersion{};
    std::string language{};
    int64_t updatedAtSeconds = 0;  // 0: no update time
    bool pushEligible = false;
  };
  // The error texts the next AdminPurgeRecipientsBatch adds to its answer.
  void scriptPurgeErrors(std::vector<std::string> errors);
  // A device of the user in every delivery report, in the order added.
  void addReportDevice(const std::string& userId, ReportDevice device);
  // The user's push state in every delivery report ("none" unless set).
  void setReportPushStatus(const std::string& userId, const std::string& status);
  // --- the notifications list: scripted batch answers
  // MarkNotificationsReadBatch answers `error` for this id and leaves it unread (until cleared).
  void failBatchRead(const std::string& notificationId, const std::string& error);
  void clearBatchReadFailures();

  // --- broadcasts administration
  // A broadcast as the broadcasts screen lists it: texts in both languages, audience, platforms, version
  // and status ("pending" with a send time a day ahead, "sent" delivered to its users, "canceled").
  struct NewBroadcast {
    std::string titleEn{};
    std::string titleRu{};
    std::string bodyEn{};
    std::string bodyRu{};
    std::string target = "all";
    std::vector<std::string> userIds{};  // the recipients of target "ids"; every account otherwise
    std::vector<std::string> platforms{};
    std::string version{};
    std::string status = "sent";
    std::string createdBy{};  // an account id; its e-mail is the author's
    int64_t createdAt = 0;    // seconds since the epoch (sent then too); 0: the area's next moment
    int64_t sendAt = 0;       // of a pending one, seconds since the epoch; 0: a day ahead
  };
  std::string addBroadcast(const NewBroadcast& broadcast);
  // A template with every field the templates screen shows; yields its id.
  struct NewTemplate {
    std::string name{};
    std::string titleEn{};
    std::string titleRu{};
    std::string bodyEn{};
    std::string bodyRu{};
    std::string target{};
    std::vector<std::string> platforms{};
    std::string version{};
    bool updated = true;  // false: the template has no update time
  };
  std::string addTemplate(const NewTemplate& created);
  // The next answer of the batch method ("CancelBroadcastsBatch", "DeleteBroadcastsBatch",
  // "PurgeBroadcastRecipientsBatch", "DeleteBroadcastTemplatesBatch") also carries these error texts.
  void scriptBatchErrors(const std::string& method, std::vector<std::string> errors);
  // The total the template list reports instead of the number of templates (a 64-bit count); a negative
  // value reports the real number again.
  void setTemplateTotal(int64_t total);
  // The broadcast's status changes as the service's own schedule would change it.
  void setBroadcastStatus(const std::string& id, const std::string& status);
  // Another administrator deletes the broadcast or the template.
  void removeBroadcast(const std::string& id);
  void removeTemplate(const std::string& id);
  // The broadcasts as the service holds them now, oldest first.
  std::vector<zenmor::Broadcast> broadcasts();
  std::vector<zenmor::BroadcastTemplate> templates();

 private:
  struct Item;  // a notification in one inbox, with its texts in both languages
  struct Sent;  // a broadcast with its recipients

  std::vector<Item>& _inbox(const std::string& userId);
  // Delivers the broadcast to its recipients' inboxes, sent at `at` (seconds since the epoch).
  void _deliver(const FakeModel& model, Sent& sent, int64_t at);
  // Delivers every pending broadcast whose send time has come, as the service does at that time; the fake
  // looks whenever it is asked about its notifications.
  void _deliverDue(const FakeModel& model);

  std::map<std::string, std::vector<Item>> _inboxes;  // oldest first, under the state's lock
  std::map<std::string, Device> _devices;
  std::vector<zenmor::BroadcastTemplate> _templates;  // oldest first
  std::vector<Sent> _broadcasts;                      // oldest first
  bool _reportPageCount = true;
  std::vector<std::string> _scriptedPurgeErrors;
  std::map<std::string, std::vector<ReportDevice>> _reportDevices;
  std::map<std::string, std::string> _reportPush;
  std::map<std::string, std::string> _batchReadFailures;  // notification id -> error text
  // Broadcasts administration: scripted batch errors by method, the reported template total.
  std::vector<std::string> _takeScriptedErrors(const std::string& method);
  std::map<std::string, std::vector<std::string>> _scriptedErrors;
  int64_t _templateTotal = -1;
  int64_t _clock = 1767225600;  // 2026-01-01
};

}  // namespace test
