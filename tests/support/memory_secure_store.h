#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "core/secure_store.h"

namespace test {

// An in-memory SecureStore. It can be told to refuse, as a keyring that cannot be reached does, and it
// records the operations it was asked for.
class MemorySecureStore : public SecureStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString name) override;
  QCoro::Task<> write(QString name, QString value) override;
  QCoro::Task<> remove(QString name) override;

  // While refusing, every operation throws SecureStoreError and changes nothing.
  void setRefusing(bool refusing) { _refusing = refusing; }

  QMap<QString, QString> items;
  QStringList operations;  // "read NAME", "write NAME", "remove NAME", in call order

 private:
  void check(const QString& operation, const QString& name);
  bool _refusing = false;
};

}  // namespace test
