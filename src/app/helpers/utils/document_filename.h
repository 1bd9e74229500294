#pragma once

#include <QString>

#include <optional>

// A document's file name split at its last dot. Every helper trims the name first.

// The extension with its dot ("a.tar.gz" gives ".gz", ".env" gives ".env"); "" without one or when the
// dot is the last character.
QString documentFilenameExtension(const QString& name);

// The name without its extension ("report." gives "report", ".env" gives "").
QString documentFilenameStem(const QString& name);

// The new stem for a typed name: the stem alone, or the stem with the current extension in any letter
// case. Nothing for a blank name, another extension or an empty stem.
std::optional<QString> documentFilenameUpdatePayload(const QString& typed, const QString& current);
