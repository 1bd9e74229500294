#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "data/api_client.h"
#include "data/grpc_api_client_auth.h"
#include "data/grpc_api_client_billing.h"
#include "data/grpc_api_client_check.h"
#include "data/grpc_api_client_documents.h"
#include "data/grpc_api_client_info.h"
#include "data/grpc_api_client_issues.h"
#include "data/grpc_api_client_legal.h"
#include "data/grpc_api_client_notifications.h"
#include "data/grpc_api_client_orgs.h"
#include "data/grpc_api_client_root.h"
#include "data/grpc_api_client_talvex.h"
#include "data/grpc_api_client_units.h"
#include "data/grpc_api_client_user.h"
#include "data/grpc_api_client_workspaces.h"
#include "data/grpc_api_client_ws_orgs.h"
#include "data/grpc_api_client_ws_products.h"
#include "data/grpc_api_client_ws_reports.h"
#include "data/grpc_api_client_ws_stocks.h"
#include "data/grpc_api_client_ws_supply_plans.h"
#include "data/grpc_api_client_ws_units.h"

// The ApiClient that talks to the service. The operations of each service live in an area class of
// their own (GrpcWsStocksApi in grpc_api_client_ws_stocks.h and .cpp …); this class owns the channel and
// the call frame (GrpcApiCalls in grpc_api_client_call.h) that they all use.
//
// Calls complete on the UI thread's event loop; nothing here blocks it.
class GrpcApiClient : public ApiClient,
                      public GrpcAuthApi,
                      public GrpcUserApi,
                      public GrpcInfoApi,
                      public GrpcCheckApi,
                      public GrpcLegalApi,
                      public GrpcRootApi,
                      public GrpcOrgsApi,
                      public GrpcUnitsApi,
                      public GrpcWsProductsApi,
                      public GrpcBillingApi,
                      public GrpcWorkspaceApi,
                      public GrpcWsOrgsApi,
                      public GrpcWsStocksApi,
                      public GrpcWsSupplyPlansApi,
                      public GrpcWsUnitsApi,
                      public GrpcWsReportsApi,
                      public GrpcDocumentsApi,
                      public GrpcTalvexApi,
                      public GrpcNotificationsApi,
                      public GrpcIssuesApi {
 public:
  // The product's channel: the service host and port of this build, trusting the platform's roots (and,
  // in a development build that names one, an extra root), with full certificate and host-name checks.
  GrpcApiClient();
  // A channel to `target` ("host:port") trusting only the given PEM roots; tests point it at the fake
  // service. Verification is the same as the product's.
  GrpcApiClient(const QString& target, const QByteArray& rootCertificatesPem);
  ~GrpcApiClient() override;
  // The roots the product's channel trusts: the platform's (read once), never empty where the platform
  // has any, plus a development build's extra root.
  static QByteArray productRoots();
  GrpcApiClient(const GrpcApiClient&) = delete;
  GrpcApiClient& operator=(const GrpcApiClient&) = delete;

 protected:
  GrpcApiCalls& _grpc() const override;

 private:
  std::unique_ptr<GrpcApiCalls> _calls;
};
