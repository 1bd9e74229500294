#pragma once

#include <QLoggingCategory>

// Developer-log channels (the platform's debug log), apart from the support log.
//
// One category per part of the program that logs, so that its lines can be switched on or off alone
// (QT_LOGGING_RULES="zenmor.session.debug=true"). A file logs under the category of the part it
// belongs to, which follows from its folder (docs/source_map.md); a part that starts to log adds its own.
Q_DECLARE_LOGGING_CATEGORY(lcApp)         // core, start-up, shell, theme, storage, texts ("App")
Q_DECLARE_LOGGING_CATEGORY(lcUiKit)       // UI kit, data table, markdown
Q_DECLARE_LOGGING_CATEGORY(lcData)        // API client, token managers, repositories, avatar cache
Q_DECLARE_LOGGING_CATEGORY(lcSession)     // session, access control, sign-in screens, background services
Q_DECLARE_LOGGING_CATEGORY(lcCatalogues)  // products, units, organisations
Q_DECLARE_LOGGING_CATEGORY(lcWorkspaces)  // workspaces, membership, workspace directories

// Named channels of their own, across subsystems.
Q_DECLARE_LOGGING_CATEGORY(lcAppMsg)      // message resolution ("AppMsg")
Q_DECLARE_LOGGING_CATEGORY(lcAppTooltip)  // snackbars ("AppTooltip")
Q_DECLARE_LOGGING_CATEGORY(lcAppError)    // service failures and failed root tasks ("AppError")
