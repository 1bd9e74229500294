/*
 * Holds one process-wide set of session services and gives each slot an object that does nothing
 * until an owner installs a real one. Callers can therefore start, stop or await them without a
 * null test.
 */
#include "helpers/services/session/session_services.h"

namespace {
class IdleService : public SessionBoundService {
 public:
  void start() override {}
  void stop() override {}
};

class IdlePushRegistration : public PushRegistrationSession {
 public:
  // Completes without suspending, so a caller can await it like a real registration.
  QCoro::Task<> clearSession() override { co_return; }
};

class NoCachedIssueLists : public CachedIssueLists {
 public:
  void disposeCachedInstances() override {}
};
}  // namespace

SessionServices& SessionServices::instance() {
  static SessionServices services;
  return services;
}

SessionServices::SessionServices() {
  // Fills every slot before instance() first returns, as the getters dereference the pointers
  // unchecked.
  resetForTesting();
}

void SessionServices::setInboxPoller(std::shared_ptr<SessionBoundService> service) {
  // Null becomes a fresh idle object here. The service replaced is released but not stopped by
  // this call.
  _inboxPoller = service ? std::move(service) : std::make_shared<IdleService>();
}

void SessionServices::setAdminIssuesBadge(std::shared_ptr<SessionBoundService> service) {
  _adminIssuesBadge = service ? std::move(service) : std::make_shared<IdleService>();
}

void SessionServices::setPushRegistration(std::shared_ptr<PushRegistrationSession> service) {
  _pushRegistration = service ? std::move(service) : std::make_shared<IdlePushRegistration>();
}

void SessionServices::setIssueLists(std::shared_ptr<CachedIssueLists> lists) {
  _issueLists = lists ? std::move(lists) : std::make_shared<NoCachedIssueLists>();
}

void SessionServices::resetForTesting() {
  setInboxPoller(nullptr);
  setAdminIssuesBadge(nullptr);
  setPushRegistration(nullptr);
  setIssueLists(nullptr);
}
