/*
 * Stands in for the conversion service: it turns an uploaded JSON document into an XLSX workbook
 * and keeps source and workbook in memory for listing, renaming, deleting and downloading. A
 * Convert call and a test's addConversion both go through _convert, which has spreadsheetOf lay
 * the document out as a table, write it with libxlsxwriter to a temporary file and read the bytes
 * back. The kept conversions and the area's clock are shared by test and gRPC threads, so
 * addConversion and answer do their work inside `state.locked`. _convert takes no lock itself and
 * relies on its caller holding it.
 */
#include "fake_backend/fake_talvex.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "api/pb/common.pb.h"
#include "api/pb/talvex.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"

namespace test {
namespace {

const std::string talvexPrefix = "/zenmor.TalvexService/";
const std::string xlsxType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// Gives UTC whatever the machine's time zone: 1767225600 becomes "2026-01-01T00:00:00Z".
std::string isoText(int64_t seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate).toStdString();
}

// Fills in the metadata without the file contents; Convert adds the workbook's bytes to its reply
// separately. The sizes are byte counts taken from the stored strings, so they can't drift from
// the contents.
void writeConversion(const FakeTalvex::Conversion& conversion, zenmor::TalvexConversion* out) {
  out->set_id(conversion.id);
  out->set_name(conversion.name);
  out->set_source_filename(conversion.sourceFilename);
  out->set_result_filename(conversion.resultFilename);
  // The keys are built from the id, so two uploads of the same filename differ and a rename leaves
  // them alone.
  out->set_source_key("talvex/" + conversion.id + "/source.json");
  out->set_result_key("talvex/" + conversion.id + "/result.xlsx");
  out->set_source_size(static_cast<int64_t>(conversion.source.size()));
  out->set_result_size(static_cast<int64_t>(conversion.result.size()));
  out->set_user_id(conversion.userId);
  out->set_created_at(isoText(conversion.createdAt));
  out->set_updated_at(std::to_string(conversion.updatedAt));
}

// The spreadsheet's name, by the rule the client offers a converted file under: the source's own name
// (its last path segment, trimmed, without the leading dots that would hide it) with its last extension
// replaced by ".xlsx"; "result.xlsx" when nothing is left before the extension. "orders.json" →
// "orders.xlsx", ".json" → "result.xlsx".
std::string resultFilenameOf(const std::string& sourceFilename) {
  // Matches from the last dot to the end, so "a.tar.json" loses just ".json" and becomes
  // "a.tar.xlsx".
  static const QRegularExpression lastExtension(QStringLiteral("\\.[^.]+$"));
  static const QRegularExpression leadingDots(QStringLiteral("^\\.+"));
  QString stem = QString::fromStdString(sourceFilename);
  // Both separators count, whichever system the name came from. Without one, lastIndexOf gives -1,
  // and the +1 keeps the whole name.
  stem = stem.mid(std::max(stem.lastIndexOf(u'/'), stem.lastIndexOf(u'\\')) + 1);
  // The extension has to go before the leading dots. The other way round, ".json" would turn into
  // "json" and yield "json.xlsx" instead of "result.xlsx". The second trim removes spaces that
  // stood behind the dots.
  stem.remove(lastExtension);
  stem = stem.trimmed();
  stem.remove(leadingDots);
  stem = stem.trimmed();
  return (stem.isEmpty() ? QStringLiteral("result") : stem).toStdString() + ".xlsx";
}

using SheetJson = nlohmann::ordered_json;

// What one sheet holds at most, as spreadsheet programs open it.
constexpr std::size_t kSheetRows = 1048576;
constexpr std::size_t kSheetColumns = 16384;
// Counted in UTF-16 units, as QString counts, not in UTF-8 bytes.
constexpr qsizetype kCellCharacters = 32767;

// A text as one cell holds it: cut to the cell's limit, never inside a surrogate pair.
std::string sheetCellText(const std::string& utf8) {
  QString text = QString::fromStdString(utf8);
  if (text.size() > kCellCharacters) {
    qsizetype keep = kCellCharacters;
    // The unit at keep - 1 is the last one kept. If it opens a surrogate pair, its other half is
    // being cut off, so it goes too and 32766 units remain.
    if (text.at(keep - 1).isHighSurrogate()) --keep;
    text.truncate(keep);
  }
  return text.toStdString();
}

// libxlsxwriter reports failures as return codes; this turns them into exceptions so that no
// failed write passes unnoticed. `what` names the step in the message, which Convert sends back as
// an INTERNAL status.
void checkWorkbook(lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR)
    throw std::runtime_error(std::string("fake converter: ") + what + ": " + lxw_strerror(error));
}

// One value in its cell: a text as text, a number as a number, true and false as such, a nested object
// or array as its compact JSON, null as an empty cell.
void writeSheetValue(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const SheetJson& value) {
  if (value.is_null()) return;
  if (value.is_string()) {
    checkWorkbook(
        worksheet_write_string(sheet, row, col, sheetCellText(value.get<std::string>()).c_str(), nullptr),
        "write a text");
  } else if (value.is_boolean()) {
    checkWorkbook(worksheet_write_boolean(sheet, row, col, value.get<bool>(), nullptr), "write a flag");
  } else if (value.is_number()) {
    // Cells hold numbers as doubles, so integers beyond 2^53 can lose their last digits.
    checkWorkbook(worksheet_write_number(sheet, row, col, value.get<double>(), nullptr), "write a number");
  } else {
    // The arguments ask for compact output with non-ASCII letters left readable, and for invalid
    // UTF-8 to be replaced, where the default handler would throw. A long value is cut like other
    // text, so the cell may then hold incomplete JSON.
    const std::string text = sheetCellText(value.dump(-1, ' ', false, SheetJson::error_handler_t::replace));
    checkWorkbook(worksheet_write_string(sheet, row, col, text.c_str(), nullptr), "write a nested value");
  }
}

// The table a JSON document makes: an array is one row per element, an object one row. Objects give
// their keys as the columns, in the order they first appear; an element that is no object stands in the
// column "value".
struct JsonSheetTable {
  std::vector<std::string> columns;
  // Points into the document given to the constructor, which must therefore outlive the table and
  // stay unchanged.
  std::vector<const SheetJson*> rows;

  // For [{"a":1},{"b":2,"a":3},5] the columns are "a", "b", "value" and there are three rows. An
  // empty array gives neither columns nor rows.
  explicit JsonSheetTable(const SheetJson& document) {
    if (document.is_array()) {
      for (const SheetJson& element : document) rows.push_back(&element);
    } else {
      rows.push_back(&document);
    }
    // One row is reserved for the titles, which leaves 1048575 for data. The cut comes before the
    // columns are gathered, so keys found just in dropped rows make no column.
    if (rows.size() > kSheetRows - 1) rows.resize(kSheetRows - 1);
    for (const SheetJson* row : rows) {
      if (row->is_object()) {
        // ordered_json keeps the keys in document order; the plain nlohmann::json type would hand
        // them over sorted.
        for (const auto& [key, value] : row->items()) add(key);
      } else {
        add(kValueColumn);
      }
    }
  }

  // The column of a key; none for a key beyond the sheet's last column.
  std::optional<std::size_t> columnOf(const std::string& key) const {
    const auto found = index.find(key);
    if (found == index.end()) return std::nullopt;
    return found->second;
  }

  // An object's own key "value" shares this column with the elements that are no objects.
  static constexpr const char* kValueColumn = "value";

 private:
  void add(const std::string& column) {
    // The size before the push is the new column's position, so the index entry is made first.
    // Once the sheet is full, further keys stay out of the index and columnOf reports none for
    // them.
    if (columns.size() < kSheetColumns && !index.count(column)) {
      index.emplace(column, columns.size());
      columns.push_back(column);
    }
  }

  // The inverse of `columns`: it spares a search through the titles for every cell written. The
  // two must grow together.
  std::unordered_map<std::string, std::size_t> index;
};

// Closes the workbook on every way out; closing writes the file.
struct WorkbookFile {
  lxw_workbook* book;
  explicit WorkbookFile(const QString& path) : book(workbook_new(QFile::encodeName(path).constData())) {
    if (!book) throw std::runtime_error("fake converter: the workbook could not be created");
  }
  // Finds the book still set when an exception left the block before close(). The result of this
  // closing is ignored, as a destructor must not throw.
  ~WorkbookFile() {
    if (book) workbook_close(book);
  }
  WorkbookFile(const WorkbookFile&) = delete;
  WorkbookFile& operator=(const WorkbookFile&) = delete;
  void close() {
    // workbook_close frees the book even when saving fails. The pointer is cleared first so that
    // the exception from checkWorkbook doesn't lead the destructor to close it again.
    lxw_workbook* closing = std::exchange(book, nullptr);
    checkWorkbook(workbook_close(closing), "save the workbook");
  }
};

FakeReply conversionNotFound() {
  return fakeNotFound("Conversion not found", "Конвертация не найдена");
}

}  // namespace

// Touches no member state, so it can be called without the lock. Bad input gives no value, while
// trouble with the library or the disk throws; Convert relies on that difference to choose between
// a bad request and an internal error.
std::optional<std::string> FakeTalvex::spreadsheetOf(const std::string& source, int64_t createdAt) {
  // The document is read with Qt first, which bounds how deep it nests, and only then in the order of
  // its keys.
  QJsonParseError parsed;
  // Just the error is of interest here; the document Qt built is dropped.
  QJsonDocument::fromJson(QByteArray::fromStdString(source), &parsed);
  if (parsed.error != QJsonParseError::NoError) return std::nullopt;
  // With exceptions switched off, a failed parse comes back as a discarded value, tested below
  // together with the kind of the root.
  const SheetJson document = SheetJson::parse(source, nullptr, false);
  if (document.is_discarded() || !(document.is_object() || document.is_array())) return std::nullopt;
  const JsonSheetTable table(document);

  // The directory goes away with this object, so it has to live until the workbook has been read
  // back.
  QTemporaryDir scratch;
  if (!scratch.isValid()) throw std::runtime_error("fake converter: no temporary directory");
  const QString path = scratch.filePath(QStringLiteral("result.xlsx"));
  {
    WorkbookFile file(path);
    // The same document converted at the same time gives the same bytes.
    lxw_doc_properties properties{};
    // Left unset, the library would stamp the current time and the bytes would differ between
    // runs.
    properties.created = static_cast<time_t>(createdAt);
    checkWorkbook(workbook_set_properties(file.book, &properties), "set the properties");
    lxw_worksheet* sheet = workbook_add_worksheet(file.book, nullptr);
    if (!sheet) throw std::runtime_error("fake converter: the sheet could not be added");
    lxw_format* header = workbook_add_format(file.book);
    format_set_bold(header);
    // The longest text seen in each column, in UTF-16 units; it becomes the column width at the
    // end.
    std::vector<std::size_t> widths(table.columns.size(), 0);
    for (std::size_t col = 0; col < table.columns.size(); ++col) {
      // The title is cut to what a cell takes, but the table still looks columns up by the full
      // key.
      const std::string title = sheetCellText(table.columns[col]);
      checkWorkbook(worksheet_write_string(sheet, 0, lxw_col_t(col), title.c_str(), header), "write a title");
      widths[col] = QString::fromStdString(title).size();
    }
    // Sheet row 0 holds the titles, so element 0 goes to row 1. Only texts widen a column;
    // numbers, flags and nested JSON make do with the title's width or the minimum.
    const auto writeCell = [&](std::size_t row, std::size_t col, const SheetJson& value) {
      writeSheetValue(sheet, lxw_row_t(row + 1), lxw_col_t(col), value);
      if (value.is_string())
        widths[col] =
            std::max<std::size_t>(widths[col], QString::fromStdString(value.get<std::string>()).size());
    };
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
      const SheetJson& element = *table.rows[row];
      if (!element.is_object()) {
        if (const std::optional<std::size_t> col = table.columnOf(JsonSheetTable::kValueColumn))
          writeCell(row, *col, element);
        continue;
      }
      // A key the object lacks is simply not visited, which leaves its cell empty.
      for (const auto& [key, value] : element.items())
        if (const std::optional<std::size_t> col = table.columnOf(key)) writeCell(row, *col, value);
    }
    // Two characters of padding, within 10 to 60: a longest text of 3 gives 10, one of 20 gives
    // 22, one of 100 gives 60.
    for (std::size_t col = 0; col < widths.size(); ++col)
      checkWorkbook(
          worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col),
                               double(std::min<std::size_t>(60, std::max<std::size_t>(8, widths[col]) + 2)),
                               nullptr),
          "set a column width");
    // Closed explicitly, since the file is written at this point and a failure to save must throw.
    // It must come before the read below.
    file.close();
  }
  QFile written(path);
  if (!written.open(QIODevice::ReadOnly))
    throw std::runtime_error("fake converter: the workbook is not there");
  return written.readAll().toStdString();
}

// Call it with the state's lock held. The pointer leads into `_conversions` and is good until the
// vector next changes. When the source is refused or the converter throws, neither the list nor
// the clock has changed.
const FakeTalvex::Conversion* FakeTalvex::_convert(const std::string& userId,
                                                   const std::string& sourceFilename,
                                                   const std::string& source, int64_t createdAt) {
  // The clock moves on only for a conversion that is kept.
  int64_t clock = _clock;
  const int64_t at = createdAt ? createdAt : fakeClockStep(clock, 60);
  std::optional<std::string> result = spreadsheetOf(source, at);
  if (!result) return nullptr;
  // An explicit time in the past doesn't turn the clock back, and one in the future carries it
  // along: with the clock at 1000, a conversion made at 500 leaves 1000 and one made at 5000 sets
  // 5000.
  _clock = std::max(clock, at);
  Conversion conversion;
  conversion.id = FakeModel::newId();
  conversion.userId = userId;
  conversion.sourceFilename = sourceFilename;
  conversion.resultFilename = resultFilenameOf(sourceFilename);
  // The display name starts out as the result's filename, but UpdateName later changes the display
  // name alone.
  conversion.name = conversion.resultFilename;
  conversion.source = source;
  conversion.result = std::move(*result);
  conversion.createdAt = at;
  conversion.updatedAt = at;
  _conversions.push_back(std::move(conversion));
  return &_conversions.back();
}

std::string FakeTalvex::addConversion(const std::string& userId, const std::string& sourceFilename,
                                      const std::string& source, int64_t createdAt) {
  // The id is copied out while the lock is held, so the caller keeps nothing that points into the
  // list.
  return state.locked([&](FakeModel&) {
    const Conversion* conversion = _convert(userId, sourceFilename, source, createdAt);
    if (!conversion) throw std::invalid_argument("fake converter: not a JSON document: " + sourceFilename);
    return conversion->id;
  });
}

std::optional<FakeReply> FakeTalvex::answer(const FakeCall& call, const FakeCaller* caller) {
  // rfind with position 0 tests for the prefix at the start. No value means the call isn't
  // answered here, which is also the outcome without a caller.
  if (!caller || call.path.rfind(talvexPrefix, 0) != 0) return std::nullopt;
  const std::string method = call.path.substr(talvexPrefix.size());
  // The lock is held for the whole answer, conversion included, so iterators and pointers into
  // `_conversions` stay good until the reply is built.
  return state.locked([&](FakeModel&) -> std::optional<FakeReply> {
    // Only the caller's own conversions are found.
    const auto find = [&](const std::string& id) {
      // Another user's conversion looks the same as a missing one, so the reply doesn't reveal
      // that the id exists.
      return std::find_if(_conversions.begin(), _conversions.end(), [&](const Conversion& conversion) {
        return conversion.id == id && conversion.userId == caller->userId;
      });
    };
    const auto file = [](const std::string& data, const std::string& filename, const std::string& type) {
      zenmor::TalvexFileResponse response;
      response.set_data(data);
      response.set_filename(filename);
      response.set_content_type(type);
      return FakeReply::message(response);
    };

    if (method == "Convert") {
      const auto& request = call.requestAs<zenmor::TalvexConvertRequest>();
      // Only a JSON document (an object or an array) converts; anything else is bad input, and nothing
      // is kept of it.
      const Conversion* conversion = nullptr;
      // An exception here is a failure of the converter, not of the input, and becomes a status
      // instead of escaping from the call.
      try {
        conversion = _convert(caller->userId, request.filename(), request.data(), 0);
      } catch (const std::exception& error) {
        return FakeReply::status(grpc::StatusCode::INTERNAL, error.what());
      }
      if (!conversion)
        return fakeBadRequest("The file is not valid JSON", "Файл не является корректным JSON");
      zenmor::TalvexConvertResponse response;
      writeConversion(*conversion, response.mutable_conversion());
      response.set_xlsx_data(conversion->result);
      return FakeReply::message(response);
    }
    if (method == "ListConversions") {
      const auto& request = call.requestAs<zenmor::ListTalvexConversionsRequest>();
      std::vector<const Conversion*> mine;
      for (const Conversion& conversion : _conversions)
        if (conversion.userId == caller->userId) mine.push_back(&conversion);
      // Oldest first, by the time they were made; reversed when asked.
      std::stable_sort(mine.begin(), mine.end(),
                       [](const Conversion* a, const Conversion* b) { return a->createdAt < b->createdAt; });
      // Reversing also turns round conversions made at the same time, so the one added later comes
      // first. Other sort fields or orders keep the oldest first.
      if (request.sort_by() == "created_at" && request.sort_order() == "desc")
        std::reverse(mine.begin(), mine.end());
      // A limit or page of zero or less, which includes a field left unset, counts as 1; the reply
      // carries the values used.
      const int limit = std::max(1, request.limit());
      const int page = std::max(1, request.page());
      zenmor::TalvexConversionsListResponse response;
      // Page 3 with a limit of 10 starts at index 20. A page past the end comes back empty, still
      // with the full total.
      for (std::size_t i = static_cast<std::size_t>((page - 1) * limit);
           i < mine.size() && response.conversions_size() < limit; ++i) {
        writeConversion(*mine[i], response.add_conversions());
      }
      response.set_total(static_cast<int64_t>(mine.size()));
      response.set_page(page);
      response.set_limit(limit);
      // Rounds up: 21 conversions at 10 a page give (21 + 9) / 10 = 3 pages, and none give 0.
      response.set_total_pages(static_cast<int>((mine.size() + static_cast<std::size_t>(limit) - 1) /
                                                static_cast<std::size_t>(limit)));
      return FakeReply::message(response);
    }
    if (method == "UpdateName") {
      const auto& request = call.requestAs<zenmor::UpdateTalvexConversionNameRequest>();
      const auto it = find(request.id());
      if (it == _conversions.end()) return conversionNotFound();
      it->name = request.name();
      // Reached after the id was found, so a refused rename leaves the clock alone. The creation
      // time stays, and with it the place in the list.
      it->updatedAt = fakeClockStep(_clock, 60);
      zenmor::TalvexConversionResponse response;
      writeConversion(*it, response.mutable_conversion());
      return FakeReply::message(response);
    }
    if (method == "DeleteConversion") {
      const auto it = find(call.requestAs<zenmor::DeleteTalvexConversionRequest>().id());
      if (it == _conversions.end()) return conversionNotFound();
      _conversions.erase(it);
      return fakeMessageReply("Conversion deleted");
    }
    if (method == "DownloadSource" || method == "DownloadResult") {
      const auto it = find(call.requestAs<zenmor::DownloadTalvexFileRequest>().id());
      if (it == _conversions.end()) return conversionNotFound();
      // Downloads go out under the filenames fixed at conversion, not under a name set by
      // UpdateName.
      if (method == "DownloadSource") return file(it->source, it->sourceFilename, "application/json");
      return file(it->result, it->resultFilename, xlsxType);
    }
    return std::nullopt;
  });
}

}  // namespace test
