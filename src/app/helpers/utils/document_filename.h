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

// What of a name and a media type from outside can name a document's kind: the name's last 32
// characters once trimmed (an extension of up to 31 letters with its dot), and the type's first 255
// (RFC 6838 allows 127 for its type and its subtype each). Either may come at any length, and what lies
// beyond names no kind.
QString documentKindNamePart(const QString& name);
QString documentKindTypePart(const QString& contentType);
