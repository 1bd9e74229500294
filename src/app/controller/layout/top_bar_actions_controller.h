#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The top-bar slots of the current screen, one holder for the whole process. Screens clear it when
// they open and close; the frames show none of the slots and keep the filter switch off.
class TopBarActionsController : public QObject {
  Q_OBJECT
 public:
  static inline const QString repaintId = QStringLiteral("top_bar_actions");

  // The registered holder, created (and kept for the life of the process) on first use.
  static TopBarActionsController& actionsCtrl();
  // The registered holder, or null when nobody has asked for one yet.
  static TopBarActionsController* registered();

  std::function<void()> firstAction;
  std::function<void()> secondAction;
  bool firstFlag = false;
  bool secondFlag = false;
  QString title;
  int firstCount = 0;
  int secondCount = 0;
  bool filterVisible = false;

  // Stores the flag and repaints, unless it holds that value already.
  void setFilterVisible(bool visible);
  // Restores every slot to its cleared value and repaints, unless all are cleared already.
  void clearActions();
  bool isCleared() const;

 signals:
  // The builders bound to `id` rebuild.
  void repaint(const QString& id);

 private:
  TopBarActionsController() = default;
};
