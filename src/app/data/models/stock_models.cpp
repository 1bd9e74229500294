#include "data/models/stock_models.h"

#include "api/pb/workspaces.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "data/models/model_json.h"
#include "data/models/model_rules.h"

namespace {

// The one JSON form of both kinds of product line.
nlohmann::ordered_json productLineJson(const QString& productId, const QString& quantity) {
  // Quantity is written as a JSON string, not a number: {"product_id":"p1","quantity":"2.50"}
  // keeps the digits as given. A change here alters both kinds of line at once.
  return JsonObjectWriter().text("product_id", productId).text("quantity", quantity).take();
}

}  // namespace

// The texts are plain members, so an empty inn or path stays an empty text and cannot be told from
// one that was not sent. Only the two times can be absent.
StockModel StockModel::fromProto(const zenmor::StockMessage& message) {
  return StockModel{
      .id = textOf(message.id()),
      .workspaceId = textOf(message.workspace_id()),
      .inn = textOf(message.inn()),
      .name = textOf(message.name()),
      .path = textOf(message.path()),
      .isProvider = message.is_provider(),
      .isBlocked = message.is_blocked(),
      .hasChildren = message.has_children(),
      .createdAt = tsToDate(message.created_at()),
      .updatedAt = tsToDate(message.updated_at()),
  };
}

// The order of the chain is the order of the keys, since ordered_json keeps insertion order.
// Moving a line changes the output even though the values stay the same.
nlohmann::ordered_json StockModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("workspace_id", workspaceId)
      .text("inn", inn)
      .text("name", name)
      .text("path", path)
      .flag("is_provider", isProvider)
      .flag("is_blocked", isBlocked)
      .flag("has_children", hasChildren)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .take();
}

// The workspace id and both times stay behind in the model. Code that needs them has to read the
// model before this conversion.
Stock StockModel::toDomain() const {
  return Stock{
      .id = id,
      .inn = inn,
      .name = name,
      .path = path,
      .isProvider = isProvider,
      .isBlocked = isBlocked,
      .hasChildren = hasChildren,
  };
}

// Units are the one optional part of an entry. The has_ flag decides, because reading an unset
// message field in protobuf yields a default instance that looks like units with empty values.
StockProductEntryModel StockProductEntryModel::fromProto(const zenmor::StockProductEntry& message) {
  return StockProductEntryModel{
      .productId = textOf(message.product_id()),
      .productName = textOf(message.product_name()),
      .productFullName = textOf(message.product_full_name()),
      .productModel = textOf(message.product_model()),
      .productArticle = textOf(message.product_article()),
      .manufacturerInn = textOf(message.manufacturer_inn()),
      .manufacturerName = textOf(message.manufacturer_name()),
      .productUnits = presentModel<UnitDataModel>(message.has_product_units(), message.product_units()),
      .balance = textOf(message.balance()),
  };
}

nlohmann::ordered_json StockProductEntryModel::toJson() const {
  // The chain stops before the units so that the last two keys can be set by hand. Their values
  // must be added after take(), in the order they should appear.
  nlohmann::ordered_json json = JsonObjectWriter()
                                    .text("product_id", productId)
                                    .text("product_name", productName)
                                    .text("product_full_name", productFullName)
                                    .text("product_model", productModel)
                                    .text("product_article", productArticle)
                                    .text("manufacturer_inn", manufacturerInn)
                                    .text("manufacturer_name", manufacturerName)
                                    .take();
  // Set directly so that the key exists even without units: an entry with none gives
  // "product_units": null. Both branches have to be ordered_json for the conditional to compile,
  // hence the explicit null value.
  json["product_units"] = productUnits ? productUnits->toJson() : nlohmann::ordered_json(nullptr);
  // Assigned last because ordered_json appends a new key at the end; moving this line above the
  // units would swap the two keys. The balance stays a string, so "10.00" is not shortened to 10.
  json["balance"] = balance.toStdString();
  return json;
}

// Keeps all nine fields. Absent units stay absent in the entity rather than turning into empty
// units.
StockProductEntry StockProductEntryModel::toDomain() const {
  return StockProductEntry{
      .productId = productId,
      .productName = productName,
      .productFullName = productFullName,
      .productModel = productModel,
      .productArticle = productArticle,
      .manufacturerInn = manufacturerInn,
      .manufacturerName = manufacturerName,
      .productUnits = toDomainOptional(productUnits),
      .balance = balance,
  };
}

// Optional texts are decided by the has_ flag, not by their content: a note that was sent as "" is
// present and empty, while one that was not sent is absent. Using the non-empty rule of the
// product models here would merge the two cases. The product name, model and article are optional
// in this message, unlike in the full journal message, where they are plain texts.
StockJournalModel StockJournalModel::fromProto(const zenmor::StockJournalMessage& message) {
  return StockJournalModel{
      .id = textOf(message.id()),
      .workspaceId = textOf(message.workspace_id()),
      .productId = textOf(message.product_id()),
      .quantity = textOf(message.quantity()),
      .stockDtId = presentText(message.has_stock_dt_id(), message.stock_dt_id()),
      .stockKtId = presentText(message.has_stock_kt_id(), message.stock_kt_id()),
      .userId = textOf(message.user_id()),
      .isActive = message.is_active(),
      .isInventory = message.is_inventory(),
      .isCancelled = message.is_cancelled(),
      .note = presentText(message.has_note(), message.note()),
      .stornoId = presentText(message.has_storno_id(), message.storno_id()),
      .createdAt = tsToDate(message.created_at()),
      .operationId = presentText(message.has_operation_id(), message.operation_id()),
      .productName = presentText(message.has_product_name(), message.product_name()),
      .productModel = presentText(message.has_product_model(), message.product_model()),
      .productArticle = presentText(message.has_product_article(), message.product_article()),
      .documents = listOf<DocumentModel>(message.documents()),
  };
}

// is_cancelled follows is_inventory here, but comes after product_units in the full journal form.
// The two key orders differ, so the chains cannot be merged without changing one output.
nlohmann::ordered_json StockJournalModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("workspace_id", workspaceId)
      .text("product_id", productId)
      .text("quantity", quantity)
      .text("stock_dt_id", stockDtId)
      .text("stock_kt_id", stockKtId)
      .text("user_id", userId)
      .flag("is_active", isActive)
      .flag("is_inventory", isInventory)
      .flag("is_cancelled", isCancelled)
      .text("note", note)
      .text("storno_id", stornoId)
      .date("created_at", createdAt)
      .text("operation_id", operationId)
      .text("product_name", productName)
      .text("product_model", productModel)
      .text("product_article", productArticle)
      .models("documents", documents)
      .take();
}

// Drops the workspace id, the user id and the operation id. Both stock ids stay optional, so an
// entry with only one side set reaches the domain with the other side absent, not as an empty id.
StockJournal StockJournalModel::toDomain() const {
  return StockJournal{
      .id = id,
      .productId = productId,
      .quantity = quantity,
      .stockDtId = stockDtId,
      .stockKtId = stockKtId,
      .isActive = isActive,
      .isInventory = isInventory,
      .isCancelled = isCancelled,
      .note = note,
      .stornoId = stornoId,
      .createdAt = createdAt,
      .productName = productName,
      .productModel = productModel,
      .productArticle = productArticle,
      .documents = toDomainList(documents),
  };
}

// Each side of the entry has its own has_ flags for the id, name, path, inn and organization name,
// and each is read separately. Nothing here ties them together: a side can have an id and no name,
// so a reader must test the field it uses. The product, manufacturer and user texts carry no flag
// and are empty when not sent.
StockJournalFullModel StockJournalFullModel::fromProto(const zenmor::StockJournalFullMessage& message) {
  return StockJournalFullModel{
      .id = textOf(message.id()),
      .workspaceId = textOf(message.workspace_id()),
      .productId = textOf(message.product_id()),
      .quantity = textOf(message.quantity()),
      .stockDtId = presentText(message.has_stock_dt_id(), message.stock_dt_id()),
      .stockKtId = presentText(message.has_stock_kt_id(), message.stock_kt_id()),
      .userId = textOf(message.user_id()),
      .isActive = message.is_active(),
      .isInventory = message.is_inventory(),
      .note = presentText(message.has_note(), message.note()),
      .stornoId = presentText(message.has_storno_id(), message.storno_id()),
      .createdAt = tsToDate(message.created_at()),
      .productName = textOf(message.product_name()),
      .productFullName = textOf(message.product_full_name()),
      .productModel = textOf(message.product_model()),
      .productArticle = textOf(message.product_article()),
      .manufacturerInn = textOf(message.manufacturer_inn()),
      .manufacturerShortName = textOf(message.manufacturer_short_name()),
      .stockDtName = presentText(message.has_stock_dt_name(), message.stock_dt_name()),
      .stockDtPath = presentText(message.has_stock_dt_path(), message.stock_dt_path()),
      .stockDtInn = presentText(message.has_stock_dt_inn(), message.stock_dt_inn()),
      .stockDtOrgName = presentText(message.has_stock_dt_org_name(), message.stock_dt_org_name()),
      .stockKtName = presentText(message.has_stock_kt_name(), message.stock_kt_name()),
      .stockKtPath = presentText(message.has_stock_kt_path(), message.stock_kt_path()),
      .stockKtInn = presentText(message.has_stock_kt_inn(), message.stock_kt_inn()),
      .stockKtOrgName = presentText(message.has_stock_kt_org_name(), message.stock_kt_org_name()),
      .userName = textOf(message.user_name()),
      .userEmail = textOf(message.user_email()),
      .productUnits = presentModel<UnitDataModel>(message.has_product_units(), message.product_units()),
      .isCancelled = message.is_cancelled(),
      .operationId = presentText(message.has_operation_id(), message.operation_id()),
      .documents = listOf<DocumentModel>(message.documents()),
  };
}

nlohmann::ordered_json StockJournalFullModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("workspace_id", workspaceId)
      .text("product_id", productId)
      .text("quantity", quantity)
      .text("stock_dt_id", stockDtId)
      .text("stock_kt_id", stockKtId)
      .text("user_id", userId)
      .flag("is_active", isActive)
      .flag("is_inventory", isInventory)
      .text("note", note)
      .text("storno_id", stornoId)
      .date("created_at", createdAt)
      .text("product_name", productName)
      .text("product_full_name", productFullName)
      .text("product_model", productModel)
      .text("product_article", productArticle)
      .text("manufacturer_inn", manufacturerInn)
      .text("manufacturer_short_name", manufacturerShortName)
      .text("stock_dt_name", stockDtName)
      .text("stock_dt_path", stockDtPath)
      .text("stock_dt_inn", stockDtInn)
      .text("stock_dt_org_name", stockDtOrgName)
      .text("stock_kt_name", stockKtName)
      .text("stock_kt_path", stockKtPath)
      .text("stock_kt_inn", stockKtInn)
      .text("stock_kt_org_name", stockKtOrgName)
      .text("user_name", userName)
      .text("user_email", userEmail)
      .model("product_units", productUnits)
      .flag("is_cancelled", isCancelled)
      .text("operation_id", operationId)
      .models("documents", documents)
      .take();
}

// Drops the workspace, product and user ids and the two stock paths. The entity therefore knows
// the product and the user by their descriptive texts, and a caller that needs productId must take
// it from the model. Unlike the shorter journal entity, this one keeps the operation id.
StockJournalFull StockJournalFullModel::toDomain() const {
  return StockJournalFull{
      .id = id,
      .quantity = quantity,
      .stockDtId = stockDtId,
      .stockKtId = stockKtId,
      .isActive = isActive,
      .isInventory = isInventory,
      .note = note,
      .stornoId = stornoId,
      .createdAt = createdAt,
      .productName = productName,
      .productFullName = productFullName,
      .productModel = productModel,
      .productArticle = productArticle,
      .manufacturerInn = manufacturerInn,
      .manufacturerShortName = manufacturerShortName,
      .stockDtName = stockDtName,
      .stockDtInn = stockDtInn,
      .stockDtOrgName = stockDtOrgName,
      .stockKtName = stockKtName,
      .stockKtInn = stockKtInn,
      .stockKtOrgName = stockKtOrgName,
      .userName = userName,
      .userEmail = userEmail,
      .productUnits = toDomainOptional(productUnits),
      .isCancelled = isCancelled,
      .operationId = operationId,
      .documents = toDomainList(documents),
  };
}

nlohmann::ordered_json MoveProductItemDto::toJson() const {
  return productLineJson(productId, quantity);
}

// Same form as a move line: nothing in the JSON tells the two apart, so the reader has to know
// which kind it was given.
nlohmann::ordered_json InventoryItemDto::toJson() const {
  return productLineJson(productId, quantity);
}

// readPage assigns the numbers by name, so it works for this base as well as for PagedDto, whose
// members stand in another order. With total 45, limit 20 and total_pages 3 in the reply, all
// three are copied; none is checked against the others.
ListStockProductsResponseDto ListStockProductsResponseDto::fromProto(
    const zenmor::ListStockProductsResponse& reply) {
  return readPage<ListStockProductsResponseDto>(reply, reply.products());
}

nlohmann::ordered_json ListStockProductsResponseDto::toJson() const {
  return pageToJson(*this, "products");
}

// The item type comes from the base class: readPage takes it from the DTO's own list, so changing
// the base changes which model the entries are read into.
ListJournalResponseDto ListJournalResponseDto::fromProto(const zenmor::ListJournalResponse& reply) {
  return readPage<ListJournalResponseDto>(reply, reply.entries());
}

nlohmann::ordered_json ListJournalResponseDto::toJson() const {
  return pageToJson(*this, "entries");
}

// Uses the same accessor name, entries(), as the shorter journal, but its elements are full
// messages and become StockJournalFullModel.
ListJournalFullResponseDto ListJournalFullResponseDto::fromProto(
    const zenmor::ListJournalFullResponse& reply) {
  return readPage<ListJournalFullResponseDto>(reply, reply.entries());
}

nlohmann::ordered_json ListJournalFullResponseDto::toJson() const {
  // The key is the same as for the shorter journal list, so the key alone does not tell which item
  // form follows.
  return pageToJson(*this, "entries");
}

// The activity reply names its items events, in the accessor and in the JSON key; apart from that
// it takes the same path as the stock lists.
ListActivityJournalResponseDto ListActivityJournalResponseDto::fromProto(
    const zenmor::ListActivityJournalResponse& reply) {
  return readPage<ListActivityJournalResponseDto>(reply, reply.events());
}

nlohmann::ordered_json ListActivityJournalResponseDto::toJson() const {
  return pageToJson(*this, "events");
}
