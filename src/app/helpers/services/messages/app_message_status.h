#pragma once

#include <QString>

#include <optional>

// How a message is shown. Confirmations are `info`: there is no separate success status.
enum class AppMessageStatus { error, info, warn };

// The status named by a catalog "stat" text, case-insensitively: "warn" and "warning" give warn,
// "error" gives error, anything else (an absent text included) gives info.
AppMessageStatus appMessageStatusFromString(const std::optional<QString>& text);

// "error", "info" or "warn".
QString appMessageStatusName(AppMessageStatus status);
