#include "data/models/talvex_models.h"

#include "api/pb/talvex.pb.h"
#include "data/models/model_json.h"
#include "data/models/model_rules.h"

#include <stdexcept>

namespace {

// The explicit size keeps zero bytes inside a file: the three bytes 'a', 0, 'b' stay three,
// whereas a QByteArray built from the pointer alone would end after 'a'. The bytes are copied, so
// the result may outlive the message.
QByteArray bytesOf(const std::string& value) {
  return QByteArray(value.data(), qsizetype(value.size()));
}

// A conversion time sent as text. A number too far from the epoch to be a date is read as no date:
// one odd entry must not make the whole history unreadable.
std::optional<MicroDateTime> conversionTime(const std::string& text) {
  // Empty text means no date and is settled before the parser sees it.
  if (text.empty()) return std::nullopt;
  try {
    // Only the two exception types caught below become "no date"; another exception from the
    // parser would leave this function and the fromProto that called it.
    return parseIsoDate(textOf(text));
  } catch (const std::range_error&) {
    // range_error derives from runtime_error and domain_error from logic_error, so neither handler
    // would catch the other's exception.
    return std::nullopt;
  } catch (const std::domain_error&) {
    return std::nullopt;
  }
}

}  // namespace

TalvexConversionModel TalvexConversionModel::fromProto(const zenmor::TalvexConversion& message) {
  // Designated initializers must follow the order in which the fields are declared, so moving a
  // field in the struct means moving it here.
  return TalvexConversionModel{
      .id = textOf(message.id()),
      .name = textOf(message.name()),
      .sourceFilename = textOf(message.source_filename()),
      .resultFilename = textOf(message.result_filename()),
      .sourceKey = textOf(message.source_key()),
      .resultKey = textOf(message.result_key()),
      .sourceSize = message.source_size(),
      .resultSize = message.result_size(),
      .userId = textOf(message.user_id()),
      .createdAt = conversionTime(message.created_at()),
      .updatedAt = conversionTime(message.updated_at()),
  };
}

nlohmann::ordered_json TalvexConversionModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("name", name)
      .text("source_filename", sourceFilename)
      .text("result_filename", resultFilename)
      .text("source_key", sourceKey)
      .text("result_key", resultKey)
      .integer("source_size", sourceSize)
      .integer("result_size", resultSize)
      .text("user_id", userId)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .take();
}

// The storage keys, sizes, user id and update time stay behind in the model.
TalvexConversion TalvexConversionModel::toDomain() const {
  return TalvexConversion{
      .id = id,
      .name = name,
      .sourceFilename = sourceFilename,
      .resultFilename = resultFilename,
      .createdAt = createdAt,
  };
}

TalvexConversionsListDto TalvexConversionsListDto::fromProto(
    const zenmor::TalvexConversionsListResponse& reply) {
  // The repeated field is passed separately because its name differs from reply to reply.
  return readPage<TalvexConversionsListDto>(reply, reply.conversions());
}

nlohmann::ordered_json TalvexConversionsListDto::toJson() const {
  return pageToJson(*this, "conversions");
}

PaginatedTalvexConversions TalvexConversionsListDto::toDomain() const {
  return PaginatedTalvexConversions{.items = toDomainList(items), .total = total};
}

TalvexFileDataModel TalvexFileDataModel::fromProto(const zenmor::TalvexFileResponse& reply) {
  return TalvexFileDataModel{
      .data = bytesOf(reply.data()),
      .filename = textOf(reply.filename()),
      .contentType = textOf(reply.content_type()),
  };
}

// The content type is not handed on.
TalvexFileData TalvexFileDataModel::toDomain() const {
  return TalvexFileData{.data = data, .filename = filename};
}

TalvexConvertResultModel TalvexConvertResultModel::fromProto(const zenmor::TalvexConvertResponse& reply) {
  return TalvexConvertResultModel{
      .conversion = presentModel<TalvexConversionModel>(reply.has_conversion(), reply.conversion()),
      .xlsxData = bytesOf(reply.xlsx_data()),
      .resultFilename = reply.has_conversion() ? textOf(reply.conversion().result_filename()) : QString(),
  };
}

TalvexConvertResult TalvexConvertResultModel::toDomain() const {
  return TalvexConvertResult{.data = xlsxData, .resultFilename = resultFilename};
}
