// How the data table copes with the largest lists: 100,000 rows arriving in pages of 100 as a
// caller-fed screen delivers them (every page rebuilds the table with all rows held), then scrolling
// through all of them one screen at a time with each screen painted.
//
//   generic_table_benchmark [--benchmark_filter=...]
//
// "PageInsert" reports the time per page insert (the caller's copy of its rows, the rebuild, layout and
// paint) over the whole fill, with the means of the first and the last hundred pages and their ratio as
// counters (a page should cost the same whatever the rows already loaded: the ratio stays near 1), and
// the same for the rebuild alone; "ScrollScreen" the time to scroll and paint one screen, which should
// stay under a 60 Hz frame (16.7 ms).
//
// The caller holds its rows as a screen should: in one GenericTableRows to which each page is appended.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "core/app_paths.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "support/widget_benchmark_main.h"

namespace {

constexpr int kRows = 100000;
constexpr int kPage = 100;

GenericTableColumn column(const QString& title, const QString& field, double width) {
  GenericTableColumn c;
  c.title = title;
  c.field = field;
  c.width = width;
  return c;
}

std::vector<GenericTableRow> makeRows() {
  std::vector<GenericTableRow> rows;
  rows.reserve(kRows);
  for (int i = 1; i <= kRows; ++i) {
    rows.emplace_back(
        std::vector<GenericTableRow::Cell>{{"id", i},
                                           {"name", QStringLiteral("Product %1").arg(i)},
                                           {"article", QStringLiteral("ART-%1").arg(i, 6, 10, QChar('0'))},
                                           {"unit", QStringLiteral("pcs")},
                                           {"qty", QString::number(i % 977 * 1.25, 'f', 2)},
                                           {"stock", QStringLiteral("Main warehouse")}},
        QString::number(i));
  }
  return rows;
}

// One screen with its table, as a list screen holds it.
struct Screen {
  QTemporaryDir dir;
  std::unique_ptr<QWidget> window;
  GenericTable* table = nullptr;
  GenericTableProps props;
  std::vector<GenericTableRow> all = makeRows();
  GenericTableRows held;

  Screen() {
    AppPaths::setPreferencesFileForTesting(dir.filePath(QStringLiteral("preferences.ini")));
    test::runTask(LocalStorage::init());
    test::runTask(Translator::changeLanguage(Language::languages().at(0)));
    test::resetAppearance();
    GenericTableColumn check = column(QString(), "check", 48);
    check.minWidth = 48;
    check.isCheckColumn = true;
    props.tableId = "benchmark_table_v1";
    props.columns = {check,
                     column("Id", "id", 90),
                     column("Name", "name", 220),
                     column("Article", "article", 140),
                     column("Unit", "unit", 80),
                     column("Quantity", "qty", 120),
                     column("Stock", "stock", 200)};
    props.onLoadMore = [] {};
    props.onActiveCellChanged = [](const GenericTableCellEvent&) {};
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    table = new GenericTable(props, window.get());
    layout->addWidget(table);
    test::showWindow(window.get(), QSize(1280, 800));
    QCoreApplication::processEvents();
  }

  // The caller's page arrives: it appends the rows and rebuilds the table with everything it holds.
  // Gives the time of the rebuild alone, in milliseconds.
  double insertPage() {
    const size_t from = held.size();
    held.append({all.begin() + long(from), all.begin() + long(from + kPage)});
    GenericTableProps next = props;
    next.rows = held;
    next.hasMore = held.size() < all.size();
    QElapsedTimer timer;
    timer.start();
    table->rebuild(std::move(next));
    const double rebuildMs = double(timer.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();  // layout and paint of the grid
    return rebuildMs;
  }
};

// The CPU time of the process (every thread) in milliseconds: on a busy machine it shows the work a page
// costs without the time spent waiting for a core.
double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Made on first use and gone before the application is.
std::unique_ptr<Screen>& screenHolder() {
  static std::unique_ptr<Screen> s;
  return s;
}
Screen& screen() {
  if (!screenHolder()) screenHolder() = std::make_unique<Screen>();
  return *screenHolder();
}

void PageInsert(benchmark::State& state) {
  Screen& s = screen();
  std::vector<double> pageMs;
  std::vector<double> rebuildMs;
  std::vector<double> pageCpuMs;
  pageMs.reserve(kRows / kPage);
  pageCpuMs.reserve(kRows / kPage);
  rebuildMs.reserve(kRows / kPage);
  QElapsedTimer timer;
  for (auto _ : state) {
    timer.start();
    const double cpuBefore = processCpuMs();
    rebuildMs.push_back(s.insertPage());
    pageMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    pageCpuMs.push_back(processCpuMs() - cpuBefore);
  }
  const auto mean = [](auto begin, auto end) {
    double sum = 0;
    for (auto it = begin; it != end; ++it) sum += *it;
    return sum / double(end - begin);
  };
  state.counters["rows"] = double(s.table->loadedRowCount());
  state.counters["first100_ms"] = mean(pageMs.begin(), pageMs.begin() + 100);
  state.counters["last100_ms"] = mean(pageMs.end() - 100, pageMs.end());
  state.counters["rebuild_first100_ms"] = mean(rebuildMs.begin(), rebuildMs.begin() + 100);
  state.counters["rebuild_last100_ms"] = mean(rebuildMs.end() - 100, rebuildMs.end());
  state.counters["last_to_first"] = state.counters["last100_ms"] / state.counters["first100_ms"];
  state.counters["cpu_first100_ms"] = mean(pageCpuMs.begin(), pageCpuMs.begin() + 100);
  state.counters["cpu_last100_ms"] = mean(pageCpuMs.end() - 100, pageCpuMs.end());
  state.counters["cpu_last_to_first"] = state.counters["cpu_last100_ms"] / state.counters["cpu_first100_ms"];
}
BENCHMARK(PageInsert)->Iterations(kRows / kPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScrollScreen(benchmark::State& state) {
  Screen& s = screen();
  while (s.held.size() < s.all.size()) s.insertPage();  // when run on its own
  QTableView* grid = s.table->gridView();
  QScrollBar* bar = grid->verticalScrollBar();
  const int step = grid->viewport()->height();
  for (auto _ : state) {
    const int next = bar->value() + step;
    bar->setValue(next > bar->maximum() ? 0 : next);
    grid->viewport()->repaint();
  }
  state.counters["rows"] = double(s.table->loadedRowCount());
  state.counters["screen_px"] = step;
}
// One pass over all 100,000 rows.
BENCHMARK(ScrollScreen)->Iterations(kRows * 49 / 700)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return test::runWidgetBenchmarks(argc, argv, [] { screenHolder().reset(); });
}
