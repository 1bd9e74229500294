#pragma once

// The measurement-unit JSON files: one unit as an object, several as an array, UTF-8 without a byte
// order mark, indented by two spaces, with the members in a fixed order:
//
//   {"name": …, "units": {"base": {"name", "full_name"}, "precision": <number>,
//                         "additional": {<key>: {"name", "full_name", "to_base": <decimal text>}}}}
//
// Both the global and the workspace units screens write these files and check a picked file before
// they send it to the service, which reads it.

#include <QByteArray>
#include <QList>
#include <QString>

#include "domain/entities/unit.h"

namespace unit_json {

// One named unit as the file writes it.
struct NamedUnit {
  QString name;
  UnitData units;
};

// The file of one unit.
QByteArray encodeOne(const NamedUnit& unit);
// The file of several units, in the order given.
QByteArray encodeMany(const QList<NamedUnit>& units);

// The file name proposed for one unit: its name as a plain file name (path separators, "..", control
// characters and a leading "." become "_"; "unit" when nothing is left), then ".json".
QString fileNameFor(const QString& unitName);
// The file name proposed for several units.
inline const QString kManyFileName = QStringLiteral("units.json");

// Whether picked bytes may be sent as a units file: strict UTF-8 (a leading byte order mark allowed)
// that parses as one JSON value. The service checks what the value holds.
bool isImportable(const QByteArray& bytes);

}  // namespace unit_json
