/*
 * Gathers the address of each row group as it is constructed, in a function-local static that
 * exists before the first registration needs it.
 */
#include "support/api_client_table.h"

namespace test {
namespace {
std::vector<const ApiRowGroup*>& registry() {
  static std::vector<const ApiRowGroup*> groups;
  return groups;
}
}  // namespace

ApiRowGroup::ApiRowGroup(std::string service, std::vector<ApiRow> rows)
    : service(std::move(service)), rows(std::move(rows)) {
  registry().push_back(this);
}

const std::vector<const ApiRowGroup*>& ApiRowGroup::all() {
  return registry();
}

}  // namespace test
