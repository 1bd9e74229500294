#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "domain/entities/broadcast.h"

class AppModalDialog;
class BroadcastLabeledCheckbox;
class BusySpinner;
class Debounce;
class MyText;
class PickerSearchField;
class QLabel;
class QListView;
class QStackedWidget;
class BroadcastUserPickModel;

// Loads one page (from 1) of at most `limit` users, searched when `search` is given.
using BroadcastUserPageLoader = std::function<QCoro::Task<BroadcastUserPickerPage>(
    qint64 page, qint64 limit, std::optional<QString> search)>;

// Opens the user picker: an administrator searches users (one page of at most 50 for the current search,
// 320 ms after the last keystroke) and ticks some. Completes with the ticked users in the order they were
// ticked (the starting selection first), or nothing when cancelled or dismissed. Without a page loader it
// lists the service's user accounts, blocked ones left out. With `allSelectedMeansAll`, a confirmation
// that ticked everybody answers with an empty list, meaning all users.
QCoro::Task<std::optional<QList<BroadcastPickedUser>>> showBroadcastUserPickerDialog(
    QWidget* parent, QList<BroadcastPickedUser> picked, bool allSelectedMeansAll = false,
    BroadcastUserPageLoader loadPage = {});

// The picker's content and state.
class BroadcastUserPickerDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLimit = 50;
  static constexpr int kDebounceMs = 320;

  BroadcastUserPickerDialog(AppModalDialog* dialog, const QList<BroadcastPickedUser>& picked,
                            bool allSelectedMeansAll, BroadcastUserPageLoader loadPage,
                            QWidget* parent = nullptr);
  ~BroadcastUserPickerDialog() override;

  // The ticked users in insertion order.
  QList<BroadcastPickedUser> picked() const;
  bool isPicked(const QString& id) const;
  const QList<BroadcastPickedUser>& visibleUsers() const { return _visible; }
  qint64 total() const { return _total; }
  qint64 totalPages() const { return _totalPages; }
  bool isLoading() const { return _running > 0; }

  void toggle(const BroadcastPickedUser& user, bool ticked);
  void toggleAllVisible();
  bool allVisibleSelected() const;
  bool pickedEveryone() const;
  void confirm();

  PickerSearchField* searchField() const { return _search; }
  BroadcastLabeledCheckbox* tickAll() const { return _tickAll; }
  QListView* list() const { return _list; }
  QString emptyText() const;
  QString selectedText() const;

 private:
  void load();
  QCoro::Task<> loadTask(int generation, std::optional<QString> query);
  void onSearch();
  void clearSearch();
  void repaint();

  QPointer<AppModalDialog> _dialog;
  bool _allSelectedMeansAll;
  BroadcastUserPageLoader _loadPage;
  QList<BroadcastPickedUser> _pickedOrder;
  QList<BroadcastPickedUser> _visible;
  qint64 _total = 0;
  qint64 _totalPages = 1;
  int _running = 0;
  int _generation = 0;  // of the newest load; older answers are dropped
  bool _closing = false;
  std::unique_ptr<Debounce> _debounce;

  PickerSearchField* _search = nullptr;
  BroadcastLabeledCheckbox* _tickAll = nullptr;
  QLabel* _selected = nullptr;
  QStackedWidget* _area = nullptr;
  QWidget* _spinnerPage = nullptr;
  QLabel* _empty = nullptr;
  QListView* _list = nullptr;
  BroadcastUserPickModel* _model = nullptr;
};

// Asks whose inbox copies to purge: the user picker over the service's users, nothing picked at first.
// Closed: nothing, silently. Confirmed without a user: shows "admin_broadcast_users_required" and gives
// nothing. Otherwise the picked users' ids in the picker's order.
QCoro::Task<std::optional<QStringList>> pickInboxPurgeUserIds(QWidget* parent);
// The same over the recipients of one broadcast.
QCoro::Task<std::optional<QStringList>> pickBroadcastPurgeUserIds(QWidget* parent, QString broadcastId);
