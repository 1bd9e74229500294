#pragma once

#include <QString>

#include <functional>

class QObject;

// Something that repaints named parts of a view: a kit widget that must follow an owner's state (a
// question that stays open while its action runs) subscribes a rebuild to it. Screen controllers are
// such owners.
class RepaintSource {
 public:
  // Calls `rebuild` whenever the owner repaints the part `id` (every repaint when `id` is empty), until
  // `part` is gone.
  virtual void subscribe(QObject* part, const QString& id, std::function<void()> rebuild) = 0;

 protected:
  ~RepaintSource() = default;
};
