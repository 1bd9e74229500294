/*
 * Describes the table of broadcast templates: columns() defines its columns and rowOf() turns one
 * template into the cells for them. The two are tied by the column keys, so a key added, renamed
 * or removed in one has to change in the other. Loading and the edit callback are handed to the
 * base class.
 */
#include "helpers/widgets/inbox/broadcast_templates_table_box.h"

#include "helpers/utils/broadcast_labels.h"
#include "helpers/utils/issue_labels.h"

BroadcastTemplatesTableBox::BroadcastTemplatesTableBox(BroadcastTemplateListController* controller,
                                                       std::function<void(const BroadcastTemplate&)> edit,
                                                       QWidget* parent)
    : LoadedListTableBox(controller, std::move(edit), parent) {
  setObjectName(QStringLiteral("broadcastTemplatesTable"));
  // Built here and not left to the base constructor, during which overrides in this class cannot
  // be reached yet.
  rebuild();
}

std::vector<GenericTableColumn> BroadcastTemplatesTableBox::columns() {
  return {checkColumn(),
          column(QStringLiteral("name"), QStringLiteral("admin_broadcast_template_name"), 200, 140),
          column(QStringLiteral("title"), QStringLiteral("admin_broadcast_col_title"), 280, 160),
          column(QStringLiteral("target"), QStringLiteral("admin_broadcast_target"), 160, 120),
          column(QStringLiteral("platforms"), QStringLiteral("admin_broadcast_col_platforms"), 200, 140),
          column(QStringLiteral("version"), QStringLiteral("admin_broadcast_col_version"), 120, 90),
          column(QStringLiteral("updated"), QStringLiteral("admin_updated"), 160, 120)};
}

GenericTableRow BroadcastTemplatesTableBox::rowOf(const BroadcastTemplate& item) const {
  // A template without an update time passes an empty optional on to formatIssueDate().
  const std::optional<QDateTime> updated =
      item.updatedAt ? std::optional<QDateTime>(item.updatedAt->toQDateTime()) : std::nullopt;
  // The "check" cell carries no value; the template's id goes in separately as the row's own id.
  return GenericTableRow({{QStringLiteral("check"), QVariant()},
                          {QStringLiteral("name"), item.name},
                          {QStringLiteral("title"), item.localeTitle(currentUiLanguage())},
                          {QStringLiteral("target"), broadcastTargetLabel(item.target)},
                          {QStringLiteral("platforms"), broadcastPlatformsLabel(item.platforms)},
                          {QStringLiteral("version"), broadcastVersionLabel(item.version)},
                          {QStringLiteral("updated"), formatIssueDate(updated)}},
                         item.id);
}
