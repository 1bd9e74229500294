#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

// The platform's secure credential store: small named text items (tokens, the remembered password).
// There is deliberately no plain-file fallback: when the store cannot be reached, operations fail.
class SecureStore {
 public:
  virtual ~SecureStore() = default;

  // The item's text, or nothing when there is no such item. Throws SecureStoreError when the store
  // cannot be reached or refuses.
  virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
  // Creates or replaces the item. Throws SecureStoreError on failure; nothing is written elsewhere.
  virtual QCoro::Task<> write(QString name, QString value) = 0;
  // Removes the item; removing an absent item succeeds. Throws SecureStoreError on failure.
  virtual QCoro::Task<> remove(QString name) = 0;

  // The process-wide store: the system keyring unless a test replaced it.
  static std::shared_ptr<SecureStore> shared();
  // Test seam: replaces the process-wide store; nullptr restores the system keyring.
  static void setSharedForTesting(std::shared_ptr<SecureStore> store);
};

class SecureStoreError : public std::runtime_error {
 public:
  explicit SecureStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};
