/*
 * Reads a written workbook back into a Sheet, so that tests can check its cells, styles and
 * layout. The archive's members are parsed one by one: the workbook for sheet names, then shared
 * strings and styles, and last the first worksheet, whose cells refer to the other two by index. A
 * member that cannot be read yields empty bytes and so leaves its part of the result at the
 * defaults.
 */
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

bool isHex(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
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
      // A formatted string is stored as several runs, each with its own text, which are joined
      // here: "Скл" and "ад" make one entry.
      current += reader.readElementText();
    } else if (reader.isEndElement() && reader.name() == u"si") {
      // Empty entries are appended too, because cells refer to strings by their position in this
      // list.
      strings.append(decodeCellText(current));
      inSi = false;
    }
  }
  return strings;
}

QList<CellStyle> readCellStyles(const QByteArray& xml) {
  // CellStyle serves here as a font record, with just bold, italic and size filled in.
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
    // The same element names occur in several sections, so the current one is remembered: an xf
    // under cellStyleXfs must not enter the list, or the cells' style indexes would shift.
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
      // Relies on fonts and fills standing before cellXfs in the styles part. An index out of
      // range gives a default font or no fill.
      CellStyle style = fonts.value(attr.value(QLatin1String("fontId")).toInt());
      style.fill = fills.value(attr.value(QLatin1String("fillId")).toInt());
      styles.append(style);
    } else if (section == u"cellXfs" && name == u"alignment") {
      styles.last().horizontal = attr.value(QLatin1String("horizontal")).toString();
      styles.last().wrap = attr.value(QLatin1String("wrapText")) == u"1";
    }
  }
  return styles;
}

}  // namespace

// Turns each _xHHHH_ escape into the UTF-16 unit it names, in one pass that does not look at its
// own output. "_x000D_" becomes a carriage return, while "_x005F_x000D_" gives the literal
// "_x000D_": the first seven characters yield an underscore and the rest is no longer an escape.
QString decodeCellText(const QString& stored) {
  QString text;
  text.reserve(stored.size());
  for (qsizetype i = 0; i < stored.size(); ++i) {
    if (stored.at(i) == u'_' && i + 6 < stored.size() && stored.at(i + 1).toLower() == u'x' &&
        isHex(stored.at(i + 2)) && isHex(stored.at(i + 3)) && isHex(stored.at(i + 4)) &&
        isHex(stored.at(i + 5)) && stored.at(i + 6) == u'_') {
      text += QChar(char16_t(stored.mid(i + 2, 4).toUShort(nullptr, 16)));
      i += 6;
    } else {
      text += stored.at(i);
    }
  }
  return text;
}

Sheet readWorkbook(const QString& path) {
  Sheet sheet;
  QXmlStreamReader book(unzipMember(path, QStringLiteral("xl/workbook.xml")));
  int sheets = 0;
  while (!book.atEnd()) {
    if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet") {
      ++sheets;
      // With several sheets the name of the last one listed remains; sheetCount tells such a
      // workbook apart.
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
    // Must come before the start-element check, which skips end tags. It closes cells without a
    // value, so that later elements are not credited to them.
    if (reader.isEndElement() && reader.name() == u"c") cell = nullptr;
    if (!reader.isStartElement()) continue;
    const auto attr = reader.attributes();
    if (reader.name() == u"c") {
      cell = &sheet.cells[attr.value(QLatin1String("r")).toString()];
      cell->type = attr.value(QLatin1String("t")).toString();
      // A cell without a style attribute reads as index 0, the first style.
      cell->style = styles.value(attr.value(QLatin1String("s")).toInt());
    } else if (reader.name() == u"v" && cell) {
      const QString value = reader.readElementText();
      // For type "s" the value is an index into the shared strings, already decoded; other values
      // are kept as stored.
      cell->text = cell->type == u"s" ? strings.value(value.toInt()) : value;
      cell = nullptr;
    } else if (reader.name() == u"t" && cell && cell->type == u"inlineStr") {
      // Appended, since an inline string can also consist of several runs.
      cell->text += decodeCellText(reader.readElementText());
    } else if (reader.name() == u"row" && attr.hasAttribute(QLatin1String("ht"))) {
      sheet.rowHeights[attr.value(QLatin1String("r")).toInt()] = attr.value(QLatin1String("ht")).toDouble();
    } else if (reader.name() == u"f" && cell) {
      cell->formula = true;
    } else if (reader.name() == u"mergeCell") {
      sheet.merges.append(attr.value(QLatin1String("ref")).toString());
    } else if (reader.name() == u"col") {
      // One element covers a range of columns: min 2, max 4 and width 12 set columns 2, 3 and 4 to
      // 12.
      for (int c = attr.value(QLatin1String("min")).toInt(); c <= attr.value(QLatin1String("max")).toInt();
           ++c) {
        sheet.columnWidths[c] = attr.value(QLatin1String("width")).toDouble();
      }
    }
  }
  return sheet;
}

}  // namespace test
