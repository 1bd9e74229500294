#pragma once

// Hostile answers for any list method whose request names a page and a limit: far more rows than the
// request asked for, under a page count without end. The answer is made from the method's own response
// type by reflection: its first repeated message field gets the rows, and its fields page, limit, total
// and total_pages (those it has) the counters. A test names the method and how one row is written.
//
//   backend.setHandler(path, test::oversizedPages<zenmor::WsOrg>(
//       path, [](zenmor::WsOrg& org, int64_t i) { org.set_inn(std::to_string(7700000000 + i)); }));

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "fake_backend/fake_backend.h"

namespace google::protobuf {
class Message;
}

namespace test {

struct OversizedPagesShape {
  // Rows in every answer, whatever the request's limit.
  int rows = 20000;
  // The page count every answer claims, and its total of rows unless claimedTotal says otherwise.
  int32_t claimedPages = std::numeric_limits<int32_t>::max();
  std::optional<int64_t> claimedTotal = std::nullopt;
};

// Writes row `index` (from 0) of the list into `row`, a new message of the answer's row type: rows of
// different indexes must differ in the list's key. Runs on gRPC threads.
using FakeRowWriter = std::function<void(google::protobuf::Message& row, int64_t index)>;

// The handler of `path`: page p with limit L asked (L taken as 20 when not above 0) is answered with
// shape.rows rows numbered from (p - 1) * L, so that its first L rows are the page's own and the rest
// run on into the pages after it.
FakeBackend::Handler oversizedPages(const std::string& path, FakeRowWriter write,
                                    OversizedPagesShape shape = {});

// The same with the row as its generated type.
template <typename Row, typename Write>
FakeBackend::Handler oversizedPages(const std::string& path, Write write, OversizedPagesShape shape = {}) {
  return oversizedPages(
      path, [write](google::protobuf::Message& row, int64_t index) { write(static_cast<Row&>(row), index); },
      shape);
}

}  // namespace test
