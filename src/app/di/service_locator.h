#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>

// A process-wide registry of services by type and, optionally, instance name. Every registration is a
// lazy singleton: the factory runs on the first look-up, and later look-ups return the same object.
// Creation is synchronous on the UI thread, so two look-ups never create two instances.
class ServiceLocator {
 public:
  class NotRegistered : public std::logic_error {
   public:
    using std::logic_error::logic_error;
  };

  template <typename T>
  void registerLazySingleton(std::function<std::shared_ptr<T>()> factory, const QString& instanceName = {}) {
    Slot slot;
    slot.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); };
    _slots[{std::type_index(typeid(T)), instanceName}] = std::move(slot);
  }

  template <typename T>
  bool isRegistered(const QString& instanceName = {}) const {
    return _slots.count({std::type_index(typeid(T)), instanceName}) != 0;
  }

  // The object, created on first use; throws NotRegistered for a type that was never registered.
  template <typename T>
  std::shared_ptr<T> get(const QString& instanceName = {}) {
    return std::static_pointer_cast<T>(resolve(std::type_index(typeid(T)), instanceName, typeid(T).name()));
  }

  // Whether the object has been created already.
  template <typename T>
  bool isCreated(const QString& instanceName = {}) const {
    auto it = _slots.find({std::type_index(typeid(T)), instanceName});
    return it != _slots.end() && it->second.instance != nullptr;
  }

  // Test seam: forgets every registration and object.
  void resetForTesting() { releaseAll(); }

  // Forgets every registration and destroys every object (at the end of the process). An object's
  // destructor that looks a service up meets an empty locator, never one half cleared.
  void releaseAll();

 private:
  struct Slot {
    std::function<std::shared_ptr<void>()> factory;
    std::shared_ptr<void> instance;
    bool creating = false;
  };
  using Key = std::pair<std::type_index, QString>;

  std::shared_ptr<void> resolve(std::type_index type, const QString& name, const char* typeName);

  std::map<Key, Slot> _slots;
};

// The application's service locator.
ServiceLocator& getIt();
