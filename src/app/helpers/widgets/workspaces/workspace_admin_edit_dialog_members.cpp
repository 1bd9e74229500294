// The members and the invitations dialogs of the workspace edit dialog: lists searched by the service
// (400 ms after the last key), with their add, edit and remove sub-dialogs.

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_date_picker.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/kit/tile_list_view.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog_parts.h"
#include "utils/acl.h"

namespace workspace_edit {

// Runs the two service-searched lists from one template and opens their add and edit forms. A spec
// supplies what differs between members and invitations, while the list's state object, owned by
// the dialog, keeps the items, the load flags and a queued search. A form that closes with true
// makes the list load again. Three of the forms share `SubState` and need a fixed order: set
// `repaint`, then build the buttons, which wrap it, then set `save`, and run the dialog last. The
// invitation card has a small state of its own, as it saves nothing.
QString resolveAclLabel(qint64 acl) {
  const QList<int> bits = Acl::fromInt64(acl).bits();
  // Without any bit the label is the name of bit 0, so the field does not stay blank.
  if (bits.isEmpty()) return WsPermissionLocalizer::resolveBitName(0);
  QStringList names;
  for (int bit : bits) names << WsPermissionLocalizer::resolveBitName(bit);
  return names.join(QStringLiteral(", "));
}

// The order of the checks decides which reason is given when several apply: an invitation that is
// both switched off and expired reads as deactivated. `now` is passed in, so the answer depends on
// the arguments alone.
InviteStatus inviteStatus(const WorkspaceInvite& invite, const QDateTime& now) {
  if (!invite.isActive)
    return {QStringLiteral("workspace_invite_status_deactivated"), QColor::fromRgb(0x4A6078)};
  // Strictly earlier: an invitation whose expiry equals `now` does not count as expired yet.
  if (invite.expiresAt && invite.expiresAt->toQDateTime() < now)
    return {QStringLiteral("workspace_invite_status_expired"), QColor::fromRgb(0xFFB74D)};
  // A missing use count is taken as 0. Five uses of five are exhausted, and a limit of 0 is
  // exhausted from the start, since 0 >= 0.
  if (invite.maxUses && invite.usedCount.value_or(0) >= *invite.maxUses)
    return {QStringLiteral("workspace_invite_status_exhausted"), QColor::fromRgb(0xDC3545)};
  return {QStringLiteral("workspace_invite_status_active"), QColor::fromRgb(0x2E7D32)};
}

// Three uses of ten read "3 / 10" when spaced and "3/10" otherwise; without a limit the count
// stands alone as "3".
QString inviteUses(const WorkspaceInvite& invite, bool spaced) {
  const QString used = QString::number(invite.usedCount.value_or(0));
  if (!invite.maxUses) return used;
  return used + (spaced ? QStringLiteral(" / ") : QStringLiteral("/")) + QString::number(*invite.maxUses);
}

// Reads a decimal or a 0x number: "25" gives 25 and "0x1F" gives 31. No value is returned for an
// empty text as well as for a malformed one, so a caller that must tell them apart has to look at
// the text itself.
std::optional<qint64> parseMaxUses(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  qint64 value = 0;
  // Only a lower-case prefix selects hexadecimal; "0X10" goes to the decimal branch and is refused
  // there because of its letter.
  if (trimmed.startsWith(QStringLiteral("0x"))) {
    const QString digits = trimmed.mid(2);
    // Demands digits right after the prefix. The conversion alone would take a sign, so "0x-5" has
    // to be stopped here.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    if (!hex.match(digits).hasMatch()) return std::nullopt;
    value = digits.toLongLong(&ok, 16);
  } else {
    // Refuses fractions and digit grouping, such as "12.5" or "1 000"; a leading sign is allowed.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(trimmed).hasMatch()) return std::nullopt;
    value = trimmed.toLongLong(&ok, 10);
  }
  // The patterns do not limit the length, so a number too large for 64 bits, such as
  // 9223372036854775808, is caught here.
  if (!ok) return std::nullopt;
  return value;
}

// The chosen day becomes its first moment in local time: picking 15.03.2030 means the invitation
// ends as that day begins, not when it is over.
QString inviteExpiryText(const QDate& day) {
  return MicroDateTime::fromQDateTime(QDateTime(day, QTime(0, 0))).toIsoString();
}

bool isAcceptedMemberEmail(const QString& trimmed) {
  static const QRegularExpression pattern(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
  return !trimmed.isEmpty() && pattern.match(trimmed).hasMatch();
}

namespace {
InviteDatePicker& datePicker() {
  // One picker for the whole process, empty at first; while it is empty the invitation form uses
  // the regular date picker.
  static InviteDatePicker picker;
  return picker;
}
}  // namespace

// Takes effect at the next press of the calendar button, even in a form that is already open,
// because the picker is looked up on each press. Passing an empty one brings the regular picker
// back.
void setInviteDatePickerForTesting(InviteDatePicker picker) {
  datePicker() = std::move(picker);
}

}  // namespace workspace_edit

using namespace workspace_edit;

namespace {

constexpr int kSearchDelayMs = 400;
constexpr int kTokenTileLength = 20;

const QByteArray kUserGlyph = "<path d='M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM4 21v-1a8 8 0 0 1 16 0v1'/>";
const QByteArray kInviteGlyph = "<path d='M3 7h18v4a2 2 0 0 0 0 4v4H3v-4a2 2 0 0 0 0-4zM13 7v12'/>";
const QByteArray kCopyGlyph = "<path d='M8 8h12v12H8zM4 16V4h12'/>";

QList<int> bitsOf(const QSet<int>& ticked) {
  QList<int> bits(ticked.begin(), ticked.end());
  // A set has no defined order; sorting makes the same ticks always give the same list.
  std::sort(bits.begin(), bits.end());
  return bits;
}

// A sub-dialog's state: saving (or busy), its result and its repaint.
struct SubState : QObject {
  using QObject::QObject;
  // True from the start of a change until it is refused. Both buttons have no action meanwhile,
  // and Enter is ignored.
  bool saving = false;
  // The permission bits ticked at present; the roles box replaces the whole set on each change,
  // and saving reads it.
  QSet<int> ticked;
  // Used by the invitation form; no value means that no expiry was chosen.
  std::optional<QDate> expiry;
  // Brings the widgets in line with the fields above; to be called after each change of `saving`.
  std::function<void()> repaint;
  // Called by the primary button and by Enter, so it has to be set before the dialog is run.
  std::function<void()> save;
};

// The primary and cancel buttons of a sub-dialog, repainted with its saving flag.
stock_dialogs::SaveCancelButtons* subButtons(SubState* state, const QPointer<AppModalDialog>& guard) {
  // Created with empty actions; the real ones are put in by the repaint below.
  auto* buttons = stock_dialogs::_buildSaveCancelButtons(theme(), {}, {});
  // The form's own repaint is kept and called first. It must therefore be assigned before this
  // function is called: assigned later, it would replace the wrapper and the buttons would stop
  // following `saving`.
  const auto previous = state->repaint;
  state->repaint = [state, guard, buttons, previous] {
    if (!guard) return;
    if (previous) previous();
    // While saving, both actions are empty, so the form can be neither cancelled through its
    // button nor saved twice. `state->save` is read at each repaint, which is why it may be set
    // after the buttons were built.
    buttons->set(state->saving ? std::function<void()>() : [guard] {
      if (guard) guard->closeWith(false);
    },
                 state->saving ? std::function<void()>() : state->save, state->saving);
  };
  return buttons;
}

bool resultTrue(const std::any& result) {
  // The pointer form of the cast gives null for an empty result or another type instead of
  // throwing, so any way of closing that did not pass true counts as false.
  const bool* value = std::any_cast<bool>(&result);
  return value && *value;
}

// Sets saving and awaits the change; a true answer closes the sub-dialog with true, anything else
// leaves it open with its input. `reportFailure`: a failing callback is shown as an error.
void saveAndClose(const QPointer<AppModalDialog>& guard, SubState* state,
                  std::function<QCoro::Task<bool>()> change, bool reportFailure, const QString& what) {
  // Set and painted before the change is started, so no second press can slip in between.
  state->saving = true;
  state->repaint();
  auto run = [guard, state, change, reportFailure]() -> QCoro::Task<> {
    auto changing = answerOf(change, reportFailure);
    const bool done = co_await std::move(changing);
    // `state` is a child of the dialog, so it must not be touched before this check: the dialog
    // may have been closed during the wait.
    if (!isShown(guard)) co_return;
    if (done) {
      guard->closeWith(true);
      co_return;
    }
    state->saving = false;
    state->repaint();
  };
  // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame. `run`
  // is a local that ends with this function, so it is handed over to `runOwned` rather than called
  // and forgotten.
  launchIn(nullptr, runOwned(run), what);
}

// Shows a sub-dialog whose Enter saves unless it is saving; answers whether it closed with true.
QCoro::Task<bool> runSubDialog(AppModalDialog* dialog, QWidget* body, SubState* state,
                               FormModalOptions frame) {
  // The first repaint gives the buttons their actions; before it they do nothing.
  state->repaint();
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), [state] {
    // Enter does not pass through the button, whose action is removed while saving, so the flag is
    // checked here as well.
    if (!state->saving) state->save();
  }));
  const std::any result = co_await runModalDialog(dialog);
  co_return resultTrue(result);
}

// The red text action at the right of a form.
FormTextActionButton* redAction(const QString& key, const QString& name) {
  auto* label = new QLabel(tr_(key));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(formDestructiveColor().name()));
  FormTextActionButtonOptions options;
  // The progress indicator takes the label's colour, so the action stays red while it works.
  options.progressColor = formDestructiveColor();
  auto* action = new FormTextActionButton(label, options);
  action->setObjectName(name);
  return action;
}

// ----- The shared list mechanics of the members and invitations dialogs.

template <typename Item>
struct RemoteListState : QObject {
  using QObject::QObject;
  // The trimmed text of the last search started by the delay or by clearing the field. Retrying
  // and reloading after an edit use it, so the list stays on the same filter.
  QString appliedSearch;
  bool loading = false;
  // Becomes true once the first load has ended, even if it failed; until then a spinner stands in
  // place of the list.
  bool loaded = false;
  // Concerns the latest load and is cleared when the next one starts. It is shown only while there
  // are no items, so a failed reload leaves the earlier rows in view.
  bool loadFailed = false;
  QList<Item> items;
  int revision = 0;  // of the items: a repaint lists them again only when they changed
  int listed = -1;   // the revision the list shows; -1 when something else stands in its place
  // The first number of the counter: how far down the list is visible, and 0 while no rows stand
  // there.
  int lastVisible = 0;
  std::optional<QString> queuedSearch;  // asked for while a load ran: run once more afterwards
  std::function<void()> repaint;
  // Kept in the state so that the load can start itself again for a queued search.
  std::function<void(QString)> loadList;
};

// The parts in which the two lists differ. It is copied into several callbacks of the dialog, so
// its functions have to own whatever they capture.
template <typename Item>
struct RemoteListSpec {
  QString dialogName;
  QString titleKey;
  // Gets no value instead of an empty search text. An exception thrown from it counts as a failed
  // load.
  std::function<QCoro::Task<QList<Item>>(std::optional<QString> search)> onFetch;
  // The `key` of the tile must equal what `key` below gives for the same item, otherwise a click
  // on the row finds nothing to open.
  std::function<TileRow(const Item& item)> tile;
  // The item's own key, as its tile carries it.
  std::function<QString(const Item& item)> key;
  // Opens the add dialog; true reloads with the field's text as it stands.
  std::function<QCoro::Task<bool>(QWidget* parent)> onAdd;
  // Opens an item's form; true reloads with the applied search.
  std::function<QCoro::Task<bool>(QWidget* parent, Item item)> onOpen;
};

// Loads, shows and reloads one list until its dialog closes. At most one load runs at a time, and
// each path that needs new data goes through `loadList`, which also takes care of the repaint.
template <typename Item>
QCoro::Task<> runRemoteListDialog(QWidget* context, RemoteListSpec<Item> spec) {
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(spec.dialogName);
  const QPointer<AppModalDialog> guard(dialog);
  // Owned by the dialog and used as the context of the connections below, so these end together
  // with it.
  auto* state = new RemoteListState<Item>(dialog);
  const ListDialogFrame frame = buildListDialogFrame(QStringLiteral("filter"));
  // A child of the state, so it goes with the dialog too.
  auto* debounce = new QTimer(state);
  debounce->setSingleShot(true);
  debounce->setInterval(kSearchDelayMs);

  FormPrimaryButtonOptions addOptions;
  addOptions.width = kButtonWidth;
  auto* add = new FormPrimaryButton(new QLabel(tr_(QStringLiteral("add"))), addOptions);
  add->setObjectName(QStringLiteral("wsListAdd"));
  frame.buttons->addWidget(add, 0, Qt::AlignHCenter);
  frame.buttons->addWidget(cancelButton(guard), 0, Qt::AlignHCenter);

  // Takes the visible extent over into the state and tells whether it changed, which lets
  // scrolling skip needless counter updates.
  const auto updateLastVisible = [state, frame]() -> bool {
    const int before = state->lastVisible;
    // While a spinner or the failure note stands in for the rows, the list has no meaningful last
    // row, so 0 is used.
    state->lastVisible = state->listed < 0 ? 0 : frame.list->lastVisibleRow();
    return before != state->lastVisible;
  };
  const auto paintCounter = [state, frame] {
    // With 40 items loaded and the view reaching row 12 this reads "12 / 40"; it follows
    // scrolling, unlike a count of matches.
    frame.counter->setText(state->items.isEmpty()
                               ? QStringLiteral("0")
                               : QStringLiteral("%1 / %2").arg(state->lastVisible).arg(state->items.size()));
  };

  // Picks one of four cases in this order: nothing loaded yet, a failure with nothing to show,
  // items that changed since they were listed, or no change in the rows. The busy mark and the
  // counter are refreshed in all of them.
  state->repaint = [guard, state, frame, spec, paintCounter] {
    if (!guard) return;
    frame.search->setBusy(state->loading);
    if (!state->loaded) {
      auto* progress = new BusySpinner(28, 3);
      progress->setObjectName(QStringLiteral("wsListProgress"));
      frame.setRows({}, progress);
      // Something else now stands in the list's place, so the next repaint that has items must
      // list them again whatever their revision.
      state->listed = -1;
    } else if (state->items.isEmpty() && state->loadFailed) {
      // Shown only when there are no older items to fall back on; it offers the same search again.
      auto* failed = new QWidget;
      auto* column = new QVBoxLayout(failed);
      QLabel* empty = dataText(tr_(QStringLiteral("no_data")), false, false, true);
      empty->setAlignment(Qt::AlignCenter);
      column->addWidget(empty);
      auto* retry = new FormTextActionButton(new QLabel(tr_(QStringLiteral("refresh"))));
      retry->setObjectName(QStringLiteral("wsListRetry"));
      retry->setOnPressed([state] { state->loadList(state->appliedSearch); });
      column->addWidget(retry, 0, Qt::AlignHCenter);
      frame.setRows({}, failed);
      state->listed = -1;
    } else if (state->listed != state->revision) {
      // A successful but empty answer comes here as well and leaves the list without rows.
      // Rebuilding only on a new revision spares the tiles when just the busy mark changes.
      std::vector<TileRow> rows;
      rows.reserve(std::size_t(state->items.size()));
      for (const Item& item : state->items) rows.push_back(spec.tile(item));
      frame.setRows(std::move(rows));
      state->listed = state->revision;
    }
    paintCounter();
  };
  frame.list->setClickable(bool(spec.onOpen));
  QObject::connect(frame.list, &TileListView::rowClicked, state, [guard, state, spec, frame](int row) {
    // The signal's row number is checked against the model, since the rows can be replaced by any
    // load.
    if (!guard || !spec.onOpen || row < 0 || row >= int(frame.list->tileModel()->rows().size())) return;
    const QString key = frame.list->tileModel()->rows()[std::size_t(row)].key;
    // The item is found by key rather than by row number, because `items` may have been replaced
    // since these rows were listed; a key that is gone is ignored.
    const auto item = std::find_if(state->items.cbegin(), state->items.cend(),
                                   [&](const Item& each) { return spec.key(each) == key; });
    if (item == state->items.cend()) return;
    // The form receives a copy of the item, so a reload behind it cannot change or free what it
    // works on.
    auto open = spec.onOpen(guard.data(), *item);
    launchIn(guard.data(), std::move(open), QStringLiteral("workspace list form"),
             [state, guard](bool changed) {
               // Reloads with the applied search, so the edited entry is looked for under the same
               // filter as before.
               if (changed && isShown(guard)) state->loadList(state->appliedSearch);
             });
  });

  // Starts a load or, if one is running, leaves its text for later. Old items stay visible until
  // an answer arrives.
  state->loadList = [guard, state, spec, updateLastVisible](QString search) {
    if (state->loading) {
      // Only the newest request is kept: if "a" is loading and "ab" and then "abc" are asked for,
      // "abc" alone runs afterwards.
      state->queuedSearch = search;
      return;
    }
    state->loading = true;
    // Cleared before the repaint, so that the failure note gives way as soon as a new try begins.
    state->loadFailed = false;
    state->repaint();
    auto run = [guard, state, spec, search, updateLastVisible]() -> QCoro::Task<> {
      std::optional<QList<Item>> answer;
      try {
        // An empty text is passed on as no search at all.
        auto fetching = spec.onFetch(search.isEmpty() ? std::nullopt : std::optional(search));
        answer = co_await std::move(fetching);
      } catch (...) {
        // Any exception ends up as a missing answer, which is treated as a failure below and keeps
        // the items as they were.
        answer.reset();
      }
      // The dialog may have been destroyed during the wait, and the state with it, so this check
      // comes before the first use of `state`.
      if (!guard) co_return;
      if (answer) {
        state->items = *answer;
        // Counted up for every answer, even one equal to the last, so the rows are always listed
        // anew after a successful load.
        ++state->revision;
      } else {
        state->loadFailed = true;
      }
      // Set on failure too, otherwise the spinner would stay for good and the retry button would
      // never appear.
      state->loaded = true;
      state->loading = false;
      // The dialog can be closed yet still exist; the flags are settled by now, but painting and
      // any queued search are dropped.
      if (!isShown(guard)) co_return;
      state->repaint();
      // How far the list shows is known once it is laid out.
      QTimer::singleShot(0, state, [state, updateLastVisible] {
        // If rows were just listed, their revision is already marked as shown, so this second
        // repaint changes the counter and leaves the tiles alone.
        updateLastVisible();
        state->repaint();
      });
      if (state->queuedSearch) {
        // The queue is emptied before the next load starts, so the request runs once and newer
        // ones can be queued during it.
        const QString next = *std::exchange(state->queuedSearch, std::nullopt);
        // `loading` is already false at this point; with it still set, the call would only queue
        // itself again.
        state->loadList(next);
      }
    };
    launchIn(nullptr, runOwned(run), QStringLiteral("workspace list load"));
  };

  // Scrolling touches the counter text alone, and only when the last visible row really changed.
  QObject::connect(frame.list->verticalScrollBar(), &QScrollBar::valueChanged, state,
                   [updateLastVisible, paintCounter](int) {
                     if (updateLastVisible()) paintCounter();
                   });
  // Every change restarts the single-shot timer: keys at 0, 200 and 350 ms lead to one load at 750
  // ms.
  QObject::connect(frame.search, &PickerSearchField::textChanged, state,
                   [debounce](const QString&) { debounce->start(); });
  QObject::connect(debounce, &QTimer::timeout, state, [state, frame] {
    // The text is read when the delay ends, not when the key was pressed, so it is the latest one.
    state->appliedSearch = frame.search->edit()->text().trimmed();
    state->loadList(state->appliedSearch);
  });
  QObject::connect(frame.search, &PickerSearchField::cleared, state, [state, debounce] {
    // Clearing loads at once. The pending delay is stopped first, so text typed just before does
    // not cause another load.
    debounce->stop();
    state->appliedSearch.clear();
    state->loadList(QString());
  });
  // Used by the add button and by Enter in the dialog, so Enter opens the add form instead of
  // forcing a search.
  const auto doAdd = [guard, state, spec, frame] {
    if (!guard || !spec.onAdd) return;
    auto adding = spec.onAdd(guard.data());
    launchIn(guard.data(), std::move(adding), QStringLiteral("workspace list add"),
             [guard, state, frame](bool added) {
               if (added && isShown(guard)) state->loadList(frame.search->edit()->text());
             });
  };
  add->setOnPressed(doAdd);
  // Without this a delay still running at the moment of closing would start a load for a dialog
  // that is finished.
  QObject::connect(dialog, &QDialog::finished, debounce, &QTimer::stop);

  // Puts the spinner and a counter of "0" in place before the dialog appears.
  state->repaint();
  // The first load, after the first frame.
  QTimer::singleShot(0, state, [guard, state] {
    if (guard) state->loadList(state->appliedSearch);
  });
  dialog->setContent(new FormSubmitScope(
      new FormModalTemplate(frame.body, frameOptions(spec.titleKey, 440, 600, 460)), doAdd));
  co_await runModalDialog(dialog);
}

// ----- Members

QCoro::Task<bool> showAddWorkspaceMemberDialog(QWidget* context, WorkspaceMembersCallbacks callbacks,
                                               QList<AclRole> roles) {
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(QStringLiteral("wsAddMemberDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto* state = new SubState(dialog);
  auto* body = new QWidget;
  auto* column = stock_dialogs::_buildColumnLayout(body);
  column->setSpacing(8);
  auto* email = new QLineEdit;
  email->setObjectName(QStringLiteral("wsMemberEmailField"));
  column->addWidget(editableField(email, QStringLiteral("Email"), true));
  column->addWidget(boldLabel(tr_(QStringLiteral("workspace_member_acl"))));
  // No role is ticked at first; the box then reports the complete set on every change.
  auto* rolesBox = new WsRolesSelectorBox(roles, {}, [state](QSet<int> ticked) { state->ticked = ticked; });
  column->addWidget(rolesBox);
  column->addSpacing(12);
  // Assigned before `subButtons` is called in the next step, which takes it over and runs it
  // first.
  state->repaint = [state, rolesBox] { rolesBox->setEnabledAll(!state->saving); };
  column->addWidget(subButtons(state, guard));
  state->save = [guard, state, email, callbacks] {
    const QString address = email->text().trimmed();
    // A refused address is answered with a message only; nothing is set to saving, so the form can
    // be corrected and sent again.
    if (!isAcceptedMemberEmail(address)) {
      AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("invalid_email")));
      return;
    }
    if (state->saving) return;
    // The bits are gathered at the moment of saving, so later ticks cannot change a request
    // already under way.
    const qint64 acl = Acl::fromBits(bitsOf(state->ticked)).toInt64();
    // The lambda below needs this one callback, so it carries a copy of it rather than of the
    // whole set.
    auto onAdd = callbacks.onAdd;
    saveAndClose(
        guard, state, [onAdd, address, acl] { return onAdd(address, acl); }, true,
        QStringLiteral("workspace member add"));
  };
  co_return co_await runSubDialog(dialog, body, state, frameOptions(QStringLiteral("add"), 420, 520, 460));
}

QCoro::Task<bool> showMemberFormDialog(QWidget* context, WorkspaceMember member,
                                       WorkspaceMembersCallbacks callbacks, QList<AclRole> roles) {
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(QStringLiteral("wsMemberFormDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto* state = new SubState(dialog);
  const QList<int> held = Acl::fromInt64(member.acl).bits();
  // The form starts from all bits the member holds, so those not covered by a listed role are kept
  // and sent back on saving.
  state->ticked = QSet<int>(held.begin(), held.end());
  auto* body = new QWidget;
  auto* column = stock_dialogs::_buildColumnLayout(body);
  column->setSpacing(8);
  column->addWidget(readonlyField(QStringLiteral("Email"), member.email, QStringLiteral("wsMemberEmail")));
  // A member without a name gets no empty field for it.
  if (!member.name.isEmpty())
    column->addWidget(
        readonlyField(tr_(QStringLiteral("name")), member.name, QStringLiteral("wsMemberName")));
  column->addWidget(boldLabel(tr_(QStringLiteral("workspace_member_acl"))));
  auto* rolesBox =
      new WsRolesSelectorBox(roles, state->ticked, [state](QSet<int> ticked) { state->ticked = ticked; });
  column->addWidget(rolesBox);
  column->addSpacing(12);
  FormTextActionButton* remove =
      redAction(QStringLiteral("workspace_member_remove"), QStringLiteral("wsMemberRemove"));
  // Removal is blocked together with the roles while a change runs, so the two requests cannot
  // overlap.
  state->repaint = [state, rolesBox, remove] {
    rolesBox->setEnabledAll(!state->saving);
    remove->setEnabled(!state->saving);
  };
  column->addWidget(subButtons(state, guard));
  column->addWidget(remove, 0, Qt::AlignRight);
  const QString userId = member.userId;
  state->save = [guard, state, callbacks, userId] {
    if (state->saving) return;
    // Every ticked bit, also those that no listed role carries.
    const qint64 acl = Acl::fromBits(bitsOf(state->ticked)).toInt64();
    auto onUpdateAcl = callbacks.onUpdateAcl;
    // A true answer closes the form with true, and the member list then loads again.
    saveAndClose(
        guard, state, [onUpdateAcl, userId, acl] { return onUpdateAcl(userId, acl); }, true,
        QStringLiteral("workspace member roles"));
  };
  // The question comes first and `saving` is set only after a yes, so declining leaves the form
  // exactly as it was.
  remove->setOnPressed([guard, state, callbacks, userId] {
    if (state->saving) return;
    auto run = [guard, state, callbacks, userId]() -> QCoro::Task<> {
      auto asking =
          showActionConfirmDialog(guard.data(), tr_(QStringLiteral("workspace_member_remove_confirm")),
                                  tr_(QStringLiteral("workspace_member_remove")));
      const std::optional<bool> confirmed = co_await std::move(asking);
      // A dismissed question gives no value and a declined one gives false; both differ from true
      // and end here. The form itself may also have been closed while the question was open.
      if (confirmed != true || !isShown(guard)) co_return;
      auto onRemove = callbacks.onRemove;
      // With failure reporting off, a callback that fails shows no error from here; the form just
      // becomes usable again.
      saveAndClose(
          guard, state, [onRemove, userId] { return onRemove(userId); }, false,
          QStringLiteral("workspace member removal"));
    };
    launchIn(nullptr, runOwned(run), QStringLiteral("workspace member removal"));
  });
  co_return co_await runSubDialog(dialog, body, state,
                                  frameOptions(QStringLiteral("workspace_member_edit_acl"), 420, 520, 460));
}

// The e-mail is the title and the name moves to the subtitle, where its line is left out if empty.
// The key is the user id, the same field by which the list finds the member again.
TileRow memberTile(const WorkspaceMember& member) {
  QStringList lines;
  if (!member.name.isEmpty()) lines << member.name;
  lines << tr_(QStringLiteral("workspace_member_acl")) + QStringLiteral(": ") + resolveAclLabel(member.acl);
  if (member.joinedAt)
    lines << tr_(QStringLiteral("workspace_member_joined")) + QStringLiteral(": ") +
                 fmtDtFull(*member.joinedAt);
  TileRow row;
  row.key = member.userId;
  row.glyph = kUserGlyph;
  row.iconColor = theme().onBackground;
  row.title = member.email;
  row.titleWeight = QFont::DemiBold;
  row.subtitle = lines.join(u'\n');
  return row;
}

// ----- Invitations

namespace {
// Where an entry of the invitation form says why it was refused: red, under the entry, hidden until
// then.
QLabel* inviteFieldError(const QString& objectName) {
  auto* label = new QLabel;
  label->setObjectName(objectName);
  // Plain text keeps characters such as < in a message from being taken for markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, formDestructiveColor());
  label->setPalette(palette);
  label->hide();
  return label;
}
}  // namespace

QCoro::Task<bool> showCreateInviteDialog(QWidget* context, WorkspaceInvitationsCallbacks callbacks,
                                         QList<AclRole> roles) {
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(QStringLiteral("wsCreateInviteDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto* state = new SubState(dialog);
  auto* body = new QWidget;
  auto* column = stock_dialogs::_buildColumnLayout(body);
  column->setSpacing(8);
  column->addWidget(boldLabel(tr_(QStringLiteral("workspace_member_acl"))));
  QLabel* rolesError = inviteFieldError(QStringLiteral("wsInviteRolesError"));
  auto* rolesBox = new WsRolesSelectorBox(roles, {}, [state, rolesError](QSet<int> ticked) {
    state->ticked = ticked;
    // Ticking a role takes the complaint away at once. Unticking it does not bring it back; that
    // is left to the next save.
    if (!ticked.isEmpty()) rolesError->hide();
  });
  column->addWidget(rolesBox);
  column->addWidget(rolesError);
  auto* maxUses = new QLineEdit;
  maxUses->setObjectName(QStringLiteral("wsInviteMaxUsesField"));
  column->addWidget(editableField(maxUses, tr_(QStringLiteral("workspace_invite_max_uses"))));
  QLabel* maxUsesError = inviteFieldError(QStringLiteral("wsInviteMaxUsesError"));
  column->addWidget(maxUsesError);
  // Taken after the field has been set up, because the error border is appended to this style and
  // removed by restoring it.
  const QString maxUsesStyle = maxUses->styleSheet();
  // Sets the message, its visibility and the red border together, so they cannot disagree; an
  // empty text puts the field back to normal.
  const auto markMaxUses = [maxUses, maxUsesError, maxUsesStyle](const QString& error) {
    maxUsesError->setText(error);
    maxUsesError->setVisible(!error.isEmpty());
    maxUses->setStyleSheet(
        error.isEmpty()
            ? maxUsesStyle
            : maxUsesStyle +
                  QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(formDestructiveColor().name()));
  };
  // `textEdited` reports the user's typing and not changes made by the program, so the mark goes
  // away when the entry is being corrected.
  QObject::connect(maxUses, &QLineEdit::textEdited, maxUsesError, [markMaxUses] { markMaxUses(QString()); });
  column->addWidget(boldLabel(tr_(QStringLiteral("workspace_invite_expires"))));
  auto* expiryRow = new QWidget;
  auto* expiryLayout = new QHBoxLayout(expiryRow);
  expiryLayout->setContentsMargins(0, 0, 0, 0);
  expiryLayout->setSpacing(6);
  auto* expiry = new QLineEdit;
  expiry->setObjectName(QStringLiteral("wsInviteExpiryField"));
  // The field only displays the date. `state->expiry` is the value that gets saved, so both are
  // always changed together.
  expiry->setReadOnly(true);
  expiry->setPlaceholderText(tr_(QStringLiteral("workspace_invite_expiry_hint")));
  expiry->setMinimumHeight(44);
  expiry->setStyleSheet(
      QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 0 12px; }")
          .arg(QColor(theme().onBackground.red(), theme().onBackground.green(), theme().onBackground.blue(),
                      18)
                   .name(QColor::HexArgb)));
  expiryLayout->addWidget(expiry, 1);
  QWidget* clear = iconButton(QStringLiteral("wsInviteExpiryClear"), stroke_glyph::kClose,
                              formDestructiveColor(), tr_(QStringLiteral("cancel")), [state, expiry] {
                                // Value, text and the clear button itself are reset in one go; the
                                // repaint hides the button because no date is left.
                                state->expiry.reset();
                                expiry->clear();
                                state->repaint();
                              });
  expiryLayout->addWidget(clear);
  QWidget* calendar =
      iconButton(QStringLiteral("wsInviteExpiryPick"), stroke_glyph::kCalendar, kBlue,
                 tr_(QStringLiteral("workspace_invite_expires")), [guard, state, expiry] {
                   if (!guard) return;
                   // No invitation is born expired: the first day offered is tomorrow.
                   const QDate today = QDate::currentDate();
                   // Opened on 10 March 2030, the picker starts at 11 March and proposes 9 April,
                   // thirty days ahead, unless a date was chosen before.
                   const QDate first = today.addDays(1);
                   // Ten years, leap days left aside.
                   const QDate last = today.addDays(3650);
                   const QDate initial = state->expiry.value_or(today.addDays(30));
                   // A picker set from outside takes precedence; it receives the same parent and
                   // the same range.
                   auto picking = datePicker() ? datePicker()(guard.data(), initial, first, last)
                                               : showAppDatePicker(guard.data(), initial, first, last);
                   launchIn(guard.data(), std::move(picking), QStringLiteral("invitation expiry"),
                            [guard, state, expiry](std::optional<QDate> day) {
                              // Dismissing the picker keeps the date chosen earlier.
                              if (!day || !isShown(guard)) return;
                              state->expiry = *day;
                              expiry->setText(day->toString(QStringLiteral("dd.MM.yyyy")));
                              state->repaint();
                            });
                 });
  expiryLayout->addWidget(calendar);
  column->addWidget(expiryRow);
  column->addSpacing(12);
  // The clear button is visible only while there is a date, so this has to run after each change
  // of `expiry`.
  state->repaint = [state, rolesBox, clear] {
    rolesBox->setEnabledAll(!state->saving);
    clear->setVisible(state->expiry.has_value());
  };
  column->addWidget(subButtons(state, guard));
  state->save = [guard, state, maxUses, callbacks, markMaxUses, rolesError] {
    if (state->saving) return;
    // An invitation without a role, or with a limit that is no whole number, would be created as
    // something else than what was asked for ("no limit", no rights): each is refused at its entry.
    const QString usesText = maxUses->text().trimmed();
    const std::optional<qint64> limit = parseMaxUses(usesText);
    // The parser gives no value for both an empty and an unreadable entry, and the text tells them
    // apart: "" means no limit, "abc" is refused, "10" becomes 10.
    const bool usesRefused = !usesText.isEmpty() && !limit;
    // Called on every save, so an earlier mark is taken off once the entry is acceptable.
    markMaxUses(usesRefused ? tr_(QStringLiteral("workspace_invite_max_uses_invalid")) : QString());
    const bool rolesRefused = state->ticked.isEmpty();
    rolesError->setText(tr_(QStringLiteral("workspace_invite_roles_required")));
    rolesError->setVisible(rolesRefused);
    // Both entries are checked before leaving, so one press shows every complaint instead of one
    // after another.
    if (usesRefused || rolesRefused) return;
    const qint64 acl = Acl::fromBits(bitsOf(state->ticked)).toInt64();
    // Without a chosen day no expiry is sent; otherwise it is the start of that day.
    const std::optional<QString> expiresAt =
        state->expiry ? std::optional(inviteExpiryText(*state->expiry)) : std::nullopt;
    auto onCreate = callbacks.onCreate;
    saveAndClose(
        guard, state, [onCreate, acl, expiresAt, limit] { return onCreate(acl, expiresAt, limit); }, true,
        QStringLiteral("invitation create"));
  };
  co_return co_await runSubDialog(dialog, body, state, frameOptions(QStringLiteral("add"), 420, 520, 460));
}

// Shows one invitation and can deactivate it. It answers true only after a successful
// deactivation, so closing the card in any other way does not reload the list.
QCoro::Task<bool> showInviteFormDialog(QWidget* context, WorkspaceInvite invite,
                                       WorkspaceInvitationsCallbacks callbacks) {
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(QStringLiteral("wsInviteFormDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  struct FormState : QObject {
    using QObject::QObject;
    // True while a deactivation is under way; the close button and Enter do nothing during that
    // time.
    bool busy = false;
    // Set once and not reset, so a second request to close is ignored.
    bool closing = false;
  };
  auto* state = new FormState(dialog);
  // The one way in which the card's own controls close it. The closing flag is set before
  // `closeWith`, so a call arriving from within the closing returns at once.
  const auto safeClose = [guard, state](bool deactivated) {
    if (state->closing || !isShown(guard)) return;
    // Never closes a dialog opened above the form.
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != guard.data()) return;
    state->closing = true;
    guard->closeWith(deactivated);
  };
  auto* body = new QWidget;
  auto* column = stock_dialogs::_buildColumnLayout(body);
  column->setSpacing(8);
  column->addWidget(boldLabel(tr_(QStringLiteral("workspace_invite_token"))));
  auto* tokenRow = new QWidget;
  auto* tokenLayout = new QHBoxLayout(tokenRow);
  tokenLayout->setContentsMargins(0, 0, 0, 0);
  // Shown as one line as far as a value is shown; the copy takes it whole.
  auto* token = new QLineEdit(shownOneLine(invite.token));
  markShownKind(token, ShownTextKind::value);
  token->setObjectName(QStringLiteral("wsInviteTokenField"));
  token->setReadOnly(true);
  token->setMinimumHeight(40);
  tokenLayout->addWidget(token, 1);
  const QString tokenText = invite.token;
  tokenLayout->addWidget(
      iconButton(QStringLiteral("wsInviteCopy"), kCopyGlyph, kBlue, tr_(QStringLiteral("copy_to_clipboard")),
                 [tokenText] {
                   QGuiApplication::clipboard()->setText(tokenText);
                   AppTooltipNotifier::instance().showResolved(
                       {AppMessageStatus::info, tr_(QStringLiteral("copied")), QStringLiteral("copied")});
                 }));
  column->addWidget(tokenRow);
  column->addWidget(boldLabel(tr_(QStringLiteral("workspace_invite_status"))));
  // Judged once when the card opens; an invitation that expires while it is open keeps the status
  // shown.
  const InviteStatus status = inviteStatus(invite, QDateTime::currentDateTime());
  QLabel* statusPill = badge(tr_(status.key), status.color);
  statusPill->setObjectName(QStringLiteral("wsInviteStatus"));
  column->addWidget(statusPill, 0, Qt::AlignLeft);
  column->addWidget(readonlyField(tr_(QStringLiteral("workspace_member_acl")), resolveAclLabel(invite.acl),
                                  QStringLiteral("wsInviteAcl")));
  column->addWidget(readonlyField(tr_(QStringLiteral("workspace_invite_used_count")),
                                  inviteUses(invite, true), QStringLiteral("wsInviteUses")));
  if (invite.expiresAt)
    column->addWidget(readonlyField(tr_(QStringLiteral("workspace_invite_expires")),
                                    fmtDtFull(*invite.expiresAt), QStringLiteral("wsInviteExpires")));
  if (invite.createdAt)
    column->addWidget(readonlyField(tr_(QStringLiteral("workspace_invite_created_by")),
                                    fmtDtFull(*invite.createdAt), QStringLiteral("wsInviteCreated")));
  column->addSpacing(12);
  FormPrimaryButtonOptions closeOptions;
  closeOptions.width = kButtonWidth;
  // The card changes nothing itself (deactivating asks and acts at once): its button closes it.
  auto* close = new FormPrimaryButton(new QLabel(tr_(QStringLiteral("close"))), closeOptions);
  close->setObjectName(QStringLiteral("wsInviteClose"));
  column->addWidget(close, 0, Qt::AlignHCenter);
  FormTextActionButton* deactivate = nullptr;
  // Goes by the flag alone: an expired or used-up invitation that is still flagged active can be
  // deactivated, one already switched off has no such action.
  if (invite.isActive) {
    deactivate =
        redAction(QStringLiteral("workspace_invite_deactivate"), QStringLiteral("wsInviteDeactivate"));
    column->addWidget(deactivate, 0, Qt::AlignRight);
  }
  const auto repaint = [state, close, deactivate, safeClose] {
    // Busy is expressed by taking the action away, as in the other forms, so a press then has no
    // effect.
    close->setOnPressed(state->busy ? std::function<void()>() : [safeClose] { safeClose(false); });
    if (deactivate) deactivate->setEnabled(!state->busy);
  };
  if (deactivate) {
    const QString inviteId = invite.id;
    deactivate->setOnPressed([guard, state, callbacks, inviteId, repaint, safeClose] {
      if (state->busy) return;
      auto run = [guard, state, callbacks, inviteId, repaint, safeClose]() -> QCoro::Task<> {
        auto asking =
            showActionConfirmDialog(guard.data(), tr_(QStringLiteral("workspace_invite_deactivate_confirm")),
                                    tr_(QStringLiteral("workspace_invite_deactivate")));
        const std::optional<bool> confirmed = co_await std::move(asking);
        // No answer and a refusal both stop here, before anything is marked busy.
        if (confirmed != true || !isShown(guard)) co_return;
        state->busy = true;
        repaint();
        auto onDeactivate = callbacks.onDeactivate;
        // The second argument turns error reporting off; a failed deactivation leaves the card
        // open and usable.
        auto deactivating = answerOf([onDeactivate, inviteId] { return onDeactivate(inviteId); }, false);
        const bool done = co_await std::move(deactivating);
        if (!isShown(guard)) co_return;
        // Reset whatever the answer was, so that the card works again after a refusal.
        state->busy = false;
        repaint();
        if (done) safeClose(true);
      };
      launchIn(nullptr, runOwned(run), QStringLiteral("invitation deactivate"));
    });
  }
  // Gives the close button its action; until this call it has none.
  repaint();
  dialog->setContent(new FormSubmitScope(
      new FormModalTemplate(body, frameOptions(QStringLiteral("workspace_invite_edit_title"), 420, 520, 340)),
      [state, safeClose] {
        // Nothing here can be saved, so Enter closes the card and reports no change.
        if (!state->busy) safeClose(false);
      }));
  const std::any result = co_await runModalDialog(dialog);
  co_return resultTrue(result);
}

TileRow inviteTile(const WorkspaceInvite& invite) {
  // A token of 32 characters is shown as its first 20 and an ellipsis, one of exactly 20 is shown
  // whole. The row is identified by the invitation's id, so shortening the title has no effect on
  // clicks.
  const QString shownToken = invite.token.size() > kTokenTileLength
                                 ? invite.token.left(kTokenTileLength) + QStringLiteral("…")
                                 : invite.token;
  QStringList lines;
  lines << tr_(QStringLiteral("workspace_member_acl")) + QStringLiteral(": ") + resolveAclLabel(invite.acl);
  lines << tr_(QStringLiteral("workspace_invite_used_count")) + QStringLiteral(": ") +
               inviteUses(invite, false);
  if (invite.expiresAt)
    lines << tr_(QStringLiteral("workspace_invite_expires")) + QStringLiteral(": ") +
                 fmtDtFull(*invite.expiresAt);
  // An invitation that has used up its uses or expired cannot be redeemed, whatever its flag says: it
  // reads as inactive. Every inactive one says why, as its card does (deactivated, expired, used up).
  const InviteStatus status = inviteStatus(invite, QDateTime::currentDateTime());
  // Compares with the translation key returned by `inviteStatus`; if that key is renamed there, it
  // must be changed here too, or every invitation would read as inactive.
  const bool active = status.key == QStringLiteral("workspace_invite_status_active");
  QString activeText = active ? QStringLiteral("✓") : QStringLiteral("✗");
  // The reason follows the cross in brackets, so an expired invitation and a deactivated one can
  // be told apart in the list.
  if (!active) activeText += QStringLiteral(" (") + tr_(status.key) + u')';
  lines << tr_(QStringLiteral("workspace_invite_is_active")) + QStringLiteral(": ") + activeText;
  TileRow row;
  row.key = invite.id;
  row.glyph = kInviteGlyph;
  row.iconColor = active ? kBlue : kGrey;
  row.title = shownToken;
  row.titleWeight = QFont::DemiBold;
  row.subtitle = lines.join(u'\n');
  return row;
}

}  // namespace

QCoro::Task<> showWorkspaceMembersDialog(QWidget* context, WorkspaceMembersCallbacks callbacks,
                                         QList<AclRole> roles) {
  RemoteListSpec<WorkspaceMember> spec;
  spec.dialogName = QStringLiteral("wsMembersDialog");
  spec.titleKey = QStringLiteral("workspace_members_btn");
  // The service does the searching; the list itself does not filter what it receives.
  spec.onFetch = callbacks.onFetch;
  spec.tile = memberTile;
  // The same field that `memberTile` puts into its row, which is how a click leads back to the
  // member.
  spec.key = [](const WorkspaceMember& member) { return member.userId; };
  // Callbacks and roles are captured by value, as the add form can be opened at any time while the
  // list is shown.
  spec.onAdd = [callbacks, roles](QWidget* parent) {
    return showAddWorkspaceMemberDialog(parent, callbacks, roles);
  };
  spec.onOpen = [callbacks, roles](QWidget* parent, WorkspaceMember member) {
    return showMemberFormDialog(parent, member, callbacks, roles);
  };
  co_await runRemoteListDialog(context, spec);
}

QCoro::Task<> showWorkspaceInvitationsDialog(QWidget* context, WorkspaceInvitationsCallbacks callbacks,
                                             QList<AclRole> roles) {
  RemoteListSpec<WorkspaceInvite> spec;
  spec.dialogName = QStringLiteral("wsInvitationsDialog");
  spec.titleKey = QStringLiteral("workspace_invitations_btn");
  spec.onFetch = callbacks.onFetch;
  spec.tile = inviteTile;
  // Matches the key set by `inviteTile`; the token would not do, because the tile may show it
  // shortened.
  spec.key = [](const WorkspaceInvite& invite) { return invite.id; };
  spec.onAdd = [callbacks, roles](QWidget* parent) {
    return showCreateInviteDialog(parent, callbacks, roles);
  };
  // The card gets no roles, because the permissions of an existing invitation are displayed there
  // and not edited.
  spec.onOpen = [callbacks](QWidget* parent, WorkspaceInvite invite) {
    return showInviteFormDialog(parent, invite, callbacks);
  };
  co_await runRemoteListDialog(context, spec);
}
