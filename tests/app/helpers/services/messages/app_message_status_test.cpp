/*
 * Checks that a status word maps to warn or error whatever its letter case, and that other input
 * falls back to info.
 */
#include "helpers/services/messages/app_message_status.h"

#include <gtest/gtest.h>

TEST(AppMessageStatusTest, FromString) {
  // Input isn't trimmed: " warn" with its leading space is unknown and gives info, as do an empty
  // and an absent text.
  struct Case {
    std::optional<QString> text;
    AppMessageStatus expected;
  } cases[] = {
      {"warn", AppMessageStatus::warn},       {"warning", AppMessageStatus::warn},
      {"WARNING", AppMessageStatus::warn},    {"Warn", AppMessageStatus::warn},
      {"error", AppMessageStatus::error},     {"ERROR", AppMessageStatus::error},
      {"info", AppMessageStatus::info},       {"success", AppMessageStatus::info},
      {"", AppMessageStatus::info},           {" warn", AppMessageStatus::info},
      {std::nullopt, AppMessageStatus::info},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("<absent>").toStdString());
    EXPECT_EQ(appMessageStatusFromString(c.text), c.expected);
  }
}
