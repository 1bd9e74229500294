#include "core/keychain_secure_store.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include "core/dev_log.h"
#include "core/startup_timeline.h"

namespace {
// Jobs are deleted from the event loop: the finished signal's queued delivery must not outlive them.
struct JobDeleter {
  void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};
template <typename J>
using JobPtr = std::unique_ptr<J, JobDeleter>;

template <typename J>
JobPtr<J> makeJob(const QString& service, const QString& name) {
  JobPtr<J> job(new J(service));
  job->setAutoDelete(false);
  // Never let QtKeychain keep secrets in a plain settings file when no keyring answers.
  job->setInsecureFallback(false);
  job->setKey(name);
  return job;
}

QCoro::Task<> runJob(QKeychain::Job* job) {
  auto finished = qCoro(job, &QKeychain::Job::finished);  // connected before the job can finish
  job->start();
  co_await std::move(finished);
}

SecureStoreError failure(const QString& action, const QString& name, const QKeychain::Job& job) {
  const QString message =
      QStringLiteral("The system keyring could not %1 \"%2\": %3").arg(action, name, job.errorString());
  qCWarning(lcApp).noquote() << message;
  return SecureStoreError(message);
}

std::shared_ptr<SecureStore>& sharedOverride() {
  static std::shared_ptr<SecureStore> store;
  return store;
}
}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString name) {
  auto job = makeJob<QKeychain::ReadPasswordJob>(_service, name);
  {
    const startup_timeline::Scope timed(startup_timeline::kKeyring);
    co_await runJob(job.get());
  }
  switch (job->error()) {
    case QKeychain::NoError:
      co_return job->textData();
    case QKeychain::EntryNotFound:
      co_return std::nullopt;
    default:
      throw failure(QStringLiteral("read"), name, *job);
  }
}

QCoro::Task<> KeychainSecureStore::write(QString name, QString value) {
  auto job = makeJob<QKeychain::WritePasswordJob>(_service, name);
  job->setTextData(value);
  co_await runJob(job.get());
  if (job->error() != QKeychain::NoError) throw failure(QStringLiteral("store"), name, *job);
}

QCoro::Task<> KeychainSecureStore::remove(QString name) {
  auto job = makeJob<QKeychain::DeletePasswordJob>(_service, name);
  co_await runJob(job.get());
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
    throw failure(QStringLiteral("remove"), name, *job);
  }
}

std::shared_ptr<SecureStore> SecureStore::shared() {
  if (sharedOverride()) return sharedOverride();
  static const std::shared_ptr<SecureStore> keyring = std::make_shared<KeychainSecureStore>();
  return keyring;
}

void SecureStore::setSharedForTesting(std::shared_ptr<SecureStore> store) {
  sharedOverride() = std::move(store);
}
