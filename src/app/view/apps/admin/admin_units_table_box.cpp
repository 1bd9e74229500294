#include "view/apps/admin/admin_units_table_box.h"

namespace {
QString dateTimeText(const std::optional<MicroDateTime>& value) {
  return PagedTableBox::formatDateTime(value ? std::optional<QDateTime>(value->toQDateTime()) : std::nullopt);
}
}  // namespace

AdminUnitsTableBox::AdminUnitsTableBox(UnitListController* controller, AdminUnitsTableActions actions,
                                       QWidget* parent)
    : CatalogueTableBox(controller, parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("adminUnitsTable"));
  rebuild();
}

std::vector<GenericTableColumn> AdminUnitsTableBox::buildColumns() {
  return {checkColumn(),
          column(QStringLiteral("name"), QStringLiteral("admin_unit_name"), 200, 150),
          column(QStringLiteral("base_name"), QStringLiteral("admin_unit_base_name"), 140, 100),
          column(QStringLiteral("precision"), QStringLiteral("admin_unit_precision"), 100, 80),
          column(QStringLiteral("additional_count"), QStringLiteral("admin_unit_additional"), 160, 120),
          actionColumn(140, 140),
          column(QStringLiteral("created_at"), QStringLiteral("admin_unit_created_at"), 150, 120),
          column(QStringLiteral("updated_at"), QStringLiteral("admin_unit_updated_at"), 150, 120)};
}

GenericTableRow AdminUnitsTableBox::rowFor(const Unit& unit) const {
  const QString id = QString::number(unit.id);
  const bool checked = controller() && controller()->isSelected(unit.id);
  return GenericTableRow({{QStringLiteral("check"), QString()},
                          {QStringLiteral("name"), unit.name},
                          {QStringLiteral("base_name"), unit.units.base.name},
                          {QStringLiteral("precision"), QString::number(unit.units.precision)},
                          {QStringLiteral("additional_count"), QString::number(unit.units.additional.size())},
                          {QStringLiteral("action"), id},
                          {QStringLiteral("created_at"), dateTimeText(unit.createdAt)},
                          {QStringLiteral("updated_at"), dateTimeText(unit.updatedAt)}},
                         id, checked);
}

std::optional<qint64> AdminUnitsTableBox::keyFromText(const QString& text) const {
  bool ok = false;
  const qint64 id = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return id;
}

QString AdminUnitsTableBox::clickKey(const GenericTableRow& row) const {
  const QString key = row.valueKey().value_or(QString());
  if (keyFromText(key)) return key;
  return genericTableValueText(row.value(u"action"));
}

void AdminUnitsTableBox::setRowSelected(const GenericTableRow& row, bool checked) {
  selectKeyText(genericTableValueText(row.value(u"action")), checked);
}

std::vector<PagedTableAction> AdminUnitsTableBox::actionsFor(const Unit& unit) {
  using namespace catalogue_buttons;
  return {button(QStringLiteral("edit"), kEdit, kBlue, _actions.onEdit, unit),
          button(QStringLiteral("save"), kSave, kAmber, _actions.onSaveToFile, unit),
          button(QStringLiteral("delete"), kDelete, kRed, _actions.onDelete, unit)};
}

void AdminUnitsTableBox::onRowActivated(const Unit& unit) {
  if (_actions.onEdit) _actions.onEdit(unit);
}
