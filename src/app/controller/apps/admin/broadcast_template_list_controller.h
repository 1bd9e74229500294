#pragma once

#include <QString>

#include <memory>

#include "controller/loaded_list_controller.h"
#include "domain/entities/broadcast.h"

class NotificationsUseCases;

// The administrators' broadcast templates: the pages loaded so far, the table's search applied to them,
// the ticked ids, and creating, changing and deleting templates.
class BroadcastTemplateListController : public LoadedListController<BroadcastTemplate> {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("admin_broadcast_template_list");
  static inline const QString tableUpdateId = QStringLiteral("broadcast_template_list_table");
  static inline const QString toolbarUpdateId = QStringLiteral("broadcast_template_list_toolbar");

  explicit BroadcastTemplateListController(QObject* parent = nullptr);
  ~BroadcastTemplateListController() override;

  // Starts a visible first load.
  void onInit();

  // The template as the service holds it now; failures reach the caller.
  QCoro::Task<BroadcastTemplate> loadTemplate(QString id);
  // Each true when saved; refused (false, no request) while anything runs.
  QCoro::Task<bool> createTemplate(BroadcastTemplateInput input);
  QCoro::Task<bool> updateTemplate(QString id, BroadcastTemplateInput input);
  // The ticked templates, in the order they were ticked.
  QCoro::Task<> deleteSelected();

 protected:
  QString keyOf(const BroadcastTemplate& item) const override { return item.id; }
  bool passes(const BroadcastTemplate& item) const override;
  QCoro::Task<Page> requestPage(qint64 pageNumber) override;

 private:
  std::shared_ptr<NotificationsUseCases> _useCases;
};
