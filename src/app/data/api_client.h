#pragma once

// The data-access interface of the service: one asynchronous operation per remote method, one interface
// per service in the header named after its schema file (api_client_<file>.h). A repository holds the
// interface of its area; ApiClient is all of them, for the two clients that implement every operation.
// Operations that need a signed-in user or a connected workspace take the access token first; public
// operations take none. Every failure is an ApiException (through the refreshing client also
// SessionExpiredException or a plain error). GrpcApiClient talks to the service; RefreshingApiClient
// chooses and renews the token around it. An operation answers the transport model of its reply, but an
// answer that is a list no count names (a stock's balances, a batch asked by ids) comes as its entities,
// made where the answer is decoded (docs/adding_an_operation.md).
//
// The areas are virtual bases, so that each client can implement an area in a class of its own
// (GrpcWsStocksApi, RefreshingWsStocksApi …) and still be one ApiClient.

#include "data/api_client_auth.h"
#include "data/api_client_billing.h"
#include "data/api_client_check.h"
#include "data/api_client_documents.h"
#include "data/api_client_info.h"
#include "data/api_client_issues.h"
#include "data/api_client_legal.h"
#include "data/api_client_notifications.h"
#include "data/api_client_orgs.h"
#include "data/api_client_root.h"
#include "data/api_client_talvex.h"
#include "data/api_client_units.h"
#include "data/api_client_user.h"
#include "data/api_client_workspaces.h"
#include "data/api_client_ws_orgs.h"
#include "data/api_client_ws_products.h"
#include "data/api_client_ws_reports.h"
#include "data/api_client_ws_stocks.h"
#include "data/api_client_ws_supply_plans.h"
#include "data/api_client_ws_units.h"

class ApiClient : public virtual AuthApiClient,
                  public virtual UserApiClient,
                  public virtual InfoApiClient,
                  public virtual CheckApiClient,
                  public virtual LegalApiClient,
                  public virtual RootApiClient,
                  public virtual OrgsApiClient,
                  public virtual UnitsApiClient,
                  public virtual ProductsApiClient,
                  public virtual BillingApiClient,
                  public virtual WorkspaceApiClient,
                  public virtual WsOrgsApiClient,
                  public virtual WsStocksApiClient,
                  public virtual WsSupplyPlansApiClient,
                  public virtual WsUnitsApiClient,
                  public virtual WsReportsApiClient,
                  public virtual DocumentsApiClient,
                  public virtual TalvexApiClient,
                  public virtual NotificationsApiClient,
                  public virtual IssuesApiClient {};
