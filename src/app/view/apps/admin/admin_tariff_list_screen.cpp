/*
 * Shows the tariff plans in a table and runs single and bulk operations on them through one
 * TariffListController. Clicks on row and bulk buttons go through confirmThen, which asks first
 * and starts the controller's task only on a yes; creating and editing go through showEditDialog
 * and savePlan instead. The controller's update ids bring changes back by rebuilding the table and
 * the toolbar. Dialogs and tasks can outlive the screen or the controller, so the callbacks hold
 * QPointers and test them before use.
 */
#include "view/apps/admin/admin_tariff_list_screen.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "controller/layout/top_bar_actions_controller.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/administration/tariff_edit_dialog.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/list_toolbar_button.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "view/apps/admin/tariffs_table_box.h"
#include "view/apps/list_screen_parts.h"
#include "view/layouts/layout.h"

namespace {

const QColor kDisabled(0x9E, 0x9E, 0x9E);

// A corner radius of half the fixed side makes the button round. The primary colour and its darker
// hover shade are written into the style sheet once, when the button is made; the caller connects
// the click.
QToolButton* floatingCreateButton() {
  auto* fab = new QToolButton;
  fab->setObjectName(QStringLiteral("tariffCreateButton"));
  setTranslatedToolTip(fab, QStringLiteral("admin_tariff_create_title"));
  fab->setFixedSize(list_screen::kFabSize, list_screen::kFabSize);
  fab->setIconSize(QSize(24, 24));
  fab->setCursor(Qt::PointingHandCursor);
  fab->setIcon(strokeIcon(stroke_glyph::kPlus, Qt::white, 24));
  fab->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:%2px;}"
                                    "QToolButton:hover{background:%3;}")
                         .arg(AppTheme::primaryColor().name())
                         .arg(list_screen::kFabSize / 2)
                         .arg(AppTheme::primaryColor().darker(115).name()));
  return fab;
}

// A task whose answer nobody needs, for the controller's launch.
QCoro::Task<> askThenRun(QPointer<QWidget> parent, bool destructive, QString title, QString message,
                         std::optional<QString> okLabel, std::function<void()> action) {
  // Stays unset when the dialog gives no answer, which counts as a no below.
  std::optional<bool> answer;
  if (destructive) {
    // The two dialogs take their texts in opposite order: title then message here, message then
    // title in the other branch. Both are strings, so the compiler would not catch a swap.
    auto ask = showDeleteConfirmDialog(parent, title, message, okLabel);
    answer = co_await std::move(ask);
  } else {
    auto ask = showActionConfirmDialog(parent, message, title, okLabel);
    answer = co_await std::move(ask);
  }
  // The screen can be destroyed while the question is open, so the parent is tested after the
  // wait. Comparing the optional with true also stops on an unset answer, so the action runs on an
  // explicit yes only.
  if (!parent || answer != true) co_return;
  action();
}

// The dialog's save: an update of the plan with `id`, else a new plan; a refused price goes back to the
// dialog's field.
QCoro::Task<TariffSaveAnswer> savePlan(QPointer<TariffListController> list, std::optional<QString> id,
                                       TariffEditValues values) {
  // Without a controller the default answer goes back and nothing is called.
  TariffSaveAnswer answer;
  if (!list) co_return answer;
  // The presence of an id alone decides between update and creation; both take the same five
  // values in the same order. The parameters are held by value, so they last through the wait.
  if (id) {
    auto update = list->updatePlan(*id, values.name, values.description, values.price, values.periodDays,
                                   values.maxMembers);
    answer.saved = co_await std::move(update);
  } else {
    auto create =
        list->createPlan(values.name, values.description, values.price, values.periodDays, values.maxMembers);
    answer.saved = co_await std::move(create);
  }
  // The controller is tested again because it may have gone during the wait. The refusal is read
  // only after a failed save, so a saved plan does not bring one along.
  if (!answer.saved && list) answer.priceRefusal = list->priceRefusal();
  co_return answer;
}

}  // namespace

// A width that is not finite gives -1, which recomputeMetrics ignores. Otherwise the width is
// rounded to steps of 20: 1185 gives 59.25, so 1180 and half the spacing; 1190 gives 59.5, so 1200
// and the full spacing.
int AdminTariffListScreen::pagePaddingFor(double logicalWidth) {
  if (!std::isfinite(logicalWidth)) return -1;
  const double rounded = std::round(logicalWidth / 20) * 20;
  return rounded >= 1200 ? list_screen::kPageSpacing : list_screen::kPageSpacing / 2;
}

AdminTariffListScreen::AdminTariffListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("adminTariffListScreen"));
  auto* controller = new TariffListController();
  // Set before any connection is made, because the refresh handler below copies _controller at the
  // moment it is connected.
  _controller = controller;
  NavigationService::navigatorKey().put(controller, TariffListController::tag);
  TopBarActionsController::actionsCtrl().clearActions();

  _page = new QWidget;
  auto* column = new QVBoxLayout(_page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. The header with its refresh button.
  _refresh = listToolbarButton(QStringLiteral("tariffRefreshButton"), QStringLiteral("refresh"));
  connect(_refresh, &QToolButton::clicked, this, [controller = _controller] {
    if (controller) controller->loadPlans();
  });
  auto* header = new AppPageHeader(QStringLiteral("ws_nav_tariffs"), _refresh);
  header->setObjectName(QStringLiteral("tariffHeader"));
  column->addWidget(header);
  column->addSpacing(list_screen::kPageSpacing);

  // 2. The selection toolbar.
  auto* selection = new QWidget;
  selection->setObjectName(QStringLiteral("tariffSelectionRow"));
  auto* selectionRow = new QHBoxLayout(selection);
  selectionRow->setContentsMargins(0, 0, 0, 0);
  selectionRow->setSpacing(8);
  MyTextOptions selectedOptions;
  selectedOptions.fontWeight = 600;
  _selected = new MyText(QString(), MyTextType::bodyMedium, selectedOptions);
  _selected->setObjectName(QStringLiteral("tariffSelectedCount"));
  selectionRow->addWidget(_selected, 0, Qt::AlignVCenter);
  selectionRow->addSpacing(4);
  _bulkActivate =
      listToolbarButton(QStringLiteral("tariffBulkActivate"), QStringLiteral("admin_bulk_activate"));
  _bulkDeactivate =
      listToolbarButton(QStringLiteral("tariffBulkDeactivate"), QStringLiteral("admin_bulk_deactivate"));
  _bulkDelete = listToolbarButton(QStringLiteral("tariffBulkDelete"), QStringLiteral("admin_bulk_delete"));
  // The bulk buttons differ only in the kind of question, its texts and the batch method, given as
  // a member pointer. confirmBulk reads the selection when the click comes, not here.
  connect(_bulkActivate, &QToolButton::clicked, this, [this] {
    confirmBulk(Confirm::action, QStringLiteral("admin_tariff_activate_title"),
                QStringLiteral("admin_tariff_activate_warning"), QStringLiteral("admin_bulk_activate"),
                &TariffListController::activatePlanBatch);
  });
  connect(_bulkDeactivate, &QToolButton::clicked, this, [this] {
    confirmBulk(Confirm::action, QStringLiteral("admin_tariff_deactivate_title"),
                QStringLiteral("admin_tariff_deactivate_warning"), QStringLiteral("admin_bulk_deactivate"),
                &TariffListController::deActivatePlanBatch);
  });
  connect(_bulkDelete, &QToolButton::clicked, this, [this] {
    confirmBulk(Confirm::destructive, QStringLiteral("admin_tariff_delete_title"),
                QStringLiteral("admin_tariff_delete_warning"), std::nullopt,
                &TariffListController::deletePlanBatch);
  });
  for (QToolButton* button : {_bulkActivate, _bulkDeactivate, _bulkDelete}) selectionRow->addWidget(button);
  selectionRow->addStretch(1);
  column->addWidget(selection);
  column->addSpacing(list_screen::kPageSpacing);

  // 3. The table.
  const QPointer<AdminTariffListScreen> self(this);
  // The row callbacks are stored in the table, so they reach the screen through `self` and do
  // nothing once it is gone.
  TariffsTableActions actions;
  actions.onEdit = [self](const BillingPlan& plan) {
    if (self) self->showEditDialog(plan);
  };
  actions.onActivate = [self](const BillingPlan& plan) {
    if (!self) return;
    // The controller pointer and the plan's id are copied for the action, since the yes comes
    // later, when the `plan` reference may no longer be valid. The same holds for deactivating and
    // deleting.
    const QPointer<TariffListController> list = self->_controller;
    self->confirmThen(Confirm::action, QStringLiteral("admin_tariff_activate_title"),
                      QStringLiteral("admin_tariff_activate_warning"),
                      QStringLiteral("admin_tariff_activate"), [list, id = plan.id] {
                        if (list) list->launch(discard(list->activatePlan(id)));
                      });
  };
  actions.onDeactivate = [self](const BillingPlan& plan) {
    if (!self) return;
    const QPointer<TariffListController> list = self->_controller;
    self->confirmThen(Confirm::action, QStringLiteral("admin_tariff_deactivate_title"),
                      QStringLiteral("admin_tariff_deactivate_warning"),
                      QStringLiteral("admin_tariff_deactivate"), [list, id = plan.id] {
                        if (list) list->launch(discard(list->deActivatePlan(id)));
                      });
  };
  actions.onDelete = [self](const BillingPlan& plan) {
    if (!self) return;
    const QPointer<TariffListController> list = self->_controller;
    self->confirmThen(Confirm::destructive, QStringLiteral("admin_tariff_delete_title"),
                      QStringLiteral("admin_tariff_delete_warning"), std::nullopt, [list, id = plan.id] {
                        if (list) list->launch(discard(list->deletePlan(id)));
                      });
  };
  _table = new TariffsTableBox(controller, std::move(actions));
  // The stretch of 1 gives the table the height that the other parts of the column leave.
  column->addWidget(_table, 1);
  // The create button stands at the frame's corner, below the table.
  column->addWidget(new list_screen::SpaceBelowTable(list_screen::kButtonAtCorner));

  controller->subscribe(_table, TariffListController::tableId, [this] { _table->rebuild(); });
  controller->subscribe(selection, TariffListController::toolbarId, [this] { rebuildToolbar(); });
  // Sets the count, icons and enabled states now, without waiting for the controller's first
  // toolbar update.
  rebuildToolbar();

  QToolButton* fab = floatingCreateButton();
  // No plan means that the dialog creates a new one.
  connect(fab, &QToolButton::clicked, this, [this] { showEditDialog(std::nullopt); });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_page, fab, false, this));
  // Comes last because it needs _page and its layout. A screen without a parent is its own window
  // here, and later resizes measure again.
  recomputeMetrics();
}

AdminTariffListScreen::~AdminTariffListScreen() {
  // registered() may answer null, in which case there are no actions to clear.
  if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
}

// Derives the whole toolbar from the controller's present state, so it can run at any time and any
// number of times.
void AdminTariffListScreen::rebuildToolbar() {
  if (!_controller) return;
  _refresh->setEnabled(_controller->canRefresh());
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
  _selected->setText(tr_(QStringLiteral("admin_selected")) + QStringLiteral(" - ") +
                     QString::number(_controller->selectedCount()));
  // One answer governs the bulk buttons together, so they are enabled or greyed as a group.
  const bool enabled = _controller->canRunBulk();
  // The colour is drawn into the icon, so it has to be made again whenever the enabled state
  // changes.
  const auto paint = [enabled](QToolButton* button, const QByteArray& glyph, const QColor& color) {
    button->setEnabled(enabled);
    button->setIcon(strokeIcon(glyph, enabled ? color : kDisabled, 20));
  };
  paint(_bulkActivate, catalogue_buttons::kActivate, catalogue_buttons::kGreen);
  paint(_bulkDeactivate, catalogue_buttons::kDeactivate, catalogue_buttons::kOrange);
  paint(_bulkDelete, catalogue_buttons::kDelete, catalogue_buttons::kRed);
}

void AdminTariffListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  recomputeMetrics();
}

void AdminTariffListScreen::recomputeMetrics() {
  const QWidget* host = window();
  const int padding = pagePaddingFor(host ? host->width() : width());
  // Skips unusable widths and those that leave the padding as it is: going from 1300 to 1250 stays
  // at the full spacing, so the page is not laid out again at every step of a resize.
  if (padding < 0 || padding == _pagePadding) return;
  _pagePadding = padding;
  _page->layout()->setContentsMargins(padding, 0, padding, 0);
}

// The keys are translated here, at the click, and the task gets finished texts by value, as it
// goes on after this call has returned and the key references are gone. A missing label key stays
// missing, which leaves the button's wording to the dialog.
void AdminTariffListScreen::confirmThen(Confirm kind, const QString& titleKey, const QString& messageKey,
                                        std::optional<QString> okLabelKey, std::function<void()> action) {
  std::optional<QString> okLabel;
  if (okLabelKey) okLabel = tr_(*okLabelKey);
  auto ask = askThenRun(this, kind == Confirm::destructive, tr_(titleKey), tr_(messageKey), okLabel,
                        std::move(action));
  launchIn(this, std::move(ask), QStringLiteral("tariff confirmation"));
}

void AdminTariffListScreen::confirmBulk(Confirm kind, const QString& titleKey, const QString& messageKey,
                                        std::optional<QString> okLabelKey,
                                        QCoro::Task<bool> (TariffListController::*batch)(QStringList)) {
  if (!_controller) return;
  // The selection at the click is what runs; without one nothing is asked.
  const QStringList ids = _controller->selectedPlanIds();
  if (ids.isEmpty()) return;
  const QPointer<TariffListController> list = _controller;
  // The ids are captured as a copy, so ticking other rows while the question is open does not
  // change what the batch works on.
  confirmThen(kind, titleKey, messageKey, std::move(okLabelKey), [list, ids, batch] {
    // QPointer has no ->* operator, so the member pointer needs the raw pointer from data().
    if (list) list->launch(discard((list.data()->*batch)(ids)));
  });
}

void AdminTariffListScreen::showEditDialog(std::optional<BillingPlan> plan) {
  const QPointer<TariffListController> list = _controller;
  if (!list) return;
  // The id is copied out before `plan` is moved into the dialog below; taken after the move, it
  // could be empty.
  const std::optional<QString> id = plan ? std::optional<QString>(plan->id) : std::nullopt;
  // This lambda is not a coroutine itself. It passes copies of the controller pointer and the id
  // to savePlan, whose frame keeps them while the save runs, even if the callback is destroyed
  // meanwhile.
  TariffSaveCallback onSave = [list, id](TariffEditValues values) {
    return savePlan(list, id, std::move(values));
  };
  auto dialog = showTariffEditDialog(this, std::move(onSave), std::move(plan));
  launchIn(this, std::move(dialog), QStringLiteral("tariff plan dialog"));
}
