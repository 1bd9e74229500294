#pragma once

#include <QPointer>
#include <QWidget>

#include "controller/apps/admin/broadcast_template_list_controller.h"

class AdminListScreenFrame;
class BroadcastTemplatesTableBox;
class ListScreenFab;
class QToolButton;

// "/app/admin/broadcast-templates": the administrators list, search, create, edit and delete the
// templates that new broadcasts start from.
class AdminBroadcastTemplateListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AdminBroadcastTemplateListScreen(QWidget* parent = nullptr);
  ~AdminBroadcastTemplateListScreen() override;

  BroadcastTemplateListController* controller() const { return _controller; }
  BroadcastTemplatesTableBox* table() const { return _table; }
  AdminListScreenFrame* frame() const { return _frame; }
  QToolButton* deleteButton() const { return _delete; }
  ListScreenFab* createButton() const { return _fab; }

  void showCreateDialog();
  // Fetches the template afresh; the dialog opens only when that succeeds.
  void showEditDialog(const BroadcastTemplate& row);

 private:
  void rebuildToolbar();
  QCoro::Task<> editFlow(QString id);
  QCoro::Task<> deleteSelectedFlow();

  QPointer<BroadcastTemplateListController> _controller;
  AdminListScreenFrame* _frame = nullptr;
  BroadcastTemplatesTableBox* _table = nullptr;
  ListScreenFab* _fab = nullptr;
  QToolButton* _delete = nullptr;
};
