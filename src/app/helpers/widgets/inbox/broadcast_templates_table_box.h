#pragma once

#include <functional>

#include "controller/apps/admin/broadcast_template_list_controller.h"
#include "helpers/widgets/table/loaded_list_table_box.h"

// The broadcast templates: name, title, audience, platforms, version and update time of every template
// the search keeps. A click on a row outside the check column edits the template.
class BroadcastTemplatesTableBox : public LoadedListTableBox<BroadcastTemplate> {
 public:
  static inline const QString tableIdText = QStringLiteral("admin_broadcast_templates_table_v3");

  BroadcastTemplatesTableBox(BroadcastTemplateListController* controller,
                             std::function<void(const BroadcastTemplate&)> edit, QWidget* parent = nullptr);

 protected:
  QString tableId() const override { return tableIdText; }
  std::vector<GenericTableColumn> columns() override;
  GenericTableRow rowOf(const BroadcastTemplate& item) const override;
  QString keyOf(const BroadcastTemplate& item) const override { return item.id; }
};
