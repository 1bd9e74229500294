/*
 * Turns typed text into a debounced, asynchronous organisation search inside a modal dialog, and
 * the hits into rows to pick from. Text changes pass through the debounce in the shared
 * OrgSearchState to runOrgSearch, which awaits the caller's search function, stores the hits and
 * calls the repaint closure. Repaint draws from that state and shows either the list or a message.
 * Starting a search or clearing the list advances one counter, so the answer to an overtaken
 * search is dropped. The state sits in a shared_ptr because a search can still be waiting when the
 * dialog has closed.
 */
#include "helpers/widgets/catalogue/org_search_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"

namespace {

const QColor kRegistryOrange(0xF57C00);

// Blank text counts as missing, so a short name of "  " makes orgRow fall back to the full name.
bool hasText(const std::optional<QString>& text) {
  return text && !text->trimmed().isEmpty();
}

// A registry hit is always orange and marked; allowDbHits decides only whether it can be picked.
// With source "db" and allowDbHits false, enabled is !true || false, so false. The whole Org
// travels in row.item, and the activation handler casts it back to Org, so the two types must stay
// the same.
PickerRow orgRow(const Org& org, bool allowDbHits) {
  const bool inRegistry = org.source == QStringLiteral("db");
  PickerRow row;
  row.title = hasText(org.shortName) ? *org.shortName : org.fullName;
  row.subtitle = tr_(QStringLiteral("admin_org_inn")) + QStringLiteral(": ") + shownOneLine(org.inn);
  if (hasText(org.addressFull)) row.subtitle += QLatin1Char('\n') + shownOneLine(*org.addressFull);
  if (inRegistry) row.mark = tr_(QStringLiteral("admin_org_already_in_db"));
  row.icon = PickerIcon::organisation;
  row.accent = inRegistry ? kRegistryOrange : AppTheme::primaryColor();
  row.enabled = !inRegistry || allowDbHits;
  row.item = org;
  return row;
}

struct OrgSearchState {
  Debounce debounce;
  QList<Org> hits;
  bool searching = false;
  int lastStarted = 0;  // the number of the newest search started (or list cleared)
};

// One search, started when the debounce fires; only the newest search may change the list.
QCoro::Task<> runOrgSearch(QPointer<AppModalDialog> guard, std::shared_ptr<OrgSearchState> state,
                           std::function<void()> repaint, OrgSearchFunction onSearch, QString query) {
  // The coroutine takes its arguments by value since they are used after the wait: onSearch
  // receives a reference to this frame's query.
  const int number = ++state->lastStarted;
  state->searching = true;
  repaint();
  QList<Org> answer;
  try {
    answer = co_await onSearch(query);
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << "organisation search failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "organisation search failed";
  }
  // If search 1 answers after search 2 has started, 1 != 2 and its hits are dropped; searching
  // stays true for search 2. The guard is tested first because repaint holds plain widget pointers
  // that die with the dialog. A failed search gets here with an empty answer and clears the old
  // hits.
  if (!guard || number != state->lastStarted) co_return;
  state->hits = answer;
  state->searching = false;
  repaint();
}

}  // namespace

QCoro::Task<> showOrgSearchDialog(QWidget* parent, bool allowDbHits, OrgSelectedCallback onSelected,
                                  OrgSearchFunction onSearch, const QString& title) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("orgSearchDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto state = std::make_shared<OrgSearchState>();

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* field = new PickerSearchField(QStringLiteral("search"), 20, false);
  column->addWidget(field);
  column->addSpacing(12);

  auto* area = new QStackedWidget;
  auto* list = new PickerListView;
  list->setObjectName(QStringLiteral("orgSearchList"));
  area->addWidget(list);
  auto* messageBox = new QWidget;
  auto* messageLayout = new QVBoxLayout(messageBox);
  messageLayout->setContentsMargins(0, 32, 0, 32);
  MyTextOptions messageOptions;
  messageOptions.textAlign = Qt::AlignHCenter | Qt::AlignTop;
  messageOptions.xMuted = true;
  auto* message = new MyText(QStringLiteral("search"), MyTextType::bodyMedium, messageOptions);
  message->setObjectName(QStringLiteral("orgSearchMessage"));
  messageLayout->addWidget(message);
  messageLayout->addStretch(1);
  area->addWidget(messageBox);
  column->addWidget(area, 1);
  column->addSpacing(12);

  MyTextOptions cancelOptions;
  cancelOptions.fontWeight = 600;
  cancelOptions.color = AppTheme::primaryColor();
  FormOutlinedButtonOptions outlined;
  outlined.width = 200;
  auto* cancel = new FormOutlinedButton(
      new MyText(tr_(QStringLiteral("cancel")), MyTextType::bodyMedium, cancelOptions), outlined);
  cancel->setObjectName(QStringLiteral("orgSearchCancel"));
  cancel->setOnPressed([guard] {
    if (guard) guard->reject();
  });
  column->addWidget(cancel, 0, Qt::AlignHCenter);

  // Old hits stay visible while a new search runs; the message page appears only when there are no
  // hits and nothing is running.
  auto repaint = [state, field, area, list, message, messageBox, allowDbHits] {
    QList<PickerRow> rows;
    rows.reserve(state->hits.size());
    for (const Org& org : state->hits) rows.append(orgRow(org, allowDbHits));
    list->pickerModel()->setRows(std::move(rows));
    field->setBusy(state->searching);
    if (!state->hits.isEmpty() || state->searching) {
      area->setCurrentWidget(list);
    } else {
      message->setText(field->edit()->text().isEmpty() ? QStringLiteral("search")
                                                       : QStringLiteral("admin_org_not_found"));
      area->setCurrentWidget(messageBox);
    }
  };

  auto runSearch = [guard, state, repaint, onSearch](const QString& query) {
    // The returned task is dropped: a QCoro task starts at once and runs on without being awaited.
    runOrgSearch(guard, state, repaint, onSearch, query);
  };

  QObject::connect(field, &PickerSearchField::textChanged, dialog,
                   [state, guard, repaint, runSearch](const QString& text) {
                     state->debounce.run([state, guard, repaint, runSearch, text] {
                       if (!guard || !guard->isVisible()) return;
                       const QString query = text.trimmed();
                       if (query.isEmpty()) {
                         // Using up a number makes a search that is still running fail its check,
                         // so its late answer cannot refill the emptied list.
                         ++state->lastStarted;
                         state->hits.clear();
                         state->searching = false;
                         repaint();
                         return;
                       }
                       runSearch(query);
                     });
                   });
  // Clearing also drops the search still waiting for its timer: its text is gone from the field.
  QObject::connect(field, &PickerSearchField::cleared, dialog, [state, repaint] {
    state->debounce.cancel();
    ++state->lastStarted;
    state->hits.clear();
    state->searching = false;
    repaint();
  });
  QObject::connect(list, &PickerListView::rowActivated, dialog, [guard, state, list, onSelected](int row) {
    if (!guard || row >= list->pickerModel()->rows().size()) return;
    // A copy, so the organisation stays valid if the callback closes the dialog or the rows are
    // replaced.
    const Org org = std::any_cast<Org>(list->pickerModel()->rows().at(row).item);
    if (onSelected) onSelected(guard, org);
  });
  repaint();

  // The title is a reference parameter, so it has to be read before the first co_await.
  dialog->setContent(pickerDialogFrame(body, title, 460));
  co_await runModalDialog(dialog);
  state->debounce.cancel();
}
