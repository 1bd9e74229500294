#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The glyphs of the shell's icon roles, drawn in one colour.
enum class ShellIcon {
  workspace,
  converter,
  people,
  organisation,
  unit,
  tariff,
  support,
  broadcast,
  template_,
  inbox,
  warehouse,
  supplyPlan,
  report,
  journal,
  product,
  logOut,
  menu,
  arrowRight,
  lightMode,
  darkMode,
  bell,
  user,
  list,
  information,
  close,
  mail,
  settings,
};

QPixmap shellIconPixmap(ShellIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon shellIcon(ShellIcon icon, const QColor& color, int size);
