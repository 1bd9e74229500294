/*
 * Supplies the organisation-specific half of a catalogue table: its columns, the text of its
 * cells, its row buttons and the way back from a row to its key. Columns and cells meet only
 * through their id strings, so buildColumns and rowFor must change together. The INN serves as row
 * key, selection key and content of the action cell. Edits, refreshes and deletions are passed on
 * to the callbacks in _actions.
 */
#include "view/apps/admin/admin_orgs_table_box.h"

#include "utils/phone_utils.h"

namespace {
// The text, or "-" when there is none.
QString orDash(const std::optional<QString>& text) {
  // A present but empty text gets the dash too, so the cell is not left blank.
  return text && !text->isEmpty() ? *text : QStringLiteral("-");
}
// An absent list and an empty one both give the dash.
QString joinedOrDash(const std::optional<QStringList>& list) {
  return list && !list->isEmpty() ? list->join(QStringLiteral(", ")) : QStringLiteral("-");
}
}  // namespace

AdminOrgsTableBox::AdminOrgsTableBox(OrgListController* controller, AdminOrgsTableActions actions,
                                     QWidget* parent)
    : CatalogueTableBox(controller, parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("adminOrgsTable"));
  // The first build runs here because virtual calls made in the base constructor would not reach
  // this class's overrides, and _actions is set by now.
  rebuild();
}

// The order here is the column order. Each id must have a cell of the same id in rowFor, while the
// second string is the header's translation key.
std::vector<GenericTableColumn> AdminOrgsTableBox::buildColumns() {
  return {checkColumn(),
          column(QStringLiteral("short_name"), QStringLiteral("admin_org_name"), 200, 200),
          column(QStringLiteral("inn"), QStringLiteral("admin_org_inn"), 120, 100),
          column(QStringLiteral("ogrn"), QStringLiteral("admin_org_ogrn"), 140, 110),
          column(QStringLiteral("kpp"), QStringLiteral("admin_org_kpp"), 100, 80),
          column(QStringLiteral("branches"), QStringLiteral("admin_org_branches"), 80, 60),
          actionColumn(130, 130),
          column(QStringLiteral("full_name"), QStringLiteral("admin_org_full_name"), 250, 200),
          column(QStringLiteral("management_post"), QStringLiteral("admin_org_director_position"), 220, 220),
          column(QStringLiteral("management_full_name"), QStringLiteral("admin_org_director_name"), 180, 180),
          column(QStringLiteral("address_full"), QStringLiteral("admin_org_full_address"), 130, 130),
          column(QStringLiteral("actual_address"), QStringLiteral("admin_org_actual_address"), 130, 130),
          column(QStringLiteral("phones"), QStringLiteral("admin_org_contacts"), 120, 120),
          column(QStringLiteral("emails"), QStringLiteral("admin_org_emails"), 160, 120),
          column(QStringLiteral("ogrn_date"), QStringLiteral("admin_org_date_ogrn"), 150, 120),
          column(QStringLiteral("registration_date"), QStringLiteral("admin_org_date_reg"), 150, 120)};
}

QString AdminOrgsTableBox::storedDate(const std::optional<MicroDateTime>& value) {
  if (!value) return QStringLiteral("-");
  const QString iso = value->toIsoString();
  // With the "T" at index 10, left(10) keeps the ten characters of the date; a text without a "T"
  // is returned whole.
  const qsizetype t = iso.indexOf(u'T');
  return t < 0 ? iso : iso.left(t);
}

GenericTableRow AdminOrgsTableBox::rowFor(const Org& org) const {
  // Stays unset when the organisation has no phone list, so joinedOrDash turns it into a dash.
  // Formatting works on a copy, and `org` keeps the stored numbers.
  std::optional<QStringList> phones;
  if (org.phones) {
    phones.emplace();
    for (const QString& phone : *org.phones) phones->append(PhoneUtils::toDisplayFormat(phone));
  }
  // Without a controller the row is simply unchecked.
  const bool checked = controller() && controller()->isSelected(org.inn);
  // The inn and action cells carry the bare INN, since setRowSelected reads its cell back as a
  // key. A missing branch count shows as 0, not as a dash.
  return GenericTableRow({{QStringLiteral("check"), QString()},
                          {QStringLiteral("short_name"), orDash(org.shortName)},
                          {QStringLiteral("inn"), org.inn},
                          {QStringLiteral("ogrn"), org.ogrn},
                          {QStringLiteral("kpp"), orDash(org.kpp)},
                          {QStringLiteral("branches"), QString::number(org.branchCount.value_or(0))},
                          {QStringLiteral("action"), org.inn},
                          {QStringLiteral("full_name"), org.fullName},
                          {QStringLiteral("management_post"), orDash(org.managementPost)},
                          {QStringLiteral("management_full_name"), orDash(org.managementFullName)},
                          {QStringLiteral("address_full"), orDash(org.addressFull)},
                          {QStringLiteral("actual_address"), orDash(org.actualAddress)},
                          {QStringLiteral("phones"), joinedOrDash(phones)},
                          {QStringLiteral("emails"), joinedOrDash(org.emails)},
                          {QStringLiteral("ogrn_date"), storedDate(org.ogrnDate)},
                          {QStringLiteral("registration_date"), storedDate(org.registrationDate)}},
                         org.inn, checked);
}

// The key is the text itself; an empty text names no organisation.
std::optional<QString> AdminOrgsTableBox::keyFromText(const QString& text) const {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// Finds the key through the inn cell, so formatting that cell in rowFor would break the match with
// the selected INNs.
void AdminOrgsTableBox::setRowSelected(const GenericTableRow& row, bool checked) {
  selectKeyText(genericTableValueText(row.value(u"inn")), checked);
}

std::vector<PagedTableAction> AdminOrgsTableBox::actionsFor(const Org& org) {
  using namespace catalogue_buttons;
  return {button(QStringLiteral("edit"), kEdit, kBlue, _actions.onEdit, org),
          button(QStringLiteral("refresh"), kRefresh, kGreen, _actions.onRefresh, org),
          button(QStringLiteral("delete"), kDelete, kRed, _actions.onDelete, org)};
}

// A row click shares the callback of the edit button. The test matters because calling an empty
// std::function throws.
void AdminOrgsTableBox::onRowActivated(const Org& org) {
  if (_actions.onEdit) _actions.onEdit(org);
}
