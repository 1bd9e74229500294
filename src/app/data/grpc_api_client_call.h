#pragma once

// The frame under every GrpcApiClient operation: the stubs and _callRpc. Included by the sources that
// define operations only; it brings in the protocol runtime.

#include "api/pb/grpc_error.h"
#include "core/network_debug_log_store.h"
#include "data/api_exception_grpc.h"
#include "data/api_exception_log.h"
#include "data/grpc_api_client.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <utility>

namespace zenmor {
class AuthServiceClient;
class UserServiceClient;
class InfoServiceClient;
class RootServiceClient;
class CheckServiceClient;
class OrgsServiceClient;
class UnitsServiceClient;
class WsProductsServiceClient;
class BillingServiceClient;
class WorkspaceServiceClient;
class WsOrgsServiceClient;
class WsStocksServiceClient;
class WsSupplyPlansServiceClient;
class WsUnitsServiceClient;
class WsReportsServiceClient;
class LegalServiceClient;
class TalvexServiceClient;
class DocumentsServiceClient;
class NotificationsServiceClient;
class IssuesServiceClient;
}  // namespace zenmor

// One stub per service, all on the one channel. An operation's source includes the client header of
// its service ("api/pb/<file>.client.h") to call it.
struct GrpcApiClient::Stubs {
  std::unique_ptr<zenmor::AuthServiceClient> auth;
  std::unique_ptr<zenmor::UserServiceClient> user;
  std::unique_ptr<zenmor::InfoServiceClient> info;
  std::unique_ptr<zenmor::RootServiceClient> root;
  std::unique_ptr<zenmor::CheckServiceClient> check;
  std::unique_ptr<zenmor::OrgsServiceClient> orgs;
  std::unique_ptr<zenmor::UnitsServiceClient> units;
  std::unique_ptr<zenmor::WsProductsServiceClient> wsProducts;
  std::unique_ptr<zenmor::BillingServiceClient> billing;
  std::unique_ptr<zenmor::WorkspaceServiceClient> workspace;
  std::unique_ptr<zenmor::WsOrgsServiceClient> wsOrgs;
  std::unique_ptr<zenmor::WsStocksServiceClient> wsStocks;
  std::unique_ptr<zenmor::WsSupplyPlansServiceClient> wsSupplyPlans;
  std::unique_ptr<zenmor::WsUnitsServiceClient> wsUnits;
  std::unique_ptr<zenmor::WsReportsServiceClient> wsReports;
  std::unique_ptr<zenmor::LegalServiceClient> legal;
  std::unique_ptr<zenmor::TalvexServiceClient> talvex;
  std::unique_ptr<zenmor::DocumentsServiceClient> documents;
  std::unique_ptr<zenmor::NotificationsServiceClient> notifications;
  std::unique_ptr<zenmor::IssuesServiceClient> issues;

  ~Stubs();
};

namespace grpc_api_detail {
inline const QString transport = QStringLiteral("gRPC");

// "16 UNAUTHENTICATED"
inline QString statusText(const GrpcError& error) {
  return QString::number(error.code()) + u' ' + grpcStatusCodeName(error.code());
}

// Nothing: for operations whose answer is dropped.
struct Drop {
  template <typename Reply>
  void operator()(const Reply&) const {}
};
}  // namespace grpc_api_detail

template <typename Stub, typename Request, typename Reply, typename Convert>
QCoro::Task<grpc_api_detail::CallResult<Reply, Convert>> GrpcApiClient::_callRpc(
    QString label, Request request, Stub& stub,
    QCoro::Task<Reply> (Stub::*method)(Request, const GrpcCallOptions&), GrpcCallOptions options,
    Convert convert) {
  using namespace grpc_api_detail;
  using Result = CallResult<Reply, Convert>;

  // The client may be gone when the call completes (it is replaced on sign-out, tests drop theirs):
  // nothing below the co_await touches its members.
  NetworkDebugLogStore& log = _log;

  // 1. The request entry, before anything is sent.
  if (const auto special = _requestLogPayload(request)) {
    log.logRequest(label, label, *special, transport);
  } else {
    log.logRequest(label, label, request, transport);
  }

  // 2. The call. A failure is kept and handled below, each kind in its own step.
  std::optional<Reply> reply;
  std::optional<GrpcError> grpcFailure;
  std::exception_ptr otherFailure;
  try {
    auto call = (stub.*method)(std::move(request), options);
    reply.emplace(co_await std::move(call));
  } catch (const GrpcError& error) {
    grpcFailure = error;
  } catch (...) {
    otherFailure = std::current_exception();
  }

  // 3. A gRPC failure: a failed response entry, the conversion, the developer log line.
  if (grpcFailure) {
    log.logResponse(label, label, rawGrpcErrorLogPayload(*grpcFailure), transport, statusText(*grpcFailure),
                    true);
    ApiException converted = apiExceptionFromGrpc(*grpcFailure);
    logApiException(converted, {.transport = transport, .method = label});
    throw converted;
  }
  // 4. Anything else: an error entry, and the failure unchanged.
  if (otherFailure) {
    try {
      std::rethrow_exception(otherFailure);
    } catch (const std::exception& error) {
      log.logError(error, label, label, transport);
    } catch (...) {
      log.logError(QStringLiteral("unknown failure"), label, label, transport);
    }
    std::rethrow_exception(otherFailure);
  }

  // 5. The answer: a response entry, then the conversion, whose failure is logged like the call's.
  if (const auto special = _toLoggable(*reply)) {
    log.logResponse(label, label, *special, transport);
  } else {
    log.logResponse(label, label, *reply, transport);
  }
  try {
    if constexpr (std::is_void_v<Result>) {
      convert(std::move(*reply));
      co_return;
    } else {
      co_return convert(std::move(*reply));
    }
  } catch (const std::exception& error) {
    log.logError(error, label, label, transport);
    throw;
  }
}
