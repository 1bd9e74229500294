/*
 * Builds the journal page around one controller: a header with a refresh button, a row with the
 * selection count and a delete button, and the table, which takes the remaining height. The
 * constructor creates the controller, registers it with the navigator under its tag, and
 * subscribes the table and the selection row to separate update ids. Row actions come back from
 * the table as callbacks, and the storno, delete and documents dialogs run as tasks through
 * launchIn(). Both ways of deleting share confirmDelete(). The controller is held through a
 * QPointer, and the handlers that use it test it first.
 */
#include "view/apps/workspace/ws_journal_list_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "controller/apps/workspace/ws_journal_list_controller.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/list_toolbar_button.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/stocks/ws_journal_dialogs.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "view/apps/list_screen_parts.h"
#include "view/apps/workspace/ws_journal_table_box.h"
#include "view/layouts/layout.h"

namespace {}  // namespace

// Rounding puts the real switch at 1180: 1180 / 40 = 29.5 rounds to 30, which gives 1200 and the
// full spacing, while 1179 gives 29.475, then 29, then 1160 and half the spacing. A NaN or
// infinite width returns -1, which recomputeMetrics() takes as "leave the margins alone".
int WsJournalListScreen::pageGapFor(double logicalWidth) {
  if (!std::isfinite(logicalWidth)) return -1;
  const double rounded = std::round(logicalWidth / 40) * 40;
  return rounded >= 1200 ? list_screen::kPageSpacing : list_screen::kPageSpacing / 2;
}

WsJournalListScreen::WsJournalListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wsJournalListScreen"));
  // The raw pointer serves only inside this constructor. Later code goes through _controller,
  // which turns null if the controller is destroyed before the screen.
  auto* controller = new WsJournalListController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller, WsJournalListController::tag);
  // The top bar is shared between pages, so its actions are cleared here and again in the
  // destructor.
  TopBarActionsController::actionsCtrl().clearActions();

  _page = new QWidget;
  auto* column = new QVBoxLayout(_page);
  column->setContentsMargins(0, 0, 0, 10);
  column->setSpacing(0);

  // 1. The header with its refresh button.
  _refresh = listToolbarButton(QStringLiteral("journalRefreshButton"), QStringLiteral("refresh"));
  // A click during a running load is dropped, so this button never starts a second load on top of
  // the first.
  connect(_refresh, &QToolButton::clicked, this, [controller = _controller] {
    if (controller && !controller->isLoading()) controller->launch(controller->loadEntries());
  });
  auto* header = new AppPageHeader(QStringLiteral("admin_journal"), _refresh);
  header->setObjectName(QStringLiteral("journalHeader"));
  column->addWidget(header);
  column->addSpacing(list_screen::kPageSpacing);

  // 2. The selection row.
  auto* selection = new QWidget;
  selection->setObjectName(QStringLiteral("journalSelectionRow"));
  auto* selectionRow = new QHBoxLayout(selection);
  selectionRow->setContentsMargins(0, 0, 0, 0);
  selectionRow->setSpacing(12);
  MyTextOptions selectedOptions;
  selectedOptions.fontWeight = 600;
  _selected = new MyText(QString(), MyTextType::bodyMedium, selectedOptions);
  _selected->setObjectName(QStringLiteral("journalSelectedCount"));
  selectionRow->addWidget(_selected, 0, Qt::AlignVCenter);
  _deleteSelected = listToolbarButton(QStringLiteral("journalDeleteSelectedButton"),
                                      QStringLiteral("admin_journal_delete_entry"));
  connect(_deleteSelected, &QToolButton::clicked, this, [this] { showDeleteSelectedDialog(); });
  selectionRow->addWidget(_deleteSelected);
  selectionRow->addStretch(1);
  column->addWidget(selection);
  column->addSpacing(list_screen::kPageSpacing);

  // 3. The table.
  const QPointer<WsJournalListScreen> self(this);
  // The table keeps these callbacks, so they hold a guarded pointer to the screen and do nothing
  // once it is gone.
  WsJournalTableBox::Actions actions;
  actions.onView = [self](const StockJournalFull& entry) {
    if (self) showJournalViewDialog(self, entry);
  };
  actions.onStorno = [self](const StockJournalFull& entry) {
    if (!self || !self->_controller) return;
    auto dialog = showJournalStornoDialog(self, self->_controller, entry);
    launchIn(self, std::move(dialog), QStringLiteral("journal storno dialog"));
  };
  actions.onDelete = [self](const StockJournalFull& entry) {
    if (self) self->showDeleteEntryDialog(entry);
  };
  actions.onDocuments = [self](const StockJournalFull& entry) {
    if (self) self->openDocuments(entry);
  };
  _table = new WsJournalTableBox(controller, std::move(actions));
  column->addWidget(_table, 1);

  controller->subscribe(_table, WsJournalListController::tableId, [this] { _table->rebuild(); });
  controller->subscribe(selection, WsJournalListController::toolbarId, [this] { rebuildToolbar(); });
  // Gives the count, icons and enabled states their first values; the subscription above only
  // covers later updates.
  rebuildToolbar();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_page, nullptr, false, this));
  // Needs _page and its layout, so it comes last. The window may not have its final width yet;
  // resizeEvent() then corrects the margins.
  recomputeMetrics();
}

WsJournalListScreen::~WsJournalListScreen() {
  if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
}

// Reads its whole state from the controller, so it can be called repeatedly once the three widgets
// exist. The delete button and its icon follow hasSelection() together: enabled and red, or
// disabled and grey. The refresh icon is made anew each time with the palette's current text
// colour.
void WsJournalListScreen::rebuildToolbar() {
  if (!_controller) return;
  _refresh->setEnabled(!_controller->isLoading());
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
  _selected->setText(tr_(QStringLiteral("admin_selected")) + QStringLiteral(" - ") +
                     QString::number(_controller->selectedCount()));
  const bool any = _controller->hasSelection();
  _deleteSelected->setEnabled(any);
  _deleteSelected->setIcon(
      strokeIcon(stroke_glyph::kTrash, any ? QColor(0xE5, 0x39, 0x35) : QColor(0x9E, 0x9E, 0x9E), 20));
}

void WsJournalListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  recomputeMetrics();
}

// Measures the window rather than this widget, so the padding follows the window even when the
// page fills only part of it. An unchanged gap returns early and spares a new layout on every
// resize step. _pageGap starts at 0, so the first real gap is applied.
void WsJournalListScreen::recomputeMetrics() {
  const QWidget* host = window();
  const int gap = pageGapFor(host ? host->width() : width());
  if (gap < 0 || gap == _pageGap) return;
  _pageGap = gap;
  _page->layout()->setContentsMargins(gap, 0, gap, 10);
}

void WsJournalListScreen::confirmDelete(const QString& titleKey, const QString& warningKey,
                                        std::function<bool()> isBusy,
                                        std::function<QCoro::Task<bool>()> remove) {
  if (!_controller) return;
  // The confirmation closes once the deletion succeeded; a failure keeps it open behind the message.
  auto onConfirm = [remove](QDialog* dialog) -> QCoro::Task<> {
    // The dialog may be destroyed while the deletion is awaited, hence the QPointer kept as a
    // local of the coroutine. The captured remove is called before the first suspension, and only
    // locals are read after it.
    const QPointer<QDialog> guard(dialog);
    auto removal = remove();
    const bool done = co_await std::move(removal);
    if (done && guard) guard->accept();
  };
  auto confirm =
      showReactiveDeleteConfirmDialog(this, _controller, std::move(isBusy), onConfirm, tr_(titleKey),
                                      tr_(warningKey), std::nullopt, WsJournalListController::dialogsId);
  launchIn(this, std::move(confirm), QStringLiteral("journal delete"));
}

// The id is copied because the two lambdas run after this method has returned, when the entry
// reference may no longer be valid.
void WsJournalListScreen::showDeleteEntryDialog(const StockJournalFull& entry) {
  const QPointer<WsJournalListController> controller = _controller;
  const QString id = entry.id;
  confirmDelete(
      QStringLiteral("admin_journal_delete_title"), QStringLiteral("admin_journal_delete_warning"),
      [controller, id] { return controller && controller->isEntryBusy(id); },
      [controller, id]() -> QCoro::Task<bool> {
        return controller ? controller->deleteEntry(id) : falseTask();
      });
}

// Unlike the single delete, no id is fixed here: deleteSelectedEntries() is called without
// arguments, so the controller decides at the moment of confirmation what is deleted.
void WsJournalListScreen::showDeleteSelectedDialog() {
  const QPointer<WsJournalListController> controller = _controller;
  if (!controller || !controller->hasSelection()) return;
  confirmDelete(
      QStringLiteral("admin_journal_delete_batch_title"),
      QStringLiteral("admin_journal_delete_batch_warning"),
      [controller] { return controller && controller->isDeletingSelected(); },
      [controller]() -> QCoro::Task<bool> {
        return controller ? controller->deleteSelectedEntries() : falseTask();
      });
}

// The follow-up holds the controller and not the screen, and skips the reload if the controller is
// gone.
void WsJournalListScreen::openDocuments(const StockJournalFull& entry) {
  DocumentsDialogRequest request{QStringLiteral("stock_journal"), entry.id, entry.productModel,
                                 entry.productArticle, entry.productName};
  auto open = openDocumentsDialog(this, std::move(request));
  // Afterwards the document counts are read again.
  launchIn(this, std::move(open), QStringLiteral("journal documents"), [controller = _controller] {
    if (controller) controller->launch(controller->loadEntries());
  });
}
