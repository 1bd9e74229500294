/*
 * Converts the OAuth, legal bundle and health replies from protobuf messages into the app's own
 * Qt-based types, passing their strings through textOf. Only the health model also has a JSON
 * form.
 */
#include "data/models/auth_models.h"

#include <QMap>

#include "api/pb/auth.pb.h"
#include "api/pb/check.pb.h"
#include "api/pb/legal.pb.h"
#include "data/models/model_json.h"

// Filled by position: both members are strings, so swapping them would still compile.
OAuthStartModel OAuthStartModel::fromProto(const zenmor::OAuthStartResponse& reply) {
  return {textOf(reply.authorize_url()), textOf(reply.state())};
}

OAuthCompleteModel OAuthCompleteModel::fromProto(const zenmor::OAuthCompleteResponse& reply) {
  return {reply.needs_legal(), textOf(reply.pending_id()), textOf(reply.access_token()),
          textOf(reply.refresh_token())};
}

LegalBundle legalBundleFromProto(const zenmor::LegalBundleResponse& reply) {
  LegalBundle bundle{textOf(reply.bundle_id()), textOf(reply.version()), {}};
  // Reserved once from the reply's count, so the appends below need not regrow the list.
  bundle.documents.reserve(reply.documents_size());
  for (const zenmor::LegalDocumentItem& item : reply.documents()) {
    bundle.documents.append({textOf(item.kind()), textOf(item.version()), textOf(item.title())});
  }
  return bundle;
}

HealthResponseModel HealthResponseModel::fromProto(const zenmor::HealthResponse& reply) {
  HealthResponseModel model{textOf(reply.status()), textOf(reply.version()), {}};
  // A decoded protocol map has no order of its own; sorting by name keeps the JSON form stable.
  QMap<QString, QString> sorted;
  // QMap iterates in ascending key order, so checks received as "redis", "db" are inserted as
  // "db", "redis".
  for (const auto& [name, result] : reply.checks()) sorted.insert(textOf(name), textOf(result));
  for (auto it = sorted.cbegin(); it != sorted.cend(); ++it) model.checks.insert(it.key(), it.value());
  return model;
}

nlohmann::ordered_json HealthResponseModel::toJson() const {
  return JsonObjectWriter().text("status", status).text("version", version).textMap("checks", checks).take();
}
