#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The whole file at `path`; nothing for an absent or empty path, or when reading fails.
std::optional<QByteArray> readFilePathBytes(const std::optional<QString>& path);
