// How quickly the document preview shows large texts:
//
// - "LogPreview" opens a support log of 1, 2.5 and 10 MB (the marker line, then requests, answers with
//   JSON bodies, call lines with statuses, errors and messages, as the client writes them) in the
//   preview's text view and paints its first screen. "ms_per_MB" is the time per megabyte of log, from its
//   bytes to the painted screen; the goal is a 10 MB log on screen within one second of its bytes.
// - "MarkdownDocument" draws a plain markdown document of 1 MB (headings, paragraphs, lists and pipe
//   tables) as the preview does, built, laid out as far as in sight and painted; the goal is under a
//   second, and the text must be drawn as markdown, not as its source.
//
// - "OneLineText" opens a text of one line without a break opportunity (a hex dump) of 0.25 to 25 MB in
//   the preview's text view, paints its first screen and scrolls to its end. "ms_per_MB" is the time per
//   megabyte; the goal is any text up to the upload limit (25 MiB) on screen within a second.
// - "NestedSpanTables" lays out markdown of HTML tables three deep whose cells span rows and columns,
//   of 35 to 256 KB, as the preview draws it; the goal is any markdown up to 256 KB within a second.
// - "ManyPagesPdf" opens a PDF of 100,000 empty pages in the preview and paints it; the goal is the
//   preview's body within a second.
// - "PdfFirstPage" opens the ordinary PDFs, a scanned invoice (0) and a manual of 300 pages (1), in
//   the preview one after the other, the one named first, six times in all, and times each from the
//   preview made to its first page drawn: "fresh_ms" the first, whose renderer the preview starts,
//   "invoice_ms" and "manual_ms" (medians) the others, which take the renderer started ahead for
//   them. Each time is printed as "first page: <document> <fresh|spare> <ms>" for runs that alternate
//   two builds of the renderer.
// - "AtTheLimit" opens each kind of file the preview shows at its size limit in the preview dialog's
//   view and paints its first screen: texts of 25 MB (prose, a CSV, a support log, one line without a
//   break, a CSV and blank lines with CR LF ends) and ordinary markdown of 256 KB (plain paragraphs,
//   65,000 list items, Hebrew mixed with Latin, headings). "ui_cpu_ms" is the CPU time of the interface
//   thread from the bytes to the painted screen (work moved to other threads does not count), the goal
//   under a second; "settled_cpu_ms" the same until the thread has been all but idle for 0.3 s (work the
//   views leave for later, such as a layout going on in steps); "wall_ms" the time until the screen is
//   painted; "peak_rss_MB" the process's peak resident memory while the case ran; "held_MB" the heap the open
//   preview holds.
//
//   document_preview_benchmark [--benchmark_filter=...]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#include "core/app_paths.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/utils/document_preview.h"
#include "helpers/utils/zenmor_log_format.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "support/pdf_fixtures.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "support/widget_benchmark_main.h"

namespace {

constexpr qsizetype kMegabyte = 1024 * 1024;

QString supportLog(qsizetype bytes) {
  QString log = QString::fromLatin1(kZenmorLogMarkerLine);
  for (int i = 0; log.size() < bytes; ++i) {
    const QString time = QStringLiteral("2026-03-05 10:%1:%2.%3")
                             .arg(i / 60 % 60, 2, 10, QChar(u'0'))
                             .arg(i % 60, 2, 10, QChar(u'0'))
                             .arg(i % 1000, 3, 10, QChar(u'0'));
    log += QStringLiteral(
               "REQ %1\n/zenmor.stock.StockService/ListStockItems [OK]\n{\n  \"workspace_id\": "
               "\"ws-%2\",\n  \"page\": %3,\n  \"filter\": {\"query\": \"Болт М8\", \"archived\": "
               "false, \"limit\": null}\n}\n\n")
               .arg(time)
               .arg(i)
               .arg(i % 40);
    log += QStringLiteral(
               "RES %1\n/zenmor.stock.StockService/ListStockItems [OK] 42 ms\n{\n  \"items\": [\n"
               "    {\"id\": %2, \"name\": \"Гайка шестигранная\", \"qty\": 12.5, \"unit\": "
               "\"шт\"},\n    {\"id\": %3, \"name\": \"Washer 8\", \"qty\": -1e3, \"unit\": "
               "\"pcs\"}\n  ],\n  \"total\": 2\n}\n\n")
               .arg(time)
               .arg(i * 2)
               .arg(i * 2 + 1);
    if (i % 5 == 0) {
      log += QStringLiteral(
                 "ERR %1\n/zenmor.auth.AuthService/Refresh [UNAUTHENTICATED]\ntoken expired "
                 "[401 Unauthorized]\n\n")
                 .arg(time);
    }
    if (i % 7 == 0) log += QStringLiteral("MSG %1\nsync finished in 120 ms [done]\n\n").arg(time);
  }
  return log;
}

QString markdownDocument(qsizetype chars) {
  QString text;
  for (int i = 1; text.size() < chars; ++i) {
    text += QStringLiteral("## Section %1: receipts of the week\n\n").arg(i);
    text +=
        QStringLiteral(
            "The stock of **warehouse %1** was counted on Monday. Every position below was checked against "
            "the supply plan, and the differences were written down for the *monthly report*; see "
            "[the guide](https://example.com/guide) for the rules of rounding.\n\n")
            .arg(i);
    text += QStringLiteral(
        "- bolts M8, counted twice\n- nuts M8, one box short\n- washers, as planned\n"
        "  - flat ones\n  - spring ones\n\n");
    text += QStringLiteral("1. Count the shelves\n2. Compare with the plan\n3. Sign the act\n\n");
    text += QStringLiteral(
        "| Article | Name | Planned | Counted |\n|---|---|---:|---:|\n"
        "| BLT-0840 | Bolt M8x40 | 1250 | 1248 |\n| GK-08 | Nut M8 | 3400 | 3300 |\n"
        "| WS-08 | Washer 8 | 10000 | 10000 |\n\n");
    text += QStringLiteral("> Checked by the shift lead; the next count is due in a week.\n\n");
  }
  return text;
}

struct Setup {
  QTemporaryDir dir;
  Setup() {
    AppPaths::setPreferencesFileForTesting(dir.filePath(QStringLiteral("preferences.ini")));
    test::runTask(LocalStorage::init());
    test::resetAppearance();
  }
};

void ensureSetup() {
  static Setup setup;
}

void LogPreview(benchmark::State& state) {
  ensureSetup();
  const QByteArray bytes = supportLog(state.range(0) * kMegabyte / 10).toUtf8();
  qint64 totalMs = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const QString log = decodeDocumentPreviewText(bytes);
    const bool highlightable = isZenmorHighlightableLog(log);
    std::unique_ptr<QPlainTextEdit> view(documentPreviewTextView(log, highlightable));
    view->resize(900, 600);
    view->show();
    view->grab();
    // Work the view leaves for later (a timer, a queued layout) counts too.
    QCoreApplication::processEvents();
    totalMs += timer.elapsed();
    if (!view->property("highlighted").toBool()) state.SkipWithError("the log was not highlighted");
  }
  state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
  state.counters["ms_per_MB"] =
      double(totalMs) / double(state.iterations()) / (double(bytes.size()) / kMegabyte);
}
// The argument is the size in tenths of a megabyte.
BENCHMARK(LogPreview)
    ->Arg(10)
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A long markdown text is built off the interface thread: waits (asleep) until every body under the
// widget has its segments.
void settleMarkdown(QWidget* root) {
  const auto building = [root] {
    const QList<BroadcastMarkdownBody*> bodies = root->findChildren<BroadcastMarkdownBody*>();
    return std::any_of(bodies.cbegin(), bodies.cend(),
                       [](BroadcastMarkdownBody* b) { return b->building(); });
  };
  while (building()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Shows a markdown text in a scroll area as the preview does, and paints it once the parts in sight
// have laid out their documents.
BroadcastMarkdownBody* showMarkdown(const QString& text, QWidget* window) {
  auto* area = new QScrollArea(window);
  area->setWidgetResizable(true);
  area->setGeometry(0, 0, 880, 600);
  auto* body = new BroadcastMarkdownBody(text, {});
  area->setWidget(body);
  window->show();
  settleMarkdown(window);
  window->grab();
  QCoreApplication::processEvents();
  window->grab();
  return body;
}

void MarkdownDocument(benchmark::State& state) {
  ensureSetup();
  const QString text = markdownDocument(state.range(0) * kMegabyte);
  bool rendered = true;
  for (auto _ : state) {
    QWidget window;
    window.resize(900, 700);
    BroadcastMarkdownBody* body = showMarkdown(text, &window);
    for (QWidget* segment : body->segmentWidgets()) {
      auto* view = qobject_cast<MarkdownSegmentView*>(segment);
      if (!view || !view->rendered()) rendered = false;
    }
  }
  if (!rendered) state.SkipWithError("the document was shown as its source");
  state.SetBytesProcessed(qint64(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(MarkdownDocument)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

QByteArray hexLine(qsizetype bytes) {
  QByteArray line;
  line.reserve(bytes + 8);
  for (quint32 i = 0; line.size() < bytes; ++i) line += QByteArray::number(i * 2654435761u, 16);
  line.truncate(bytes);
  return line;
}

void OneLineText(benchmark::State& state) {
  ensureSetup();
  const QByteArray bytes = hexLine(state.range(0) * kMegabyte / 100);
  qint64 totalMs = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const QString text = decodeDocumentPreviewText(bytes);
    std::unique_ptr<QPlainTextEdit> view(documentPreviewTextView(text, isZenmorHighlightableLog(text)));
    view->resize(900, 600);
    view->show();
    view->grab();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->grab();
    QCoreApplication::processEvents();
    totalMs += timer.elapsed();
  }
  state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
  state.counters["ms_per_MB"] =
      double(totalMs) / double(state.iterations()) / (double(bytes.size()) / kMegabyte);
}
// The argument is the size in hundredths of a megabyte.
BENCHMARK(OneLineText)
    ->Arg(25)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Tables `levels` deep, each of `rows` rows of `columns` cells, every cell spanning 20 rows and
// `colspan` columns and holding the next level.
QString spanTables(int level, int levels, int rows, int columns, int colspan) {
  QString html = QStringLiteral("<table>");
  for (int r = 0; r < rows; ++r) {
    html += QStringLiteral("<tr>");
    for (int c = 0; c < columns; ++c) {
      html += QStringLiteral("<td rowspan=\"20\" colspan=\"%1\">").arg(colspan);
      html += level < levels ? spanTables(level + 1, levels, rows, columns, colspan) : QStringLiteral("cell");
      html += QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</table>");
}

void NestedSpanTables(benchmark::State& state) {
  ensureSetup();
  // Rows of tables side by side until the text has the size asked for.
  QString text;
  while (text.size() < state.range(0) * 1024)
    text += spanTables(1, 3, 3, 3, int(state.range(1))) + QStringLiteral("\n\n");
  for (auto _ : state) {
    QWidget window;
    window.resize(900, 700);
    showMarkdown(text, &window);
  }
  state.SetBytesProcessed(qint64(state.iterations()) * text.toUtf8().size());
}
// The arguments: the size in KB, and the columns each cell spans.
BENCHMARK(NestedSpanTables)
    ->Args({35, 1})
    ->Args({59, 1})
    ->Args({135, 1})
    ->Args({256, 1})
    ->Args({59, 3})
    ->Args({256, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void ManyPagesPdf(benchmark::State& state) {
  ensureSetup();
  const QByteArray pdf = test::emptyPagesPdf(int(state.range(0)));
  for (auto _ : state) {
    auto* preview = new DocumentPreviewView(
        QStringLiteral("pages.pdf"), [pdf]() -> QCoro::Task<QByteArray> { co_return pdf; }, QString());
    preview->resize(900, 640);
    preview->show();
    while (preview->loading()) QCoreApplication::processEvents();
    preview->grab();
    QCoreApplication::processEvents();
    delete preview;
  }
  state.SetBytesProcessed(qint64(state.iterations()) * pdf.size());
}
BENCHMARK(ManyPagesPdf)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void PdfFirstPage(benchmark::State& state) {
  ensureSetup();
  const QByteArray documents[] = {test::scannedInvoicePdf(), test::textManualPdf(300)};
  const char* names[] = {"invoice", "manual"};
  std::vector<double> spare[2];
  double freshMs = 0;
  for (auto _ : state) {
    for (int open = 0; open < 6; ++open) {
      const int which = (int(state.range(0)) + open) % 2;
      const QByteArray pdf = documents[which];
      QElapsedTimer timer;
      timer.start();
      auto* preview = new DocumentPreviewView(
          QStringLiteral("document.pdf"), [pdf]() -> QCoro::Task<QByteArray> { co_return pdf; }, QString());
      preview->resize(900, 640);
      preview->show();
      // Woken by the renderer's answers, and by a tick for the look at the page.
      QTimer tick;
      tick.start(2);
      PdfPreviewView* view = nullptr;
      while (!view || view->pageState(0) == PdfPreviewView::PageState::waiting) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!view) view = preview->findChild<PdfPreviewView*>();
      }
      const double ms = double(timer.nsecsElapsed()) / 1e6;
      if (view->pageState(0) != PdfPreviewView::PageState::drawn) state.SkipWithError("a page not drawn");
      std::fprintf(stderr, "first page: %s %s %.1f\n", names[which], open == 0 ? "fresh" : "spare", ms);
      if (open == 0) {
        freshMs = ms;
      } else {
        spare[which].push_back(ms);
      }
      delete preview;
      // The next renderer is started a moment after a first page and gets ready while it waits.
      QElapsedTimer waiting;
      waiting.start();
      while (waiting.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
  };
  state.counters["fresh_ms"] = freshMs;
  state.counters["invoice_ms"] = median(spare[0]);
  state.counters["manual_ms"] = median(spare[1]);
}
BENCHMARK(PdfFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---- At the limit -----------------------------------------------------------------------------

constexpr qsizetype kUploadLimit = 25 * kMegabyte;
constexpr qsizetype kMarkdownLimit = 256 * 1024;

qint64 threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

qint64 heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return qint64(info.uordblks + info.hblkhd);
}

// The process's peak resident memory since the last reset, in bytes.
qint64 peakRss() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

void resetPeakRss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Lines of `line(i)` up to `bytes`.
QByteArray linesUpTo(qsizetype bytes, const std::function<QByteArray(int)>& line) {
  QByteArray out;
  out.reserve(bytes + 256);
  for (int i = 0; out.size() < bytes; ++i) out += line(i);
  out.truncate(bytes);
  return out;
}

QByteArray proseLine(int i) {
  return "Line " + QByteArray::number(i) +
         ": the stock of warehouse 4 was counted on Monday, and the differences were written down.\n";
}

QByteArray csvRow(int i, const char* end) {
  return QByteArray::number(i) + ";BLT-" + QByteArray::number(i % 9000) + ";Bolt M8x40;" +
         QByteArray::number(i * 7 % 10000) + ";pcs;2026-03-05" + end;
}

QByteArray markdownParagraphs(qsizetype bytes) {
  return linesUpTo(bytes, [](int i) {
    return "The stock of warehouse " + QByteArray::number(i) +
           " was counted on Monday by the evening shift. Every position was checked against the supply "
           "plan, and the differences were written down for the monthly report, to be signed by the head "
           "of the warehouse before the end of the week.\n\n";
  });
}

QByteArray markdownHebrewLatin(qsizetype bytes) {
  return linesUpTo(bytes, [](int i) {
    return "\xD7\x94\xD7\x9E\xD7\x9C\xD7\x90\xD7\x99 \xD7\x91\xD7\x9E\xD7\x97\xD7\xA1\xD7\x9F stock " +
           QByteArray::number(i) +
           " \xD7\xA0\xD7\xA1\xD7\xA4\xD7\xA8 \xD7\x91\xD7\x99\xD7\x95\xD7\x9D \xD7\xA9\xD7\xA0\xD7\x99"
           " on Monday, bolts M8 \xD7\x95\xD7\x90\xD7\x95\xD7\x9D M8 \xD7\xA0\xD7\x91\xD7\x93\xD7\xA7\xD7\x95"
           " against the plan \xD7\x9C\xD7\xA4\xD7\x99 "
           "\xD7\x94\xD7\xAA\xD7\x95\xD7\x9B\xD7\xA0\xD7\x99\xD7\xAA.\n\n";
  });
}

QByteArray markdownHeadings(qsizetype bytes) {
  return linesUpTo(bytes, [](int i) {
    return QByteArray(i % 6 + 1, '#') + " Section " + QByteArray::number(i) + " of the stock count\n\n";
  });
}

struct LimitCase {
  const char* name;
  const char* file;
  std::function<QByteArray()> bytes;
};

const std::vector<LimitCase>& limitCases() {
  static const std::vector<LimitCase> cases = {
      {"text 25 MB", "notes.txt", [] { return linesUpTo(kUploadLimit, proseLine); }},
      {"CSV 25 MB", "stock.csv",
       [] { return linesUpTo(kUploadLimit, [](int i) { return csvRow(i, "\n"); }); }},
      {"support log 25 MB", "support.log",
       [] { return supportLog(kUploadLimit).toUtf8().left(kUploadLimit); }},
      {"one line 25 MB", "dump.txt", [] { return hexLine(kUploadLimit); }},
      {"CSV with CR LF 25 MB", "stock.csv",
       [] { return linesUpTo(kUploadLimit, [](int i) { return csvRow(i, "\r\n"); }); }},
      {"blank CR LF lines 25 MB", "blank.csv", [] { return QByteArray("\r\n").repeated(kUploadLimit / 2); }},
      {"markdown paragraphs 256 KB", "notes.md", [] { return markdownParagraphs(kMarkdownLimit); }},
      {"markdown 65,000 list items", "items.md", [] { return QByteArray("- a\n").repeated(65'000); }},
      {"markdown Hebrew and Latin 256 KB", "mixed.md", [] { return markdownHebrewLatin(kMarkdownLimit); }},
      {"markdown headings 256 KB", "headings.md", [] { return markdownHeadings(kMarkdownLimit); }},
      {"markdown one paragraph 256 KB", "lines.md", [] { return linesUpTo(kMarkdownLimit, proseLine); }},
      {"markdown Hebrew and Latin lines 256 KB", "lines.md",
       [] { return markdownHebrewLatin(kMarkdownLimit).replace("\n\n", "\n"); }},
      {"markdown headings one per line 256 KB", "lines.md",
       [] { return markdownHeadings(kMarkdownLimit).replace("\n\n", "\n"); }},
  };
  return cases;
}

void AtTheLimit(benchmark::State& state) {
  ensureSetup();
  const LimitCase& c = limitCases()[size_t(state.range(0))];
  state.SetLabel(c.name);
  const QByteArray bytes = c.bytes();
  double cpuMs = 0;
  double wallMs = 0;
  double settledMs = 0;
  double peakMb = 0;
  double heldMb = 0;
  for (auto _ : state) {
    QCoreApplication::processEvents();
    const qint64 heapBefore = heapInUse();
    resetPeakRss();
    QElapsedTimer wall;
    wall.start();
    const qint64 started = threadCpuMs();
    auto* preview = new DocumentPreviewView(
        QString::fromLatin1(c.file), [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; }, QString());
    preview->resize(900, 640);
    preview->show();
    while (preview->loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settleMarkdown(preview);
    preview->grab();
    QCoreApplication::processEvents();
    preview->grab();
    cpuMs += double(threadCpuMs() - started);
    wallMs += double(wall.elapsed());
    // Work the view leaves for later (a layout going on in steps) until the thread is idle.
    for (int round = 0; round < 60; ++round) {
      const qint64 before = threadCpuMs();
      QEventLoop loop;
      QTimer::singleShot(300, &loop, &QEventLoop::quit);
      loop.exec();
      if (threadCpuMs() - before < 15) break;
    }
    settledMs += double(threadCpuMs() - started);
    peakMb += double(peakRss()) / kMegabyte;
    heldMb += double(heapInUse() - heapBefore) / kMegabyte;
    delete preview;
    QCoreApplication::processEvents();
  }
  const double n = double(state.iterations());
  state.counters["ui_cpu_ms"] = cpuMs / n;
  state.counters["wall_ms"] = wallMs / n;
  state.counters["settled_cpu_ms"] = settledMs / n;
  state.counters["peak_rss_MB"] = peakMb / n;
  state.counters["held_MB"] = heldMb / n;
  state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}
BENCHMARK(AtTheLimit)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return test::runWidgetBenchmarks(argc, argv);
}
