/*
 * Builds a modal dialog that lists units page by page under a filter field and hands a picked one
 * to the caller. The list asks for its pages through a lambda that holds the caller's fetch
 * function and passes it to a loader, which turns a page of units into picker rows and reports a
 * failure. The unit travels inside its row and is taken out again when the row is activated. The
 * signals are connected before the list starts, and the coroutine then waits until the dialog has
 * closed.
 */
#include "helpers/widgets/catalogue/ws_copy_unit_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"

namespace {

// The page as picker rows; a failure is shown, then left to the list, which stays usable.
QCoro::Task<PickerPage> loadUnitPage(UnitPageFetch fetch, int page, int limit,
                                     std::optional<QString> search) {
  PickerPage rows;
  try {
    auto load = org_form::pickerPageOf<Unit>(fetch(page, limit, std::move(search)), &unitPickerRow);
    rows = co_await std::move(load);
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                          QStringLiteral("root.units_list.failed"));
    // Rethrown so that the list learns of the failure too; swallowed here, it would pass for a
    // page without rows.
    throw;
  }
  co_return rows;
}

}  // namespace

QCoro::Task<> showWsCopyUnitDialog(QWidget* parent, UnitPageFetch fetchPage, UnitPickedCallback onSelect,
                                   QString title) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("wsCopyUnitDialog"));
  const QPointer<AppModalDialog> guard(dialog);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addSpacing(16);
  // The fetch function is copied into the lambda and again into the loader's by-value parameter,
  // so a load still running has its own copy.
  PickerPageFetch fetch = [fetchPage](int page, int limit, std::optional<QString> search) {
    return loadUnitPage(fetchPage, page, limit, std::move(search));
  };
  const org_form::PagedListParts parts =
      org_form::buildPagedList(fetch, QStringLiteral("wsCopyUnitCounter"), QStringLiteral("wsCopyUnitList"));
  PagedPickerList* list = parts.list;
  QLabel* counter = parts.counter;
  column->addWidget(parts.field);
  column->addSpacing(12);
  column->addWidget(list);
  column->addSpacing(12);

  MyTextOptions labelOptions;
  labelOptions.fontWeight = 600;
  labelOptions.color = AppTheme::primaryColor();
  labelOptions.maxLines = 1;
  labelOptions.softWrap = false;
  auto* cancel =
      new FormOutlinedButton(new MyText(tr_(QStringLiteral("cancel")), MyTextType::bodyMedium, labelOptions));
  cancel->setObjectName(QStringLiteral("wsCopyUnitCancel"));
  cancel->setFixedWidth(200);
  cancel->setOnPressed([guard] {
    if (guard) guard->reject();
  });
  column->addWidget(cancel, 0, Qt::AlignHCenter);

  QObject::connect(list, &PagedPickerList::stateChanged, counter, [list, counter] {
    // With row 20 the last visible of 135, the label reads "20 / 135".
    counter->setText(QStringLiteral("%1 / %2").arg(list->lastVisible()).arg(list->total()));
  });
  QObject::connect(list, &PagedPickerList::rowActivated, dialog, [guard, list, onSelect](int row) {
    // at() needs a valid index, so a row number past the current rows is ignored.
    if (!guard || row >= list->rows().size()) return;
    // The cast throws unless the item holds exactly a Unit. It yields a copy, which stays valid if
    // the callback closes the dialog.
    const Unit unit = std::any_cast<Unit>(list->rows().at(row).item);
    if (onSelect) onSelect(guard, unit);
  });

  dialog->setContent(pickerDialogFrame(body, title, 500));
  parts.field->edit()->setFocus();
  list->start();
  // The list may be deleted with the dialog during the wait, so it is stopped only if it still
  // exists.
  const QPointer<PagedPickerList> listGuard(list);
  co_await runModalDialog(dialog);
  if (listGuard) listGuard->stop();
}
