#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <vector>

#include "helpers/navigation/navigator.h"

// Extra ACL requirements by path, appended to a route's guards as one more ACL check; empty in this
// build.
QMap<QString, QList<int>>& routeAclAll();
QMap<QString, QList<int>>& routeAclAny();

// The table of the application's 33 named routes, in order, with their pages and guards. The role
// bits of the guards are read from the role list as it is when the table is built.
std::vector<GetPage> getPageRoute();
