#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

// The services that live with a signed-in session and belong to other parts of the application: the
// notification inbox poller (which binds OS notifications and the push registration), the
// administrators' issue badge, the desktop push registration and the cached issue lists. The session
// reaches them only through these interfaces; until their owners install them, they do nothing.

// A background service of the session. start and stop return at once and never throw.
class SessionBoundService {
 public:
  virtual ~SessionBoundService() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
};

// The desktop push registration, as logout needs it.
class PushRegistrationSession {
 public:
  virtual ~PushRegistrationSession() = default;
  // Unregisters the installation's push endpoint while the user's token is still held. Never throws.
  virtual QCoro::Task<> clearSession() = 0;
};

// The issue-list screens keep their controllers across visits; a new session must not see them.
class CachedIssueLists {
 public:
  virtual ~CachedIssueLists() = default;
  virtual void disposeCachedInstances() = 0;
};

class SessionServices {
 public:
  static SessionServices& instance();

  SessionBoundService& inboxPoller() { return *_inboxPoller; }
  SessionBoundService& adminIssuesBadge() { return *_adminIssuesBadge; }
  PushRegistrationSession& pushRegistration() { return *_pushRegistration; }
  CachedIssueLists& issueLists() { return *_issueLists; }

  // An owner installs its service; null puts the one that does nothing back.
  void setInboxPoller(std::shared_ptr<SessionBoundService> service);
  void setAdminIssuesBadge(std::shared_ptr<SessionBoundService> service);
  void setPushRegistration(std::shared_ptr<PushRegistrationSession> service);
  void setIssueLists(std::shared_ptr<CachedIssueLists> lists);

  // Test seam: the services that do nothing.
  void resetForTesting();

 private:
  SessionServices();

  std::shared_ptr<SessionBoundService> _inboxPoller;
  std::shared_ptr<SessionBoundService> _adminIssuesBadge;
  std::shared_ptr<PushRegistrationSession> _pushRegistration;
  std::shared_ptr<CachedIssueLists> _issueLists;
};
