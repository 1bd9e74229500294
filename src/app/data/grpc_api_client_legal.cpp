// GrpcApiClient: LegalService.
#include "data/grpc_api_client_legal.h"
#include "api/pb/legal.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/auth_models.h"
#include "domain/entities/legal.h"

#include <QDateTime>

#include <stdexcept>

using namespace grpc_api_detail;

namespace {

// The bundle's publication dates must be ISO 8601 date-times; the bundle keeps none of them.
void checkPublishedAt(const std::string& text, const char* what) {
  // An empty string does not parse either, so a date the server left out is rejected like a
  // malformed one.
  if (!QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs).isValid()) {
    // The message quotes the raw text and says whether the bundle or a document carried it.
    throw std::invalid_argument(std::string("Invalid date format in the legal bundle (") + what + "): \"" +
                                text + "\"");
  }
}

}  // namespace

QCoro::Task<LegalBundle> GrpcLegalApi::getCurrentLegalBundle() {
  auto convert = [](const zenmor::LegalBundleResponse& reply) {
    // The first bad date throws out of the conversion, so legalBundleFromProto runs only once the
    // bundle's date and each document's date have parsed.
    checkPublishedAt(reply.published_at(), "bundle");
    for (const zenmor::LegalDocumentItem& document : reply.documents()) {
      checkPublishedAt(document.published_at(), "document");
    }
    return legalBundleFromProto(reply);
  };
  // There is no token parameter, so the options come from open().
  auto call = _grpc().call(QStringLiteral("LegalService.GetCurrentBundle"), zenmor::GetCurrentBundleRequest(),
                           &zenmor::LegalServiceClient::getCurrentBundle, _grpc().open(), convert);
  co_return co_await std::move(call);
}
