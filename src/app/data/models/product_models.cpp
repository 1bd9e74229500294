#include "data/models/product_models.h"

#include "api/pb/ws_products.pb.h"
#include "data/models/model_json.h"

// Protobuf returns a default instance for an unset message field, so units and manufacturer are
// read together with their has_ flag. The optional texts are judged by content instead: an article
// of "" becomes absent.
ProductModel ProductModel::fromProto(const zenmor::WsProduct& product) {
  return {
      .id = textOf(product.id()),
      .name = textOf(product.name()),
      .fullName = nonEmpty(product.full_name()),
      .model = nonEmpty(product.model()),
      .article = nonEmpty(product.article()),
      .description = nonEmpty(product.description()),
      .units = presentModel<UnitDataModel>(product.has_units(), product.units()),
      .manufacturer = presentModel<OrgModel>(product.has_manufacturer(), product.manufacturer()),
      .isActive = product.is_active(),
      .createdAt = tsToDate(product.created_at()),
      .updatedAt = tsToDate(product.updated_at()),
  };
}

nlohmann::ordered_json ProductModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("name", name)
      .text("full_name", fullName)
      .text("model", model)
      .text("article", article)
      .text("description", description)
      .model("units", units)
      .model("manufacturer", manufacturer)
      .flag("is_active", isActive)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .take();
}

Product ProductModel::toDomain() const {
  return {
      .id = id,
      .name = name,
      .fullName = fullName,
      .model = model,
      .article = article,
      .description = description,
      .units = toDomainOptional(units),
      .manufacturer = toDomainOptional(manufacturer),
      .isActive = isActive,
      .createdAt = createdAt,
      .updatedAt = updatedAt,
  };
}

// The ratio stays decimal text and is not parsed as a number, so "1.50" keeps its last zero.
ProductAnalogModel ProductAnalogModel::fromProto(const zenmor::ProductAnalog& analog) {
  return {
      .id = textOf(analog.id()),
      .productId = textOf(analog.product_id()),
      .analogProductId = textOf(analog.analog_product_id()),
      .ratio = textOf(analog.ratio()),
      .isBidirectional = analog.is_bidirectional(),
      .note = nonEmpty(analog.note()),
      .createdAt = tsToDate(analog.created_at()),
      .productName = nonEmpty(analog.product_name()),
      .productModel = nonEmpty(analog.product_model()),
      .analogProductName = nonEmpty(analog.analog_product_name()),
      .analogProductModel = nonEmpty(analog.analog_product_model()),
      .inverted = analog.inverted(),
  };
}

nlohmann::ordered_json ProductAnalogModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("product_id", productId)
      .text("analog_product_id", analogProductId)
      .text("ratio", ratio)
      .flag("is_bidirectional", isBidirectional)
      .text("note", note)
      .date("created_at", createdAt)
      .text("product_name", productName)
      .text("product_model", productModel)
      .text("analog_product_name", analogProductName)
      .text("analog_product_model", analogProductModel)
      .flag("inverted", inverted)
      .take();
}

// The inverted flag only travels along: the ratio and the two product sides stay as the message
// gave them, even when it is true.
ProductAnalog ProductAnalogModel::toDomain() const {
  return {
      .id = id,
      .productId = productId,
      .analogProductId = analogProductId,
      .ratio = ratio,
      .isBidirectional = isBidirectional,
      .note = note,
      .productName = productName,
      .productModel = productModel,
      .analogProductName = analogProductName,
      .analogProductModel = analogProductModel,
      .inverted = inverted,
  };
}

// totalPages is copied, not worked out from total and limit.
ProductsListPaginatedDto ProductsListPaginatedDto::fromProto(const zenmor::ListProductsResponse& reply) {
  return readPage<ProductsListPaginatedDto>(reply, reply.products());
}
nlohmann::ordered_json ProductsListPaginatedDto::toJson() const {
  return pageToJson(*this, "products");
}
