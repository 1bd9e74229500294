#pragma once

// The two shapes of a page reply's transport model. Every page reply carries its items and four
// numbers: total (int64, all matching items), page (from 1), limit (the page size) and totalPages.
// The shapes differ only in the order of the numbers, which is also the order of their JSON keys:
//   PagedDto         items, page, limit, total, total_pages   (the "…ListPaginatedDto" models)
//   ListResponseDto  items, total, page, limit, total_pages   (the "List…ResponseDto" models)
// A concrete DTO derives from one of them, names its items key, and builds itself with readPage.

#include <QList>

#include "data/models/model_rules.h"

template <typename Model>
struct PagedDto {
  QList<Model> items{};
  qint64 page = 0;
  qint64 limit = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
};

template <typename Model>
struct ListResponseDto {
  QList<Model> items{};
  qint64 total = 0;
  qint64 page = 0;
  qint64 limit = 0;
  qint64 totalPages = 0;
};

// Fills a page DTO from its reply: the items by the list rule, total by int64, the others copied.
template <typename Dto, typename Reply, typename Repeated>
Dto readPage(const Reply& reply, const Repeated& items) {
  Dto dto;
  dto.items = listOf<typename decltype(dto.items)::value_type>(items);
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.totalPages = reply.total_pages();
  return dto;
}
