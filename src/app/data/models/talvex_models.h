#pragma once

// Transport models of the converter service.

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

#include "data/models/page_dtos.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/talvex.h"

namespace zenmor {
class TalvexConversion;
class TalvexConversionsListResponse;
class TalvexFileResponse;
class TalvexConvertResponse;
}  // namespace zenmor

struct TalvexConversionModel {
  QString id;
  QString name;
  QString sourceFilename;
  QString resultFilename;
  QString sourceKey;
  QString resultKey;
  // Sizes are plain numbers without an absent state, so 0 does not tell an empty file from a size
  // that was not sent.
  qint64 sourceSize = 0;
  qint64 resultSize = 0;
  QString userId;
  // The service sends these times as text.
  std::optional<MicroDateTime> createdAt;
  // Empty when the text is empty or its number lies too far from the epoch.
  std::optional<MicroDateTime> updatedAt;

  static TalvexConversionModel fromProto(const zenmor::TalvexConversion& message);
  nlohmann::ordered_json toJson() const;
  TalvexConversion toDomain() const;
};

// Items are the reply's "conversions".
struct TalvexConversionsListDto : ListResponseDto<TalvexConversionModel> {
  static TalvexConversionsListDto fromProto(const zenmor::TalvexConversionsListResponse& reply);
  nlohmann::ordered_json toJson() const;
  PaginatedTalvexConversions toDomain() const;
};

struct TalvexFileDataModel {
  QByteArray data;
  QString filename;
  QString contentType;

  static TalvexFileDataModel fromProto(const zenmor::TalvexFileResponse& reply);
  TalvexFileData toDomain() const;
};

struct TalvexConvertResultModel {
  // Empty when the reply has no conversion; the bytes below are read regardless of it.
  std::optional<TalvexConversionModel> conversion;
  QByteArray xlsxData;
  QString resultFilename;  // the conversion's, or empty when the reply carries none

  static TalvexConvertResultModel fromProto(const zenmor::TalvexConvertResponse& reply);
  TalvexConvertResult toDomain() const;
};
