// How fast a large report reaches its spreadsheet: a turnover report of 100,000 rows laid out by
// buildReportTable and saved by exportReportToXlsx (the save dialog answered with a path at once),
// against the same cells written straight with libxlsxwriter in the same run.
//
//   ws_report_export_benchmark [--benchmark_filter=...]
//
// "ReportBuildAndExport" is the report window's whole road (layout, then the workbook and the file);
// "ReportExportOnly" the export of the built texts alone; "RawXlsxWriter" one workbook of the same cells
// (the heading rows, the header row, the numbered data rows, every cell a string) written with nothing
// around it. Each reports its cells per second; at the end the program prints the rates of the two
// exports against the raw one (the aim: 80 % of the raw rate or better).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <xlsxwriter.h>

#include <cstdio>
#include <memory>

#include "core/app_paths.h"
#include "core/clock.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/utils/report_xlsx_exporter.h"
#include "helpers/widgets/reports/ws_report_tables.h"
#include "support/file_dialogs_double.h"
#include "support/run_task.h"
#include "support/widget_benchmark_main.h"

namespace {

constexpr int kRows = 100000;

TurnoverReport makeReport() {
  TurnoverReport report;
  report.entries.reserve(kRows);
  for (int i = 1; i <= kRows; ++i) {
    TurnoverEntry entry;
    entry.product.productName = QStringLiteral("Product %1").arg(i);
    entry.product.productModel = QStringLiteral("M-%1").arg(i % 97);
    entry.product.productArticle = QStringLiteral("ART-%1").arg(i, 6, 10, QChar('0'));
    entry.product.manufacturer.shortName = QStringLiteral("Maker %1").arg(i % 13);
    entry.product.unit = ReportUnitData{ReportUnitItem{QStringLiteral("pcs")}};
    entry.openingBalance = QString::number(i % 977 * 1.25, 'f', 2);
    entry.incoming = QString::number(i % 31);
    entry.outgoing = QString::number(i % 17);
    entry.closingBalance = QString::number(i % 977 * 1.25 + i % 31 - i % 17, 'f', 2);
    report.entries << entry;
  }
  return report;
}

// The translations, the preference store and the save dialog, set up once.
struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<test::FileDialogsDouble> saves = std::make_shared<test::FileDialogsDouble>();
  WsReportResult report = makeReport();
  ReportTableResult built;
  QStringList lines = {QStringLiteral("Stock: Main"), QStringLiteral("Period: 11.12.2025 – 10.01.2026")};

  Fixture() {
    AppPaths::setPreferencesFileForTesting(dir.filePath(QStringLiteral("preferences.ini")));
    test::runTask(LocalStorage::init());
    test::runTask(Translator::changeLanguage(Language::english()));
    FileDialogs::setSharedForTesting(saves);
    saves->savePath = dir.filePath(QStringLiteral("report.xlsx"));
    built = buildReportTable(report, SupplyReportMode::fulfillment).result;
  }
  QString out() const { return *saves->savePath; }
  // Every cell the sheet holds: heading, time, lines, header and the numbered data rows.
  double cells() const { return 2 + lines.size() + double(kRows + 1) * double(built.titles.size() + 1); }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

struct Rates {
  double buildAndExport = 0;
  double exportOnly = 0;
  double raw = 0;
};
Rates& rates() {
  static Rates r;
  return r;
}

void report(benchmark::State& state, double seconds, double& rate) {
  rate = fixture().cells() * double(state.iterations()) / seconds;
  state.counters["cells"] = fixture().cells();
  state.counters["cells_per_s"] = rate;
}

void ReportBuildAndExport(benchmark::State& state) {
  Fixture& f = fixture();
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    ReportTable table = buildReportTable(f.report, SupplyReportMode::fulfillment);
    const bool saved = test::runTask(exportReportToXlsx(table.result.titles, f.lines + table.result.infoLines,
                                                        table.result.rows(), QStringLiteral("Turnover"),
                                                        QStringLiteral("Turnover")));
    seconds += double(timer.nsecsElapsed()) / 1e9;
    if (!saved) state.SkipWithError("not saved");
  }
  report(state, seconds, rates().buildAndExport);
}

void ReportExportOnly(benchmark::State& state) {
  Fixture& f = fixture();
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const bool saved = test::runTask(exportReportToXlsx(
        f.built.titles, f.lines, f.built.rows(), QStringLiteral("Turnover"), QStringLiteral("Turnover")));
    seconds += double(timer.nsecsElapsed()) / 1e9;
    if (!saved) state.SkipWithError("not saved");
  }
  report(state, seconds, rates().exportOnly);
}

void RawXlsxWriter(benchmark::State& state) {
  Fixture& f = fixture();
  const QByteArray path = QFile::encodeName(f.dir.filePath(QStringLiteral("raw.xlsx")));
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    lxw_workbook* book = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Report");
    lxw_row_t row = 0;
    worksheet_write_string(sheet, row++, 0, "Turnover", nullptr);
    worksheet_write_string(sheet, row++, 0, "Generated: 10.01.2026 10:00:00", nullptr);
    for (const QString& line : f.lines)
      worksheet_write_string(sheet, row++, 0, line.toUtf8().constData(), nullptr);
    ++row;
    worksheet_write_string(sheet, row, 0, "No.", nullptr);
    for (qsizetype c = 0; c < f.built.titles.size(); ++c)
      worksheet_write_string(sheet, row, lxw_col_t(c + 1), f.built.titles[c].toUtf8().constData(), nullptr);
    ++row;
    qsizetype number = 0;
    for (const QStringList& cells : f.built.rows()) {
      worksheet_write_string(sheet, row, 0, QByteArray::number(++number).constData(), nullptr);
      for (qsizetype c = 0; c < cells.size(); ++c)
        worksheet_write_string(sheet, row, lxw_col_t(c + 1), cells[c].toUtf8().constData(), nullptr);
      ++row;
    }
    const lxw_error closed = workbook_close(book);
    seconds += double(timer.nsecsElapsed()) / 1e9;
    if (closed != LXW_NO_ERROR) state.SkipWithError("raw workbook not written");
  }
  report(state, seconds, rates().raw);
}

BENCHMARK(ReportBuildAndExport)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReportExportOnly)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawXlsxWriter)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  Clock::setForTesting([] { return QDateTime(QDate(2026, 1, 10), QTime(10, 0)); });
  return test::runWidgetBenchmarks(argc, argv, [] {
    const Rates& r = rates();
    if (r.raw > 0) {
      std::printf("build and export: %.0f cells/s, %.1f %% of the raw rate\n", r.buildAndExport,
                  100.0 * r.buildAndExport / r.raw);
      std::printf("export alone:     %.0f cells/s, %.1f %% of the raw rate\n", r.exportOnly,
                  100.0 * r.exportOnly / r.raw);
      std::printf("raw libxlsxwriter: %.0f cells/s\n", r.raw);
    }
    FileDialogs::setSharedForTesting(nullptr);
  });
}
