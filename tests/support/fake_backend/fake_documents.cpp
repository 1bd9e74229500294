#include "fake_backend/fake_documents.h"

namespace test {

std::optional<FakeReply> FakeDocuments::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
