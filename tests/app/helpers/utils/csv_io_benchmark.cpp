// How fast a large import is brought into the service's form: a 100 MB file of the 9-column stock and
// plan set, as a Russian spreadsheet program saves it (";" delimiter, byte order mark, CRLF, Cyrillic
// text, some quoted fields with ";" or "," or doubled quotes inside).
//
//   csv_io_benchmark [--benchmark_filter=...]
//
// "bytes_per_second" is the input rate of CsvIo::normalizeImport; the goal is 200 MB/s or more.
#include <QByteArray>
#include <QStringList>

#include <benchmark/benchmark.h>

#include "helpers/utils/csv_io.h"

namespace {

const QStringList kCanonical{"name", "full_name",   "model", "article", "description", "inn_manufacturer",
                             "unit", "planned_qty", "note"};
const QStringList kRussian{QString::fromUtf8("Наименование"),
                           QString::fromUtf8("Полное наименование"),
                           QString::fromUtf8("Модель"),
                           QString::fromUtf8("Артикул"),
                           QString::fromUtf8("Описание"),
                           QString::fromUtf8("ИНН производителя"),
                           QString::fromUtf8("Единица измерения"),
                           QString::fromUtf8("Плановое количество"),
                           QString::fromUtf8("Примечание")};

QByteArray makeFile(qsizetype targetBytes) {
  QByteArray file("\xEF\xBB\xBF");
  file += kRussian.join(u';').toUtf8() + "\r\n";
  const QByteArray rows[] = {
      QString::fromUtf8(
          "Болт М8;Болт шестигранный М8х40;ГОСТ 7798-70;BLT-0840;Сталь, оцинкованный;7701234567;"
          "шт;1250;\r\n")
          .toUtf8(),
      QString::fromUtf8("Гайка М8;\"Гайка; шестигранная\";DIN 934;GK-08;\"Класс \"\"8\"\"\";7701234567;шт;"
                        "3400;срочно\r\n")
          .toUtf8(),
      QByteArray("Washer 8;Flat washer 8 mm;ISO 7089;WS-08;Steel;7709876543;pcs;10000.5;\r\n"),
  };
  for (int i = 0; file.size() < targetBytes; ++i) file += rows[i % 3];
  return file;
}

void NormalizeImport100MB(benchmark::State& state) {
  const QByteArray file = makeFile(100 * 1000 * 1000);
  const QHash<QString, QString> aliases = CsvIo::buildHeaderAliases(kCanonical, kRussian);
  for (auto _ : state) {
    CsvImportResult result = CsvIo::normalizeImport(kCanonical, aliases, file);
    benchmark::DoNotOptimize(result.bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(NormalizeImport100MB)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
