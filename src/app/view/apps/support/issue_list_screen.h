#pragma once

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

#include "controller/apps/support/issue_list_controller.h"

class AdminListScreenFrame;
class IssuesTableBox;
class QLabel;
class InboxCountBadgeHost;
class QToolButton;

// One chip of the status filter: a check box with the status's label; a tap anywhere on it toggles the
// status in the controller, which then repaints the chip's state.
class IssueStatusFilterChip : public QCheckBox {
  Q_OBJECT
 public:
  explicit IssueStatusFilterChip(const QString& status, QWidget* parent = nullptr);
  const QString& status() const { return _status; }
  void paintState(bool selected, bool enabled);

 private:
  QString _status;
};

// The support issues in one of two views: the user's own (create button, open-issue count) or the
// administrators' list of all issues (count of issues waiting, check boxes and the bulk actions). The
// header has the count and the refresh button, then come the selection toolbar (administrators), the
// status filter and the table; a row opens the issue's card.
class IssueListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit IssueListScreen(bool isAdmin, QWidget* parent = nullptr);
  ~IssueListScreen() override;

  const bool isAdmin;
  IssueListController* controller() const { return _controller; }
  IssuesTableBox* table() const { return _table; }

 private:
  struct Bulk {
    QToolButton* button;
    QByteArray glyph;
    QColor color;
    bool (IssueListController::*gate)() const;
  };

  void rebuildToolbar();
  void openRow(const UserIssue& issue);
  QCoro::Task<> resolveFlow();
  QCoro::Task<> commentFlow();
  QCoro::Task<> reopenFlow();
  QCoro::Task<> purgeFlow();
  QCoro::Task<> deleteFlow();
  QCoro::Task<> openCard(UserIssue issue);

  QPointer<IssueListController> _controller;
  AdminListScreenFrame* _frame = nullptr;
  IssuesTableBox* _table = nullptr;
  QWidget* _filter = nullptr;
  std::vector<IssueStatusFilterChip*> _chips;
  std::vector<Bulk> _bulk;
  InboxCountBadgeHost* _badge = nullptr;
};

// "/app/issues/mine".
class MyIssuesScreen : public IssueListScreen {
  Q_OBJECT
 public:
  explicit MyIssuesScreen(QWidget* parent = nullptr) : IssueListScreen(false, parent) {}
};

// "/app/admin/issues".
class AdminIssuesScreen : public IssueListScreen {
  Q_OBJECT
 public:
  explicit AdminIssuesScreen(QWidget* parent = nullptr) : IssueListScreen(true, parent) {}
};
