#pragma once

#include <QList>
#include <QString>

#include "view/layouts/shell_icons.h"

// What the left navigation bar lists, by the signed-in user's role bits and the workspace session.

struct LeftBarEntry {
  enum class Kind { sectionLabel, item, gap, divider, exitItem };
  Kind kind = Kind::item;
  QString labelKey;  // section labels and items
  QString route;     // items
  ShellIcon icon = ShellIcon::workspace;
  int gap = 0;            // gaps, in logical pixels
  bool hasCount = false;  // the administrators' issues item shows the open-issue count

  bool operator==(const LeftBarEntry&) const = default;
};

struct LeftBarConditions {
  bool user = false;        // holds the bit of the "user" role
  bool privileged = false;  // holds the bit of "root" or "admin"
  bool root = false;        // holds the bit of "root"
};

// The conditions as the signed-in session holds them now.
LeftBarConditions currentLeftBarConditions();

// The navigation without a workspace: workspaces, tools and, for privileged users, the console.
QList<LeftBarEntry> defaultNavEntries(const LeftBarConditions& conditions);
// The navigation of a connected workspace, ending with the exit item.
QList<LeftBarEntry> workspaceNavEntries();

// Where the brand leads: the workspace, else the role's home, else "/".
QString brandRoute(bool workspaceConnected, const LeftBarConditions& conditions);
