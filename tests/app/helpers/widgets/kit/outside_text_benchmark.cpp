// What a long outside text costs the UI thread where it is drawn: a name of 10 MB in a table cell and a
// title of one unbroken megabyte in a word-wrapped label, each the way the client drew it before (the
// whole text elided or laid out) and the way it draws it now (cut to what can be shown first).
//
//   outside_text_benchmark [--benchmark_filter=...]
//
// "Elide*" is one cell's text elided to 300 px, as the item delegates do on every paint; "TablePaint"
// a paint of a table whose first row carries the name; "Label*" building, measuring and painting a
// word-wrapped label 320 px wide, "Selectable" the same with text selection on (an issue comment).
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/ui_test_support.h"
#include "support/widget_benchmark_main.h"

namespace {

const QString& tenMegabyteName() {
  static const QString name(10 * 1024 * 1024, u'ж');
  return name;
}

const QString& unbrokenMegabyte() {
  static const QString word(1024 * 1024, u'w');
  return word;
}

void ElideWholeName(benchmark::State& state) {
  QFont font;
  font.setPixelSize(14);
  const QFontMetrics metrics(font);
  for (auto _ : state) benchmark::DoNotOptimize(metrics.elidedText(tenMegabyteName(), Qt::ElideRight, 300));
}
BENCHMARK(ElideWholeName)->Unit(benchmark::kMillisecond);

void ElideShownStart(benchmark::State& state) {
  QFont font;
  font.setPixelSize(14);
  const QFontMetrics metrics(font);
  for (auto _ : state) benchmark::DoNotOptimize(elidedToWidth(metrics, tenMegabyteName(), 300));
}
BENCHMARK(ElideShownStart)->Unit(benchmark::kMillisecond);

void TablePaint(benchmark::State& state) {
  GenericTableProps props;
  props.tableId = QStringLiteral("outside_text_benchmark_v1");
  GenericTableColumn id;
  id.field = QStringLiteral("id");
  id.title = QStringLiteral("Id");
  id.width = 80;
  GenericTableColumn name;
  name.field = QStringLiteral("name");
  name.title = QStringLiteral("Name");
  name.width = 300;
  props.columns = {id, name};
  props.rows = {GenericTableRow({{"id", 1}, {"name", tenMegabyteName()}}, QStringLiteral("1")),
                GenericTableRow({{"id", 2}, {"name", QStringLiteral("Склад")}}, QStringLiteral("2"))};
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* table = new GenericTable(props, &window);
  layout->addWidget(table);
  test::showWindow(&window, {800, 400});
  for (auto _ : state) benchmark::DoNotOptimize(table->gridView()->viewport()->grab());
}
BENCHMARK(TablePaint)->Unit(benchmark::kMillisecond);

void layOut(QLabel& label) {
  label.setWordWrap(true);
  label.resize(320, 200);
  benchmark::DoNotOptimize(label.sizeHint());
  benchmark::DoNotOptimize(label.minimumSizeHint());
  benchmark::DoNotOptimize(label.heightForWidth(320));
  benchmark::DoNotOptimize(label.grab());
}

void LabelWholeText(benchmark::State& state) {
  const bool selectable = state.range(0) != 0;
  for (auto _ : state) {
    QLabel label;
    label.setTextFormat(Qt::PlainText);
    if (selectable) label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    label.setText(unbrokenMegabyte());
    layOut(label);
  }
}
BENCHMARK(LabelWholeText)->Arg(0)->Arg(1)->ArgName("selectable")->Unit(benchmark::kMillisecond);

void LabelBoundedText(benchmark::State& state) {
  const bool selectable = state.range(0) != 0;
  for (auto _ : state) {
    DataLabel label(unbrokenMegabyte(), MyTextType::bodySmall, {});
    if (selectable) label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    layOut(label);
  }
}
BENCHMARK(LabelBoundedText)->Arg(0)->Arg(1)->ArgName("selectable")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return test::runWidgetBenchmarks(argc, argv);
}
