#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "controller/apps/admin/tariff_list_controller.h"

class MyText;
class QToolButton;
class TariffsTableBox;

// "/app/admin/tariffs": the administrators list, search, create, edit, activate, deactivate and delete
// tariff plans, one from its row or the checked ones together.
class AdminTariffListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AdminTariffListScreen(QWidget* parent = nullptr);
  ~AdminTariffListScreen() override;

  TariffListController* controller() const { return _controller; }
  TariffsTableBox* table() const { return _table; }
  // The side padding: 24 in a window of 1200 logical pixels and more (rounded to 20), else 12.
  static int pagePaddingFor(double logicalWidth);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Confirm { action, destructive };

  void rebuildToolbar();
  void recomputeMetrics();
  void showEditDialog(std::optional<BillingPlan> plan);
  // Asks first; only a confirmation of exactly true runs `action`.
  void confirmThen(Confirm kind, const QString& titleKey, const QString& messageKey,
                   std::optional<QString> okLabelKey, std::function<void()> action);
  void confirmBulk(Confirm kind, const QString& titleKey, const QString& messageKey,
                   std::optional<QString> okLabelKey,
                   QCoro::Task<bool> (TariffListController::*batch)(QStringList));

  QPointer<TariffListController> _controller;
  TariffsTableBox* _table = nullptr;
  QToolButton* _refresh = nullptr;
  MyText* _selected = nullptr;
  QToolButton* _bulkActivate = nullptr;
  QToolButton* _bulkDeactivate = nullptr;
  QToolButton* _bulkDelete = nullptr;
  QWidget* _page = nullptr;
  int _pagePadding = 0;
};
