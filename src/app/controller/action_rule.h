#pragma once

#include <QList>

#include <optional>

#include "utils/acl.h"

// When a toolbar or row action is enabled, declared once beside the action instead of being worked
// out in the view: the ACL bits it needs (any of some, all of others) and what it needs of the
// selection. The screen's controller evaluates every rule on each update and the view only shows the
// answer.
//
//   const ActionRule deleteRule{.anyBits = {WsAclRoleBits::owner(), WsAclRoleBits::manager()},
//                               .selection = ActionRule::Selection::atLeastOne};
//   _deleteEnabled = deleteRule.allows(workspaceAcl, _checkedIds.size());
struct ActionRule {
  enum class Selection {
    notNeeded,   // works without a selection (create, refresh)
    atLeastOne,  // works on the selected rows (delete, export)
    exactlyOne,  // works on one row (edit, open)
  };

  // The user must hold at least one of these bits; no condition when empty.
  QList<int> anyBits{};
  // The user must hold every one of these bits; no condition when empty.
  QList<int> allBits{};
  Selection selection = Selection::notNeeded;

  // Whether the action is enabled for a user holding `held` (nothing while signed out or while the
  // rights are not known) with `selected` rows selected. An action that needs bits is never enabled
  // without known rights.
  bool allows(const std::optional<Acl>& held, qsizetype selected) const {
    if (!anyBits.isEmpty() && !(held && held->hasAny(anyBits))) return false;
    if (!allBits.isEmpty() && !(held && held->hasAll(allBits))) return false;
    switch (selection) {
      case Selection::notNeeded:
        return true;
      case Selection::atLeastOne:
        return selected > 0;
      case Selection::exactlyOne:
        return selected == 1;
    }
    return false;
  }
};
