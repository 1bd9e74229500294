#pragma once

#include <QString>

#include <optional>

#include "helpers/services/messages/app_message_status.h"

// A message ready for display.
struct ResolvedAppMessage {
  AppMessageStatus status = AppMessageStatus::info;
  QString text;
  // The dotted key that produced the text ("server." + the application error code for service
  // errors); absent for plain texts.
  std::optional<QString> key;

  bool operator==(const ResolvedAppMessage&) const = default;
};
