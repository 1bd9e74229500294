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

// Writes the sheet and keeps, per table column, the widest text it holds outside merged ranges.
class SheetWriter {
 public:
  SheetWriter(lxw_worksheet* sheet, int columnCount) : _sheet(sheet), _widths(size_t(columnCount), 0.0) {}

  void write(lxw_row_t row, lxw_col_t col, const QString& whole, lxw_format* format = nullptr,
             double fontScale = 1.0) {
    const QString text = cellText(whole);
    // Always a string cell: a text that looks like a formula or a number stays exactly that text.
    Workbook::check(worksheet_write_string(_sheet, row, col, text.toUtf8().constData(), format),
                    "write a cell");
    measure(col, text, fontScale);
  }

  // Writes the text over columns 0 to lastCol of a row; one column is a plain cell.
  void writeAcross(lxw_row_t row, lxw_col_t lastCol, const QString& whole, lxw_format* format,
                   double fontScale = 1.0) {
    if (lastCol == 0) {
      write(row, 0, whole, format, fontScale);
      return;
    }
    const QString text = cellText(whole);
    Workbook::check(worksheet_merge_range(_sheet, row, 0, row, lastCol, text.toUtf8().constData(), format),
                    "merge cells");
  }

  void applyWidths() {
    for (size_t col = 0; col < _widths.size(); ++col) {
      if (_widths[col] <= 0) continue;
      const double width = std::min(255.0, _widths[col] + 2);
      Workbook::check(worksheet_set_column(_sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr),
                      "set a column width");
    }
  }

 private:
  void measure(lxw_col_t col, const QString& text, double fontScale) {
    if (col >= _widths.size()) return;
    _widths[col] = std::max(_widths[col], textWidth(text) * fontScale);
  }

  lxw_worksheet* _sheet;
  std::vector<double> _widths;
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

    lxw_format* titleFormat = workbook_add_format(book.get());
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    lxw_format* stampFormat = workbook_add_format(book.get());
    format_set_italic(stampFormat);
    lxw_format* headerFormat = workbook_add_format(book.get());
    format_set_bold(headerFormat);
    format_set_align(headerFormat, LXW_ALIGN_CENTER);
    format_set_bg_color(headerFormat, 0xE8E8E8);

    const int n = int(titles.size());
    SheetWriter writer(sheet, n + 1);
    // The heading rows span the data columns; a single column needs no merge (nor may it have one).
    const lxw_col_t lastMerged = n > 1 ? lxw_col_t(n - 1) : 0;

    writer.writeAcross(0, lastMerged, title, titleFormat, 14.0 / 11.0 * 1.1);
    const QString stamp = at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    writer.writeAcross(1, lastMerged, tr_("rpt_generated_at", {{QStringLiteral("ts"), stamp}}), stampFormat);
    lxw_row_t row = 2;
    for (const QString& line : infoLines) writer.writeAcross(row++, lastMerged, line, nullptr);

    ++row;  // one empty row before the table
    writer.write(row, 0, tr_("rpt_col_num"), headerFormat, 1.1);
    for (int col = 0; col < n; ++col)
      writer.write(row, lxw_col_t(col + 1), titles.at(col), headerFormat, 1.1);
    ++row;

    qsizetype number = 0;
    for (const QStringList& cells : rows) {
      writer.write(row, 0, QString::number(++number));
      for (qsizetype col = 0; col < cells.size(); ++col) writer.write(row, lxw_col_t(col + 1), cells.at(col));
      ++row;
    }
    writer.applyWidths();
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
