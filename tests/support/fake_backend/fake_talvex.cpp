#include "fake_backend/fake_talvex.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

#include "api/pb/common.pb.h"
#include "api/pb/talvex.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"

namespace test {
namespace {

const std::string talvexPrefix = "/zenmor.TalvexService/";
const std::string xlsxType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

std::string isoText(int64_t seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate).toStdString();
}

void writeConversion(const FakeTalvex::Conversion& conversion, zenmor::TalvexConversion* out) {
  out->set_id(conversion.id);
  out->set_name(conversion.name);
  out->set_source_filename(conversion.sourceFilename);
  out->set_result_filename(conversion.resultFilename);
  out->set_source_key("talvex/" + conversion.id + "/source.json");
  out->set_result_key("talvex/" + conversion.id + "/result.xlsx");
  out->set_source_size(static_cast<int64_t>(conversion.source.size()));
  out->set_result_size(static_cast<int64_t>(conversion.result.size()));
  out->set_user_id(conversion.userId);
  out->set_created_at(isoText(conversion.createdAt));
  out->set_updated_at(std::to_string(conversion.updatedAt));
}

// "orders.json" → "orders.xlsx"
std::string resultFilenameOf(const std::string& sourceFilename) {
  const auto dot = sourceFilename.rfind('.');
  const std::string stem =
      dot == std::string::npos || dot == 0 ? sourceFilename : sourceFilename.substr(0, dot);
  return (stem.empty() ? "result" : stem) + ".xlsx";
}

FakeReply conversionNotFound() {
  return fakeNotFound("Conversion not found", "Конвертация не найдена");
}

}  // namespace

std::string FakeTalvex::spreadsheetOf(const std::string& source) {
  return std::string("PK\x03\x04", 4) + "xlsx:" + source;
}

FakeTalvex::Conversion& FakeTalvex::_convert(const std::string& userId, const std::string& sourceFilename,
                                             const std::string& source) {
  fakeClockStep(_clock, 60);
  Conversion conversion;
  conversion.id = FakeModel::newId();
  conversion.userId = userId;
  conversion.sourceFilename = sourceFilename;
  conversion.resultFilename = resultFilenameOf(sourceFilename);
  conversion.name = conversion.resultFilename;
  conversion.source = source;
  conversion.result = spreadsheetOf(source);
  conversion.createdAt = _clock;
  conversion.updatedAt = _clock;
  _conversions.push_back(std::move(conversion));
  return _conversions.back();
}

std::string FakeTalvex::addConversion(const std::string& userId, const std::string& sourceFilename,
                                      const std::string& source) {
  return state.locked([&](FakeModel&) { return _convert(userId, sourceFilename, source).id; });
}

std::optional<FakeReply> FakeTalvex::answer(const FakeCall& call, const FakeCaller* caller) {
  if (!caller || call.path.rfind(talvexPrefix, 0) != 0) return std::nullopt;
  const std::string method = call.path.substr(talvexPrefix.size());
  return state.locked([&](FakeModel&) -> std::optional<FakeReply> {
    // Only the caller's own conversions are found.
    const auto find = [&](const std::string& id) {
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
      QJsonParseError parsed;
      QJsonDocument::fromJson(QByteArray::fromStdString(request.data()), &parsed);
      if (parsed.error != QJsonParseError::NoError)
        return fakeBadRequest("The file is not valid JSON", "Файл не является корректным JSON");
      const Conversion& conversion = _convert(caller->userId, request.filename(), request.data());
      zenmor::TalvexConvertResponse response;
      writeConversion(conversion, response.mutable_conversion());
      response.set_xlsx_data(conversion.result);
      return FakeReply::message(response);
    }
    if (method == "ListConversions") {
      const auto& request = call.requestAs<zenmor::ListTalvexConversionsRequest>();
      std::vector<const Conversion*> mine;
      for (const Conversion& conversion : _conversions)
        if (conversion.userId == caller->userId) mine.push_back(&conversion);
      if (request.sort_by() == "created_at" && request.sort_order() == "desc")
        std::reverse(mine.begin(), mine.end());
      const int limit = std::max(1, request.limit());
      const int page = std::max(1, request.page());
      zenmor::TalvexConversionsListResponse response;
      for (std::size_t i = static_cast<std::size_t>((page - 1) * limit);
           i < mine.size() && response.conversions_size() < limit; ++i) {
        writeConversion(*mine[i], response.add_conversions());
      }
      response.set_total(static_cast<int64_t>(mine.size()));
      response.set_page(page);
      response.set_limit(limit);
      response.set_total_pages(static_cast<int>((mine.size() + static_cast<std::size_t>(limit) - 1) /
                                                static_cast<std::size_t>(limit)));
      return FakeReply::message(response);
    }
    if (method == "UpdateName") {
      const auto& request = call.requestAs<zenmor::UpdateTalvexConversionNameRequest>();
      const auto it = find(request.id());
      if (it == _conversions.end()) return conversionNotFound();
      it->name = request.name();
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
      if (method == "DownloadSource") return file(it->source, it->sourceFilename, "application/json");
      return file(it->result, it->resultFilename, xlsxType);
    }
    return std::nullopt;
  });
}

}  // namespace test
