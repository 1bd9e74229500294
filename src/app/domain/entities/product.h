#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/micro_date_time.h"
#include "domain/entities/org.h"
#include "domain/entities/unit.h"

// A product of the workspace catalogue.
struct Product {
  // What copyWith changes: a field given replaces the current one; one left out keeps it, so the
  // manufacturer cannot be removed this way.
  struct Changes {
    std::optional<bool> isActive{};
    std::optional<Org> manufacturer{};
    std::optional<MicroDateTime> updatedAt{};
  };

  QString id{};
  QString name{};
  std::optional<QString> fullName{};
  std::optional<QString> model{};
  std::optional<QString> article{};
  std::optional<QString> description{};
  std::optional<UnitData> units{};
  std::optional<Org> manufacturer{};
  bool isActive = false;
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};

  // The other eight fields are always copied.
  Product copyWith(const Changes& changes) const;
};

// A link saying that one product may stand in for another at the given ratio. When inverted, the
// product asked about is the link's analogProductId and the other one is productId (with productName
// and productModel); otherwise the other one is analogProductId (with analogProductName and
// analogProductModel).
struct ProductAnalog {
  QString id{};
  QString productId{};
  QString analogProductId{};
  QString ratio{};  // decimal text
  bool isBidirectional = false;
  std::optional<QString> note{};
  std::optional<QString> productName{};
  std::optional<QString> productModel{};
  std::optional<QString> analogProductName{};
  std::optional<QString> analogProductModel{};
  bool inverted = false;
};

struct PaginatedProducts {
  QList<Product> items{};
  qint64 page = 0;
  qint64 limit = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
};

// How dialog titles name a product: the first of model, article and name that is not blank, trimmed;
// the empty text when none is.
QString productDisplayLabel(const std::optional<QString>& article, const std::optional<QString>& model,
                            const std::optional<QString>& name);
// The product in the title of a dialog about that one product (its analogs, its documents): the label
// above and, when the label is its model or article, its name after " · ". Two products may share a
// model ("DIN 933"); their names tell them apart.
QString productTitleLabel(const std::optional<QString>& article, const std::optional<QString>& model,
                          const std::optional<QString>& name);
