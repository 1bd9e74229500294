#pragma once

#include <QColor>
#include <QPointer>

#include <functional>

#include "domain/entities/issue.h"
#include "helpers/widgets/table/paged_table_box.h"

class IssueListController;

// The support issues table of both issue views: number, summary, status and creation date, and in the
// administrators' view the check boxes and the reporter. The rows are the controller's filtered issues;
// the controller loads them itself and marks them dirty when they change, the table asks it for the
// next page as the grid scrolls. Issues waiting for the viewer are drawn bold in blue on a tinted row.
// A click on a row opens it (the screen says how).
class IssuesTableBox : public PagedTableBox {
  Q_OBJECT
 public:
  static inline const QString kAdminTableId = QStringLiteral("admin_issues_table_v3");
  static inline const QString kMineTableId = QStringLiteral("my_issues_table_v2");
  static inline const QColor kAttentionColor = QColor::fromRgba(0xFF1E88E5);
  static constexpr int kAttentionTintAlpha = 36;

  IssuesTableBox(IssueListController* controller, std::function<void(const UserIssue&)> onOpen,
                 QWidget* parent = nullptr);

  // The row of one issue, keyed by its id.
  GenericTableRow rowFor(const UserIssue& issue) const;

 protected:
  QString tableId() const override;
  std::vector<GenericTableColumn> buildColumns() override;
  QCoro::Task<GenericTablePage> fetchRows(bool reset) override;
  QString pageFailureKey() const override { return QStringLiteral("common.unknown_error"); }
  void resetSearch(const QString& trimmedText) override;
  QString searchTextOf(const QString& typed) const override { return typed; }
  void selectAllShown() override;
  void deselectAllShown() override;
  void setRowSelected(const GenericTableRow& row, bool checked) override;
  void activateRow(const QString& key) override;
  GenericTableRows shownRows() override;
  qint64 totalCount() const override;
  bool hasMorePages() const override;
  bool takeReloadRequest() override { return false; }
  bool takeRowSyncRequest() override;
  bool isToolbarBusy() const override;
  PagedTableActionCell actionCell(const QString&) override { return {}; }
  std::optional<int> counterShownCount() const override;
  std::function<std::optional<QColor>(const GenericTableRow&, int)> rowColors() override;
  bool pinsCheckedRows() const override { return false; }
  std::optional<int> selectionResetToken() const override;

 private:
  bool isAdmin() const;
  std::vector<GenericTableRow> filteredRows() const;
  void loadOnWhileNoneShown();
  GenericTableColumn textColumn(const QString& field, const QString& titleKey, double width, double minWidth);

  QPointer<IssueListController> _controller;
  std::function<void(const UserIssue&)> _onOpen;
};
