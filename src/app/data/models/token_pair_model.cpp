/*
 * Reads both tokens of a reply as text and writes them as JSON, the access token first.
 */
#include "data/models/token_pair_model.h"

#include "api/pb/auth.pb.h"
#include "data/models/model_json.h"

TokenPairModel TokenPairModel::fromProto(const zenmor::TokenPairResponse& reply) {
  return {textOf(reply.access_token()), textOf(reply.refresh_token())};
}

nlohmann::ordered_json TokenPairModel::toJson() const {
  return JsonObjectWriter().text("access_token", accessToken).text("refresh_token", refreshToken).take();
}
