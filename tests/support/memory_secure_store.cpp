/*
 * Every operation passes through check() before it touches the items, so a refused call is still
 * recorded but changes nothing.
 */
#include "memory_secure_store.h"

namespace test {

void MemorySecureStore::check(const QString& operation, const QString& name) {
  operations.append(operation + QLatin1Char(' ') + name);
  if (_refusing)
    throw SecureStoreError(QStringLiteral("The test keyring refused to %1 \"%2\"").arg(operation, name));
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString name) {
  check(QStringLiteral("read"), name);
  // An absent name yields nullopt, while a stored empty string comes back as a value.
  if (!items.contains(name)) co_return std::nullopt;
  co_return items.value(name);
}

QCoro::Task<> MemorySecureStore::write(QString name, QString value) {
  check(QStringLiteral("write"), name);
  items.insert(name, value);
  co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString name) {
  check(QStringLiteral("remove"), name);
  items.remove(name);
  co_return;
}

}  // namespace test
