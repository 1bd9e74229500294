#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace test {

// One page of `items` (pages from 1, `limit` items each) with the totals, as the service's paged
// listings answer: `write` puts one item into the response.
template <typename Response, typename Item, typename Write>
Response fakePage(const std::vector<Item>& items, int page, int limit, Write write) {
  Response response;
  const int size = std::max(limit, 1);
  const int first = (std::max(page, 1) - 1) * size;
  for (int i = first; i < static_cast<int>(items.size()) && i < first + size; ++i) write(items[i], response);
  response.set_total(static_cast<int64_t>(items.size()));
  response.set_page(std::max(page, 1));
  response.set_limit(size);
  response.set_total_pages((static_cast<int>(items.size()) + size - 1) / size);
  return response;
}

}  // namespace test
