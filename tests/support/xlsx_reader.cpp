#include "support/xlsx_reader.h"

#include <QFile>
#include <QXmlStreamReader>

#include "support/archive_fixtures.h"

namespace test {
namespace {

// One member of a ZIP file, read with libarchive; empty when the file has no such member.
QByteArray unzipMember(const QString& zip, const QString& member) {
  QFile file(zip);
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const ZipReadBack& entry : readZipWithLibarchive(file.readAll())) {
    if (entry.name == member) return entry.bytes;
  }
  return {};
}

QStringList readSharedStrings(const QByteArray& xml) {
  QStringList strings;
  QXmlStreamReader reader(xml);
  QString current;
  bool inSi = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == u"si") {
      inSi = true;
      current.clear();
    } else if (reader.isStartElement() && reader.name() == u"t" && inSi) {
      current += reader.readElementText();
    } else if (reader.isEndElement() && reader.name() == u"si") {
      strings.append(current);
      inSi = false;
    }
  }
  return strings;
}

QList<CellStyle> readCellStyles(const QByteArray& xml) {
  QList<CellStyle> fonts;
  QList<QString> fills;
  QList<CellStyle> styles;
  QXmlStreamReader reader(xml);
  QString section;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    const auto name = reader.name();
    const auto attr = reader.attributes();
    if (name == u"fonts" || name == u"fills" || name == u"cellXfs" || name == u"cellStyleXfs") {
      section = name.toString();
    } else if (section == u"fonts" && name == u"font") {
      fonts.append(CellStyle{});
    } else if (section == u"fonts" && name == u"b") {
      fonts.last().bold = true;
    } else if (section == u"fonts" && name == u"i") {
      fonts.last().italic = true;
    } else if (section == u"fonts" && name == u"sz") {
      fonts.last().size = attr.value(QLatin1String("val")).toDouble();
    } else if (section == u"fills" && name == u"fill") {
      fills.append(QString());
    } else if (section == u"fills" && name == u"fgColor") {
      fills.last() = attr.value(QLatin1String("rgb")).toString();
    } else if (section == u"cellXfs" && name == u"xf") {
      CellStyle style = fonts.value(attr.value(QLatin1String("fontId")).toInt());
      style.fill = fills.value(attr.value(QLatin1String("fillId")).toInt());
      styles.append(style);
    } else if (section == u"cellXfs" && name == u"alignment") {
      styles.last().horizontal = attr.value(QLatin1String("horizontal")).toString();
    }
  }
  return styles;
}

}  // namespace

Sheet readWorkbook(const QString& path) {
  Sheet sheet;
  QXmlStreamReader book(unzipMember(path, QStringLiteral("xl/workbook.xml")));
  int sheets = 0;
  while (!book.atEnd()) {
    if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet") {
      ++sheets;
      sheet.name = book.attributes().value(QLatin1String("name")).toString();
    }
  }
  sheet.sheetCount = sheets;

  const QStringList strings = readSharedStrings(unzipMember(path, QStringLiteral("xl/sharedStrings.xml")));
  const QList<CellStyle> styles = readCellStyles(unzipMember(path, QStringLiteral("xl/styles.xml")));
  QXmlStreamReader reader(unzipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
  Cell* cell = nullptr;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isEndElement() && reader.name() == u"c") cell = nullptr;
    if (!reader.isStartElement()) continue;
    const auto attr = reader.attributes();
    if (reader.name() == u"c") {
      cell = &sheet.cells[attr.value(QLatin1String("r")).toString()];
      cell->type = attr.value(QLatin1String("t")).toString();
      cell->style = styles.value(attr.value(QLatin1String("s")).toInt());
    } else if (reader.name() == u"v" && cell) {
      const QString value = reader.readElementText();
      cell->text = cell->type == u"s" ? strings.value(value.toInt()) : value;
      cell = nullptr;
    } else if (reader.name() == u"f" && cell) {
      cell->formula = true;
    } else if (reader.name() == u"mergeCell") {
      sheet.merges.append(attr.value(QLatin1String("ref")).toString());
    } else if (reader.name() == u"col") {
      for (int c = attr.value(QLatin1String("min")).toInt(); c <= attr.value(QLatin1String("max")).toInt();
           ++c) {
        sheet.columnWidths[c] = attr.value(QLatin1String("width")).toDouble();
      }
    }
  }
  return sheet;
}

}  // namespace test
