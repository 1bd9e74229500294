/*
 * Answers the calls that need no account: the current legal bundle, the two role lists and the
 * health check. FakePublicInfo::answer compares the full call path and builds each reply anew from
 * constants, so it reads no shared state, takes no lock and gives the same answer each time.
 */
#include "fake_backend/fake_public_info.h"

#include "api/pb/check.pb.h"
#include "api/pb/info.pb.h"
#include "api/pb/legal.pb.h"
#include "fake_backend/fake_call.h"

namespace test {
namespace {

// Roles are added in the order of the braced list, so the order written at the call is the order a
// client receives.
FakeReply rolesReply(std::initializer_list<std::pair<const char*, int>> roles) {
  zenmor::AclInfoResponse response;
  for (const auto& [name, bit] : roles) {
    zenmor::AclRoleInfo* role = response.add_roles();
    role->set_name(name);
    role->set_bit(bit);
  }
  return FakeReply::message(response);
}

// Tests can rely on these fixed values, as nothing is taken from the clock or generated.
zenmor::LegalBundleResponse defaultLegalBundle() {
  zenmor::LegalBundleResponse bundle;
  bundle.set_bundle_id("fake-legal-bundle");
  bundle.set_version("2024-01");
  bundle.set_is_current(true);
  bundle.set_published_at("2024-01-15T09:00:00Z");
  bundle.set_description("Documents of the fake service");
  const struct {
    const char* kind;
    const char* title;
  } documents[] = {{"offer", "Публичная оферта"},
                   {"privacy", "Политика конфиденциальности"},
                   {"consent", "Согласие на обработку персональных данных"}};
  // The document's id and page name both come from its kind, so "offer" gives "doc-offer" and
  // "offer.html"; kinds must therefore differ from each other.
  for (const auto& document : documents) {
    zenmor::LegalDocumentItem* item = bundle.add_documents();
    item->set_id(std::string("doc-") + document.kind);
    item->set_kind(document.kind);
    item->set_version("1");
    item->set_title(document.title);
    item->set_url(std::string("https://zenmor.test/") + document.kind + ".html");
    item->set_published_at("2024-01-15T09:00:00Z");
  }
  return bundle;
}

}  // namespace

// The caller is left unnamed because it is never looked at: these calls are answered with or
// without one.
std::optional<FakeReply> FakePublicInfo::answer(const FakeCall& call, const FakeCaller*) {
  const std::string& path = call.path;
  if (path == "/zenmor.LegalService/GetCurrentBundle") return FakeReply::message(defaultLegalBundle());
  if (path == "/zenmor.InfoService/GetAclInfo") return rolesReply({{"root", 1}, {"admin", 2}, {"user", 3}});
  if (path == "/zenmor.InfoService/GetAclWsInfo") return rolesReply({{"manager", 1}, {"assistant", 2}});
  if (path == "/zenmor.CheckService/Health") {
    zenmor::HealthResponse health;
    health.set_status("ok");
    health.set_version("fake");
    (*health.mutable_checks())["database"] = "ok";
    return FakeReply::message(health);
  }
  // No value for any other path, including other methods of the same three services.
  return std::nullopt;
}

}  // namespace test
