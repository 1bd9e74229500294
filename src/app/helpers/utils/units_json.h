#pragma once

// Measurement-unit JSON files: one object per unit, {"name", "units": {"base": {"name", "full_name"},
// "precision", "additional": {<key>: {"name", "full_name", "to_base"}}}}, written with a two-blank
// indent as UTF-8 without a byte order mark and without a final line break. One unit is saved on its
// own, several as an array in "units.json".

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include "domain/entities/unit.h"

// The unit's object, members in the file's order; "to_base" stays the text it is stored as.
nlohmann::ordered_json _unitToJsonMap(const Unit& unit);

// The text of one unit's object.
QByteArray unitJsonBytes(const Unit& unit);
// The text of an array of the units' objects, in the given order.
QByteArray unitsJsonBytes(const QList<Unit>& units);

// The file name offered for one unit: its name reduced to a plain file name (control characters
// dropped, only the part after the last "/" or "\", never "." or ".."; "unit" when nothing is left),
// then ".json".
QString unitJsonFileName(const QString& unitName);

// Whether a units file may go to the service: strict UTF-8 holding one well-formed JSON value of any
// kind (the service checks the structure).
bool isWellFormedJsonFile(const QByteArray& bytes);
