#include "helpers/widgets/issues/issues_table_box.h"

#include <QPainter>
#include <QTimer>

#include "controller/apps/support/issue_list_controller.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/issue_labels.h"

IssuesTableBox::IssuesTableBox(IssueListController* controller, std::function<void(const UserIssue&)> onOpen,
                               QWidget* parent)
    : PagedTableBox(parent), _controller(controller), _onOpen(std::move(onOpen)) {
  setObjectName(QStringLiteral("issuesTableBox"));
  rebuild();
}

bool IssuesTableBox::isAdmin() const {
  return _controller && _controller->isAdmin;
}

QString IssuesTableBox::tableId() const {
  return isAdmin() ? kAdminTableId : kMineTableId;
}

GenericTableColumn IssuesTableBox::textColumn(const QString& field, const QString& titleKey, double width,
                                              double minWidth) {
  GenericTableColumn c = column(field, titleKey, width, minWidth);
  // The cell's text as plain text: bold and blue while the row's issue waits for the viewer.
  c.renderer = [self = QPointer<IssuesTableBox>(this)](const GenericTableCellPaint& cell) {
    if (!self || !cell.row) return;
    const QString text = cell.value.toString();
    if (text.isEmpty()) return;
    const QString key = cell.row->valueKey().value_or(QString());
    const bool attention = self->_controller && self->_controller->hasAttention(key);
    QFont font = cell.font;
    font.setWeight(attention ? QFont::Bold : QFont::Medium);
    cell.painter->setFont(font);
    cell.painter->setPen(attention ? kAttentionColor : cell.textColor);
    cell.painter->drawText(cell.rect, Qt::AlignLeft | Qt::AlignVCenter,
                           elidedToWidth(QFontMetrics(font), text, cell.rect.width()));
  };
  return c;
}

std::vector<GenericTableColumn> IssuesTableBox::buildColumns() {
  std::vector<GenericTableColumn> columns;
  if (isAdmin()) columns.push_back(checkColumn());
  columns.push_back(textColumn(QStringLiteral("number"), QStringLiteral("issue_col_number"), 120, 90));
  columns.push_back(textColumn(QStringLiteral("summary"), QStringLiteral("issue_col_summary"), 280, 160));
  columns.push_back(textColumn(QStringLiteral("status"), QStringLiteral("status"), 140, 100));
  if (isAdmin())
    columns.push_back(textColumn(QStringLiteral("reporter"), QStringLiteral("issue_reporter"), 220, 140));
  columns.push_back(textColumn(QStringLiteral("created"), QStringLiteral("issue_col_date"), 160, 120));
  return columns;
}

GenericTableRow IssuesTableBox::rowFor(const UserIssue& issue) const {
  std::vector<GenericTableRow::Cell> cells;
  const bool admin = isAdmin();
  if (admin) cells.emplace_back(QStringLiteral("check"), QString());
  cells.emplace_back(QStringLiteral("number"), issue.shortNumber());
  cells.emplace_back(QStringLiteral("summary"), issue.summary);
  cells.emplace_back(QStringLiteral("status"), issueStatusLabel(issue.status));
  if (admin) cells.emplace_back(QStringLiteral("reporter"), issue.reporterEmail);
  const std::optional<QDateTime> created =
      issue.createdAt ? std::optional<QDateTime>(issue.createdAt->toQDateTime()) : std::nullopt;
  cells.emplace_back(QStringLiteral("created"), formatIssueDate(created));
  const bool checked = admin && _controller && _controller->isSelected(issue.id);
  return GenericTableRow(std::move(cells), issue.id, checked);
}

QCoro::Task<GenericTablePage> IssuesTableBox::fetchRows(bool reset) {
  const QPointer<IssuesTableBox> self(this);
  const QPointer<IssueListController> controller = _controller;
  if (!controller) co_return GenericTablePage{{}, true};
  if (reset) {
    // The controller loads the first page itself: the table shows what it holds.
    controller->rowsDirty = false;
    loadOnWhileNoneShown();
    co_return GenericTablePage{filteredRows(), !hasMorePages()};
  }
  const quint64 generation = controller->loadGeneration;
  auto more = controller->loadMore();
  co_await std::move(more);
  if (!self || !controller || !table()) co_return GenericTablePage{{}, true};
  // A reload started meanwhile: its rows replace the grid's, and this page belongs to the old ones.
  if (controller->loadGeneration != generation) co_return GenericTablePage{{}, false, true};
  // The list's rows changed outside this page and the grid has not taken them yet (a reload's answer
  // waits for its attention marks, and no page was asked for meanwhile): compared with the grid's old
  // rows, its new ones would land below them out of order. The list's next repaint puts them all there.
  if (controller->rowsDirty) co_return GenericTablePage{{}, false, true};
  // The rows the grid does not show yet (a repaint during the load may have put them there already).
  QSet<QString> present;
  for (const GenericTableRow& row : table()->gridRows()) present.insert(row.valueKey().value_or(QString()));
  std::vector<GenericTableRow> added;
  for (const UserIssue& issue : controller->filteredItems())
    if (!present.contains(issue.id)) added.push_back(rowFor(issue));
  // Nothing new for the grid: the re-sync of the load has put the rows there already (or the filters
  // keep none of them), and it said whether more pages follow.
  if (added.empty()) co_return GenericTablePage{{}, false, true};
  co_return GenericTablePage{std::move(added), !hasMorePages()};
}

void IssuesTableBox::resetSearch(const QString& text) {
  if (_controller) _controller->setSearchQuery(text);
}

void IssuesTableBox::selectAllShown() {
  if (_controller) _controller->selectAllFiltered();
}

void IssuesTableBox::deselectAllShown() {
  if (_controller) _controller->deselectAllFiltered();
}

void IssuesTableBox::setRowSelected(const GenericTableRow& row, bool checked) {
  const QString key = row.valueKey().value_or(QString());
  if (_controller && isAdmin() && !key.isEmpty()) _controller->setSelected(key, checked);
}

void IssuesTableBox::activateRow(const QString& key) {
  if (!_controller || !_onOpen) return;
  if (const std::optional<UserIssue> issue = _controller->findById(key)) _onOpen(*issue);
}

std::vector<GenericTableRow> IssuesTableBox::filteredRows() const {
  std::vector<GenericTableRow> rows;
  if (_controller)
    for (const UserIssue& issue : _controller->filteredItems()) rows.push_back(rowFor(issue));
  return rows;
}

GenericTableRows IssuesTableBox::shownRows() {
  return GenericTableRows(filteredRows());
}

qint64 IssuesTableBox::totalCount() const {
  return _controller ? qint64(_controller->total) : 0;
}

bool IssuesTableBox::hasMorePages() const {
  return _controller && _controller->hasMorePages();
}

bool IssuesTableBox::takeRowSyncRequest() {
  // On every repaint, not only on one that takes new rows: a repaint while a page still waits for its
  // attention marks takes that page's rows, and the page, once done, brings none to take.
  loadOnWhileNoneShown();
  return _controller && std::exchange(_controller->rowsDirty, false);
}

void IssuesTableBox::loadOnWhileNoneShown() {
  // The grid pages on from its last row: with the filters keeping none of the loaded issues it has
  // none and stops, although the pages after may hold issues they keep. The list then loads on by
  // itself, a page at a time (every repaint comes back here), until one shows or none is left.
  // After the repaint that asked: loading repaints the table again.
  QTimer::singleShot(0, this, [self = QPointer<IssuesTableBox>(this)] {
    if (!self || !self->_controller) return;
    IssueListController& list = *self->_controller;
    if (list.isClosed() || !list.hasMorePages() || !list.filteredItems().isEmpty()) return;
    list.launch(list.loadMore());
  });
}

bool IssuesTableBox::isToolbarBusy() const {
  return _controller && !_controller->isIdle();
}

std::optional<int> IssuesTableBox::counterShownCount() const {
  return _controller ? int(_controller->filteredItems().size()) : 0;
}

std::function<std::optional<QColor>(const GenericTableRow&, int)> IssuesTableBox::rowColors() {
  return [self = QPointer<IssuesTableBox>(this)](const GenericTableRow& row, int) -> std::optional<QColor> {
    if (!self || !self->_controller) return std::nullopt;
    if (!self->_controller->hasAttention(row.valueKey().value_or(QString()))) return std::nullopt;
    QColor tint = kAttentionColor;
    tint.setAlpha(kAttentionTintAlpha);
    return tint;
  };
}

std::optional<int> IssuesTableBox::selectionResetToken() const {
  return _controller ? std::optional<int>(_controller->selectionVersion) : std::nullopt;
}
