#include "helpers/utils/report_xlsx_exporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/save_bytes.h"

namespace {

// Characters that cannot stand in a file name on one platform or another.
bool isForbiddenInFileName(QChar c) {
  switch (c.unicode()) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
    case u'\r':
    case u'\n':
    case u'\t':
      return true;
    default:
      return false;
  }
}

QString sanitisedFileNameBase(const QString& base) {
  // A base made only of forbidden characters and blanks would otherwise become a name of underscores.
  if (std::all_of(base.begin(), base.end(),
                  [](QChar c) { return isForbiddenInFileName(c) || c.isSpace(); })) {
    return QStringLiteral("report");
  }
  QString name = base;
  for (QChar& c : name) {
    if (isForbiddenInFileName(c)) c = u'_';
  }
  name = name.trimmed();
  return name.isEmpty() ? QStringLiteral("report") : name;
}

QString reportFileName(const QString& base, const QDateTime& at) {
  const QString suffix = u'_' + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
  const QString plainBase = plainSaveFileName(sanitisedFileNameBase(base), QStringLiteral("report"));
  return plainBase + suffix;
}

// The width of the longest line of a text, in characters (code points).
int textWidth(const QString& text) {
  int longest = 0;
  int current = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'\n') {
      longest = std::max(longest, current);
      current = 0;
    } else if (!c.isLowSurrogate()) {
      ++current;
    }
  }
  return std::max(longest, current);
}

// The most characters one spreadsheet cell holds.
constexpr qsizetype kCellLimit = 32767;

bool isHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Spreadsheet programs read "_xHHHH_" in a cell text as the character with that code (the writer
// writes control characters so), and "_x005F_" as a plain "_". A text that holds such a sequence of
// its own would lose it: each "_" that begins one is written as "_x005F_", as the format prescribes.
// The check runs over the text as given, so that overlapping sequences ("_x005F_x0041_") are each
// kept.
QString escapedCellText(const QString& text) {
  if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive)) return text;
  QString escaped;
  escaped.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool begins = text.at(i) == u'_' && i + 6 < text.size() &&
                        (text.at(i + 1) == u'x' || text.at(i + 1) == u'X') && isHexDigit(text.at(i + 2)) &&
                        isHexDigit(text.at(i + 3)) && isHexDigit(text.at(i + 4)) &&
                        isHexDigit(text.at(i + 5)) && text.at(i + 6) == u'_';
    escaped += begins ? QStringLiteral("_x005F_") : QString(text.at(i));
  }
  return escaped;
}

// Lines of a text as a cell shows them once its text wraps.
int cellLineCount(const QString& text) {
  return int(text.count(u'\n')) + 1;
}

// A longer text would fail the whole workbook: it is cut to the limit, its end marked by an ellipsis.
// Counted in UTF-16 units, never fewer than the characters the format counts, and never splitting a
// surrogate pair.
QString cellText(const QString& text) {
  if (text.size() <= kCellLimit) return text;
  qsizetype keep = kCellLimit - 1;
  if (text.at(keep - 1).isHighSurrogate()) --keep;
  return text.left(keep) + QChar(0x2026);
}

// Owns the workbook until it is closed; closing also releases it.
class Workbook {
 public:
  explicit Workbook(const QString& path) : _book(workbook_new(QFile::encodeName(path).constData())) {
    if (!_book) throw ReportExportError(QStringLiteral("The spreadsheet could not be created"));
  }
  ~Workbook() {
    if (_book) workbook_close(_book);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_workbook* get() const { return _book; }

  void close() {
    lxw_workbook* book = _book;
    _book = nullptr;
    check(workbook_close(book), "save the spreadsheet");
  }

  static void check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR) {
      throw ReportExportError(QStringLiteral("Could not %1: %2")
                                  .arg(QString::fromLatin1(what), QString::fromUtf8(lxw_strerror(error))));
    }
  }

 private:
  lxw_workbook* _book;
};

// The looks of the sheet's cells. Each comes in a wrapping variant for texts with line breaks: without
// it a spreadsheet program shows such a text on one line, over its neighbours' cells.
enum class CellLook { plain, title, stamp, header };

// Writes the sheet and keeps, per table column, the widest text it holds outside merged ranges, and per
// row the height its wrapped lines need.
class SheetWriter {
 public:
  SheetWriter(lxw_workbook* book, lxw_worksheet* sheet, int columnCount)
      : _book(book), _sheet(sheet), _widths(size_t(columnCount), 0.0) {}

  void write(lxw_row_t row, lxw_col_t col, const QString& whole, CellLook look = CellLook::plain) {
    const QString text = cellText(whole);
    // Always a string cell: a text that looks like a formula or a number stays exactly that text.
    Workbook::check(worksheet_write_string(_sheet, row, col, escapedCellText(text).toUtf8().constData(),
                                           format(look, row, text)),
                    "write a cell");
    measure(col, text, fontScale(look));
  }

  // Writes the text over columns 0 to lastCol of a row; one column is a plain cell.
  void writeAcross(lxw_row_t row, lxw_col_t lastCol, const QString& whole, CellLook look) {
    if (lastCol == 0) {
      write(row, 0, whole, look);
      return;
    }
    const QString text = cellText(whole);
    Workbook::check(
        worksheet_merge_range(_sheet, row, 0, row, lastCol, escapedCellText(text).toUtf8().constData(),
                              format(look, row, text)),
        "merge cells");
  }

  void applySizes() {
    for (size_t col = 0; col < _widths.size(); ++col) {
      if (_widths[col] <= 0) continue;
      const double width = std::min(255.0, _widths[col] + 2);
      Workbook::check(worksheet_set_column(_sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr),
                      "set a column width");
    }
    // A row keeps the height of one line unless told otherwise, whatever its cells wrap.
    for (const auto& [row, height] : _heights) {
      Workbook::check(worksheet_set_row(_sheet, row, std::min(409.0, height), nullptr), "set a row height");
    }
  }

 private:
  static double pointSize(CellLook look) { return look == CellLook::title ? 14 : 11; }
  static double fontScale(CellLook look) {
    switch (look) {
      case CellLook::title:
        return 14.0 / 11.0 * 1.1;
      case CellLook::header:
        return 1.1;
      default:
        return 1.0;
    }
  }

  // The cell's format; a text with line breaks takes the wrapping variant and makes its row as tall as
  // its lines.
  lxw_format* format(CellLook look, lxw_row_t row, const QString& text) {
    const int lines = cellLineCount(text);
    const bool wrap = lines > 1;
    if (wrap) {
      // 15 points a line of 11-point text, the default row height.
      double& height = _heights[row];
      height = std::max(height, lines * pointSize(look) * 15.0 / 11.0);
    }
    if (look == CellLook::plain && !wrap) return nullptr;
    lxw_format*& cached = _formats[{look, wrap}];
    if (cached) return cached;
    cached = workbook_add_format(_book);
    switch (look) {
      case CellLook::title:
        format_set_bold(cached);
        format_set_font_size(cached, pointSize(look));
        break;
      case CellLook::stamp:
        format_set_italic(cached);
        break;
      case CellLook::header:
        format_set_bold(cached);
        format_set_align(cached, LXW_ALIGN_CENTER);
        format_set_bg_color(cached, 0xE8E8E8);
        break;
      case CellLook::plain:
        break;
    }
    if (wrap) {
      format_set_text_wrap(cached);
      format_set_align(cached, LXW_ALIGN_VERTICAL_TOP);
    }
    return cached;
  }

  void measure(lxw_col_t col, const QString& text, double fontScale) {
    if (col >= _widths.size()) return;
    _widths[col] = std::max(_widths[col], textWidth(text) * fontScale);
  }

  lxw_workbook* _book;
  lxw_worksheet* _sheet;
  std::vector<double> _widths;
  std::map<lxw_row_t, double> _heights;
  std::map<std::pair<CellLook, bool>, lxw_format*> _formats;
};

// Builds the workbook in a private temporary directory and hands back its bytes.
QByteArray buildWorkbook(const QStringList& titles, const QStringList& infoLines,
                         const QList<QStringList>& rows, const QString& title, const QDateTime& at) {
  QTemporaryDir scratch;
  if (!scratch.isValid())
    throw ReportExportError(QStringLiteral("No temporary directory for the spreadsheet"));
  const QString path = scratch.filePath(QStringLiteral("report.xlsx"));
  {
    Workbook book(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), tr_("rpt_sheet_name").toUtf8().constData());
    if (!sheet) throw ReportExportError(QStringLiteral("The worksheet could not be added"));

    const int n = int(titles.size());
    SheetWriter writer(book.get(), sheet, n + 1);
    // The heading rows span the data columns; a single column needs no merge (nor may it have one).
    const lxw_col_t lastMerged = n > 1 ? lxw_col_t(n - 1) : 0;

    writer.writeAcross(0, lastMerged, title, CellLook::title);
    const QString stamp = at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    writer.writeAcross(1, lastMerged, tr_("rpt_generated_at", {{QStringLiteral("ts"), stamp}}),
                       CellLook::stamp);
    lxw_row_t row = 2;
    for (const QString& line : infoLines) writer.writeAcross(row++, lastMerged, line, CellLook::plain);

    ++row;  // one empty row before the table
    writer.write(row, 0, tr_("rpt_col_num"), CellLook::header);
    for (int col = 0; col < n; ++col) writer.write(row, lxw_col_t(col + 1), titles.at(col), CellLook::header);
    ++row;

    qsizetype number = 0;
    for (const QStringList& cells : rows) {
      writer.write(row, 0, QString::number(++number));
      for (qsizetype col = 0; col < cells.size(); ++col) writer.write(row, lxw_col_t(col + 1), cells.at(col));
      ++row;
    }
    writer.applySizes();
    book.close();
  }

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw ReportExportError(QStringLiteral("The spreadsheet could not be read back: ") + file.errorString());
  }
  return file.readAll();
}

// Writes beside the target and renames only once everything is on disk, so a failure leaves no partial
// file under the chosen name.
void writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw ReportExportError(
        QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
  }
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw ReportExportError(
        QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason));
  }
}

}  // namespace

QCoro::Task<bool> exportReportToXlsx(QStringList titles, QStringList infoLines, QList<QStringList> rows,
                                     QString fileNameBase, QString title, QWidget* parent) {
  const QDateTime startedAt = Clock::now();
  QPointer<QWidget> owner(parent);
  const QByteArray bytes = buildWorkbook(titles, infoLines, rows, title, startedAt);

  SaveFileRequest request{tr_("rpt_save_dialog_title"),
                          reportFileName(fileNameBase, startedAt),
                          {QStringLiteral("application/octet-stream")}};
  const std::optional<QString> path =
      co_await FileDialogs::shared()->saveFile(owner.data(), std::move(request));
  if (!path || path->isEmpty()) co_return false;

  writeFileAtomically(*path, bytes);
  co_return true;
}
