#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

#include "view/layouts/left_bar_entries.h"

class QLabel;
class QVBoxLayout;
class QVariantAnimation;
class MyText;
class InboxCountBadgeHost;
class ObservableInt;

// One entry of the left bar: marks itself active when the current route is its route, and replaces
// the whole navigation stack with its route when clicked.
class NavigationItem : public QFrame {
  Q_OBJECT
 public:
  NavigationItem(ShellIcon icon, QString title, bool condensed, QString route, ObservableInt* count = nullptr,
                 QWidget* parent = nullptr);

  const QString& route() const { return _route; }
  const QString& title() const { return _title; }
  bool isActive() const;
  QString shownBadge() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void repaintItem();

  ShellIcon _icon;
  QString _title;
  bool _condensed;
  QString _route;
  QPointer<ObservableInt> _count;
  bool _hovered = false;
  QLabel* _indicator;
  QLabel* _iconLabel;
  MyText* _titleLabel = nullptr;
  InboxCountBadgeHost* _badge = nullptr;
};

// The navigation of the signed-in client: the default navigation (workspaces, tools, console) or,
// with a workspace connected, the workspace's screens and the exit item.
class LeftBar : public QFrame {
  Q_OBJECT
 public:
  static constexpr int condensedWidth = 60;
  static constexpr int expandedWidth = 250;

  explicit LeftBar(bool condensed, QWidget* parent = nullptr);
  ~LeftBar() override;

  void setCondensed(bool condensed);
  bool isCondensed() const { return _condensed; }

  // Rebuilds the header and the navigation (theme, language, session changes).
  void rebuild();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuildHeader();
  void rebuildNavigation();
  QWidget* buildExitItem();

  bool _condensed;
  QVBoxLayout* _headerHost;
  QVBoxLayout* _listLayout;
  QPointer<QVariantAnimation> _animation;
  int _themeListener = 0;
};
