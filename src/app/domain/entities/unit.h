#pragma once

// Measurement units: a unit set (UnitData) is a base unit, additional units keyed by name, and the
// number of decimal places of quantities; the service keeps global sets (Unit) and each workspace its
// own (WsUnit).

#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/micro_date_time.h"
#include "domain/entities/ordered_map.h"

struct UnitItem {
  QString name{};  // the short name, such as a unit symbol
  QString fullName{};
  // How many base units one of this unit makes, as the exact decimal text sent ("1" for the base).
  QString toBase{};
};

struct UnitData {
  UnitItem base{};
  // In the order the service sent them, which the unit editor shows and sends back.
  OrderedMap<UnitItem> additional{};
  qint64 precision = 0;
};

struct Unit {
  qint64 id = 0;
  QString name{};
  UnitData units{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};
};

struct WsUnit {
  qint64 id = 0;
  QString workspaceId{};
  QString name{};
  UnitData units{};
  // The global unit it stems from.
  std::optional<qint64> sourceId{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};
};

struct PaginatedUnits {
  QList<Unit> items{};
  qint64 page = 0;
  qint64 limit = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
};

struct PaginatedWsUnits {
  QList<WsUnit> items{};
  qint64 total = 0;
  qint64 page = 0;
  qint64 limit = 0;
  qint64 totalPages = 0;
};
