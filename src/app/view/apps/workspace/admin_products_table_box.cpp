/*
 * Turns each product into a table row with its cells, tick and buttons. The column keys in
 * buildColumns and the cell keys in rowFor are matching strings, so a column renamed in one place
 * must be renamed in the other. The product id serves as both the row key and the value of the
 * action cell. What a button does comes from the screen through _actions, while the workspace
 * session decides whether the analogs button is offered and whether a row click has an effect.
 */
#include "view/apps/workspace/admin_products_table_box.h"

#include <QPainter>

#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/shown_date_time.h"

namespace {
constexpr int kBadgeSize = 22;
constexpr int kBadgeIconSize = 14;

QString dateTimeText(const std::optional<MicroDateTime>& value) {
  return shownDateTime(value, DateTimeForm::isoSeconds);
}

// Prefers the short name, but one that is present and empty counts as missing, so the full name is
// shown instead. No manufacturer gives an empty cell.
QString manufacturerText(const std::optional<Org>& manufacturer) {
  if (!manufacturer) return {};
  if (manufacturer->shortName && !manufacturer->shortName->isEmpty()) return *manufacturer->shortName;
  return manufacturer->fullName;
}

// The active flag: a green check on faint green for "true", a red cross on faint red otherwise.
void paintActiveBadge(const GenericTableCellPaint& cell) {
  // The cell carries text, not a bool, so this word must stay the one that rowFor writes for an
  // active product.
  const bool active = genericTableValueText(cell.value) == u"true";
  const QColor color = active ? catalogue_buttons::kGreen : catalogue_buttons::kRed;
  QColor background = color;
  // Only the copy is made faint (30 of 255, about 12 % opaque); the icon below still needs the
  // full colour.
  background.setAlpha(30);
  const QRect badge(cell.rect.center().x() - kBadgeSize / 2, cell.rect.center().y() - kBadgeSize / 2,
                    kBadgeSize, kBadgeSize);
  QPainter& painter = *cell.painter;
  // The painter belongs to the caller; without save and restore the pen, brush and antialiasing
  // set here would carry over to whatever it draws next.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawEllipse(badge);
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QPixmap icon = strokeIconPixmap(active ? catalogue_buttons::kCheck : catalogue_buttons::kCross, color,
                                        kBadgeIconSize, ratio);
  // The + 1 makes up for QRect::center() rounding down. A 22 pixel badge starting at x = 0 has its
  // centre at 10, so the 14 pixel icon starts at 10 - 7 + 1 = 4, which leaves 4 pixels on both
  // sides.
  painter.drawPixmap(badge.center().x() - kBadgeIconSize / 2 + 1, badge.center().y() - kBadgeIconSize / 2 + 1,
                     icon);
  painter.restore();
}
}  // namespace

AdminProductsTableBox::AdminProductsTableBox(ProductListController* controller,
                                             AdminProductsTableActions actions, QWidget* parent)
    : CatalogueTableBox(controller, parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("adminProductsTable"));
  // Called here and not left to the base constructor, because virtual calls reach this class's
  // overrides only once the base part is complete. _actions is already set by then.
  rebuild();
}

std::vector<GenericTableColumn> AdminProductsTableBox::buildColumns() {
  GenericTableColumn active =
      column(QStringLiteral("is_active"), QStringLiteral("admin_product_is_active"), 100, 80);
  active.renderer = paintActiveBadge;
  return {checkColumn(),
          column(QStringLiteral("name"), QStringLiteral("admin_product_name"), 180, 120),
          column(QStringLiteral("model"), QStringLiteral("admin_product_model"), 140, 100),
          column(QStringLiteral("article"), QStringLiteral("admin_product_article"), 130, 90),
          column(QStringLiteral("manufacturer"), QStringLiteral("admin_product_manufacturer"), 160, 120),
          active,
          actionColumn(226, 226),
          column(QStringLiteral("full_name"), QStringLiteral("admin_product_full_name"), 200, 140),
          column(QStringLiteral("created_at"), QStringLiteral("admin_product_created_at"), 150, 120),
          column(QStringLiteral("updated_at"), QStringLiteral("admin_product_updated_at"), 150, 120)};
}

GenericTableRow AdminProductsTableBox::rowFor(const Product& product) const {
  // The tick is copied from the controller's selection when the row is built; without a controller
  // the row is unticked.
  const bool checked = controller() && controller()->isSelected(product.id);
  return GenericTableRow(
      {{QStringLiteral("check"), QString()},
       {QStringLiteral("name"), product.name},
       {QStringLiteral("model"), product.model.value_or(QString())},
       {QStringLiteral("article"), product.article.value_or(QString())},
       {QStringLiteral("manufacturer"), manufacturerText(product.manufacturer)},
       {QStringLiteral("is_active"), product.isActive ? QStringLiteral("true") : QStringLiteral("false")},
       {QStringLiteral("action"), product.id},
       {QStringLiteral("full_name"), product.fullName.value_or(QString())},
       {QStringLiteral("created_at"), dateTimeText(product.createdAt)},
       {QStringLiteral("updated_at"), dateTimeText(product.updatedAt)}},
      product.id, checked);
}

// Product ids are already strings, so the text is the key. Empty text means no key, and it is what
// setRowSelected passes on for a row without one.
std::optional<QString> AdminProductsTableBox::keyFromText(const QString& text) const {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

void AdminProductsTableBox::setRowSelected(const GenericTableRow& row, bool checked) {
  selectKeyText(row.valueKey().value_or(QString()), checked);
}

std::vector<PagedTableAction> AdminProductsTableBox::actionsFor(const Product& product) {
  using namespace catalogue_buttons;
  std::vector<PagedTableAction> actions;
  actions.push_back(button(QStringLiteral("edit"), kEdit, kBlue, _actions.onEdit, product));
  // Both variants call onToggleActive, so the handler has to read the product's isActive to know
  // which way to switch.
  actions.push_back(
      product.isActive
          ? button(QStringLiteral("deactivate"), kDeactivate, kOrange, _actions.onToggleActive, product)
          : button(QStringLiteral("activate"), kActivate, kGreen, _actions.onToggleActive, product));
  actions.push_back(button(QStringLiteral("save"), kSave, kAmber, _actions.onSaveToFile, product));
  // Checked when the buttons are built, whereas onRowActivated checks again at the moment of the
  // click.
  if (WorkspaceSessionService::instance().isConnected())
    actions.push_back(button(QStringLiteral("analogs"), kAnalogs, kBlueGrey, _actions.onAnalogs, product));
  actions.push_back(button(QStringLiteral("delete"), kDelete, kRed, _actions.onDelete, product));
  return actions;
}

void AdminProductsTableBox::onRowActivated(const Product& product) {
  if (!WorkspaceSessionService::instance().isConnected()) return;
  // An empty std::function throws when called, so a screen that supplies no journal handler must
  // be caught here.
  if (_actions.onOpenJournal) _actions.onOpenJournal(product);
}
