#pragma once

// The converter tool: a JSON file in, a spreadsheet out, and the history of conversions.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/micro_date_time.h"

// One entry of the conversion history.
struct TalvexConversion {
  QString id;
  QString name;  // display name, which the user can change
  QString sourceFilename;
  QString resultFilename;
  std::optional<MicroDateTime> createdAt;
};

struct PaginatedTalvexConversions {
  QList<TalvexConversion> items;
  qint64 total = 0;
};

// A downloaded source or result file.
struct TalvexFileData {
  QByteArray data;
  QString filename;
};

// The spreadsheet a conversion produced.
struct TalvexConvertResult {
  QByteArray data;
  QString resultFilename;
};
