#pragma once

// The signed-in session of the application against the fake back end, wired as start-up wires it: the
// locator of setupLocator with "baseClient" speaking to the fake over TLS, the secure credential store in
// memory (tokens and the remembered password), the preference store in a temporary file, English
// texts and messages, and the application's route table on the navigator.
//
//   test::FakeBackend backend;
//   test::SessionHarness session(backend);
//   const std::string anna = backend.state().addAccount({.email = "anna@example.ru", .password =
//   "secret-1"}); test::runTask(AuthService::instance().loginUser({{"email", "anna@example.ru"}, {"password",
//   "secret-1"}})); session.restart();                       // a new process: what was stored stays
//   test::runTask(AuthService::instance().bootstrap());

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace test {

class FakeBackend;
class MemorySecureStore;

class SessionHarness {
 public:
  explicit SessionHarness(FakeBackend& backend);
  // The same against a service outside this process (the fake service program): its "host:port" and
  // the authority that signed its certificate.
  SessionHarness(QString target, QByteArray caCertificatePem);
  ~SessionHarness();
  SessionHarness(const SessionHarness&) = delete;
  SessionHarness& operator=(const SessionHarness&) = delete;

  // What a new process starts with: the process-wide state is forgotten (session, workspace, roles,
  // locator objects with their cached tokens, screens); the preference file and the secure store stay.
  void restart();

  // The user pair in the secure store; nothing when either token is missing.
  std::optional<std::pair<QString, QString>> storedTokens() const;

  std::shared_ptr<MemorySecureStore> secureStore;
  QTemporaryDir dir;

 private:
  void forgetProcessState();
  void wire();

  QString target;
  QByteArray caCertificatePem;
};

// Connecting a workspace opens its landing screen, the stocks, which loads its stock tree by itself.
// Waits until that load has reached the fake, so that the calls a test records afterwards are its own.
void waitForLandingTreeLoad(const FakeBackend& backend);

}  // namespace test
