#include "core/dev_log.h"

Q_LOGGING_CATEGORY(lcApp, "App")
Q_LOGGING_CATEGORY(lcUiKit, "zenmor.ui")
Q_LOGGING_CATEGORY(lcData, "zenmor.data")
Q_LOGGING_CATEGORY(lcSession, "zenmor.session")
Q_LOGGING_CATEGORY(lcCatalogues, "zenmor.catalogues")
Q_LOGGING_CATEGORY(lcWorkspaces, "zenmor.workspaces")
Q_LOGGING_CATEGORY(lcAppMsg, "AppMsg")
Q_LOGGING_CATEGORY(lcAppTooltip, "AppTooltip")
Q_LOGGING_CATEGORY(lcAppError, "AppError")
