/*
 * Supplies the shared catalogue table with billing plans: the columns, the values of a row, the
 * row's buttons and the way from a row back to its plan id. rowFor stores values under the keys
 * that buildColumns declares, and the status stays an untranslated word until the badge is
 * painted. The id is kept both as the row key and as the `action` value, from which clicks and
 * check boxes recover it. Button presses go to the callbacks in TariffsTableActions, the selection
 * to the controller.
 */
#include "view/apps/admin/tariffs_table_box.h"

#include <QFontMetrics>
#include <QPainter>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/workspaces/workspaces_table_box.h"

namespace {

constexpr int kButtonGap = 4;

const QColor kActiveColor = QColor::fromRgb(0x2E7D32);
const QColor kInactiveColor = QColor::fromRgb(0x757575);

// The status cell: a small badge, green for an active plan, grey for an inactive one.
void paintStatusBadge(const GenericTableCellPaint& cell) {
  const QString value = genericTableValueText(cell.value);
  // An empty or "null" text leaves the cell blank; any other text except "active" is drawn as
  // inactive.
  if (value.isEmpty() || value == u"null") return;
  const bool active = value == u"active";
  const QString label = tr_(active ? QStringLiteral("admin_tariff_status_active")
                                   : QStringLiteral("admin_tariff_status_inactive"));
  const QColor color = active ? kActiveColor : kInactiveColor;
  QFont font = cell.font;
  // Half a point below the cell's font but at least 6: 9 gives 8.5, 6.2 gives 6. A font sized in
  // pixels reports -1 and also ends at 6.
  font.setPointSizeF(std::max(6.0, font.pointSizeF() - 0.5));
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int height = metrics.height() + 4;
  // The added 14 and 4 are the text insets used below, 7 on each side and 2 above and below. A 50
  // px label gives a 64 px badge, cut to the cell's width if that is smaller.
  const int width = std::min(metrics.horizontalAdvance(label) + 14, cell.rect.width());
  // Centred vertically: a 20 px badge in a 40 px cell starts 10 px down. In a cell lower than the
  // badge the offset stays 0 instead of going negative.
  const QRect badge(cell.rect.left(), cell.rect.top() + std::max(0, (cell.rect.height() - height) / 2), width,
                    height);
  QPainter& painter = *cell.painter;
  // The painter belongs to the caller, so the pen, brush, font and hint set here must be undone by
  // restore().
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QColor background = color;
  background.setAlpha(30);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(badge, 6, 6);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(badge.adjusted(7, 2, -7, -2), Qt::AlignCenter, label);
  painter.restore();
}

}  // namespace

TariffsTableBox::TariffsTableBox(TariffListController* controller, TariffsTableActions actions,
                                 QWidget* parent)
    : CatalogueTableBox(controller, parent), _tariffs(controller), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("tariffsTable"));
  // Called here and not left to the base constructor: virtual calls made there would not reach
  // this class's overrides, and `_tariffs` and `_actions` would not be set yet.
  rebuild();
}

QString TariffsTableBox::periodText(const std::optional<qint64>& days) {
  if (!days || *days < 1) return QStringLiteral("-");
  return QString::number(*days);
}

std::vector<GenericTableColumn> TariffsTableBox::buildColumns() {
  GenericTableColumn status =
      column(QStringLiteral("status"), QStringLiteral("admin_tariff_status"), 110, 80);
  status.renderer = paintStatusBadge;
  // The keys must stay equal to those in rowFor, or a column finds no value for its cells.
  return {checkColumn(),
          column(QStringLiteral("name"), QStringLiteral("admin_tariff_name"), 180, 120),
          column(QStringLiteral("description"), QStringLiteral("admin_tariff_description"), 220, 140),
          column(QStringLiteral("price"), QStringLiteral("admin_tariff_price"), 110, 80),
          column(QStringLiteral("period"), QStringLiteral("admin_tariff_period"), 110, 80),
          column(QStringLiteral("max_members"), QStringLiteral("admin_tariff_max_members"), 110, 90),
          status,
          actionColumn(150, 150),
          column(QStringLiteral("created_at"), QStringLiteral("workspace_created_at"), 150, 120)};
}

GenericTableRow TariffsTableBox::rowFor(const BillingPlan& plan) const {
  const bool checked = _tariffs && _tariffs->isSelected(plan.id);
  // Only a missing limit shows "-"; a limit of 0 shows "0", unlike the period, where 0 also gives
  // "-".
  const QString members = plan.maxMembers ? QString::number(*plan.maxMembers) : QStringLiteral("-");
  return GenericTableRow(
      {{QStringLiteral("check"), QString()},
       {QStringLiteral("name"), plan.name},
       {QStringLiteral("description"), plan.description},
       {QStringLiteral("price"), plan.price},
       {QStringLiteral("period"), periodText(plan.periodDays)},
       {QStringLiteral("max_members"), members},
       {QStringLiteral("status"), plan.isActive ? QStringLiteral("active") : QStringLiteral("inactive")},
       {QStringLiteral("action"), plan.id},
       {QStringLiteral("created_at"), WorkspacesTableBox::formatMinutes(plan.createdAt)}},
      plan.id, checked);
}

std::optional<QString> TariffsTableBox::keyFromText(const QString& text) const {
  if (text.isEmpty() || text == u"null") return std::nullopt;
  return text;
}

QString TariffsTableBox::clickKey(const GenericTableRow& row) const {
  // The row key comes first; a row with a missing or empty key falls back to the id under
  // `action`.
  const QString key = row.valueKey().value_or(QString());
  if (!key.isEmpty()) return key;
  return genericTableValueText(row.value(u"action"));
}

void TariffsTableBox::setRowSelected(const GenericTableRow& row, bool checked) {
  selectKeyText(genericTableValueText(row.value(u"action")), checked);
}

void TariffsTableBox::selectAllShown() {
  if (_tariffs) _tariffs->selectAllLoaded();
}

std::vector<PagedTableAction> TariffsTableBox::actionsFor(const BillingPlan& plan) {
  using namespace catalogue_buttons;
  std::vector<PagedTableAction> actions;
  actions.push_back(button(QStringLiteral("edit"), kEdit, kBlue, _actions.onEdit, plan));
  // A plan gets one of the two switches, so a row has three buttons in either state.
  if (plan.isActive) {
    actions.push_back(
        button(QStringLiteral("admin_tariff_deactivate"), kDeactivate, kOrange, _actions.onDeactivate, plan));
  } else {
    actions.push_back(
        button(QStringLiteral("admin_tariff_activate"), kActivate, kGreen, _actions.onActivate, plan));
  }
  actions.push_back(button(QStringLiteral("delete"), kDelete, kRed, _actions.onDelete, plan));
  // The last button gets no gap: with three, indexes 0 and 1 do. Writing `i + 1 < size()` avoids
  // `size() - 1`, which would wrap around on an empty list.
  for (size_t i = 0; i + 1 < actions.size(); ++i) actions[i].gapAfter = kButtonGap;
  return actions;
}

void TariffsTableBox::onRowActivated(const BillingPlan& plan) {
  // Calling an empty std::function throws, so a screen that supplies no edit callback gets no
  // reaction.
  if (_actions.onEdit) _actions.onEdit(plan);
}
