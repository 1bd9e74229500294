#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "data/api_client.h"
#include "data/models/token_pair_model.h"
#include "data/refreshing_api_client_auth.h"
#include "data/refreshing_api_client_billing.h"
#include "data/refreshing_api_client_check.h"
#include "data/refreshing_api_client_documents.h"
#include "data/refreshing_api_client_info.h"
#include "data/refreshing_api_client_issues.h"
#include "data/refreshing_api_client_legal.h"
#include "data/refreshing_api_client_notifications.h"
#include "data/refreshing_api_client_orgs.h"
#include "data/refreshing_api_client_root.h"
#include "data/refreshing_api_client_talvex.h"
#include "data/refreshing_api_client_units.h"
#include "data/refreshing_api_client_user.h"
#include "data/refreshing_api_client_workspaces.h"
#include "data/refreshing_api_client_ws_orgs.h"
#include "data/refreshing_api_client_ws_products.h"
#include "data/refreshing_api_client_ws_reports.h"
#include "data/refreshing_api_client_ws_stocks.h"
#include "data/refreshing_api_client_ws_supply_plans.h"
#include "data/refreshing_api_client_ws_units.h"

// How the refreshing client reaches the tokens and the session.
struct RefreshingCallbacks {
  // The current user pair, from memory.
  std::function<std::optional<TokenPairModel>()> readTokens;
  // Stores a refreshed user pair.
  std::function<QCoro::Task<>(TokenPairModel)> saveTokens;
  // Drops the tokens when the session ends.
  std::function<QCoro::Task<>()> clearTokens;
  // Starts the session-expired flow (not silent) once the tokens are gone.
  std::function<QCoro::Task<>()> sessionExpired;
  // The workspace side; a client without it renews user tokens only.
  std::function<std::optional<TokenPairModel>()> readWsTokens;
  std::function<QCoro::Task<>(TokenPairModel)> saveWsTokens;
  std::function<QCoro::Task<TokenPairModel>()> reconnectWs;
};

// The ApiClient that repositories use: it chooses the token of every operation, renews a token that is
// about to expire or that the service refused (a user token by a refresh, a workspace token by
// reconnecting the workspace), and repeats the operation once with the new token. When the service no
// longer accepts the refresh token it ends the session: both pairs are cleared, the session-expired flow
// runs, and the caller gets SessionExpiredException. The token that callers pass is ignored.
//
// The operations of each service live in an area class of their own (RefreshingWsStocksApi in
// refreshing_api_client_ws_stocks.h and .cpp …), one line each naming its token mode; the modes and the
// renewals are TokenModes (refreshing_api_client_modes.h). Renewals are single-flight: callers that need
// one while it runs wait for it and use its result. Everything runs on the UI thread; the client must
// outlive the operations it runs.
class RefreshingApiClient : public ApiClient,
                            public RefreshingAuthApi,
                            public RefreshingUserApi,
                            public RefreshingInfoApi,
                            public RefreshingCheckApi,
                            public RefreshingLegalApi,
                            public RefreshingRootApi,
                            public RefreshingOrgsApi,
                            public RefreshingUnitsApi,
                            public RefreshingWsProductsApi,
                            public RefreshingBillingApi,
                            public RefreshingWorkspaceApi,
                            public RefreshingWsOrgsApi,
                            public RefreshingWsStocksApi,
                            public RefreshingWsSupplyPlansApi,
                            public RefreshingWsUnitsApi,
                            public RefreshingWsReportsApi,
                            public RefreshingDocumentsApi,
                            public RefreshingTalvexApi,
                            public RefreshingNotificationsApi,
                            public RefreshingIssuesApi {
 public:
  using Callbacks = RefreshingCallbacks;

  RefreshingApiClient(std::shared_ptr<ApiClient> delegate, Callbacks callbacks);
  ~RefreshingApiClient() override;
  RefreshingApiClient(const RefreshingApiClient&) = delete;
  RefreshingApiClient& operator=(const RefreshingApiClient&) = delete;

  // The workspace reconnect of the authorised client: `connect` on the client that `client` gives (the
  // authorised client itself, so that an expired user token is refreshed first) with the id of the
  // connected workspace. Fails with "Нет активного подключения к рабочему пространству" when no
  // workspace is connected.
  static std::function<QCoro::Task<TokenPairModel>()> reconnectThrough(
      std::function<std::shared_ptr<ApiClient>()> client, std::function<QString()> connectedWorkspaceId);

 protected:
  TokenModes& _modes() const override;

 private:
  std::unique_ptr<TokenModes> _tokenModes;
};
