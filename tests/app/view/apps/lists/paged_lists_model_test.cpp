// The paged lists against the fake service under a seeded random run: scrolls, reloads, searches,
// deletes, adds and edits, with the list's page answers held back and released in random order. After
// every step the rows shown must be the service's rows in order, each once; whenever the answers have
// all come back the grid must show exactly what the list loaded, with the counter over the service's
// total; and at the end, after a reload, paging must reach the last row.
//
// The number of steps per family comes from ZENMOR_MODEL_STEPS (a few hundred by default, so that
// the run stays short under the sanitizers), the seed from ZENMOR_MODEL_SEED (a fresh one otherwise);
// a failure names the seed that replays it. Families whose model holds either way have their answers
// made when asked for odd seeds and when released for even ones.

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "api/pb/issues.pb.h"
#include "api/pb/notifications.pb.h"
#include "controller/apps/admin/admin_inbox_list_controller.h"
#include "controller/apps/admin/broadcast_list_controller.h"
#include "controller/apps/admin/broadcast_template_list_controller.h"
#include "controller/apps/admin/org_list_controller.h"
#include "controller/apps/support/issue_list_controller.h"
#include "controller/apps/support/notifications_list_controller.h"
#include "controller/apps/workspace/workspace_list_controller.h"
#include "controller/apps/workspace/ws_journal_list_controller.h"
#include "controller/apps/workspace/ws_members_controller.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_notifications.h"
#include "fake_backend/fake_workspaces.h"
#include "fake_backend/fake_ws_stocks.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/widgets/inbox/broadcast_templates_table_box.h"
#include "helpers/widgets/inbox/broadcasts_table_box.h"
#include "helpers/widgets/issues/issues_table_box.h"
#include "helpers/widgets/table/generic_table.h"
#include "helpers/widgets/workspaces/workspaces_table_box.h"
#include "helpers/widgets/workspaces/ws_members_table_box.h"
#include "support/catalogue_table_test.h"
#include "view/apps/admin/admin_inbox_table_box.h"
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/support/notifications_table_box.h"
#include "view/apps/workspace/ws_journal_table_box.h"

namespace {

using namespace std::chrono_literals;
using test::runTask;

int modelSteps() {
  const QByteArray text = qgetenv("ZENMOR_MODEL_STEPS");
  bool ok = false;
  const int steps = text.toInt(&ok);
  return ok && steps > 0 ? steps : 300;
}

unsigned modelSeed() {
  const QByteArray text = qgetenv("ZENMOR_MODEL_SEED");
  bool ok = false;
  const uint seed = text.toUInt(&ok);
  return ok ? seed : std::random_device{}();
}

// The table of a list as the run reads it: the grid-fed box of the catalogue family, or a table whose
// caller feeds it the rows it holds, with the counter beside its search field.
struct ListView {
  QWidget* widget = nullptr;
  GenericTable* table = nullptr;
  std::function<QString()> counterText;
};

// One family of list controllers as the run drives it: the service side it mirrors, the controller's
// operations and what the controller holds.
class ListFamily {
 public:
  virtual ~ListFamily() = default;
  // The listing whose answers are held back, and whether an answer holds the rows as they were when it
  // was asked for (and so stale ones when the service changed meanwhile) or as they are when it comes.
  virtual std::string listPath() const = 0;
  virtual test::FakeBackend::GateAnswers gateAnswers() const {
    return test::FakeBackend::GateAnswers::whenReleased;
  }
  // Whether the model holds for answers made either way: the run then takes the other way for even
  // seeds.
  virtual bool answersEitherWay() const { return false; }
  // The grid-fed box of the list, or, for a list whose caller feeds the table, its view.
  virtual PagedTableBox* makeBox() { return nullptr; }
  virtual ListView makeView() {
    PagedTableBox* box = makeBox();
    return {box, box->table(), [box] { return box->counterText(); }};
  }
  // The service's rows, in its order: all of them, and those the current search finds.
  virtual QStringList serviceKeys() const = 0;
  virtual QStringList serviceKeysFound() const = 0;
  // The controller's loaded rows (the grid's source) and whether a reload of it runs.
  virtual QStringList loadedKeys() const = 0;
  virtual bool isReloading() const = 0;
  virtual void reload() = 0;
  // The search as the box applies it once the typing has settled.
  virtual void search(std::mt19937& random) = 0;
  virtual void add(std::mt19937& random) = 0;
  virtual void remove(std::mt19937& random) = 0;
  virtual void edit(std::mt19937& random) = 0;
  // Rows edited in place since the last load: they stay shown even when the search no longer finds
  // them.
  virtual QSet<QString> editedSinceLoad() const = 0;
  // Rows gone from the service whose list learns of it only by loading again: they may stay shown
  // while a load is on its way, never once every answer is back.
  virtual QSet<QString> removedKeys() const { return {}; }
  // The total the counter shows: the rows the service finds (a list that searches on its own side
  // shows every row the service holds).
  virtual qsizetype counterTotal() const { return serviceKeysFound().size(); }
  // Rows came, or changed whether the search finds them, on the service from elsewhere since the list
  // last started loading: until a page brings the new count the counter's total is that of the list's
  // last answer.
  virtual bool totalMayLag() const { return false; }
  // Whether the rows shown must be the first ones the search finds, without a gap, once every answer is
  // back: so for a list whose every change since its last load was followed by a load of its first
  // page (rows changed elsewhere shift the service's later pages under a list that does not reload).
  virtual bool pagesRunOn() const { return false; }

  // Whether an answer of the list is on its way (set by the run): an answer made when it was asked
  // carries the service's total of that moment, so a change made meanwhile reaches the counter only
  // with a page asked after it.
  std::function<bool()> pageOnItsWay = [] { return false; };
};

std::string innOf(int n) {
  return "770" + std::to_string(1000000 + n);
}
zenmor::Org orgOf(const std::string& inn, const std::string& shortName) {
  zenmor::Org org;
  org.set_inn(inn);
  org.set_ogrn("1" + inn + "00");
  org.set_short_name(shortName);
  org.set_full_name("ООО " + shortName);
  return org;
}

template <typename T>
const T& pick(const QList<T>& list, std::mt19937& random) {
  return list.at(qsizetype(std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random)));
}

// An action of a list started as a button starts it, its outcome left to the list.
QCoro::Task<> whatever(QCoro::Task<bool> task) {
  co_await std::move(task);
}

// ----- The catalogue family: the organisation registry.

class OrgFamily : public ListFamily {
 public:
  explicit OrgFamily(test::FakeBackend& backend) : _registry(backend.state().area<test::FakeOrgs>()) {
    for (int i = 0; i < 57; ++i) seed();
    _controller = new OrgListController();
  }
  ~OrgFamily() override { delete _controller.data(); }

  std::string listPath() const override { return "/zenmor.OrgsService/List"; }
  test::FakeBackend::GateAnswers gateAnswers() const override {
    return test::FakeBackend::GateAnswers::whenAsked;
  }
  bool answersEitherWay() const override { return true; }
  PagedTableBox* makeBox() override {
    auto* box = new AdminOrgsTableBox(_controller, {});
    _controller->subscribe(box, _controller->updateIds().table, [box] { box->rebuild(); });
    return box;
  }
  QStringList serviceKeys() const override {
    QStringList keys;
    for (const Row& row : _rows) keys.append(row.inn);
    return keys;
  }
  QStringList serviceKeysFound() const override {
    QStringList keys;
    for (const Row& row : _rows)
      if (_search.isEmpty() || row.inn.contains(_search, Qt::CaseInsensitive) ||
          row.name.contains(_search, Qt::CaseInsensitive) ||
          row.fullName.contains(_search, Qt::CaseInsensitive))
        keys.append(row.inn);
    return keys;
  }
  QStringList loadedKeys() const override {
    QStringList keys;
    for (const Org& org : _controller->loadedItems()) keys.append(org.inn);
    return keys;
  }
  bool isReloading() const override { return _controller->isLoading; }
  void reload() override {
    _editedSinceLoad.clear();
    _totalStale = false;
    _controller->launch(_controller->loadOrgs());
  }
  void search(std::mt19937& random) override {
    static const QStringList texts = {QString(),
                                      QString(),
                                      QStringLiteral("1"),
                                      QStringLiteral("2"),
                                      QStringLiteral("Орг 3"),
                                      QStringLiteral("77010000")};
    _search = pick(texts, random);
    _editedSinceLoad.clear();
    _totalStale = false;
    _controller->resetSearchState(_search);
  }
  void add(std::mt19937&) override {
    const int n = _next++;
    const std::string inn = innOf(n);
    const std::string name = "Орг " + std::to_string(n);
    _registry.seedOutside(orgOf(inn, name));
    Org org;
    org.inn = QString::fromStdString(inn);
    if (runTask(_controller->createOrg(org)))
      _rows.append({org.inn, QString::fromStdString(name), QString::fromStdString("ООО " + name)});
  }
  void remove(std::mt19937& random) override {
    const QList<Org> loaded = _controller->loadedItems();
    if (loaded.isEmpty()) return;
    const Org org = pick(loaded, random);
    if (_controller->isBusy(org.inn)) return;
    const bool asked = pageOnItsWay();
    if (runTask(_controller->deleteOrg(org))) {
      _rows.removeIf([&](const Row& row) { return row.inn == org.inn; });
      _totalStale = _totalStale || asked;
    }
  }
  void edit(std::mt19937& random) override {
    const QList<Org> loaded = _controller->loadedItems();
    if (loaded.isEmpty()) return;
    Org org = pick(loaded, random);
    if (_controller->isBusy(org.inn)) return;
    org.fullName = QStringLiteral("ООО Правка %1").arg(_next++);
    const bool asked = pageOnItsWay();
    const bool foundBefore = serviceKeysFound().contains(org.inn);
    if (runTask(_controller->updateOrg(org))) {
      _editedSinceLoad.insert(org.inn);
      for (Row& row : _rows)
        if (row.inn == org.inn) row.fullName = org.fullName;
      // The list keeps an edited row without loading again, and with it the total of its last answer.
      if (serviceKeysFound().contains(org.inn) != foundBefore) _totalStale = true;
      _totalStale = _totalStale || asked;
    }
  }

  QSet<QString> editedSinceLoad() const override { return _editedSinceLoad; }
  // An edit that changed whether the search finds the row, or a delete or an edit while a page was
  // asked for (that page's total may be the one from before): the list keeps its total until it loads
  // again.
  bool totalMayLag() const override { return _totalStale; }
  QPointer<OrgListController> controller() const { return _controller; }

 private:
  struct Row {
    QString inn;
    QString name;
    QString fullName;
  };
  void seed() {
    const int n = _next++;
    const std::string name = "Орг " + std::to_string(n);
    _registry.seedOrg(orgOf(innOf(n), name));
    _rows.append({QString::fromStdString(innOf(n)), QString::fromStdString(name),
                  QString::fromStdString("ООО " + name)});
  }

  test::FakeOrgs& _registry;
  QPointer<OrgListController> _controller;
  QList<Row> _rows;
  QString _search;
  QSet<QString> _editedSinceLoad;
  bool _totalStale = false;
  int _next = 0;
};

// ----- The workspaces family: the user's own workspaces, ordered by name.

class WorkspaceFamily : public ListFamily {
 public:
  WorkspaceFamily(test::FakeBackend& backend, std::string userId)
      : _backend(backend), _userId(std::move(userId)) {
    for (int i = 0; i < 47; ++i) create(i * 2);
    _controller = new WorkspaceListController(false);
    _controller->onInit();
  }
  ~WorkspaceFamily() override { delete _controller.data(); }

  bool ready() const { return !_controller->currentUserId().isEmpty(); }
  std::string listPath() const override { return "/zenmor.WorkspaceService/ListPaginated"; }
  test::FakeBackend::GateAnswers gateAnswers() const override {
    return test::FakeBackend::GateAnswers::whenAsked;
  }
  bool answersEitherWay() const override { return true; }
  PagedTableBox* makeBox() override {
    auto* box = new WorkspacesTableBox(_controller, WorkspaceTableMode::user, {});
    _controller->subscribe(box, WorkspaceListController::tableUpdateId, [box] { box->rebuild(); });
    return box;
  }
  QStringList serviceKeys() const override { return keysOf(false); }
  QStringList serviceKeysFound() const override { return keysOf(true); }
  QStringList loadedKeys() const override {
    QStringList keys;
    for (const WorkspaceDetail& row : _controller->visibleWorkspaces()) keys.append(row.workspace.id);
    return keys;
  }
  bool isReloading() const override { return _controller->isLoading(); }
  void reload() override {
    _editedSinceLoad.clear();
    _totalStale = false;
    _controller->launch(_controller->loadWorkspaces());
  }
  void search(std::mt19937& random) override {
    static const QStringList texts = {QString(), QString(), QStringLiteral("ws 01"), QStringLiteral("d02"),
                                      QStringLiteral("1")};
    _search = pick(texts, random);
    _editedSinceLoad.clear();
    _totalStale = false;
    _controller->resetSearchState(_search);
  }
  // Workspaces appear between the others (the list is ordered by name): the pages after move on.
  void add(std::mt19937& random) override {
    const int n = std::uniform_int_distribution<int>(0, 99)(random) | 1;
    const QString name = QStringLiteral("ws %1 %2").arg(n, 3, 10, QLatin1Char('0')).arg(_next);
    const QString description = QStringLiteral("d%1").arg(_next++);
    if (!runTask(_controller->createWorkspace(name, description))) return;
    _backend.state().locked([&](test::FakeModel& model) {
      for (const auto& [id, workspace] : model.workspaces)
        if (workspace.name == name.toStdString())
          _rows.append({QString::fromStdString(id), name, description});
    });
  }
  void remove(std::mt19937& random) override {
    const QList<WorkspaceDetail> loaded = _controller->visibleWorkspaces();
    if (loaded.isEmpty()) return;
    const Workspace workspace = pick(loaded, random).workspace;
    const bool asked = pageOnItsWay();
    if (runTask(_controller->hardDeleteWorkspace(workspace))) {
      _rows.removeIf([&](const Row& row) { return row.id == workspace.id; });
      _totalStale = _totalStale || asked;
    }
  }
  void edit(std::mt19937& random) override {
    const QList<WorkspaceDetail> loaded = _controller->visibleWorkspaces();
    if (loaded.isEmpty()) return;
    const Workspace workspace = pick(loaded, random).workspace;
    const QString description = QStringLiteral("d%1").arg(_next++);
    const bool asked = pageOnItsWay();
    const bool foundBefore = serviceKeysFound().contains(workspace.id);
    if (runTask(_controller->editWorkspace(workspace, workspace.name, description))) {
      _editedSinceLoad.insert(workspace.id);
      for (Row& row : _rows)
        if (row.id == workspace.id) row.description = description;
      if (serviceKeysFound().contains(workspace.id) != foundBefore) _totalStale = true;
      _totalStale = _totalStale || asked;
    }
  }
  QSet<QString> editedSinceLoad() const override { return _editedSinceLoad; }
  // As for the catalogue: the list keeps its total over an edit, and a page asked before a change
  // carries the total from before it.
  bool totalMayLag() const override { return _totalStale; }

 private:
  struct Row {
    QString id;
    QString name;
    QString description;
  };
  // A workspace stored on the service directly, as another session would create it.
  void create(int n) {
    const QString name = QStringLiteral("ws %1 %2").arg(n, 3, 10, QLatin1Char('0')).arg(_next);
    const QString description = QStringLiteral("d%1").arg(_next++);
    const std::string id = _backend.state().addWorkspace(
        {.name = name.toStdString(), .memberIds = {_userId}, .description = description.toStdString()});
    _rows.append({QString::fromStdString(id), name, description});
  }
  QStringList keysOf(bool found) const {
    QList<Row> rows = _rows;
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      const QByteArray an = a.name.toUtf8(), bn = b.name.toUtf8();
      return an != bn ? an < bn : a.id.toUtf8() < b.id.toUtf8();
    });
    QStringList keys;
    for (const Row& row : rows)
      if (!found || _search.isEmpty() || row.name.contains(_search, Qt::CaseInsensitive) ||
          row.description.contains(_search, Qt::CaseInsensitive))
        keys.append(row.id);
    return keys;
  }

  test::FakeBackend& _backend;
  std::string _userId;
  QPointer<WorkspaceListController> _controller;
  QList<Row> _rows;
  QString _search;
  QSet<QString> _editedSinceLoad;
  bool _totalStale = false;
  int _next = 0;
};

// ----- The journal family: the stock movements of the connected workspace, newest first. Entries
// recorded elsewhere (other sessions, several at once as an upload does) move the pages on; a storno
// records its reversing entry first and cancels the original; both a storno and a delete make the
// table start again from the first page.

class JournalFamily : public ListFamily {
 public:
  JournalFamily(test::FakeBackend& backend, std::string workspaceId, std::string userId)
      : _backend(backend),
        _stocks(backend.state().area<test::FakeWsStocks>()),
        _workspaceId(std::move(workspaceId)),
        _userId(std::move(userId)) {
    _stockId = _stocks.seedStock(_workspaceId, "1", "Главный склад");
    for (int i = 0; i < 12; ++i)
      _stocks.seedProduct(_workspaceId, "p" + std::to_string(i), "Болт " + std::to_string(i));
    for (int i = 0; i < 47; ++i) record();
    _controller = new WsJournalListController();
  }
  ~JournalFamily() override { delete _controller.data(); }

  std::string listPath() const override { return "/zenmor.WsStocksService/ListJournalFull"; }
  test::FakeBackend::GateAnswers gateAnswers() const override {
    return test::FakeBackend::GateAnswers::whenAsked;
  }
  bool answersEitherWay() const override { return true; }
  PagedTableBox* makeBox() override {
    auto* box = new WsJournalTableBox(_controller, {});
    _controller->subscribe(box, WsJournalListController::tableId, [box] { box->rebuild(); });
    return box;
  }
  QStringList serviceKeys() const override { return keysOf(false); }
  QStringList serviceKeysFound() const override { return keysOf(true); }
  QStringList loadedKeys() const override {
    QStringList keys;
    for (const StockJournalFull& entry : _controller->entries()) keys.append(entry.id);
    return keys;
  }
  bool isReloading() const override { return _controller->isLoading(); }
  void reload() override {
    _added = false;
    _controller->launch(_controller->loadEntries());
  }
  void search(std::mt19937& random) override {
    static const QStringList texts = {QString(),
                                      QString(),
                                      QStringLiteral("Болт 1"),
                                      QStringLiteral("партия 2"),
                                      QStringLiteral("сторно"),
                                      QStringLiteral("3")};
    _search = pick(texts, random);
    _added = false;
    _controller->resetSearchState(_search);
  }
  // Entries recorded by another session, one or a whole upload at once.
  void add(std::mt19937& random) override {
    const int count =
        std::bernoulli_distribution(0.2)(random) ? std::uniform_int_distribution<int>(15, 30)(random) : 1;
    for (int i = 0; i < count; ++i) record();
    _added = true;
  }
  void remove(std::mt19937& random) override {
    const QList<StockJournalFull> loaded = _controller->entries();
    if (loaded.isEmpty()) return;
    const QString id = pick(loaded, random).id;
    if (_controller->isEntryBusy(id)) return;
    if (runTask(_controller->deleteEntry(id))) {
      _removed.insert(id);
      _added = false;
    }
  }
  // A storno of an entry that may still be cancelled.
  void edit(std::mt19937& random) override {
    QList<StockJournalFull> open;
    for (const StockJournalFull& entry : _controller->entries())
      if (!entry.isCancelled && entry.stornoId.value_or(QString()).isEmpty()) open.append(entry);
    if (open.isEmpty()) return;
    const QString id = pick(open, random).id;
    if (_controller->isEntryBusy(id)) return;
    const QString note = QStringLiteral("сторно %1").arg(_next++);
    if (runTask(_controller->stornoEntry(id, std::nullopt, note))) _added = false;
  }
  QSet<QString> editedSinceLoad() const override { return {}; }
  QSet<QString> removedKeys() const override { return _removed; }
  bool totalMayLag() const override { return _added; }

 private:
  void record() {
    const int n = _next++;
    _stocks.seedJournalEntry(_workspaceId, {.productId = "p" + std::to_string(n % 12),
                                            .quantity = std::to_string(n % 7 + 1),
                                            .stockDtId = _stockId,
                                            .userId = _userId,
                                            .note = "партия " + std::to_string(n)});
  }
  // The service's journal as it lists it: newest first, the search in the product's name or the note.
  QStringList keysOf(bool found) const {
    const std::string search = _search.toStdString();
    return _backend.state().locked([&](test::FakeModel&) {
      QStringList keys;
      const test::FakeWsStocks::Store* store = _stocks.storeOf(_workspaceId);
      if (!store) return keys;
      for (auto it = store->journal.rbegin(); it != store->journal.rend(); ++it) {
        if (found && !search.empty()) {
          const auto name = store->productNames.find(it->productId);
          const bool inName =
              name != store->productNames.end() && name->second.find(search) != std::string::npos;
          if (!inName && it->note.find(search) == std::string::npos) continue;
        }
        keys.append(QString::fromStdString(it->id));
      }
      return keys;
    });
  }

  test::FakeBackend& _backend;
  test::FakeWsStocks& _stocks;
  std::string _workspaceId;
  std::string _userId;
  std::string _stockId;
  QPointer<WsJournalListController> _controller;
  QString _search;
  QSet<QString> _removed;
  bool _added = false;
  int _next = 0;
};

// ----- The members family: the members of the connected workspace in the order they joined. The list
// changes nothing on the service: members join, leave and rename themselves elsewhere, and the user
// presses refresh to see a leave.

class MemberFamily : public ListFamily {
 public:
  MemberFamily(test::FakeBackend& backend, std::string workspaceId, std::string userId)
      : _backend(backend), _workspaceId(std::move(workspaceId)) {
    _rows.append({QString::fromStdString(userId), QStringLiteral("anna@example.ru"), QString()});
    for (int i = 0; i < 46; ++i) join();
    _controller = new WsMembersController();
  }
  ~MemberFamily() override { delete _controller.data(); }

  std::string listPath() const override { return "/zenmor.WorkspaceService/ListMembers"; }
  test::FakeBackend::GateAnswers gateAnswers() const override {
    return test::FakeBackend::GateAnswers::whenAsked;
  }
  bool answersEitherWay() const override { return true; }
  PagedTableBox* makeBox() override {
    auto* box = new WsMembersTableBox(_controller);
    _controller->subscribe(box, WsMembersController::tableId, [box] { box->rebuild(); });
    return box;
  }
  QStringList serviceKeys() const override { return keysOf(false); }
  QStringList serviceKeysFound() const override { return keysOf(true); }
  QStringList loadedKeys() const override {
    QStringList keys;
    for (const WorkspaceMember& member : _controller->visibleMembers()) keys.append(member.userId);
    return keys;
  }
  bool isReloading() const override { return false; }
  void reload() override {
    _editedSinceLoad.clear();
    _changedElsewhere = false;
    _controller->launch(_controller->refreshOnlineStatus());
  }
  void search(std::mt19937& random) override {
    static const QStringList texts = {QString(), QString(), QStringLiteral("member 1"), QStringLiteral("M2"),
                                      QStringLiteral("renamed")};
    _search = pick(texts, random);
    _editedSinceLoad.clear();
    _changedElsewhere = false;
    _controller->resetSearchState(_search);
  }
  void add(std::mt19937&) override {
    join();
    _changedElsewhere = true;
  }
  // A member leaves the workspace; the user refreshes the list.
  void remove(std::mt19937& random) override {
    QList<Row> others;
    for (const Row& row : _rows)
      if (!row.name.isEmpty()) others.append(row);
    if (others.isEmpty()) return;
    const QString id = pick(others, random).id;
    _backend.state().locked([&](test::FakeModel& model) {
      auto& ids = model.workspaces.at(_workspaceId).memberIds;
      ids.erase(std::remove(ids.begin(), ids.end(), id.toStdString()), ids.end());
    });
    _rows.removeIf([&](const Row& row) { return row.id == id; });
    _removed.insert(id);
    reload();
  }
  // A member renames themself.
  void edit(std::mt19937& random) override {
    QList<Row> others;
    for (const Row& row : _rows)
      if (!row.name.isEmpty()) others.append(row);
    if (others.isEmpty()) return;
    const QString id = pick(others, random).id;
    const QString name = QStringLiteral("Renamed %1").arg(_next++);
    _backend.state().locked(
        [&](test::FakeModel& model) { model.accounts.at(id.toStdString()).name = name.toStdString(); });
    for (Row& row : _rows)
      if (row.id == id) row.name = name;
    _editedSinceLoad.insert(id);
    _changedElsewhere = true;
  }
  QSet<QString> editedSinceLoad() const override { return _editedSinceLoad; }
  QSet<QString> removedKeys() const override { return _removed; }
  bool totalMayLag() const override { return _changedElsewhere; }

 private:
  struct Row {
    QString id;
    QString email;
    QString name;
  };
  void join() {
    const int n = _next++;
    const QString email = QStringLiteral("m%1@example.ru").arg(n, 2, 10, QLatin1Char('0'));
    const QString name = QStringLiteral("Member %1").arg(n, 2, 10, QLatin1Char('0'));
    const std::string id = _backend.state().addAccount(
        {.email = email.toStdString(), .password = "secret-pass", .name = name.toStdString()});
    _backend.state().locked(
        [&](test::FakeModel& model) { model.workspaces.at(_workspaceId).memberIds.push_back(id); });
    _rows.append({QString::fromStdString(id), email, name});
  }
  // The service's members in the order they joined, the search in the e-mail or the name.
  QStringList keysOf(bool found) const {
    QStringList keys;
    for (const Row& row : _rows)
      if (!found || _search.isEmpty() || row.email.contains(_search, Qt::CaseInsensitive) ||
          row.name.contains(_search, Qt::CaseInsensitive))
        keys.append(row.id);
    return keys;
  }

  test::FakeBackend& _backend;
  std::string _workspaceId;
  QPointer<WsMembersController> _controller;
  QList<Row> _rows;
  QString _search;
  QSet<QString> _editedSinceLoad;
  QSet<QString> _removed;
  bool _changedElsewhere = false;
  int _next = 0;
};

// ----- The support issues: the administrators' list of every issue, newest first, shown when their
// status is among the chosen ones and the search finds them (both applied here, a single status asked of
// the service). Issues come and change status elsewhere; the list resolves and deletes its selection,
// and after each loads its first page again on its own.

class IssueFamily : public ListFamily {
 public:
  IssueFamily(test::FakeBackend& backend, std::string userId)
      : _issues(backend.state().area<test::FakeIssues>()), _userId(std::move(userId)) {
    IssuesListSync::instance().resetForTesting();
    NotificationsInboxService::instance().resetForTesting();
    // The bulk delete is root's.
    _rootId =
        backend.state().addAccount({.email = "olga@example.ru", .password = "secret-pass", .acl = 2 | 8});
    runTask(AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("olga@example.ru")},
                                               {QStringLiteral("password"), QStringLiteral("secret-pass")}}));
    runTask(LocalStorage::setListFilterSet(QStringLiteral("issues_admin_statuses"),
                                           {QStringLiteral("open"), QStringLiteral("in_progress")}));
    for (int i = 0; i < 57; ++i) open(kStatuses[i % 5]);
    _controller = new IssueListController(true);
  }
  ~IssueFamily() override {
    delete _controller.data();
    IssuesListSync::instance().resetForTesting();
  }

  std::string listPath() const override { return "/zenmor.IssuesService/ListIssues"; }
  test::FakeBackend::GateAnswers gateAnswers() const override {
    return test::FakeBackend::GateAnswers::whenAsked;
  }
  PagedTableBox* makeBox() override {
    auto* box = new IssuesTableBox(_controller, {});
    _controller->subscribe(box, IssueListController::tableId, [box] { box->rebuild(); });
    _controller->onInit();
    return box;
  }
  QStringList serviceKeys() const override { return keysOf(false); }
  QStringList serviceKeysFound() const override { return keysOf(true); }
  QStringList loadedKeys() const override {
    QStringList keys;
    for (const UserIssue& issue : _controller->filteredItems()) keys.append(issue.id);
    return keys;
  }
  bool isReloading() const override { return !_controller->isIdle() || _controller->reloadInFlight; }
  // The refresh of the user.
  void reload() override {
    _editedSinceLoad.clear();
    _changedElsewhere = false;
    _controller->launch(_controller->loadFirst(false));
  }
  // The search text, or now and then a status of the filter on or off.
  void search(std::mt19937& random) override {
    if (std::bernoulli_distribution(0.25)(random)) {
      const QString status = pick(IssueListController::kStatuses, random);
      _editedSinceLoad.clear();
      _changedElsewhere = false;
      _controller->launch(_controller->toggleStatus(status));
      return;
    }
    static const QStringList texts = {QString(),
                                      QString(),
                                      QStringLiteral("обращение 1"),
                                      QStringLiteral(" ОБРАЩЕНИЕ 2"),
                                      QStringLiteral("olga"),
                                      QStringLiteral("progress")};
    _controller->setSearchQuery(pick(texts, random));
  }
  // An issue opened in another session, or in another issue view of this one, which tells the list to
  // reload silently.
  void add(std::mt19937& random) override {
    open(pick(kStatuses, random));
    _changedElsewhere = true;
    if (std::bernoulli_distribution(0.5)(random)) IssuesListSync::instance().notifyChanged();
  }
  // The selection deleted here, or an issue deleted in another session and a refresh.
  void remove(std::mt19937& random) override {
    const QList<UserIssue> loaded = shownOnService();
    if (loaded.isEmpty()) return;
    const QString id = pick(loaded, random).id;
    if (std::bernoulli_distribution(0.3)(random)) {
      _issues.removeIssue(id.toStdString());
      _removed.insert(id);
      _editedSinceLoad.clear();
      _changedElsewhere = false;
      _controller->launch(_controller->loadFirst(false));
      return;
    }
    if (!_controller->isIdle()) return;
    select(id);
    _removed.insert(id);
    _controller->launch(whatever(_controller->deleteSelected()));
  }
  // The selection resolved here, or the status of an issue changed elsewhere.
  void edit(std::mt19937& random) override {
    const QList<UserIssue> loaded = shownOnService();
    if (loaded.isEmpty()) return;
    const UserIssue issue = pick(loaded, random);
    if (std::bernoulli_distribution(0.5)(random) || !issue.isActive() || !_controller->isIdle()) {
      _issues.setStatus(issue.id.toStdString(), pick(kStatuses, random).toStdString());
      _editedSinceLoad.insert(issue.id);
      _changedElsewhere = true;
      return;
    }
    select(issue.id);
    _controller->launch(whatever(_controller->resolveSelected({}, std::nullopt)));
  }
  QSet<QString> editedSinceLoad() const override { return _editedSinceLoad; }
  QSet<QString> removedKeys() const override { return _removed; }
  // One status chosen is asked of the service, and its total is that status's; the total over every
  // status otherwise.
  qsizetype counterTotal() const override {
    const QSet<QString>& statuses = _controller->statuses;
    if (statuses.isEmpty()) return 0;
    qsizetype count = 0;
    for (const std::string& id : _ids) {
      const std::optional<zenmor::Issue> issue = _issues.issue(id);
      if (issue && (statuses.size() > 1 || statuses.contains(QString::fromStdString(issue->status()))))
        ++count;
    }
    return count;
  }
  bool totalMayLag() const override { return _changedElsewhere; }

 private:
  static inline const QStringList kStatuses = {QStringLiteral("open"), QStringLiteral("open"),
                                               QStringLiteral("in_progress"), QStringLiteral("resolved"),
                                               QStringLiteral("withdrawn")};

  // An issue opened by the member or by root, the newest.
  void open(const QString& status) {
    const int n = _next++;
    const std::string reporter = n % 3 == 0 ? _rootId : _userId;
    _ids.prepend(_issues.addIssue({.reporterId = reporter,
                                   .summary = "Обращение " + std::to_string(n),
                                   .status = status.toStdString()}));
  }
  // The rows shown whose issue the service still holds.
  QList<UserIssue> shownOnService() const {
    QList<UserIssue> held;
    for (const UserIssue& issue : _controller->filteredItems())
      if (_issues.issue(issue.id.toStdString())) held.append(issue);
    return held;
  }
  void select(const QString& id) {
    for (const QString& selected : QSet<QString>(_controller->selectedIds))
      _controller->setSelected(selected, false);
    _controller->setSelected(id, true);
  }
  // The service's issues newest first; found: their status is chosen and the search finds their number,
  // summary, reporter's e-mail or raw status.
  QStringList keysOf(bool found) const {
    const QSet<QString>& statuses = _controller->statuses;
    const QString query = _controller->searchQuery.trimmed().toLower();
    QStringList keys;
    for (const std::string& id : _ids) {
      const std::optional<zenmor::Issue> issue = _issues.issue(id);
      if (!issue) continue;
      const QString key = QString::fromStdString(id);
      if (found) {
        const QString status = QString::fromStdString(issue->status());
        if (!statuses.contains(status)) continue;
        const QStringList texts = {issueLogIdFragment(key), QString::fromStdString(issue->summary()),
                                   QString::fromStdString(issue->reporter_email()), status};
        if (!query.isEmpty() && std::none_of(texts.begin(), texts.end(), [&](const QString& text) {
              return text.toLower().contains(query);
            }))
          continue;
      }
      keys.append(key);
    }
    return keys;
  }

  test::FakeIssues& _issues;
  std::string _userId;
  std::string _rootId;
  QPointer<IssueListController> _controller;
  // Every issue opened, newest first; the service's are those it still holds.
  QList<std::string> _ids;
  QSet<QString> _editedSinceLoad;
  QSet<QString> _removed;
  bool _changedElsewhere = false;
  int _next = 0;
};

// ----- The notifications: the user's inbox newest first, the unread ones only when the user ticks so
// (asked of the service) and those the search finds (here). Notifications arrive and are purged
// elsewhere; the list marks them read, one or the selection, and follows the inbox's revisions with
// silent reloads.

class NotificationFamily : public ListFamily {
 public:
  NotificationFamily(test::FakeBackend& backend, std::string userId)
      : _store(backend.state().area<test::FakeNotifications>()), _userId(std::move(userId)) {
    NotificationsInboxService::instance().resetForTesting();
    runTask(LocalStorage::setListFilterBool(NotificationsListController::filterKey, false));
    for (int i = 0; i < 47; ++i) notify(i % 3 == 0);
    _controller = new NotificationsListController();
  }
  ~NotificationFamily() override { delete _controller.data(); }

  std::string listPath() const override { return "/zenmor.NotificationsService/ListNotifications"; }
  test::FakeBackend::GateAnswers gateAnswers() const override {
    return test::FakeBackend::GateAnswers::whenAsked;
  }
  ListView makeView() override {
    auto* box = new NotificationsTableBox(_controller, 600, {});
    _controller->subscribe(box, NotificationsListController::tableId, [box] { box->rebuild(); });
    GenericTable* table = box->table();
    return {box, table, [table] {
              const auto* counter = qobject_cast<const QLabel*>(table->props().toolbarTrailing.data());
              return counter ? counter->text() : QString();
            }};
  }
  QStringList serviceKeys() const override { return keysOf(false); }
  QStringList serviceKeysFound() const override { return keysOf(true); }
  QStringList loadedKeys() const override {
    QStringList keys;
    for (const AppNotification& item : _controller->filteredItems()) keys.append(item.id);
    return keys;
  }
  // A mark that runs counts: the revisions that come meanwhile reload the list once it has ended.
  bool isReloading() const override {
    return _controller->isBusy() || _controller->isLoadInFlight() || _controller->isMarkInFlight();
  }
  // The refresh of the user, or a new revision of the inbox, which reloads silently.
  void reload() override {
    if (_reloads++ % 2 == 0) {
      _changedElsewhere = false;
      _controller->launch(_controller->loadFirst(false));
    } else {
      NotificationsInboxService::instance().revision().increment();
    }
  }
  // The search text, or now and then the unread-only tick.
  void search(std::mt19937& random) override {
    if (std::bernoulli_distribution(0.25)(random)) {
      if (_controller->isBusy()) return;
      _changedElsewhere = false;
      _controller->toggleShowUnreadOnly();
      return;
    }
    static const QStringList texts = {QString(), QString(), QStringLiteral("заявка 1"),
                                      QStringLiteral(" ЗАЯВКА 2"), QStringLiteral("7")};
    _controller->setSearchQuery(pick(texts, random));
  }
  void add(std::mt19937&) override {
    notify(false);
    _changedElsewhere = true;
  }
  // A notification purged by an administrator, and a refresh.
  void remove(std::mt19937& random) override {
    const QList<AppNotification> loaded = _controller->filteredItems();
    if (loaded.isEmpty()) return;
    const QString id = pick(loaded, random).id;
    _store.removeNotification(_userId, id.toStdString());
    _removed.insert(id);
    _changedElsewhere = false;
    _controller->launch(_controller->loadFirst(false));
  }
  // One notification marked read, or a few selected and marked read together.
  void edit(std::mt19937& random) override {
    QList<AppNotification> unread;
    for (const AppNotification& item : _controller->filteredItems())
      if (!item.readAt) unread.append(item);
    if (unread.isEmpty()) return;
    _changedElsewhere = true;
    if (std::bernoulli_distribution(0.5)(random)) {
      _controller->launch(_controller->markRead(pick(unread, random).id));
      return;
    }
    if (_controller->isBusy()) return;
    _controller->deselectAllFiltered();
    for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; --i)
      _controller->setSelected(pick(unread, random).id, true);
    _controller->launch(_controller->markSelectedRead());
  }
  QSet<QString> editedSinceLoad() const override { return {}; }
  QSet<QString> removedKeys() const override { return _removed; }
  qsizetype counterTotal() const override { return keysOf(false, _controller->showUnreadOnly).size(); }
  bool totalMayLag() const override { return _changedElsewhere; }

 private:
  void notify(bool read) {
    const std::string title = "Заявка " + std::to_string(_next++);
    _store.notify(_userId, {.type = "user_issue_comment",
                            .entityId = "issue-1",
                            .title = title,
                            .titleRu = title,
                            .read = read});
  }
  QStringList keysOf(bool found) const { return keysOf(found, found && _controller->showUnreadOnly); }
  // The user's inbox, newest first; found: the search finds the title.
  QStringList keysOf(bool found, bool unreadOnly) const {
    const QString query = _controller->searchQuery.trimmed().toLower();
    QStringList keys;
    for (const zenmor::Notification& item : _store.inbox(_userId)) {
      if (unreadOnly && item.has_read_at()) continue;
      if (found && !query.isEmpty() && !QString::fromStdString(item.title()).toLower().contains(query))
        continue;
      keys.append(QString::fromStdString(item.id()));
    }
    return keys;
  }

  test::FakeNotifications& _store;
  std::string _userId;
  QPointer<NotificationsListController> _controller;
  QSet<QString> _removed;
  bool _changedElsewhere = false;
  int _reloads = 0;
  int _next = 0;
};

// ----- The broadcast templates: the administrators' templates in the order they were made, searched
// on the client among the pages loaded. Creating, changing and deleting go through the list, which
// refuses them while it loads and loads its first page again after each: they run on while that page
// is held back. Half the adds and deletes are another administrator's, straight on the service, and
// the user reloads: a load started before such a change holds other rows than one started after it.

// Whether a change is made elsewhere (by another administrator or user, straight on the service) rather
// than through the list.
bool elsewhere(std::mt19937& random) {
  return std::bernoulli_distribution(0.5)(random);
}

// A list loaded whole page by page into its controller (templates, broadcasts): it lists, deletes the
// ticked row and loads its first page again after each change; half the deletes are made elsewhere,
// straight on the service, and the user reloads.
template <typename Controller, typename Box>
class LoadedFamily : public ListFamily {
 public:
  explicit LoadedFamily(test::FakeBackend& backend)
      : _store(backend.state().area<test::FakeNotifications>()), _controller(new Controller()) {}
  ~LoadedFamily() override { delete _controller.data(); }

  test::FakeBackend::GateAnswers gateAnswers() const override {
    return test::FakeBackend::GateAnswers::whenAsked;
  }
  ListView makeView() override {
    auto* box = new Box(_controller, {});
    _controller->subscribe(box, Controller::tableUpdateId, [box] { box->rebuild(); });
    box->rebuild();
    _controller->onInit();
    return {box, box->table(), [box] { return box->counterText(); }};
  }
  QStringList serviceKeys() const override { return keysOf(false); }
  QStringList serviceKeysFound() const override { return keysOf(true); }
  QStringList loadedKeys() const override {
    QStringList keys;
    for (const auto& item : _controller->filteredItems()) keys.append(item.id);
    return keys;
  }
  bool isReloading() const override { return _controller->anyFlagSet(); }
  void reload() override { _controller->launch(_controller->loadFirst()); }
  void remove(std::mt19937& random) override {
    if (elsewhere(random)) {
      const QStringList all = serviceKeys();
      if (all.isEmpty()) return;
      const QString id = pick(all, random);
      removeOnService(id.toStdString());
      _removed.insert(id);
      reload();
      return;
    }
    const auto loaded = _controller->filteredItems();
    if (loaded.isEmpty() || _controller->anyFlagSet()) return;
    const QString id = pick(loaded, random).id;
    for (const QString& selected : _controller->selectedIds()) _controller->setSelected(selected, false);
    _controller->setSelected(id, true);
    _removed.insert(id);
    _controller->launch(_controller->deleteSelected());
  }
  QSet<QString> editedSinceLoad() const override { return {}; }
  QSet<QString> removedKeys() const override { return _removed; }
  bool pagesRunOn() const override { return true; }

 protected:
  // The service's rows in its order: all, or those the list's search (and filter) finds.
  virtual QStringList keysOf(bool found) const = 0;
  virtual void removeOnService(const std::string& id) = 0;

  test::FakeNotifications& _store;
  QPointer<Controller> _controller;
  QSet<QString> _removed;
  int _next = 0;
};

class TemplateFamily : public LoadedFamily<BroadcastTemplateListController, BroadcastTemplatesTableBox> {
 public:
  explicit TemplateFamily(test::FakeBackend& backend) : LoadedFamily(backend) {
    for (int i = 0; i < 47; ++i) {
      const std::string n = std::to_string(_next++);
      _store.addTemplate({.name = "Шаблон " + n, .titleEn = "Заголовок " + n, .bodyEn = "Текст " + n});
    }
  }

  std::string listPath() const override { return "/zenmor.NotificationsService/ListBroadcastTemplates"; }
  void search(std::mt19937& random) override {
    static const QStringList texts = {QString(), QString(), QStringLiteral("шаблон 1"),
                                      QStringLiteral("правка"), QStringLiteral("заголовок 2")};
    _search = pick(texts, random);
    _controller->setSearchQuery(_search);
  }
  void add(std::mt19937& random) override {
    const int n = _next++;
    if (elsewhere(random)) {
      const std::string number = std::to_string(n);
      _store.addTemplate(
          {.name = "Шаблон " + number, .titleEn = "Заголовок " + number, .bodyEn = "Текст " + number});
      reload();
      return;
    }
    BroadcastTemplateInput input;
    input.name = QStringLiteral("Шаблон %1").arg(n);
    input.title.insert(QStringLiteral("en"), QStringLiteral("Заголовок %1").arg(n));
    input.body.insert(QStringLiteral("en"), QStringLiteral("Текст %1").arg(n));
    input.bodyFormat = QStringLiteral("markdown");
    _controller->launch(whatever(_controller->createTemplate(input)));
  }
  void edit(std::mt19937& random) override {
    const QList<BroadcastTemplate> loaded = _controller->filteredItems();
    if (loaded.isEmpty()) return;
    const BroadcastTemplate item = pick(loaded, random);
    BroadcastTemplateInput input;
    input.name = QStringLiteral("Правка %1").arg(_next++);
    input.title = item.title;
    input.body = item.body;
    input.bodyFormat = QStringLiteral("markdown");
    _controller->launch(whatever(_controller->updateTemplate(item.id, input)));
  }
  qsizetype counterTotal() const override { return serviceKeys().size(); }

 private:
  void removeOnService(const std::string& id) override { _store.removeTemplate(id); }
  // The service's templates in its order; the search finds its text in the name, a title or a body.
  QStringList keysOf(bool found) const override {
    const std::string needle = _search.toLower().toStdString();
    QStringList keys;
    for (const zenmor::BroadcastTemplate& item : _store.templates()) {
      std::string texts = QString::fromStdString(item.name()).toLower().toStdString();
      for (const auto& entry : item.title())
        texts += "\n" + QString::fromStdString(entry.value()).toLower().toStdString();
      for (const auto& entry : item.body())
        texts += "\n" + QString::fromStdString(entry.value()).toLower().toStdString();
      if (!found || needle.empty() || texts.find(needle) != std::string::npos)
        keys.append(QString::fromStdString(item.id()));
    }
    return keys;
  }

  QString _search;
};

// ----- The broadcasts: newest first, the status filter asked of the service when it names one status
// and applied on the client otherwise, the search on the client among the pages loaded. Creating,
// cancelling and deleting go through the list (refused while anything runs, each followed by a silent
// reload) or happen elsewhere: another administrator's broadcast, one the schedule sends, one deleted,
// after which the user reloads.

// Signs the user in again as root: deleting broadcasts and reading every inbox are root's.
void signInAsRoot(test::FakeBackend& backend, const std::string& userId) {
  backend.state().locked([&](test::FakeModel& model) { model.accounts[userId].acl |= int64_t{1} << 1; });
  ASSERT_EQ(runTask(AuthService::instance().loginUser(
                {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                 {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
            std::nullopt);
}

class BroadcastFamily : public LoadedFamily<BroadcastListController, BroadcastsTableBox> {
 public:
  explicit BroadcastFamily(test::FakeBackend& backend) : LoadedFamily(backend) {
    // Most of them pending, the filter the list starts with: three pages of them.
    for (int i = 0; i < 90; ++i) seed(i % 4 < 3 ? "pending" : (i % 8 == 3 ? "sent" : "canceled"));
  }

  std::string listPath() const override { return "/zenmor.NotificationsService/ListBroadcasts"; }
  // The search text, or a status chip (refused while anything runs).
  void search(std::mt19937& random) override {
    if (std::bernoulli_distribution(0.3)(random)) {
      if (!_controller->anyFlagSet())
        _controller->launch(_controller->toggleStatus(pick(BroadcastListController::statuses(), random)));
      return;
    }
    static const QStringList texts = {QString(), QString(), QStringLiteral("рассылка 1"),
                                      QStringLiteral("рассылка 2"), QStringLiteral("текст 3")};
    _controller->setSearchQuery(pick(texts, random));
  }
  void add(std::mt19937& random) override {
    const bool pending = std::bernoulli_distribution(0.7)(random);
    if (elsewhere(random)) {
      seed(pending ? "pending" : "sent");
      reload();
      return;
    }
    const int n = _next++;
    CreateBroadcastInput input;
    input.title.insert(QStringLiteral("en"), QStringLiteral("Рассылка %1").arg(n));
    input.body.insert(QStringLiteral("en"), QStringLiteral("Текст %1").arg(n));
    input.bodyFormat = QStringLiteral("markdown");
    input.target = QStringLiteral("ids");
    if (pending)
      input.sendAt =
          MicroDateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + 86400000);
    _controller->launch(whatever(_controller->createBroadcast(input)));
  }
  // A pending broadcast cancelled through the list, or sent or cancelled by the service's schedule.
  void edit(std::mt19937& random) override {
    if (elsewhere(random)) {
      QStringList pending;
      for (const zenmor::Broadcast& item : _store.broadcasts())
        if (item.status() == "pending") pending.append(QString::fromStdString(item.id()));
      if (pending.isEmpty()) return;
      _store.setBroadcastStatus(pick(pending, random).toStdString(),
                                std::bernoulli_distribution(0.5)(random) ? "sent" : "canceled");
      reload();
      return;
    }
    QList<NotificationBroadcast> pending;
    for (const NotificationBroadcast& item : _controller->filteredItems())
      if (item.isPending()) pending.append(item);
    if (pending.isEmpty()) return;
    _controller->launch(whatever(_controller->cancelBroadcast(pick(pending, random).id)));
  }
  // The service's count for the one status asked, else of every broadcast; none without a status.
  qsizetype counterTotal() const override {
    const QSet<QString>& statuses = _controller->statusFilter;
    if (statuses.isEmpty()) return 0;
    qsizetype count = 0;
    for (const zenmor::Broadcast& item : _store.broadcasts())
      if (statuses.size() > 1 || statuses.contains(QString::fromStdString(item.status()))) ++count;
    return count;
  }

 private:
  void removeOnService(const std::string& id) override { _store.removeBroadcast(id); }
  void seed(const std::string& status) {
    const std::string n = std::to_string(_next++);
    _store.addBroadcast(
        {.titleEn = "Рассылка " + n, .bodyEn = "Текст " + n, .target = "ids", .status = status});
  }
  // The service's broadcasts newest first; found: a chosen status and the search in a title or body.
  QStringList keysOf(bool found) const override {
    const QString needle = _controller->searchQuery.trimmed().toLower();
    const QSet<QString>& statuses = _controller->statusFilter;
    const std::vector<zenmor::Broadcast> all = _store.broadcasts();
    QStringList keys;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (found) {
        if (!statuses.contains(QString::fromStdString(it->status()))) continue;
        QString texts;
        for (const auto& entry : it->title()) texts += QString::fromStdString(entry.value()) + u'\n';
        for (const auto& entry : it->body()) texts += QString::fromStdString(entry.value()) + u'\n';
        if (!texts.toLower().contains(needle)) continue;
      }
      keys.append(QString::fromStdString(it->id()));
    }
    return keys;
  }
};

// ----- The administrators' inbox: every user's notifications, newest first, one row per notification
// and recipient; the unread-only switch and the picked user asked of the service, the search on the
// client. Notifications arrive and are read elsewhere (the list learns of it on its next load); purges
// go through the list or happen elsewhere, after which the user reloads.

class AdminInboxFamily : public ListFamily {
 public:
  explicit AdminInboxFamily(test::FakeBackend& backend)
      : _store(backend.state().area<test::FakeNotifications>()) {
    for (int i = 0; i < 4; ++i) {
      const std::string email = "u" + std::to_string(i) + "@example.ru";
      const std::string id =
          backend.state().addAccount({.email = email, .name = "User " + std::to_string(i)});
      _users.append({QString::fromStdString(id), QString::fromStdString(email), QString()});
    }
    for (int i = 0; i < 70; ++i) arrive(i % 3 == 2);
    _controller = new AdminInboxListController();
  }
  ~AdminInboxFamily() override { delete _controller.data(); }

  std::string listPath() const override { return "/zenmor.NotificationsService/AdminListNotifications"; }
  test::FakeBackend::GateAnswers gateAnswers() const override {
    return test::FakeBackend::GateAnswers::whenAsked;
  }
  ListView makeView() override {
    auto* box = new AdminInboxTableBox(_controller, {});
    _controller->subscribe(box, AdminInboxListController::tableId, [box] { box->rebuild(); });
    _controller->onInit();
    return {box, box->table(), [box] { return box->counter()->text(); }};
  }
  QStringList serviceKeys() const override {
    QStringList keys;
    for (const Row& row : rows()) keys.append(row.key);
    return keys;
  }
  QStringList serviceKeysFound() const override {
    const QString needle = _controller->searchQuery.trimmed().toLower();
    QStringList keys;
    for (const Row& row : rows())
      if (asked(row) && (needle.isEmpty() || row.texts.contains(needle))) keys.append(row.key);
    return keys;
  }
  QStringList loadedKeys() const override {
    QStringList keys;
    for (const AppNotification& item : _controller->filteredItems()) keys.append(item.recipientRowKey());
    return keys;
  }
  bool isReloading() const override { return _controller->isBusy(); }
  void reload() override {
    loadStarts();
    _controller->launch(_controller->loadFirst());
  }
  // The search text, the unread-only switch or the picked user (both refused while anything runs).
  void search(std::mt19937& random) override {
    const int what = std::uniform_int_distribution<int>(0, 3)(random);
    if (what >= 2) {
      static const QStringList texts = {QString(), QStringLiteral("уведомление 1"), QStringLiteral("текст 2"),
                                        QStringLiteral("u1@")};
      _controller->setSearchQuery(pick(texts, random));
      return;
    }
    if (_controller->isBusy()) return;
    loadStarts();
    if (what == 0) {
      _controller->toggleShowUnreadOnly();
      return;
    }
    QList<BroadcastPickedUser> picked;
    if (std::bernoulli_distribution(0.5)(random)) picked.append(pick(_users, random));
    _controller->launch(_controller->setFilterUsers(picked));
  }
  // A notification arrives; half the time the user reloads to see it.
  void add(std::mt19937& random) override {
    arrive(false);
    _changedElsewhere = true;
    if (std::bernoulli_distribution(0.5)(random)) reload();
  }
  void remove(std::mt19937& random) override {
    if (elsewhere(random)) {
      const QList<Row> all = rows();
      if (all.isEmpty()) return;
      const Row& row = pick(all, random);
      _store.removeNotification(row.userId.toStdString(), row.id.toStdString());
      _removed.insert(row.key);
      reload();
      return;
    }
    const QList<AppNotification> loaded = _controller->filteredItems();
    if (loaded.isEmpty() || _controller->isBusy()) return;
    const QString key = pick(loaded, random).recipientRowKey();
    for (const QString& selected : QSet<QString>(_controller->selectedKeys))
      _controller->setSelected(selected, false);
    _controller->setSelected(key, true);
    _removed.insert(key);
    loadStarts();
    _controller->launch(_controller->purgeSelected());
  }
  // A recipient reads one of their notifications.
  void edit(std::mt19937& random) override {
    QList<Row> unread;
    for (const Row& row : rows())
      if (!row.read) unread.append(row);
    if (unread.isEmpty()) return;
    const Row& row = pick(unread, random);
    _store.markRead(row.userId.toStdString(), row.id.toStdString());
    _editedSinceLoad.insert(row.key);
    _changedElsewhere = true;
  }
  QSet<QString> editedSinceLoad() const override { return _editedSinceLoad; }
  QSet<QString> removedKeys() const override { return _removed; }
  // The service counts what it was asked for: the picked user's and the unread rows, not the search.
  qsizetype counterTotal() const override {
    qsizetype count = 0;
    for (const Row& row : rows())
      if (asked(row)) ++count;
    return count;
  }
  bool totalMayLag() const override { return _changedElsewhere; }
  bool pagesRunOn() const override { return !_changedElsewhere; }

 private:
  struct Row {
    QString key;
    QString id;
    QString userId;
    QString texts;  // what the search looks in, lower case
    qint64 created = 0;
    bool read = false;
  };
  // A notification for one of the users, the newest on the service.
  void arrive(bool read) {
    const int n = _next++;
    const BroadcastPickedUser& user = _users.at(n % _users.size());
    const std::string number = std::to_string(n);
    _store.notify(user.id.toStdString(),
                  {.title = "Уведомление " + number, .body = "Текст " + number, .read = read});
  }
  // A load that starts now sees every change made so far.
  void loadStarts() {
    _editedSinceLoad.clear();
    _changedElsewhere = false;
  }
  // The rows of every inbox as the service lists them: newest first.
  QList<Row> rows() const {
    QList<Row> all;
    for (const BroadcastPickedUser& user : _users)
      for (const zenmor::Notification& item : _store.inbox(user.id.toStdString())) {
        const QString id = QString::fromStdString(item.id());
        const QString texts =
            QString::fromStdString(item.title() + "\n" + item.body() + "\n" + item.recipient_email())
                .toLower();
        all.append(
            {id + u'|' + user.id, id, user.id, texts, item.created_at().seconds(), item.has_read_at()});
      }
    std::stable_sort(all.begin(), all.end(),
                     [](const Row& a, const Row& b) { return a.created > b.created; });
    return all;
  }
  // Whether the service lists the row for the list's filters.
  bool asked(const Row& row) const {
    if (!_controller->filterUsers.isEmpty() && row.userId != _controller->filterUsers.first().id)
      return false;
    return !_controller->showUnreadOnly || !row.read;
  }

  test::FakeNotifications& _store;
  QPointer<AdminInboxListController> _controller;
  QList<BroadcastPickedUser> _users;
  QSet<QString> _editedSinceLoad;
  QSet<QString> _removed;
  bool _changedElsewhere = false;
  int _next = 0;
};

// ----- The run.

class PagedListsModelTest : public test::CatalogueTableTest {
 protected:
  void TearDown() override {
    test::settleServiceCalls();
    test::CatalogueTableTest::TearDown();
  }

  QStringList gridKeys() const {
    QStringList keys;
    for (const GenericTableRow& row : view.table->gridRows()) keys.append(row.valueKey().value_or(QString()));
    return keys;
  }
  static bool isSubsequence(const QStringList& part, const QStringList& whole) {
    qsizetype at = 0;
    for (const QString& key : part) {
      while (at < whole.size() && whole.at(at) != key) ++at;
      if (at == whole.size()) return false;
      ++at;
    }
    return true;
  }
  static bool hasDuplicates(const QStringList& keys) {
    return QSet<QString>(keys.begin(), keys.end()).size() != keys.size();
  }

  // Lets every held answer back, in random order, until nothing is on its way.
  bool settle(ListFamily& family, test::FakeGate& gate, std::mt19937& random) {
    int quiet = 0;
    QDeadlineTimer deadline(20s);
    while (quiet < 3) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents();
      if (gate.heldCount() > 0) {
        release(gate, random);
        quiet = 0;
      } else if (view.table->isFetchingPage() || family.isReloading()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    return true;
  }
  static void release(test::FakeGate& gate, std::mt19937& random) {
    if (std::bernoulli_distribution(0.5)(random)) {
      gate.releaseOne();
    } else {
      gate.releaseNewest();
    }
  }
  void scrollToEnd() {
    QScrollBar* bar = view.table->gridView()->verticalScrollBar();
    view.table->gridView()->doItemsLayout();
    // As a wheel does: a step short of the end, then the end.
    bar->setValue(std::max(0, bar->maximum() - 1));
    bar->setValue(bar->maximum());
  }

  // What holds at every step: the rows shown are service rows in its order, each once (rows gone from
  // the service aside, until the load that learns of it lands).
  ::testing::AssertionResult rowsAreServiceRows(ListFamily& family) const {
    const QStringList shown = gridKeys();
    if (hasDuplicates(shown))
      return ::testing::AssertionFailure() << "a row shown twice: " << shown.join(',').toStdString();
    const QSet<QString> removed = family.removedKeys();
    QStringList present;
    for (const QString& key : shown)
      if (!removed.contains(key)) present.append(key);
    if (!isSubsequence(present, family.serviceKeys()))
      return ::testing::AssertionFailure()
             << "rows out of the service's order or unknown to it: " << shown.join(',').toStdString();
    return ::testing::AssertionSuccess();
  }
  // What holds once every answer is back: the grid shows what the list loaded, every row found by
  // the search, and the counter's total is the service's.
  ::testing::AssertionResult gridFollowsTheList(ListFamily& family) const {
    const QStringList shown = gridKeys();
    if (shown != family.loadedKeys())
      return ::testing::AssertionFailure() << "grid " << shown.join(',').toStdString() << " but loaded "
                                           << family.loadedKeys().join(',').toStdString();
    const QSet<QString> removed = family.removedKeys();
    for (const QString& key : shown)
      if (removed.contains(key))
        return ::testing::AssertionFailure()
               << "row " << key.toStdString() << " gone from the service is shown";
    const QStringList found = family.serviceKeysFound();
    const QSet<QString> edited = family.editedSinceLoad();
    QStringList shownFound;
    for (const QString& key : shown)
      if (found.contains(key) || !edited.contains(key)) shownFound.append(key);
    if (!isSubsequence(shownFound, found)) {
      QStringList strays;
      for (const QString& key : shownFound)
        if (!found.contains(key)) strays.append(key);
      return ::testing::AssertionFailure()
             << "rows the search does not find: " << strays.join(',').toStdString()
             << (strays.isEmpty() ? " (out of order)" : "");
    }
    if (family.pagesRunOn() && shown != found.mid(0, shown.size()))
      return ::testing::AssertionFailure()
             << "rows missing between those shown: " << shown.join(',').toStdString() << " but found first "
             << found.join(',').toStdString();
    const QString counter = view.counterText();
    const QString total = counter.section(QStringLiteral(" / "), 1);
    if (!family.totalMayLag() && total.toLongLong() != family.counterTotal())
      return ::testing::AssertionFailure() << "counter " << counter.toStdString() << " for "
                                           << family.counterTotal() << " rows on the service";
    if (shown.isEmpty() != counter.startsWith(QStringLiteral("0 /")))
      return ::testing::AssertionFailure()
             << "counter " << counter.toStdString() << " for " << shown.size() << " rows shown";
    return ::testing::AssertionSuccess();
  }

  ListView view;

  void run(ListFamily& family) {
    const unsigned seed = modelSeed();
    const int steps = modelSteps();
    SCOPED_TRACE(testing::Message() << "replay with ZENMOR_MODEL_SEED=" << seed
                                    << " ZENMOR_MODEL_STEPS=" << steps);
    std::mt19937 random(seed);
    view = family.makeView();
    if (auto* paged = qobject_cast<PagedTableBox*>(view.widget)) {
      show(paged);
    } else {
      window->layout()->addWidget(view.widget);
      test::showWindow(window.get(), {1400, 700});
      ASSERT_TRUE(test::waitUntil([&] { return !family.isReloading() && view.table->loadedRowCount() > 0; }));
    }
    ASSERT_TRUE(test::waitUntil([&] { return !view.table->isFetchingPage(); }));
    test::FakeBackend::GateAnswers answers = family.gateAnswers();
    if (family.answersEitherWay() && seed % 2 == 0)
      answers = answers == test::FakeBackend::GateAnswers::whenAsked
                    ? test::FakeBackend::GateAnswers::whenReleased
                    : test::FakeBackend::GateAnswers::whenAsked;
    test::FakeGate gate = backend.gate(family.listPath(), answers);
    family.pageOnItsWay = [&] {
      return gate.heldCount() > 0 || view.table->isFetchingPage() || family.isReloading();
    };

    enum Op { scroll, release, reload, search, add, remove, edit, quiet };
    const std::vector<double> weights = {30, 26, 8, 5, 7, 9, 8, 7};
    std::discrete_distribution<int> ops(weights.begin(), weights.end());
    for (int step = 0; step < steps; ++step) {
      const int op = ops(random);
      switch (op) {
        case scroll:
          scrollToEnd();
          break;
        case release:
          if (gate.heldCount() > 0) this->release(gate, random);
          break;
        case reload:
          family.reload();
          break;
        case search:
          family.search(random);
          view.table->restartInfiniteLoad();
          break;
        case add:
          family.add(random);
          break;
        case remove:
          family.remove(random);
          break;
        case edit:
          family.edit(random);
          break;
        case quiet:
          ASSERT_TRUE(settle(family, gate, random)) << "step " << step << ": answers kept coming";
          break;
      }
      QCoreApplication::processEvents();
      if (qEnvironmentVariableIsSet("ZENMOR_MODEL_TRACE"))
        qInfo() << "step" << step << "op" << op << "grid" << gridKeys().size() << "loaded"
                << family.loadedKeys().size() << "held" << gate.heldCount() << "fetching"
                << view.table->isFetchingPage() << "reloading" << family.isReloading();
      ASSERT_TRUE(rowsAreServiceRows(family)) << "step " << step << ", operation " << op;
      if (op == quiet) {
        ASSERT_TRUE(gridFollowsTheList(family)) << "step " << step;
      }
    }

    // At the end: a reload, then scrolling until no page comes, reaches the service's last row.
    ASSERT_TRUE(settle(family, gate, random));
    family.reload();
    // Counted from the reload's rows on: the rows shown before it may number the same by chance.
    ASSERT_TRUE(settle(family, gate, random));
    int lastCount = -1;
    for (int round = 0; round < 200 && view.table->loadedRowCount() != lastCount; ++round) {
      lastCount = view.table->loadedRowCount();
      scrollToEnd();
      ASSERT_TRUE(settle(family, gate, random));
    }
    gate.release();
    EXPECT_EQ(gridKeys().join(',').toStdString(), family.serviceKeysFound().join(',').toStdString());
    EXPECT_TRUE(gridFollowsTheList(family));
    const int rows = int(gridKeys().size());
    EXPECT_EQ(view.counterText().toStdString(),
              QStringLiteral("%1 / %2").arg(rows).arg(family.counterTotal()).toStdString());
  }
};

TEST_F(PagedListsModelTest, CatalogueRowsStayTheServicesRowsInOrder) {
  OrgFamily family(backend);
  run(family);
}

TEST_F(PagedListsModelTest, WorkspaceRowsStayTheServicesRowsInOrder) {
  WorkspaceFamily family(backend, userId);
  ASSERT_TRUE(test::waitUntil([&] { return family.ready(); }));
  run(family);
}

TEST_F(PagedListsModelTest, TemplateRowsStayTheServicesRowsInOrder) {
  TemplateFamily family(backend);
  run(family);
}

TEST_F(PagedListsModelTest, JournalRowsStayTheServicesRowsInOrder) {
  connectWorkspace();
  JournalFamily family(backend, workspaceId, userId);
  run(family);
}

TEST_F(PagedListsModelTest, MemberRowsStayTheServicesRowsInOrder) {
  connectWorkspace();
  MemberFamily family(backend, workspaceId, userId);
  run(family);
}

TEST_F(PagedListsModelTest, BroadcastRowsStayTheServicesRowsInOrder) {
  signInAsRoot(backend, userId);
  BroadcastFamily family(backend);
  run(family);
}

TEST_F(PagedListsModelTest, AdminInboxRowsStayTheServicesRowsInOrder) {
  signInAsRoot(backend, userId);
  AdminInboxFamily family(backend);
  run(family);
}

TEST_F(PagedListsModelTest, IssueRowsStayTheServicesRowsInOrder) {
  IssueFamily family(backend, userId);
  run(family);
}

TEST_F(PagedListsModelTest, NotificationRowsStayTheServicesRowsInOrder) {
  NotificationFamily family(backend, userId);
  run(family);
}

}  // namespace
