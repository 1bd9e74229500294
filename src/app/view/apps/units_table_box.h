#pragma once

#include <QColor>

#include <functional>

#include "domain/entities/unit.h"
#include "helpers/utils/shown_date_time.h"
#include "view/apps/catalogue_table_box.h"

// What the unit rows' buttons and clicks do; the screen supplies them.
template <typename Item>
struct UnitsTableActions {
  std::function<void(const Item&)> onEdit{};
  std::function<void(const Item&)> onSaveToFile{};
  std::function<void(const Item&)> onDelete{};
};

// The colours of the edit, save and delete buttons.
struct UnitsTableColors {
  QColor edit = catalogue_buttons::kBlue;
  QColor save = catalogue_buttons::kAmber;
  QColor remove = catalogue_buttons::kRed;
};

// A table of measurement units (the global ones or a workspace's own): keyed by the unit id, written
// in decimal in the row key and the action cell; name, base, precision, the number of additional
// units, the buttons, and the creation and update times. A click on a row edits the unit.
template <typename Item>
class UnitsTableBox : public CatalogueTableBox<Item, qint64> {
 public:
  using Base = CatalogueTableBox<Item, qint64>;
  using Actions = UnitsTableActions<Item>;

  GenericTableRow rowFor(const Item& unit) const override {
    const QString id = QString::number(unit.id);
    const bool checked = this->controller() && this->controller()->isSelected(unit.id);
    return GenericTableRow(
        {{QStringLiteral("check"), QString()},
         {QStringLiteral("name"), unit.name},
         {QStringLiteral("base_name"), unit.units.base.name},
         {QStringLiteral("precision"), QString::number(unit.units.precision)},
         {QStringLiteral("additional_count"), QString::number(unit.units.additional.size())},
         {QStringLiteral("action"), id},
         {QStringLiteral("created_at"), dateTimeText(unit.createdAt)},
         {QStringLiteral("updated_at"), dateTimeText(unit.updatedAt)}},
        id, checked);
  }

 protected:
  UnitsTableBox(typename Base::Controller* controller, Actions actions, UnitsTableColors colors,
                QWidget* parent)
      : Base(controller, parent), _actions(std::move(actions)), _colors(colors) {}

  std::vector<GenericTableColumn> buildColumns() override {
    using B = PagedTableBox;
    return {B::checkColumn(), B::column(QStringLiteral("name"), QStringLiteral("admin_unit_name"), 200, 150),
            B::column(QStringLiteral("base_name"), QStringLiteral("admin_unit_base_name"), 140, 100),
            B::column(QStringLiteral("precision"), QStringLiteral("admin_unit_precision"), 100, 80),
            B::column(QStringLiteral("additional_count"), QStringLiteral("admin_unit_additional"), 160, 120),
            this->actionColumn(140, 140),
            // Wide enough for a whole date and time ("2025-01-02 00:00:00") without a share of the room.
            B::column(QStringLiteral("created_at"), QStringLiteral("admin_unit_created_at"), 170, 120),
            B::column(QStringLiteral("updated_at"), QStringLiteral("admin_unit_updated_at"), 170, 120)};
  }
  QString pageFailureKey() const override { return QStringLiteral("root.units_list.failed"); }
  std::optional<qint64> keyFromText(const QString& text) const override {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return id;
  }
  // The row's key when it is a number, else the text of its action cell.
  QString clickKey(const GenericTableRow& row) const override {
    const QString key = row.valueKey().value_or(QString());
    if (keyFromText(key)) return key;
    return genericTableValueText(row.value(u"action"));
  }
  void setRowSelected(const GenericTableRow& row, bool checked) override {
    this->selectKeyText(genericTableValueText(row.value(u"action")), checked);
  }
  std::vector<PagedTableAction> actionsFor(const Item& unit) override {
    using namespace catalogue_buttons;
    return {button(QStringLiteral("edit"), kEdit, _colors.edit, _actions.onEdit, unit),
            button(QStringLiteral("save"), kSave, _colors.save, _actions.onSaveToFile, unit),
            button(QStringLiteral("delete"), kDelete, _colors.remove, _actions.onDelete, unit)};
  }
  void onRowActivated(const Item& unit) override {
    if (_actions.onEdit) _actions.onEdit(unit);
  }

 private:
  static QString dateTimeText(const std::optional<MicroDateTime>& value) {
    return shownDateTime(value, DateTimeForm::isoSeconds);
  }

  Actions _actions;
  UnitsTableColors _colors;
};
