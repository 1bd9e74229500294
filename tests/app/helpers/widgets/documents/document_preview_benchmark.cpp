// How quickly the document preview shows large texts:
//
// - "LogPreview" opens a support log of 1, 2.5 and 10 MB (the marker line, then requests, answers with
//   JSON bodies, call lines with statuses, errors and messages, as the client writes them) in the
//   preview's text view and paints its first screen. "ms_per_MB" is the time per megabyte of log, from its
//   bytes to the painted screen; the goal is a 10 MB log on screen within one second of its bytes.
// - "MarkdownDocument" draws a plain markdown document of 1 MB (headings, paragraphs, lists and pipe
//   tables) as the preview does, laid out and painted; the goal is under two seconds, and the text must
//   be drawn as markdown, not as its source.
//
//   document_preview_benchmark [--benchmark_filter=...]
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "core/app_paths.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/utils/document_preview.h"
#include "helpers/utils/zenmor_log_format.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"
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

void MarkdownDocument(benchmark::State& state) {
  ensureSetup();
  const QString text = markdownDocument(state.range(0) * kMegabyte);
  bool rendered = true;
  for (auto _ : state) {
    QWidget window;
    window.resize(900, 700);
    auto* body = new BroadcastMarkdownBody(text, {}, &window);
    body->resize(880, body->sizeHint().height());
    window.show();
    window.grab();
    for (QWidget* segment : body->segmentWidgets()) {
      auto* view = qobject_cast<MarkdownSegmentView*>(segment);
      if (!view || !view->rendered()) rendered = false;
    }
  }
  if (!rendered) state.SkipWithError("the document was shown as its source");
  state.SetBytesProcessed(qint64(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(MarkdownDocument)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return test::runWidgetBenchmarks(argc, argv);
}
