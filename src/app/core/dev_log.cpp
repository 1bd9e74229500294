#include "core/dev_log.h"

Q_LOGGING_CATEGORY(lcApp, "App")
Q_LOGGING_CATEGORY(lcAppMsg, "AppMsg")
Q_LOGGING_CATEGORY(lcAppTooltip, "AppTooltip")
Q_LOGGING_CATEGORY(lcAppError, "AppError")
