#pragma once

#include <QLoggingCategory>

// Developer-log channels (the platform's debug log), apart from the support log.
Q_DECLARE_LOGGING_CATEGORY(lcApp)         // general
Q_DECLARE_LOGGING_CATEGORY(lcAppMsg)      // message resolution
Q_DECLARE_LOGGING_CATEGORY(lcAppTooltip)  // snackbars
Q_DECLARE_LOGGING_CATEGORY(lcAppError)    // service failures
