/*
 * Keeps one lazily created holder of the top-bar slots and signals a repaint when its methods
 * change them. The slots are public, and writing one directly emits nothing.
 */
#include "controller/layout/top_bar_actions_controller.h"

namespace {
TopBarActionsController*& holder() {
  static TopBarActionsController* instance = nullptr;
  return instance;
}
}  // namespace

TopBarActionsController& TopBarActionsController::actionsCtrl() {
  if (!holder()) holder() = new TopBarActionsController();
  return *holder();
}

TopBarActionsController* TopBarActionsController::registered() {
  return holder();
}

void TopBarActionsController::setFilterVisible(bool visible) {
  if (filterVisible == visible) return;
  filterVisible = visible;
  emit repaint(repaintId);
}

bool TopBarActionsController::isCleared() const {
  return !firstAction && !secondAction && !firstFlag && !secondFlag && title.isEmpty() && firstCount == 0 &&
         secondCount == 0 && !filterVisible;
}

void TopBarActionsController::clearActions() {
  // isCleared() must test each slot reset below; one left out there would keep its value when it
  // alone was set.
  if (isCleared()) return;
  firstAction = {};
  secondAction = {};
  firstFlag = secondFlag = false;
  title.clear();
  firstCount = secondCount = 0;
  filterVisible = false;
  emit repaint(repaintId);
}
