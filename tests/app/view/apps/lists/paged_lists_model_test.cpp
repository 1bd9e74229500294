// The paged lists against the fake service under a seeded random run: scrolls, reloads, searches,
// deletes, adds and edits, with the list's page answers held back and released in random order. After
// every step the rows shown must be the service's rows in order, each once; whenever the answers have
// all come back the grid must show exactly what the list loaded, with the counter over the service's
// total; and at the end, after a reload, paging must reach the last row.
//
// The number of steps per family comes from ZENMOR_MODEL_STEPS (a few hundred by default, so that
// the run stays short under the sanitizers), the seed from ZENMOR_MODEL_SEED (a fresh one otherwise);
// a failure names the seed that replays it.

#include <QCoreApplication>
#include <QDeadlineTimer>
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

#include "app/view/apps/catalogue_table_test.h"
#include "controller/apps/admin/org_list_controller.h"
#include "controller/apps/workspace/workspace_list_controller.h"
#include "fake_backend/fake_workspaces.h"
#include "helpers/widgets/workspaces_table_box.h"
#include "view/apps/admin/admin_orgs_table_box.h"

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

// One family of list controllers as the run drives it: the service side it mirrors, the controller's
// operations and what the controller holds.
class ListFamily {
 public:
  virtual ~ListFamily() = default;
  // The listing whose answers are held back.
  virtual std::string listPath() const = 0;
  virtual PagedTableBox* makeBox() = 0;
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

// ----- The catalogue family: the organisation registry.

class OrgFamily : public ListFamily {
 public:
  explicit OrgFamily(test::FakeBackend& backend) : _registry(backend.state().area<test::FakeOrgs>()) {
    for (int i = 0; i < 57; ++i) seed();
    _controller = new OrgListController();
  }
  ~OrgFamily() override { delete _controller.data(); }

  std::string listPath() const override { return "/zenmor.OrgsService/List"; }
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
    if (runTask(_controller->deleteOrg(org)))
      _rows.removeIf([&](const Row& row) { return row.inn == org.inn; });
  }
  void edit(std::mt19937& random) override {
    const QList<Org> loaded = _controller->loadedItems();
    if (loaded.isEmpty()) return;
    Org org = pick(loaded, random);
    if (_controller->isBusy(org.inn)) return;
    org.fullName = QStringLiteral("ООО Правка %1").arg(_next++);
    if (runTask(_controller->updateOrg(org))) {
      _editedSinceLoad.insert(org.inn);
      for (Row& row : _rows)
        if (row.inn == org.inn) row.fullName = org.fullName;
    }
  }

  QSet<QString> editedSinceLoad() const override { return _editedSinceLoad; }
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
    _controller->launch(_controller->loadWorkspaces());
  }
  void search(std::mt19937& random) override {
    static const QStringList texts = {QString(), QString(), QStringLiteral("ws 01"), QStringLiteral("d02"),
                                      QStringLiteral("1")};
    _search = pick(texts, random);
    _editedSinceLoad.clear();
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
    if (runTask(_controller->hardDeleteWorkspace(workspace)))
      _rows.removeIf([&](const Row& row) { return row.id == workspace.id; });
  }
  void edit(std::mt19937& random) override {
    const QList<WorkspaceDetail> loaded = _controller->visibleWorkspaces();
    if (loaded.isEmpty()) return;
    const Workspace workspace = pick(loaded, random).workspace;
    const QString description = QStringLiteral("d%1").arg(_next++);
    if (runTask(_controller->editWorkspace(workspace, workspace.name, description))) {
      _editedSinceLoad.insert(workspace.id);
      for (Row& row : _rows)
        if (row.id == workspace.id) row.description = description;
    }
  }
  QSet<QString> editedSinceLoad() const override { return _editedSinceLoad; }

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
    for (const GenericTableRow& row : box->table()->gridRows())
      keys.append(row.valueKey().value_or(QString()));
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
      } else if (box->table()->isFetchingPage() || family.isReloading()) {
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
    QScrollBar* bar = box->table()->gridView()->verticalScrollBar();
    box->table()->gridView()->doItemsLayout();
    // As a wheel does: a step short of the end, then the end.
    bar->setValue(std::max(0, bar->maximum() - 1));
    bar->setValue(bar->maximum());
  }

  // What holds at every step: the rows shown are service rows in its order, each once.
  ::testing::AssertionResult rowsAreServiceRows(ListFamily& family) const {
    const QStringList shown = gridKeys();
    if (hasDuplicates(shown))
      return ::testing::AssertionFailure() << "a row shown twice: " << shown.join(',').toStdString();
    if (!isSubsequence(shown, family.serviceKeys()))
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
    const QString counter = box->counterText();
    const QString total = counter.section(QStringLiteral(" / "), 1);
    if (total.toLongLong() != found.size())
      return ::testing::AssertionFailure()
             << "counter " << counter.toStdString() << " for " << found.size() << " rows on the service";
    if (shown.isEmpty() != counter.startsWith(QStringLiteral("0 /")))
      return ::testing::AssertionFailure()
             << "counter " << counter.toStdString() << " for " << shown.size() << " rows shown";
    return ::testing::AssertionSuccess();
  }

  void run(ListFamily& family) {
    const unsigned seed = modelSeed();
    const int steps = modelSteps();
    SCOPED_TRACE(testing::Message() << "replay with ZENMOR_MODEL_SEED=" << seed
                                    << " ZENMOR_MODEL_STEPS=" << steps);
    std::mt19937 random(seed);
    show(family.makeBox());
    ASSERT_TRUE(test::waitUntil([&] { return !box->table()->isFetchingPage(); }));
    test::FakeGate gate = backend.gate(family.listPath());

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
          box->table()->restartInfiniteLoad();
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
                << box->table()->isFetchingPage() << "reloading" << family.isReloading();
      ASSERT_TRUE(rowsAreServiceRows(family)) << "step " << step << ", operation " << op;
      if (op == quiet) {
        ASSERT_TRUE(gridFollowsTheList(family)) << "step " << step;
      }
    }

    // At the end: a reload, then scrolling until no page comes, reaches the service's last row.
    ASSERT_TRUE(settle(family, gate, random));
    family.reload();
    int lastCount = -1;
    for (int round = 0; round < 200 && box->table()->loadedRowCount() != lastCount; ++round) {
      lastCount = box->table()->loadedRowCount();
      ASSERT_TRUE(settle(family, gate, random));
      scrollToEnd();
      ASSERT_TRUE(settle(family, gate, random));
    }
    gate.release();
    EXPECT_EQ(gridKeys(), family.serviceKeysFound());
    EXPECT_TRUE(gridFollowsTheList(family));
    const int rows = int(gridKeys().size());
    EXPECT_EQ(box->counterText(), QStringLiteral("%1 / %2").arg(rows).arg(rows));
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

}  // namespace
