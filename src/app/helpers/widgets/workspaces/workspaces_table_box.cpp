/*
 * Turns the controller's workspaces into table rows, columns, status chips and action buttons, and
 * passes the table's paging, search and selection on to that controller. Rows hold display values
 * and the workspace's id; activation and the action buttons use the id to look the workspace up
 * again, so they work on the controller's present data. The status travels as a comma-separated
 * list of codes, which the cell's painter splits into chips. The mode decides which buttons appear
 * and what activating a row does. Without a controller the table shows no rows and reports no
 * further pages.
 */
#include "helpers/widgets/workspaces/workspaces_table_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <vector>

#include "controller/apps/workspace/workspace_list_controller.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/decimal_text.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/widgets/kit/my_text_style.h"

namespace {

constexpr qint64 kMicrosPerDay = 86'400'000'000;
// Compared with whole days left: 7 days and 23 hours count as 7 and are within the limit, exactly
// 8 days are not.
constexpr int kLowBalanceDays = 8;
constexpr int kUnlimitedYear = 9999;
constexpr int kChipSpacing = 4;
constexpr int kButtonGap = 4;
constexpr int kActionIconSize = 13;
constexpr int kActionPadding = 5;

// The glyphs of the row actions.
const QByteArray kEnterGlyph = "<path d='M10 4h9v16h-9M3 12h11M10 8l4 4-4 4'/>";
const QByteArray kUnblockGlyph = "<path d='M5 11h14v10H5zM8 11V7a4 4 0 0 1 7.5-2'/>";
const QByteArray kBlockGlyph = "<path d='M5 11h14v10H5zM8 11V7a4 4 0 0 1 8 0v4'/>";
const QByteArray kBillingBlockGlyph = "<path d='M3 6h18v12H3zM3 10h18M5 5l14 14'/>";
const QByteArray kBillingActivateGlyph = "<path d='M3 6h18v12H3zM3 10h18M8 15l2 2 4-4'/>";

QString dash(const QString& text) {
  return text.isEmpty() ? QStringLiteral("-") : text;
}

// The small bold text of the status chips, made from the cell's font.
QFont statusChipFont(QFont font) {
  // A 10.5 pt cell font gives 9 pt chips. A font sized in pixels reports -1 points, so the result
  // of -2.5 is raised to the floor and the chips come out at 6 pt.
  font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1.5));
  font.setBold(true);
  return font;
}

// The chips of the status cell: one per code, wrapping to the next line when the cell is full.
void paintStatusChips(const GenericTableCellPaint& cell) {
  const QString value = genericTableValueText(cell.value);
  if (value.isEmpty() || value == u"null") return;
  const QFont font = statusChipFont(cell.font);
  const QFontMetrics metrics(font);
  // Two pixels above and two below the text, matching the vertical inset used when the label is
  // drawn.
  const int height = metrics.height() + 4;
  QPainter& painter = *cell.painter;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font);
  int x = cell.rect.left();
  // Centres the first line of chips; a chip taller than the cell starts at the cell's top instead
  // of above it.
  int y = cell.rect.top() + std::max(0, (cell.rect.height() - height) / 2);
  for (const QString& code : value.split(u',', Qt::SkipEmptyParts)) {
    const QString label = WorkspacesTableBox::statusLabel(code);
    // Six pixels of padding on each side. statusColumnWidth() measures with the same 12, so the
    // two must change together.
    const int width = metrics.horizontalAdvance(label) + 12;
    // A chip that is first in its line never wraps, so one wider than the cell is drawn there
    // instead of leaving an empty line. QRect::right() is the last pixel inside: in a cell from 0
    // with width 100 it is 99, so chips of 48 and 48 with the gap of 4 end at 100 and wrap.
    if (x > cell.rect.left() && x + width > cell.rect.right()) {
      x = cell.rect.left();
      y += height + kChipSpacing;
    }
    const QColor color = WorkspacesTableBox::statusColor(code);
    QColor background = color;
    background.setAlpha(28);
    const QRect chip(x, y, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(chip, 6, 6);
    painter.setPen(color);
    painter.drawText(chip.adjusted(6, 2, -6, -2), Qt::AlignCenter, label);
    x += width + kChipSpacing;
  }
  painter.restore();
}

}  // namespace

WorkspacesTableBox::WorkspacesTableBox(WorkspaceListController* controller, WorkspaceTableMode mode,
                                       WorkspacesTableCallbacks callbacks, QWidget* parent)
    : PagedTableBox(parent), _controller(controller), _mode(mode), _callbacks(std::move(callbacks)) {
  setObjectName(QStringLiteral("workspacesTableBox"));
  // Called in the body, once the controller, mode and callbacks are stored and virtual calls
  // already reach this class's overrides.
  rebuild();
}

// --- cells ------------------------------------------------------------------------------------------

bool WorkspacesTableBox::isUnlimited(const MicroDateTime& expiresAt) {
  // The year is read in UTC so that the answer does not depend on the local zone: 9999-01-01 00:00
  // UTC would still be 9998 in a zone west of it.
  return expiresAt.toUtc().toQDateTime().date().year() >= kUnlimitedYear;
}

// Low balance means that a subscription with a real end runs out within the day limit and the
// balance does not cover the plan's price. Without a subscription or an expiry there is nothing to
// warn about, and the amounts are parsed only once the date has passed its tests.
bool WorkspacesTableBox::isLowBalance(const WorkspaceDetail& detail, const QDateTime& now) {
  if (!detail.subscription || !detail.subscription->expiresAt) return false;
  const MicroDateTime expiresAt = *detail.subscription->expiresAt;
  if (isUnlimited(expiresAt)) return false;
  // Milliseconds are scaled to microseconds to match the expiry's unit.
  const qint64 nowMicros = now.toMSecsSinceEpoch() * 1000;
  // Integer division cuts towards zero. An expiry already past gives zero or a negative number,
  // which is below the limit, so an expired subscription can still count as low.
  const qint64 wholeDays = (expiresAt.microsecondsSinceEpoch() - nowMicros) / kMicrosPerDay;
  if (wholeDays >= kLowBalanceDays) return false;
  const decimal_text::Decimal price = decimal_text::parseOrZero(detail.plan ? detail.plan->price : QString());
  // A plan without a positive price needs no balance, so it is never reported.
  if (decimal_text::compare(price, decimal_text::Decimal{}) <= 0) return false;
  const decimal_text::Decimal balance =
      decimal_text::parseOrZero(detail.balance ? detail.balance->amount : QString());
  // The comparison is strict: a balance equal to the price still pays for the plan.
  return decimal_text::compare(balance, price) < 0;
}

// Blocks and deletion can appear together, while "active" stands only when none of them applies.
// An inactive workspace with a billing block gives adm_block and fin_block, in that order.
QStringList WorkspacesTableBox::statusCodes(const WorkspaceDetail& detail, const QDateTime& now) {
  QStringList codes;
  if (!detail.workspace.isActive) codes.append(QStringLiteral("adm_block"));
  if (detail.workspace.isDelete) codes.append(QStringLiteral("deleted"));
  if (detail.workspace.billingBlocked) codes.append(QStringLiteral("fin_block"));
  if (codes.isEmpty()) codes.append(QStringLiteral("active"));
  // Checked after the fallback to "active", so that a healthy workspace short of money shows both
  // active and low_balance.
  if (isLowBalance(detail, now)) codes.append(QStringLiteral("low_balance"));
  return codes;
}

QString WorkspacesTableBox::statusLabel(const QString& code) {
  if (code == u"active") return tr_(QStringLiteral("workspace_status_active"));
  if (code == u"adm_block") return tr_(QStringLiteral("workspace_status_adm_block"));
  if (code == u"fin_block") return tr_(QStringLiteral("workspace_status_fin_block"));
  if (code == u"deleted") return tr_(QStringLiteral("workspace_status_deleted"));
  if (code == u"low_balance") return tr_(QStringLiteral("workspace_status_low_balance"));
  // An unknown code is shown as it is, and statusColor() gives it the neutral grey.
  return code;
}

QColor WorkspacesTableBox::statusColor(const QString& code) {
  if (code == u"active") return QColor::fromRgb(0x43A047);
  if (code == u"adm_block") return QColor::fromRgb(0xE53935);
  if (code == u"fin_block") return QColor::fromRgb(0xF57C00);
  if (code == u"deleted") return QColor::fromRgb(0xC62828);
  if (code == u"low_balance") return QColor::fromRgb(0xF4511E);
  return QColor::fromRgb(0x757575);
}

QString WorkspacesTableBox::formatMinutes(const std::optional<MicroDateTime>& value) {
  return shownDateTime(value, DateTimeForm::isoMinutes);
}

// Flattens one workspace into the cells named by buildColumns(). Missing plan, subscription,
// balance or owner data becomes "-", so those cells are not left blank.
GenericTableRow WorkspacesTableBox::buildRow(const WorkspaceDetail& detail) const {
  const Workspace& w = detail.workspace;
  QString expires = QStringLiteral("-");
  if (detail.subscription && detail.subscription->expiresAt) {
    expires = isUnlimited(*detail.subscription->expiresAt) ? tr_(QStringLiteral("workspace_tariff_unlimited"))
                                                           : formatMinutes(detail.subscription->expiresAt);
  }
  QString maxMembers = QStringLiteral("-");
  if (detail.plan && detail.plan->maxMembers) maxMembers = QString::number(*detail.plan->maxMembers);
  // The "action" cell carries the id, which setRowSelected() reads back; the same id is also the
  // row's key. The status codes are joined with the comma that paintStatusChips() splits on, so a
  // code must not contain one.
  std::vector<GenericTableRow::Cell> cells = {
      {QStringLiteral("check"), QString()},
      {QStringLiteral("name"), w.name},
      {QStringLiteral("description"), w.description},
      {QStringLiteral("status"), statusCodes(detail, QDateTime::currentDateTime()).join(u',')},
      {QStringLiteral("action"), w.id},
      {QStringLiteral("owner_email"), dash(detail.ownerEmail)},
      {QStringLiteral("tariff"), detail.plan ? detail.plan->name : QStringLiteral("-")},
      {QStringLiteral("tariff_expires"), expires},
      {QStringLiteral("balance"), detail.balance ? detail.balance->amount : QStringLiteral("-")},
      {QStringLiteral("plan_price"), detail.plan ? detail.plan->price : QStringLiteral("-")},
      {QStringLiteral("max_members"), maxMembers},
      {QStringLiteral("member_count"), QString::number(detail.membersTotal)},
      {QStringLiteral("created_at"), formatMinutes(w.createdAt)},
  };
  // The tick is a snapshot of the controller's selection at the moment the row is built.
  const bool checked = _controller && _controller->isSelected(w.id);
  return GenericTableRow(std::move(cells), w.id, checked);
}

int WorkspacesTableBox::statusColumnWidth() {
  // The row holds two lines of chips: any two chips side by side, in any language, keep every chip of
  // a workspace in sight (it has at most four).
  QFont base(MyTextStyle::fontFamily());
  base.setPixelSize(14);
  const QFontMetrics metrics(statusChipFont(base));
  int widest = 0;
  // Measures every language, not just the current one, so the width does not depend on which
  // language is in use.
  for (const Language& language : Language::languages()) {
    std::vector<int> chips;
    // The list must name each code that statusCodes() can produce; one left out could be wider
    // than the pair measured here.
    for (const char* code : {"active", "adm_block", "fin_block", "deleted", "low_balance"})
      chips.push_back(metrics.horizontalAdvance(Translator::translateVariant(
                          QStringLiteral("workspace_status_") + QLatin1String(code), language.code())) +
                      12);
    // Sorted widest first, so the first two form the worst pair. Chips of 90, 80, 70, 60 and 50 px
    // need 90 + 4 + 80 = 174, and with the 9 px added at the end the column gets 183.
    std::sort(chips.begin(), chips.end(), std::greater<>());
    widest = std::max(widest, chips[0] + kChipSpacing + chips[1]);
  }
  // The cell's padding, and a pixel for the chip's own right edge.
  return widest + 8 + 1;
}

std::vector<GenericTableColumn> WorkspacesTableBox::buildColumns() {
  const int chips = statusColumnWidth();
  // Both widths are raised to the measured one where needed: for 183 they become 183 and 183, for
  // 120 they become 160 and 120.
  GenericTableColumn status = column(QStringLiteral("status"), QStringLiteral("workspace_status"),
                                     std::max(160, chips), std::max(100, chips));
  status.renderer = paintStatusChips;
  const double actionWidth = _mode == WorkspaceTableMode::admin ? 220 : 190;
  return {
      checkColumn(),
      column(QStringLiteral("name"), QStringLiteral("workspace_name"), 200, 140),
      column(QStringLiteral("description"), QStringLiteral("workspace_description"), 240, 140),
      status,
      actionColumn(actionWidth, actionWidth),
      column(QStringLiteral("owner_email"), QStringLiteral("workspace_owner_email"), 180, 130),
      column(QStringLiteral("tariff"), QStringLiteral("workspace_tariff"), 130, 100),
      column(QStringLiteral("tariff_expires"), QStringLiteral("workspace_tariff_expires"), 130, 100),
      column(QStringLiteral("plan_price"), QStringLiteral("workspace_plan_price"), 110, 90),
      column(QStringLiteral("balance"), QStringLiteral("workspace_balance"), 110, 90),
      column(QStringLiteral("max_members"), QStringLiteral("workspace_max_members"), 110, 90),
      column(QStringLiteral("member_count"), QStringLiteral("workspace_member_count"), 110, 90),
      column(QStringLiteral("created_at"), QStringLiteral("workspace_created_at"), 150, 120),
  };
}

// --- the controller behind the family's hooks -------------------------------------------------------

QCoro::Task<GenericTablePage> WorkspacesTableBox::fetchRows(bool reset) {
  // Both the table and the controller can go away while the page is being fetched, so each is held
  // by a guarded pointer.
  const QPointer<WorkspacesTableBox> self(this);
  const QPointer<WorkspaceListController> controller = _controller;
  // Starts as an empty last page, so each early return below also ends the paging.
  GenericTablePage result{{}, true};
  if (!controller) co_return result;
  std::optional<WorkspaceListController::ScrollPage> page;
  try {
    auto fetching = controller->fetchPageForScroll(reset);
    page = co_await std::move(fetching);
  } catch (const ControllerClosed&) {
    // The list's route closed: no more pages.
  }
  // buildRow() is a member and reads the controller's selection, so the table must still exist
  // here. The page is unset when the controller closed during the fetch.
  if (!self || !page) co_return result;
  result.isLastPage = page->isLastPage;
  for (const WorkspaceDetail& detail : page->items) result.rows.push_back(buildRow(detail));
  co_return result;
}

void WorkspacesTableBox::resetSearch(const QString& trimmedText) {
  if (_controller) _controller->resetSearchState(trimmedText);
}

void WorkspacesTableBox::selectAllShown() {
  if (_controller) _controller->launch(_controller->selectAllFiltered());
}

void WorkspacesTableBox::deselectAllShown() {
  if (_controller) _controller->deselectAllFiltered();
}

void WorkspacesTableBox::setRowSelected(const GenericTableRow& row, bool checked) {
  // The id comes from the "action" cell that buildRow() filled; an empty or "null" text names no
  // workspace and is ignored.
  const QString id = genericTableValueText(row.value(u"action"));
  if (!_controller || id.isEmpty() || id == u"null") return;
  _controller->setWorkspaceSelected(id, checked);
}

// Searches workspaces(), not the visible ones that shownRows() uses, and returns a copy, so the
// caller's detail stays intact if the list changes afterwards.
std::optional<WorkspaceDetail> WorkspacesTableBox::_find(const QString& id) const {
  if (!_controller || id.isEmpty()) return std::nullopt;
  for (const WorkspaceDetail& detail : _controller->workspaces()) {
    if (detail.workspace.id == id) return detail;
  }
  return std::nullopt;
}

// Users connect to the workspace and administrators edit it. A key no longer in the list or an
// unset callback does nothing.
void WorkspacesTableBox::activateRow(const QString& key) {
  const std::optional<WorkspaceDetail> detail = _find(key);
  if (!detail) return;
  if (_mode == WorkspaceTableMode::user) {
    if (_callbacks.onConnect) _callbacks.onConnect(detail->workspace);
  } else if (_callbacks.onEdit) {
    _callbacks.onEdit(detail->workspace);
  }
}

GenericTableRows WorkspacesTableBox::shownRows() {
  std::vector<GenericTableRow> rows;
  if (_controller) {
    // Each row is built anew, so ticks, expiry texts and the low-balance status reflect the moment
    // of the call.
    for (const WorkspaceDetail& detail : _controller->visibleWorkspaces()) rows.push_back(buildRow(detail));
  }
  return GenericTableRows(std::move(rows));
}

qint64 WorkspacesTableBox::totalCount() const {
  return _controller ? qint64(_controller->totalWorkspaces()) : 0;
}

bool WorkspacesTableBox::hasMorePages() const {
  return _controller && _controller->hasMorePages();
}

bool WorkspacesTableBox::takeReloadRequest() {
  return _controller && _controller->takeRefetchRequested();
}

bool WorkspacesTableBox::takeRowSyncRequest() {
  return _controller && _controller->takeRowsChanged();
}

bool WorkspacesTableBox::isToolbarBusy() const {
  return _controller && _controller->hasBusyWorkspaces();
}

// Users get buttons according to ownership and canEdit(), administrators without such checks. In
// both modes isDelete chooses between block and unblock, so the two never appear together.
std::vector<PagedTableAction> WorkspacesTableBox::_actions(const WorkspaceDetail& detail) const {
  std::vector<PagedTableAction> actions;
  const Workspace w = detail.workspace;
  // The stored handler captures the callback and the workspace by value, because it can run after
  // this method and the detail passed to it are gone. An unset callback makes the press do
  // nothing.
  const auto add = [&](const QString& name, const QByteArray& glyph, const QColor& color,
                       const std::function<void(const Workspace&)>& callback) {
    PagedTableAction action{name, glyph, color, kButtonGap, [callback, w] {
                              if (callback) callback(w);
                            }};
    // A 13 px icon on a square padded by 5 px, named by its key; green and orange squares are a
    // little stronger than blue and red ones.
    action.tooltip = tr_(name);
    action.iconSize = kActionIconSize;
    action.padding = kActionPadding;
    action.backgroundAlpha = (color == palette::kGreen700 || color == palette::kOrange700) ? 60 : 40;
    actions.push_back(std::move(action));
  };
  if (_mode == WorkspaceTableMode::user) {
    const bool owner = _controller && _controller->isOwner(w);
    // Without its callback this button is left out altogether, as are the two billing buttons,
    // while the others are drawn even if theirs is unset.
    if (_callbacks.onConnect)
      add(QStringLiteral("workspace_connect"), kEnterGlyph, palette::kBlue600, _callbacks.onConnect);
    if (_controller && _controller->canEdit(detail))
      add(QStringLiteral("workspace_edit_title"), stroke_glyph::kEdit, palette::kBlue600, _callbacks.onEdit);
    if (owner && w.isDelete)
      add(QStringLiteral("workspace_unblock_title"), kUnblockGlyph, palette::kGreen700, _callbacks.onUnblock);
    if (owner && !w.isDelete)
      add(QStringLiteral("workspace_block_title"), kBlockGlyph, palette::kOrange700, _callbacks.onBlock);
    // Deleting is offered to the owner in either state, next to block or unblock.
    if (owner)
      add(QStringLiteral("workspace_delete_title"), stroke_glyph::kTrash, palette::kDangerRed,
          _callbacks.onDelete);
    return actions;
  }
  add(QStringLiteral("workspace_edit_title"), stroke_glyph::kEdit, palette::kBlue600, _callbacks.onEdit);
  // The billing pair follows isActive and so never shows both buttons; an administrator sees at
  // most four in all.
  if (w.isActive && _callbacks.onBillingBlock)
    add(QStringLiteral("workspace_billing_block_title"), kBillingBlockGlyph, palette::kOrange700,
        _callbacks.onBillingBlock);
  if (!w.isActive && _callbacks.onBillingActivate)
    add(QStringLiteral("workspace_billing_activate_title"), kBillingActivateGlyph, palette::kGreen700,
        _callbacks.onBillingActivate);
  if (w.isDelete) {
    add(QStringLiteral("workspace_unblock_title"), kUnblockGlyph, palette::kGreen700, _callbacks.onUnblock);
  } else {
    add(QStringLiteral("workspace_block_title"), kBlockGlyph, palette::kOrange700, _callbacks.onBlock);
  }
  add(QStringLiteral("workspace_delete_title"), stroke_glyph::kTrash, palette::kDangerRed,
      _callbacks.onDelete);
  return actions;
}

PagedTableActionCell WorkspacesTableBox::actionCell(const QString& key) {
  PagedTableActionCell cell;
  const std::optional<WorkspaceDetail> detail = _find(key);
  // A row whose workspace has left the list gets the default cell, with no actions added.
  if (!detail) return cell;
  cell.draw = true;
  // The controller needs no test here, since _find() returns a detail only when there is one.
  cell.busy = _controller->isWorkspaceBusy(key);
  // A busy workspace gets no actions, so no second operation can be started from its row
  // meanwhile.
  if (!cell.busy) cell.actions = _actions(*detail);
  return cell;
}
