#pragma once

#include "core/secure_store.h"

// SecureStore over the system keyring through QtKeychain (the Secret Service on Linux, the Keychain
// on macOS). Items live under one service name.
class KeychainSecureStore : public SecureStore {
 public:
  explicit KeychainSecureStore(QString service = QStringLiteral("zenmor"));

  QCoro::Task<std::optional<QString>> read(QString name) override;
  QCoro::Task<> write(QString name, QString value) override;
  QCoro::Task<> remove(QString name) override;

 private:
  QString _service;
};
