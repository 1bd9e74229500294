/*
 * Answers calls under the NotificationsService path from in-memory inboxes, broadcasts, templates
 * and devices, and lets a test fill, inspect and change the same data directly. A broadcast fixes
 * its recipients when it is made; _deliver then turns it into one inbox item per known recipient,
 * at once or when its send time has passed. No timer does this: answer, broadcasts and inbox begin
 * with _deliverDue, so delivery happens when somebody looks. The public methods work inside
 * state.locked, while the underscore helpers take no lock and rely on their caller holding it.
 * Creation times come from the stepped _clock, but due times and later reads are measured with the
 * real clock.
 */
#include "fake_backend/fake_notifications.h"

#include <QString>

#include <algorithm>
#include <chrono>

#include "api/pb/common.pb.h"
#include "api/pb/notifications.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"

namespace test {

// One notification in one user's inbox. The id in message is unique within a broadcast but not
// across inboxes: recipients of the same broadcast hold items with the same id, so a lookup needs
// the user as well.
struct FakeNotifications::Item {
  zenmor::Notification message;  // with the English texts
  // Kept beside the message because the message has room for one language; a list asked for in
  // Russian swaps these into its copy, and an empty one leaves the English text standing.
  std::string titleRu;
  std::string bodyRu;
};

// A broadcast with the people it goes to. The recipients are held apart from the message's
// user_ids because they also cover targets other than "ids", and because empty entries still count
// and get a row in the report.
struct FakeNotifications::Sent {
  zenmor::Broadcast message;
  std::vector<std::string> recipients;  // user ids; empty for those the service knows no id of
};

namespace {

// The closing slash matters: what remains of the path after this prefix is the bare method name
// that answer compares.
const std::string notificationsPrefix = "/zenmor.NotificationsService/";

// The page `page` (from 1) of `all`, `limit` a page, through `write`; then the paging fields.
template <typename Response, typename Items, typename Write>
void writePage(Response& response, const Items& all, int32_t page, int32_t limit, bool pageCount,
               Write write) {
  // Both values are raised to at least 1, so a request that leaves them at 0 gets the first page
  // with a single entry, and the division below cannot be by zero. The response reports the raised
  // values, not the ones sent.
  page = std::max(1, page);
  limit = std::max(1, limit);
  // The factors are widened before multiplying, so a large page number does not overflow int32.
  // With 5 entries, page 2 and limit 2, the loop writes indexes 2 and 3; a page past the end
  // writes nothing but still gets its totals.
  for (std::size_t i = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(limit);
       i < all.size() && i < static_cast<std::size_t>(page) * static_cast<std::size_t>(limit); ++i) {
    write(all[i]);
  }
  response.set_total(static_cast<int64_t>(all.size()));
  response.set_page(page);
  response.set_limit(limit);
  // Rounds up: 5 entries at 2 a page give (5 + 2 - 1) / 2 = 3 pages, and an empty list gives 0.
  const auto pages = (all.size() + static_cast<std::size_t>(limit) - 1) / static_cast<std::size_t>(limit);
  response.set_total_pages(pageCount ? static_cast<int32_t>(pages) : 0);
}

// The text of a language map: the language's, else English, else the first.
template <typename Entries>
std::string textOf(const Entries& entries, const std::string& language) {
  // A matching key wins even when its value is empty; the fallbacks are for a missing key.
  for (const auto& entry : entries)
    if (entry.key() == language) return entry.value();
  // The recursion goes one level deep at most, since the second call asks for "en" and skips this
  // line.
  if (language != "en") return textOf(entries, "en");
  return entries.empty() ? std::string() : entries.begin()->value();
}

// Replaces the whole target list. The target is cleared before the source is read, so the two must
// not be the same list.
template <typename From, typename To>
void copyTexts(const From& from, To* to) {
  to->Clear();
  for (const auto& entry : from) {
    auto* copy = to->Add();
    copy->set_key(entry.key());
    copy->set_value(entry.value());
  }
}

// The fields of a template request on the template.
template <typename Request>
void applyTemplate(const Request& request, zenmor::BroadcastTemplate& target) {
  // An update overwrites each of these fields, so one left out of the request becomes empty on the
  // template instead of keeping its old value. The id, the creator and the times are left to the
  // caller.
  target.set_name(request.name());
  copyTexts(request.title(), target.mutable_title());
  copyTexts(request.body(), target.mutable_body());
  target.set_body_format(request.body_format());
  target.set_target(request.target());
  *target.mutable_platforms() = request.platforms();
  target.set_version(request.version());
}

// Real time in seconds since the epoch. Use it where a value is compared with the present, as
// send_at is; the area's _clock moves only by seeding and creating, and may lie far from it.
int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// --- the administrators' inbox
bool holdsRoot(const FakeModel& model, const FakeCaller& caller) {
  // Tests bit 1, whose value is 2: an acl of 2 or 3 passes, while 1 or 4 does not. A caller
  // without an account is refused.
  const auto it = model.accounts.find(caller.userId);
  return it != model.accounts.end() && (it->second.acl & (int64_t{1} << 1)) != 0;
}

// The same codes as rootRequired, 40300 over HTTP 403, with different texts. This one answers the
// inbox administration methods.
FakeReply rootOnly() {
  return FakeReply::serviceError({.code = 40300,
                                  .http = 403,
                                  .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                  .messageEn = "Insufficient rights",
                                  .messageRu = "Недостаточно прав"});
}

// --- broadcasts administration

// The root role's bit (GetAclInfo names root 1).
bool isRootAccount(const FakeModel& model, const std::string& userId) {
  const auto it = model.accounts.find(userId);
  return it != model.accounts.end() && (it->second.acl & (int64_t{1} << 1)) != 0;
}

// These methods are refused at the top of answer, before their request is looked at. The inbox
// administration methods make their own check further down.
bool isRootOnly(const std::string& method) {
  return method == "DeleteBroadcastsBatch" || method == "PurgeBroadcastRecipientsBatch";
}

FakeReply rootRequired() {
  return FakeReply::serviceError({.code = 40300,
                                  .http = 403,
                                  .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                  .messageEn = "Only root may do this",
                                  .messageRu = "Только для root"});
}

// Works for broadcasts and templates alike, as both have title and body lists of key and value. It
// appends, so it expects a message whose lists are still empty.
template <typename Message>
void setTexts(Message& message, const std::string& titleEn, const std::string& titleRu,
              const std::string& bodyEn, const std::string& bodyRu) {
  const auto add = [](auto* list, const std::string& key, const std::string& value) {
    // An empty text gets no entry at all, which lets textOf fall back: with no Russian title,
    // asking for "ru" yields the English one. An entry with an empty value would be taken as the
    // answer.
    if (value.empty()) return;
    auto* entry = list->Add();
    entry->set_key(key);
    entry->set_value(value);
  };
  add(message.mutable_title(), "en", titleEn);
  add(message.mutable_title(), "ru", titleRu);
  add(message.mutable_body(), "en", bodyEn);
  add(message.mutable_body(), "ru", bodyRu);
}

}  // namespace

FakeNotifications::FakeNotifications(FakeServiceState& state) : FakeArea(state) {}
// Defaulted here and not in the class because destroying the stored items needs the full
// definitions of Item and Sent, which exist only in this source.
FakeNotifications::~FakeNotifications() = default;

// Creates an empty inbox for a user not met before, so even a read adds a key to _inboxes. Don't
// call it while iterating over that map.
std::vector<FakeNotifications::Item>& FakeNotifications::_inbox(const std::string& userId) {
  return _inboxes[userId];
}

// Delivers the pending broadcasts whose time has come. It is cheap to repeat, because _deliver
// moves the status to "sent" and the next pass skips the broadcast.
void FakeNotifications::_deliverDue(const FakeModel& model) {
  const int64_t at = now();
  for (Sent& sent : _broadcasts) {
    const zenmor::Broadcast& broadcast = sent.message;
    // The scheduled second is passed on, not the present one: a broadcast due at 1000 and first
    // noticed at 1500 is recorded as sent at 1000. A pending broadcast without a send_at stays
    // pending.
    if (broadcast.status() == "pending" && broadcast.has_send_at() && broadcast.send_at().seconds() <= at)
      _deliver(model, sent, broadcast.send_at().seconds());
  }
}

// Marks the broadcast as sent and puts a copy of its text in each known recipient's inbox. It
// doesn't check the status, so a second call would deliver again under a new notification id.
void FakeNotifications::_deliver(const FakeModel& model, Sent& sent, int64_t at) {
  zenmor::Broadcast& broadcast = sent.message;
  broadcast.set_status("sent");
  broadcast.mutable_sent_at()->set_seconds(at);
  // One id for the whole delivery. The report and the recipient purge find a user's copy by it,
  // and it stays empty until delivery.
  broadcast.set_notification_id(FakeModel::newId());
  // Counts the empty ids too: recipients "a", "" and "" give a count of 3 but a single inbox item.
  broadcast.set_recipient_count(static_cast<int32_t>(sent.recipients.size()));
  for (const std::string& userId : sent.recipients) {
    if (userId.empty()) continue;
    Item item;
    item.message.set_id(broadcast.notification_id());
    item.message.set_type("admin_broadcast");
    item.message.set_audience("user");
    item.message.set_entity_type("notification_broadcast");
    item.message.set_entity_id(broadcast.id());
    item.message.set_actor_user_id(broadcast.created_by());
    item.message.set_actor_email(emailOf(model, broadcast.created_by()));
    item.message.set_title(textOf(broadcast.title(), "en"));
    item.message.set_body(textOf(broadcast.body(), "en"));
    item.message.set_is_active(true);
    item.message.mutable_created_at()->set_seconds(at);
    item.message.set_recipient_user_id(userId);
    item.message.set_recipient_email(emailOf(model, userId));
    // textOf falls back to English, so a broadcast without a Russian text shows the same words in
    // both languages.
    item.titleRu = textOf(broadcast.title(), "ru");
    item.bodyRu = textOf(broadcast.body(), "ru");
    // Appended in order of delivery, which need not be the order of created_at; lists built by
    // newestFirst sort by time for that reason.
    _inbox(userId).push_back(std::move(item));
  }
}

std::string FakeNotifications::notify(const std::string& userId, const NewNotification& spec) {
  return state.locked([&](FakeModel& model) {
    // The clock is settled before the item is filled, since created_at and read_at are both taken
    // from it.
    fakeClockAt(_clock, spec.createdAt, 60);
    Item item;
    item.message.set_id(FakeModel::newId());
    item.message.set_type(spec.type);
    item.message.set_audience("user");
    item.message.set_entity_type(spec.entityType);
    item.message.set_entity_id(spec.entityId);
    item.message.set_title(spec.title);
    item.message.set_body(spec.body);
    item.message.set_is_active(true);
    item.message.mutable_created_at()->set_seconds(_clock);
    // An item seeded as read carries the same second for creation and reading; an unread one has
    // no read_at, and that absence is what counts as unread elsewhere.
    if (spec.read) item.message.mutable_read_at()->set_seconds(_clock);
    item.message.set_recipient_user_id(userId);
    item.message.set_recipient_email(emailOf(model, userId));
    item.titleRu = spec.titleRu;
    item.bodyRu = spec.bodyRu;
    _inbox(userId).push_back(std::move(item));
    // The id is read from the stored item because the local one has been moved from.
    return _inbox(userId).back().message.id();
  });
}

std::string FakeNotifications::addBroadcast(const std::vector<std::string>& recipientIds,
                                            const std::string& title, const std::string& body, bool pending,
                                            int64_t at) {
  return state.locked([&](FakeModel& model) {
    fakeClockAt(_clock, at, 60);
    Sent sent;
    sent.message.set_id(FakeModel::newId());
    auto* en = sent.message.add_title();
    en->set_key("en");
    en->set_value(title);
    auto* text = sent.message.add_body();
    text->set_key("en");
    text->set_value(body);
    sent.message.set_body_format("markdown");
    sent.message.set_target("ids");
    sent.message.mutable_created_at()->set_seconds(_clock);
    // Empty ids stay in the recipients, where they stand for people without a known id, but are
    // kept out of the message's user_ids below.
    sent.recipients = recipientIds;
    for (const std::string& id : recipientIds)
      if (!id.empty()) sent.message.add_user_ids(id);
    if (pending) {
      sent.message.set_status("pending");
      // Counted from real time, not from _clock, because _deliverDue compares with real time. A
      // day ahead keeps the broadcast pending for the length of a test.
      sent.message.mutable_send_at()->set_seconds(now() + 24 * 3600);
    } else {
      // Delivery fills in the status, sent_at and notification id, so it comes before the
      // broadcast is moved into the list.
      _deliver(model, sent, _clock);
    }
    _broadcasts.push_back(std::move(sent));
    return _broadcasts.back().message.id();
  });
}

std::string FakeNotifications::addTemplate(const std::string& name, const std::string& title,
                                           const std::string& body) {
  return state.locked([&](FakeModel&) {
    fakeClockStep(_clock, 60);
    zenmor::BroadcastTemplate created;
    created.set_id(FakeModel::newId());
    created.set_name(name);
    auto* en = created.add_title();
    en->set_key("en");
    en->set_value(title);
    auto* text = created.add_body();
    text->set_key("en");
    text->set_value(body);
    created.set_body_format("markdown");
    created.set_target("all");
    created.mutable_created_at()->set_seconds(_clock);
    // A new template counts as updated at its creation; the other overload leaves updated_at out
    // unless the spec asks for it.
    created.mutable_updated_at()->set_seconds(_clock);
    _templates.push_back(created);
    return created.id();
  });
}

// --- broadcasts administration

std::string FakeNotifications::addBroadcast(const NewBroadcast& spec) {
  return state.locked([&](FakeModel& model) {
    fakeClockAt(_clock, spec.createdAt, 60);
    Sent sent;
    zenmor::Broadcast& broadcast = sent.message;
    broadcast.set_id(FakeModel::newId());
    setTexts(broadcast, spec.titleEn, spec.titleRu, spec.bodyEn, spec.bodyRu);
    broadcast.set_body_format("markdown");
    broadcast.set_target(spec.target);
    for (const std::string& platform : spec.platforms) broadcast.add_platforms(platform);
    broadcast.set_version(spec.version);
    broadcast.set_created_by(spec.createdBy);
    broadcast.set_created_by_email(emailOf(model, spec.createdBy));
    broadcast.mutable_created_at()->set_seconds(_clock);
    // With the target "ids" the given users are taken as they are, duplicates included, and each
    // entry would get its own item. Other targets take the accounts existing at this moment, so
    // accounts added later receive nothing. Platforms and version are recorded but do not narrow
    // the recipients.
    if (spec.target == "ids") {
      sent.recipients = spec.userIds;
      for (const std::string& id : spec.userIds) broadcast.add_user_ids(id);
    } else {
      for (const auto& [userId, account] : model.accounts) sent.recipients.push_back(userId);
    }
    // Only "sent" fills inboxes here. Another status, such as "canceled", is simply recorded
    // together with a send time.
    if (spec.status == "sent") {
      _deliver(model, sent, _clock);
    } else {
      broadcast.set_status(spec.status);
      // A pending broadcast given a sendAt in the past is delivered by the next look at the data;
      // without one it waits a day of real time.
      broadcast.mutable_send_at()->set_seconds(spec.sendAt != 0 ? spec.sendAt : now() + 24 * 3600);
    }
    _broadcasts.push_back(std::move(sent));
    return _broadcasts.back().message.id();
  });
}

std::string FakeNotifications::addTemplate(const NewTemplate& spec) {
  return state.locked([&](FakeModel&) {
    fakeClockStep(_clock, 60);
    zenmor::BroadcastTemplate created;
    created.set_id(FakeModel::newId());
    created.set_name(spec.name);
    setTexts(created, spec.titleEn, spec.titleRu, spec.bodyEn, spec.bodyRu);
    created.set_body_format("markdown");
    created.set_target(spec.target);
    for (const std::string& platform : spec.platforms) created.add_platforms(platform);
    created.set_version(spec.version);
    created.mutable_created_at()->set_seconds(_clock);
    if (spec.updated) created.mutable_updated_at()->set_seconds(_clock);
    _templates.push_back(created);
    return created.id();
  });
}

// Keeps the texts under the bare method name until a batch of that method takes them. A second
// call before then replaces the first list instead of adding to it. The broadcast and template
// batches in answer use these; the inbox batches have scripts of their own.
void FakeNotifications::scriptBatchErrors(const std::string& method, std::vector<std::string> errors) {
  state.locked([&](FakeModel&) { _scriptedErrors[method] = std::move(errors); });
}

// From 0 upwards, the value replaces the total in the template list, while total_pages still
// follows the templates really stored. A negative value brings the real total back.
void FakeNotifications::setTemplateTotal(int64_t total) {
  state.locked([&](FakeModel&) { _templateTotal = total; });
}

// Changes the status field and nothing else: setting "sent" here delivers no items, and setting
// "pending" on a broadcast whose send_at has passed makes the next _deliverDue deliver it.
void FakeNotifications::setBroadcastStatus(const std::string& id, const std::string& status) {
  state.locked([&](FakeModel&) {
    for (Sent& sent : _broadcasts)
      if (sent.message.id() == id) sent.message.set_status(status);
  });
}

// Items already delivered stay in the inboxes, still naming the removed broadcast as their entity.
void FakeNotifications::removeBroadcast(const std::string& id) {
  state.locked([&](FakeModel&) {
    std::erase_if(_broadcasts, [&](const Sent& sent) { return sent.message.id() == id; });
  });
}

void FakeNotifications::removeTemplate(const std::string& id) {
  state.locked([&](FakeModel&) {
    std::erase_if(_templates, [&](const zenmor::BroadcastTemplate& found) { return found.id() == id; });
  });
}

// Yields copies in the order the broadcasts were added, the latest last, after bringing overdue
// ones up to date.
std::vector<zenmor::Broadcast> FakeNotifications::broadcasts() {
  return state.locked([&](FakeModel& model) {
    _deliverDue(model);
    std::vector<zenmor::Broadcast> all;
    for (const Sent& sent : _broadcasts) all.push_back(sent.message);
    return all;
  });
}

std::vector<zenmor::BroadcastTemplate> FakeNotifications::templates() {
  return state.locked([&](FakeModel&) { return _templates; });
}

// Moves the texts out and drops the entry, so they appear in one answer and the following batch is
// back to normal.
std::vector<std::string> FakeNotifications::_takeScriptedErrors(const std::string& method) {
  const auto it = _scriptedErrors.find(method);
  if (it == _scriptedErrors.end()) return {};
  std::vector<std::string> errors = std::move(it->second);
  _scriptedErrors.erase(it);
  return errors;
}

// When false, the broadcast report sends total_pages as 0 while its total stays right; the other
// lists are not affected.
void FakeNotifications::setReportPageCount(bool given) {
  state.locked([&](FakeModel&) { _reportPageCount = given; });
}

std::map<std::string, FakeNotifications::Device> FakeNotifications::devices() {
  return state.locked([&](FakeModel&) { return _devices; });
}

// The latest stored item comes first, with its English texts. Unlike the service's list, this does
// not sort by created_at, so history seeded out of order can come in a different sequence.
std::vector<zenmor::Notification> FakeNotifications::inbox(const std::string& userId) {
  return state.locked([&](FakeModel& model) {
    _deliverDue(model);
    std::vector<zenmor::Notification> items;
    const std::vector<Item>& all = _inbox(userId);
    for (auto it = all.rbegin(); it != all.rend(); ++it) items.push_back(it->message);
    return items;
  });
}

void FakeNotifications::markRead(const std::string& userId, const std::string& notificationId) {
  state.locked([&](FakeModel&) {
    // An item already read keeps its first read time, and an unknown id changes nothing.
    for (Item& item : _inbox(userId))
      if (item.message.id() == notificationId && !item.message.has_read_at())
        item.message.mutable_read_at()->set_seconds(now());
  });
}

// The broadcast behind the item is untouched: its report keeps the user's row, but without
// inbox_at and read_at.
void FakeNotifications::removeNotification(const std::string& userId, const std::string& notificationId) {
  state.locked([&](FakeModel&) {
    std::erase_if(_inbox(userId), [&](const Item& item) { return item.message.id() == notificationId; });
  });
}

// --- the notifications list: scripted batch answers

void FakeNotifications::failBatchRead(const std::string& notificationId, const std::string& error) {
  // Stays in force for each later batch naming this id until clearBatchReadFailures, unlike the
  // scripted errors that one batch uses up.
  state.locked([&](FakeModel&) { _batchReadFailures[notificationId] = error; });
}

void FakeNotifications::clearBatchReadFailures() {
  state.locked([&](FakeModel&) { _batchReadFailures.clear(); });
}

std::optional<FakeReply> FakeNotifications::answer(const FakeCall& call, const FakeCaller* caller) {
  // No value means the call isn't answered here: it has no caller, or its path does not start with
  // the prefix. Both are settled before taking the lock.
  if (!caller || call.path.rfind(notificationsPrefix, 0) != 0) return std::nullopt;
  const std::string method = call.path.substr(notificationsPrefix.size());
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    // Comes before the method is looked at, so a broadcast that fell due since the last call is
    // already in the inboxes, and can no longer be canceled.
    _deliverDue(model);
    if (isRootOnly(method) && !isRootAccount(model, caller->userId)) return rootRequired();
    // Scripted error texts join the answer of the next batch of that method.
    const auto withScripted = [&](std::vector<std::string> errors) {
      // Scripted texts follow the real errors, and taking them here uses them up. Call this once
      // per batch, after its loop.
      for (std::string& text : _takeScriptedErrors(method)) errors.push_back(std::move(text));
      return errors;
    };
    // A reference to the stored inbox, not a copy: marking an item through it changes what later
    // calls see.
    std::vector<Item>& mine = _inbox(caller->userId);
    // Takes the inbox as an argument because the broadcast report searches other users' inboxes
    // too.
    const auto findItem = [](std::vector<Item>& inbox, const std::string& id) {
      return std::find_if(inbox.begin(), inbox.end(),
                          [&](const Item& item) { return item.message.id() == id; });
    };
    const auto markRead = [&](Item& item) {
      if (!item.message.has_read_at()) item.message.mutable_read_at()->set_seconds(now());
    };
    // An inbox page, newest first, in the language asked.
    const auto listReply = [&](const std::vector<const Item*>& items, int32_t page, int32_t limit,
                               const std::string& language) {
      zenmor::NotificationsListResponse response;
      writePage(response, items, page, limit, true, [&](const Item* item) {
        // The texts are changed on this copy, so the stored item keeps its English ones. A
        // language other than "ru" also gets English, though the language field repeats what was
        // asked.
        zenmor::Notification* out = response.add_notifications();
        *out = item->message;
        if (language == "ru") {
          if (!item->titleRu.empty()) out->set_title(item->titleRu);
          if (!item->bodyRu.empty()) out->set_body(item->bodyRu);
        }
        out->set_language(language);
      });
      return FakeReply::message(response);
    };
    const auto newestFirst = [](const std::vector<Item>& inbox, bool onlyUnread) {
      std::vector<const Item*> items;
      // Walking backwards puts the latest stored first, and the stable sort keeps that order among
      // equal times: A at 100, B at 100 and C at 50, stored in that order, come out as B, A, C.
      // The pointers hold only until the inbox changes.
      for (auto it = inbox.rbegin(); it != inbox.rend(); ++it)
        if (!onlyUnread || !it->message.has_read_at()) items.push_back(&*it);
      // By the time they were made (seeded history may be made out of its order).
      std::stable_sort(items.begin(), items.end(), [](const Item* a, const Item* b) {
        return a->message.created_at().seconds() > b->message.created_at().seconds();
      });
      return items;
    };
    const auto findTemplate = [&](const std::string& id) {
      return std::find_if(_templates.begin(), _templates.end(),
                          [&](const zenmor::BroadcastTemplate& found) { return found.id() == id; });
    };
    const auto findBroadcast = [&](const std::string& id) {
      return std::find_if(_broadcasts.begin(), _broadcasts.end(),
                          [&](const Sent& sent) { return sent.message.id() == id; });
    };
    // Removes the notification from the user's inbox; whether it was there.
    const auto purge = [&](const std::string& userId, const auto& matches) {
      // Counts by the change in size, so the result is 0 when nothing matched and can exceed 1
      // when the test fits several items.
      std::vector<Item>& inbox = _inbox(userId);
      const auto before = inbox.size();
      std::erase_if(inbox, matches);
      return static_cast<int>(before - inbox.size());
    };

    // The language the caller's client shows its notices in: the other texts of the fake follow it.
    const auto heard = [&](const std::string& language) {
      // An empty language leaves the one remembered earlier in place.
      if (!language.empty()) model.languages[caller->userId] = language;
    };

    // --- the inbox
    if (method == "ListNotifications") {
      const auto& request = call.requestAs<zenmor::ListNotificationsRequest>();
      heard(request.language());
      return listReply(newestFirst(mine, request.only_unread()), request.page(), request.limit(),
                       request.language());
    }
    if (method == "GetUnreadCount") {
      heard(call.requestAs<zenmor::GetUnreadCountRequest>().language());
      zenmor::UnreadCountResponse response;
      // Counts the whole inbox, not a page of it, by the same test of read_at that the unread list
      // uses.
      response.set_count(static_cast<int64_t>(newestFirst(mine, true).size()));
      return FakeReply::message(response);
    }
    if (method == "MarkNotificationRead") {
      const auto it = findItem(mine, call.requestAs<zenmor::MarkNotificationReadRequest>().id());
      if (it == mine.end()) return fakeNotFound("Notification not found", "Уведомление не найдено");
      markRead(*it);
      return fakeMessageReply("Notification marked as read");
    }
    if (method == "MarkNotificationsReadBatch") {
      int marked = 0;
      std::vector<std::string> errors;
      for (const std::string& id : call.requestAs<zenmor::MarkNotificationsReadBatchRequest>().ids()) {
        // Checked before the inbox, so a scripted failure applies even to an item that exists,
        // which then stays unread. For ids a, b and c with b scripted and c unknown, the answer
        // counts 1 and carries the errors of b and c in that order.
        if (const auto failure = _batchReadFailures.find(id); failure != _batchReadFailures.end()) {
          errors.push_back(failure->second);
          continue;
        }
        const auto it = findItem(mine, id);
        if (it == mine.end()) {
          errors.push_back("notification " + id + ": not found");
          continue;
        }
        markRead(*it);
        // Counts an item that was already read as well; markRead just leaves its time alone.
        ++marked;
      }
      // The last argument names the setter for the count, which lets one helper serve responses
      // whose count fields differ.
      return batchReply(marked, errors, &zenmor::MarkNotificationsReadBatchResponse::set_marked);
    }
    if (method == "MarkAllNotificationsRead") {
      for (Item& item : mine) markRead(item);
      return fakeMessageReply("All notifications marked as read");
    }
    if (method == "RegisterPushDevice") {
      const auto& request = call.requestAs<zenmor::RegisterPushDeviceRequest>();
      heard(request.language());
      // The endpoint is the key, so registering it again replaces the earlier entry, its user
      // included, instead of adding a second device.
      _devices[request.endpoint()] = Device{caller->userId, request.platform(), request.user_agent(),
                                            request.version(), request.language()};
      return fakeMessageReply("Device registered");
    }
    if (method == "UnregisterPushDevice") {
      // Erasing an unknown endpoint does nothing, and the reply is the same.
      _devices.erase(call.requestAs<zenmor::UnregisterPushDeviceRequest>().endpoint());
      return fakeMessageReply("Device unregistered");
    }

    // --- administration of inboxes
    if ((method == "AdminListNotifications" || method == "AdminPurgeRecipientsBatch") &&
        !holdsRoot(model, *caller))
      return rootOnly();
    if (method == "AdminListNotifications") {
      const auto& request = call.requestAs<zenmor::AdminListNotificationsRequest>();
      heard(request.language());
      std::vector<const Item*> items;
      // An empty user_id takes in each inbox. The inboxes are read straight from the map, as going
      // through _inbox could add keys during the loop.
      for (const auto& [userId, inbox] : _inboxes) {
        if (!request.user_id().empty() && userId != request.user_id()) continue;
        const auto found = newestFirst(inbox, request.only_unread());
        items.insert(items.end(), found.begin(), found.end());
      }
      // Each inbox arrives sorted, but joined end to end they are not: times 90, 50 and then 70,
      // 60 must become 90, 70, 60, 50 before paging.
      std::stable_sort(items.begin(), items.end(), [](const Item* a, const Item* b) {
        return a->message.created_at().seconds() > b->message.created_at().seconds();
      });
      return listReply(items, request.page(), request.limit(), request.language());
    }
    if (method == "AdminPurgeRecipientsBatch") {
      int deleted = 0;
      std::vector<std::string> errors;
      for (const auto& item : call.requestAs<zenmor::AdminPurgeRecipientsBatchRequest>().items()) {
        // A notification id may be held by several users, so the purge is limited to the inbox the
        // request names.
        const int removed = purge(
            item.user_id(), [&](const Item& held) { return held.message.id() == item.notification_id(); });
        if (removed == 0) errors.push_back("notification " + item.notification_id() + ": not found");
        deleted += removed;
      }
      // This batch has its own script, added whether or not anything was removed and cleared after
      // one use.
      errors.insert(errors.end(), _scriptedPurgeErrors.begin(), _scriptedPurgeErrors.end());
      _scriptedPurgeErrors.clear();
      return batchReply(deleted, errors, &zenmor::BroadcastBatchDeletedResponse::set_deleted);
    }
    if (method == "PurgeIssueInboxBatch") {
      // Other users' inboxes: root (bit 1 of the fake's role list) only.
      const auto self = model.accounts.find(caller->userId);
      if (self == model.accounts.end() || (self->second.acl & (int64_t{1} << 1)) == 0) {
        return FakeReply::serviceError({.code = 40300,
                                        .http = 403,
                                        .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                        .messageEn = "Access denied",
                                        .messageRu = "Доступ запрещён"});
      }
      const auto& request = call.requestAs<zenmor::PurgeIssueInboxBatchRequest>();
      std::vector<std::string> users(request.user_ids().begin(), request.user_ids().end());
      // An empty list of users means every inbox there is.
      if (users.empty())
        for (const auto& [userId, inbox] : _inboxes) users.push_back(userId);
      int deleted = 0;
      for (const std::string& userId : users) {
        deleted += purge(userId, [&](const Item& held) {
          // Both conditions must hold, so an item of another entity type stays even if its entity
          // id is among those asked for. With no issue ids nothing matches and the count is 0.
          return held.message.entity_type() == "user_issue" &&
                 std::find(request.issue_ids().begin(), request.issue_ids().end(),
                           held.message.entity_id()) != request.issue_ids().end();
        });
      }
      // Carries no error texts: a user without matching items just adds 0 to the count.
      return batchReply(deleted, {}, &zenmor::BroadcastBatchDeletedResponse::set_deleted);
    }
    if (method == "PurgeBroadcastRecipientsBatch") {
      const auto& request = call.requestAs<zenmor::PurgeBroadcastRecipientsBatchRequest>();
      const auto it = findBroadcast(request.id());
      if (it == _broadcasts.end()) return fakeNotFound("Broadcast not found", "Рассылка не найдена");
      int deleted = 0;
      std::vector<std::string> errors;
      for (const std::string& userId : request.user_ids()) {
        // Finds the copies by the notification id of the delivery. The broadcast's own recipients
        // stay listed, so the report still has a row for a purged user, without inbox_at.
        const int removed = purge(
            userId, [&](const Item& held) { return held.message.id() == it->message.notification_id(); });
        if (removed == 0) errors.push_back("user " + userId + " is not a recipient");
        deleted += removed;
      }
      return batchReply(deleted, withScripted(errors), &zenmor::BroadcastBatchDeletedResponse::set_deleted);
    }

    // --- templates
    if (method == "ListBroadcastTemplates") {
      const auto& request = call.requestAs<zenmor::ListBroadcastTemplatesRequest>();
      zenmor::BroadcastTemplatesListResponse response;
      // Templates are paged in the order they are stored, oldest first, unlike the broadcasts.
      writePage(response, _templates, request.page(), request.limit(), true,
                [&](const zenmor::BroadcastTemplate& found) { *response.add_templates() = found; });
      if (_templateTotal >= 0) response.set_total(_templateTotal);
      return FakeReply::message(response);
    }
    if (method == "GetBroadcastTemplate" || method == "UpdateBroadcastTemplate") {
      const std::string& id = method == "GetBroadcastTemplate"
                                  ? call.requestAs<zenmor::GetBroadcastTemplateRequest>().id()
                                  : call.requestAs<zenmor::UpdateBroadcastTemplateRequest>().id();
      const auto it = findTemplate(id);
      if (it == _templates.end()) return fakeNotFound("Template not found", "Шаблон не найден");
      if (method == "UpdateBroadcastTemplate") {
        // Overwrites the stored template in place, so it keeps its position in the list, its id
        // and its creation time.
        applyTemplate(call.requestAs<zenmor::UpdateBroadcastTemplateRequest>(), *it);
        it->mutable_updated_at()->set_seconds(fakeClockStep(_clock, 60));
      }
      zenmor::BroadcastTemplateResponse response;
      *response.mutable_template_() = *it;
      return FakeReply::message(response);
    }
    if (method == "CreateBroadcastTemplate") {
      zenmor::BroadcastTemplate created;
      created.set_id(FakeModel::newId());
      applyTemplate(call.requestAs<zenmor::CreateBroadcastTemplateRequest>(), created);
      created.set_created_by(caller->userId);
      // The clock steps on this line, and updated_at then reads the moved clock; swapping the two
      // would date the update before the creation.
      created.mutable_created_at()->set_seconds(fakeClockStep(_clock, 60));
      created.mutable_updated_at()->set_seconds(_clock);
      _templates.push_back(created);
      zenmor::BroadcastTemplateResponse response;
      *response.mutable_template_() = created;
      return FakeReply::message(response);
    }
    if (method == "DeleteBroadcastTemplatesBatch") {
      int deleted = 0;
      std::vector<std::string> errors;
      for (const std::string& id : call.requestAs<zenmor::BroadcastBatchIDsRequest>().ids()) {
        const auto it = findTemplate(id);
        if (it == _templates.end()) {
          errors.push_back("template " + id + ": not found");
          continue;
        }
        // Erased at once, so an id named twice is deleted the first time and reported as not found
        // the second. The iterator is not used after this.
        _templates.erase(it);
        ++deleted;
      }
      return batchReply(deleted, withScripted(errors), &zenmor::BroadcastBatchDeletedResponse::set_deleted);
    }

    // --- broadcasts
    const auto broadcastReply = [](const Sent& sent) {
      zenmor::BroadcastResponse response;
      *response.mutable_broadcast() = sent.message;
      return FakeReply::message(response);
    };
    const auto cancel = [&](Sent& sent) {
      // Leaves a broadcast in another status as it is. Once canceled it is no longer "pending",
      // which is what keeps _deliverDue from sending it later.
      if (sent.message.status() != "pending") return false;
      sent.message.set_status("canceled");
      return true;
    };
    if (method == "ListBroadcasts") {
      const auto& request = call.requestAs<zenmor::ListBroadcastsRequest>();
      std::vector<const Sent*> matching;
      // An empty status takes all broadcasts. As with the inboxes, going backwards first makes the
      // later added one lead when two share a creation time.
      for (auto it = _broadcasts.rbegin(); it != _broadcasts.rend(); ++it)
        if (request.status().empty() || it->message.status() == request.status()) matching.push_back(&*it);
      // Newest first by the time they were made (seeded history may be made out of its order).
      std::stable_sort(matching.begin(), matching.end(), [](const Sent* a, const Sent* b) {
        return a->message.created_at().seconds() > b->message.created_at().seconds();
      });
      zenmor::BroadcastsListResponse response;
      writePage(response, matching, request.page(), request.limit(), true,
                [&](const Sent* sent) { *response.add_broadcasts() = sent->message; });
      return FakeReply::message(response);
    }
    if (method == "CreateBroadcast") {
      const auto& request = call.requestAs<zenmor::CreateBroadcastRequest>();
      Sent sent;
      zenmor::Broadcast& broadcast = sent.message;
      broadcast.set_id(FakeModel::newId());
      broadcast.set_template_id(request.template_id());
      copyTexts(request.title(), broadcast.mutable_title());
      copyTexts(request.body(), broadcast.mutable_body());
      // The template's texts step in when the request has no title, and then both title and body
      // are replaced. With an unknown template id the request's own texts stay, and the id is
      // still recorded.
      if (const auto it = findTemplate(request.template_id());
          it != _templates.end() && request.title().empty()) {
        copyTexts(it->title(), broadcast.mutable_title());
        copyTexts(it->body(), broadcast.mutable_body());
      }
      broadcast.set_body_format(request.body_format());
      broadcast.set_target(request.target());
      *broadcast.mutable_user_ids() = request.user_ids();
      if (request.has_send_at()) *broadcast.mutable_send_at() = request.send_at();
      broadcast.set_created_by(caller->userId);
      broadcast.set_created_by_email(emailOf(model, caller->userId));
      broadcast.mutable_created_at()->set_seconds(fakeClockStep(_clock, 60));
      *broadcast.mutable_platforms() = request.platforms();
      broadcast.set_version(request.version());
      // The recipients are settled now, even for a broadcast sent later: accounts that appear
      // before its send time do not join it.
      if (request.target() == "ids") {
        sent.recipients.assign(request.user_ids().begin(), request.user_ids().end());
      } else {
        for (const auto& [userId, account] : model.accounts) sent.recipients.push_back(userId);
      }
      // Only a send time still ahead keeps the broadcast waiting. A missing or past one delivers
      // immediately, and the sent time is then the area's clock, not the requested second.
      if (request.has_send_at() && request.send_at().seconds() > now()) {
        broadcast.set_status("pending");
      } else {
        _deliver(model, sent, _clock);
      }
      _broadcasts.push_back(std::move(sent));
      // Answers from the stored broadcast, as the local one has been moved from; the reply thus
      // shows the status and notification id given by the delivery.
      return broadcastReply(_broadcasts.back());
    }
    if (method == "CancelBroadcast") {
      const auto it = findBroadcast(call.requestAs<zenmor::GetBroadcastRequest>().id());
      if (it == _broadcasts.end()) return fakeNotFound("Broadcast not found", "Рассылка не найдена");
      // An unknown id was answered as not found above; this answer is for one that exists but has
      // been sent or canceled already.
      if (!cancel(*it)) {
        return FakeReply::serviceError({.code = 40900,
                                        .http = 409,
                                        .grpc = grpc::StatusCode::FAILED_PRECONDITION,
                                        .messageEn = "Only a pending broadcast can be canceled",
                                        .messageRu = "Отменить можно только ожидающую рассылку"});
      }
      return broadcastReply(*it);
    }
    if (method == "CancelBroadcastsBatch" || method == "DeleteBroadcastsBatch") {
      int count = 0;
      // One loop serves both methods: deleting accepts a broadcast in any status, while canceling
      // reports one that is not pending as an error and goes on with the rest.
      std::vector<std::string> errors;
      std::vector<std::string> gone;
      for (const std::string& id : call.requestAs<zenmor::BroadcastBatchIDsRequest>().ids()) {
        const auto it = findBroadcast(id);
        if (it == _broadcasts.end()) {
          errors.push_back("broadcast " + id + ": not found");
        } else if (method == "DeleteBroadcastsBatch") {
          gone.push_back(id);
          ++count;
        } else if (cancel(*it)) {
          ++count;
        } else {
          errors.push_back("broadcast " + id + ": not pending");
        }
      }
      for (const std::string& id : gone) _broadcasts.erase(findBroadcast(id));
      errors = withScripted(errors);
      if (method == "DeleteBroadcastsBatch")
        return batchReply(count, errors, &zenmor::BroadcastBatchDeletedResponse::set_deleted);
      return batchReply(count, errors, &zenmor::BroadcastBatchCanceledResponse::set_canceled);
    }
    if (method == "ListBroadcastRecipients") {
      const auto& request = call.requestAs<zenmor::ListBroadcastRecipientsRequest>();
      const auto it = findBroadcast(request.id());
      if (it == _broadcasts.end()) return fakeNotFound("Broadcast not found", "Рассылка не найдена");
      std::vector<std::string> matching;
      for (const std::string& userId : it->recipients) {
        const auto account = model.accounts.find(userId);
        // A recipient without an account has an empty name, and is still listed when no search
        // text is given.
        const std::string name = account == model.accounts.end() ? std::string() : account->second.name;
        if (request.search().empty() || containsFolded(emailOf(model, userId), request.search()) ||
            containsFolded(name, request.search())) {
          matching.push_back(userId);
        }
      }
      zenmor::BroadcastRecipientsListResponse response;
      // Pages the matches, so the total counts those found by the search and not the broadcast's
      // full audience.
      writePage(response, matching, request.page(), request.limit(), true, [&](const std::string& userId) {
        zenmor::BroadcastRecipient* out = response.add_users();
        out->set_user_id(userId);
        out->set_email(emailOf(model, userId));
        const auto account = model.accounts.find(userId);
        if (account != model.accounts.end()) out->set_name(account->second.name);
      });
      return FakeReply::message(response);
    }
    if (method == "GetBroadcastReport") {
      const auto& request = call.requestAs<zenmor::GetBroadcastReportRequest>();
      const auto it = findBroadcast(request.id());
      if (it == _broadcasts.end()) return fakeNotFound("Broadcast not found", "Рассылка не найдена");
      zenmor::BroadcastReportResponse response;
      response.set_broadcast_id(it->message.id());
      response.set_notification_id(it->message.notification_id());
      response.set_status(it->message.status());
      // Taken from the recipients themselves, so it is filled for a pending broadcast too, unlike
      // recipient_count, which delivery sets.
      response.set_recipients(static_cast<int64_t>(it->recipients.size()));
      writePage(response, it->recipients, request.page(), request.limit(), _reportPageCount,
                [&](const std::string& userId) {
                  zenmor::BroadcastReportUser* out = response.add_users();
                  out->set_user_id(userId);
                  out->set_email(userId.empty() ? "unknown@example.com" : emailOf(model, userId));
                  // The default, replaced below when a status was scripted for the user.
                  out->set_push_status("none");
                  // A recipient without an id keeps its row, but nothing can be looked up for it.
                  // Going on would also create device and inbox entries under an empty key.
                  if (userId.empty()) return;
                  if (const auto push = _reportPush.find(userId); push != _reportPush.end())
                    out->set_push_status(push->second);
                  // Indexing adds an empty list for a user with no scripted devices, so such a row
                  // simply has none.
                  for (const ReportDevice& device : _reportDevices[userId]) {
                    zenmor::BroadcastReportDevice* written = out->add_devices();
                    written->set_platform(device.platform);
                    written->set_app_version(device.appVersion);
                    written->set_language(device.language);
                    if (device.updatedAtSeconds != 0)
                      written->mutable_updated_at()->set_seconds(device.updatedAtSeconds);
                    written->set_push_eligible(device.pushEligible);
                  }
                  // Looks at the inbox as it is now, so reading or purging the item after delivery
                  // shows in the next report.
                  std::vector<Item>& inbox = _inbox(userId);
                  const auto held = findItem(inbox, it->message.notification_id());
                  // Not delivered yet, or removed since: the row ends here with both times unset.
                  if (held == inbox.end()) return;
                  *out->mutable_inbox_at() = held->message.created_at();
                  if (held->message.has_read_at()) *out->mutable_read_at() = held->message.read_at();
                });
      return FakeReply::message(response);
    }
    // A method under the prefix that no branch handles is left unanswered, just like a foreign
    // path.
    return std::nullopt;
  });
}

// For the next AdminPurgeRecipientsBatch, which clears the list after using it; calling again
// before then replaces the texts.
void FakeNotifications::scriptPurgeErrors(std::vector<std::string> errors) {
  state.locked([&](FakeModel&) { _scriptedPurgeErrors = std::move(errors); });
}

// Adds to the user's devices, which the report writes in the order added; an updatedAtSeconds of 0
// leaves the time out of the row.
void FakeNotifications::addReportDevice(const std::string& userId, ReportDevice device) {
  state.locked([&](FakeModel&) { _reportDevices[userId].push_back(std::move(device)); });
}

// Holds for the user in the reports of all broadcasts, as it is not tied to one of them; setting
// it again replaces the earlier status.
void FakeNotifications::setReportPushStatus(const std::string& userId, const std::string& status) {
  state.locked([&](FakeModel&) { _reportPush[userId] = status; });
}

}  // namespace test
