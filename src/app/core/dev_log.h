#pragma once

#include <QLoggingCategory>

// Developer-log channels (the platform's debug log), apart from the support log.
//
// One category per subsystem, so that one subsystem's lines can be switched on or off alone
// (QT_LOGGING_RULES="zenmor.session.debug=true"). A file logs under the category of the subsystem it
// belongs to; the subsystem of a file follows from its folder (docs/source_map.md).
Q_DECLARE_LOGGING_CATEGORY(lcApp)         // 1  core, start-up, shell, theme, storage, texts ("App")
Q_DECLARE_LOGGING_CATEGORY(lcUiKit)       // 2  UI kit, data table, markdown
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)    // 3  service protocol
Q_DECLARE_LOGGING_CATEGORY(lcModels)      // 4  transport models and domain entities
Q_DECLARE_LOGGING_CATEGORY(lcData)        // 5  API client, token managers, repositories, avatar cache
Q_DECLARE_LOGGING_CATEGORY(lcSession)     // 6  session, access control, sign-in screens, background services
Q_DECLARE_LOGGING_CATEGORY(lcDocuments)   // 7  documents, archives, file conversion
Q_DECLARE_LOGGING_CATEGORY(lcCatalogues)  // 8  products, units, organisations
Q_DECLARE_LOGGING_CATEGORY(lcStocks)      // 9  warehouse stocks and the stock journal
Q_DECLARE_LOGGING_CATEGORY(lcReports)     // 10 supply plans and workspace reports
Q_DECLARE_LOGGING_CATEGORY(lcWorkspaces)  // 11 workspaces, membership, workspace directories
Q_DECLARE_LOGGING_CATEGORY(lcUsers)       // 12 user administration, profile, tariff plans
Q_DECLARE_LOGGING_CATEGORY(lcIssues)      // 13 support issues
Q_DECLARE_LOGGING_CATEGORY(lcNotifications)  // 14 notifications, broadcasts, inbox
Q_DECLARE_LOGGING_CATEGORY(lcHost)           // 15 desktop host shell

// Named channels of their own, across subsystems.
Q_DECLARE_LOGGING_CATEGORY(lcAppMsg)      // message resolution ("AppMsg")
Q_DECLARE_LOGGING_CATEGORY(lcAppTooltip)  // snackbars ("AppTooltip")
Q_DECLARE_LOGGING_CATEGORY(lcAppError)    // service failures and failed root tasks ("AppError")
