#pragma once

// What a spreadsheet program would show of the one sheet of an XLSX workbook: its name, the cells with
// their texts, types and styles, the merged ranges, the column widths and the row heights. The file is
// unzipped with libarchive.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>

namespace test {

struct CellStyle {
  bool bold = false;
  bool italic = false;
  double size = 11;
  QString fill;  // ARGB of a solid fill, empty when none
  QString horizontal;
  bool wrap = false;  // the text wraps at the cell's edge instead of running over its neighbours
};

struct Cell {
  QString text;
  QString type;
  bool formula = false;
  CellStyle style;
};

// What a spreadsheet program would show of the workbook's one sheet.
struct Sheet {
  QString name;
  int sheetCount = 0;
  std::map<QString, Cell> cells;  // by reference, "A1"
  QStringList merges;
  std::map<int, double> columnWidths;  // by 1-based column
  std::map<int, double> rowHeights;    // by 1-based row, in points; only rows given a height

  const Cell* at(const QString& ref) const {
    auto it = cells.find(ref);
    return it == cells.end() ? nullptr : &it->second;
  }
  QString text(const QString& ref) const {
    const Cell* cell = at(ref);
    return cell ? cell->text : QString();
  }
  int maxRow() const {
    int row = 0;
    static const QRegularExpression digits(QStringLiteral("\\d+$"));
    for (const auto& [ref, cell] : cells) row = std::max(row, digits.match(ref).captured().toInt());
    return row;
  }
};

// The first sheet of the workbook at `path`, with the number of sheets it has.
Sheet readWorkbook(const QString& path);

// A cell text as stored (shared or inline string) as spreadsheet programs show it: each "_xHHHH_",
// read from the left without overlaps, is the character with that code ("_x005F_" an underscore).
QString decodeCellText(const QString& stored);

}  // namespace test
