#pragma once

// The body of main() of a benchmark of widgets: an offscreen application of its own name, then every
// registered benchmark. `after` runs once they have, while the application still stands: a benchmark
// releases there the widgets it kept and prints what it measured beside the timings.
//
//   int main(int argc, char** argv) { return test::runWidgetBenchmarks(argc, argv); }

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace test {

inline int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& after = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("ZenmorBenchmarks"));
  QApplication::setApplicationName(QStringLiteral("zenmor-benchmarks"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (after) after();
  return 0;
}

}  // namespace test
