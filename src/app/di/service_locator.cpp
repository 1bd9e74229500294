/*
 * Looks services up by type and instance name and creates them on demand. The first look-up of a
 * slot runs its factory, which may register or look up further services; the stored object answers
 * later look-ups until everything is released.
 */
#include "di/service_locator.h"

std::shared_ptr<void> ServiceLocator::resolve(std::type_index type, const QString& name,
                                              const char* typeName) {
  auto it = _slots.find({type, name});
  if (it == _slots.end()) {
    throw NotRegistered(std::string("not registered: ") + typeName +
                        (name.isEmpty() ? std::string() : " \"" + name.toStdString() + "\""));
  }
  Slot& slot = it->second;
  if (!slot.instance) {
    // A's factory asking for B, whose factory asks for A, ends here instead of recursing without
    // end.
    if (slot.creating) throw std::logic_error(std::string("circular dependency while creating ") + typeName);
    slot.creating = true;
    try {
      auto created = slot.factory();
      // The factory may have registered more services: find the slot again.
      Slot& again = _slots.find({type, name})->second;
      again.creating = false;
      again.instance = std::move(created);
      return again.instance;
    } catch (...) {
      // A later look-up can then run the factory again.
      _slots.find({type, name})->second.creating = false;
      throw;
    }
  }
  return slot.instance;
}

void ServiceLocator::releaseAll() {
  std::map<Key, Slot> released;
  released.swap(_slots);
  released.clear();
}

ServiceLocator& getIt() {
  static ServiceLocator locator;
  return locator;
}
