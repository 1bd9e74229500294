#pragma once

// Transport models of the stock service, and the list reply of the workspace activity journal, which
// has the same shape as the journal lists. No stock model reads a text as absent when it is empty:
// only the fields the service marks optional can be absent.

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

#include "data/models/document_models.h"
#include "data/models/page_dtos.h"
#include "data/models/unit_models.h"
#include "data/models/workspace_models.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/ws_stock.h"

namespace zenmor {
class StockMessage;
class StockProductEntry;
class StockJournalMessage;
class StockJournalFullMessage;
class ListStockProductsResponse;
class ListJournalResponse;
class ListJournalFullResponse;
class ListActivityJournalResponse;
}  // namespace zenmor

struct StockModel {
  QString id;
  QString workspaceId;
  QString inn;
  QString name;
  QString path;
  bool isProvider = false;
  bool isBlocked = false;
  bool hasChildren = false;
  std::optional<MicroDateTime> createdAt;
  std::optional<MicroDateTime> updatedAt;

  static StockModel fromProto(const zenmor::StockMessage& message);
  nlohmann::ordered_json toJson() const;
  Stock toDomain() const;
};

struct StockProductEntryModel {
  QString productId;
  QString productName;
  QString productFullName;
  QString productModel;
  QString productArticle;
  QString manufacturerInn;
  QString manufacturerName;
  std::optional<UnitDataModel> productUnits;  // present
  QString balance;

  static StockProductEntryModel fromProto(const zenmor::StockProductEntry& message);
  // All nine keys are always written: absent units as null.
  nlohmann::ordered_json toJson() const;
  StockProductEntry toDomain() const;
};

struct StockJournalModel {
  QString id;
  QString workspaceId;
  QString productId;
  QString quantity;
  std::optional<QString> stockDtId;
  std::optional<QString> stockKtId;
  QString userId;
  bool isActive = false;
  bool isInventory = false;
  bool isCancelled = false;
  std::optional<QString> note;
  std::optional<QString> stornoId;
  std::optional<MicroDateTime> createdAt;
  std::optional<QString> operationId;
  std::optional<QString> productName;
  std::optional<QString> productModel;
  std::optional<QString> productArticle;
  QList<DocumentModel> documents;  // without links

  static StockJournalModel fromProto(const zenmor::StockJournalMessage& message);
  nlohmann::ordered_json toJson() const;
  StockJournal toDomain() const;
};

struct StockJournalFullModel {
  QString id;
  QString workspaceId;
  QString productId;
  QString quantity;
  std::optional<QString> stockDtId;
  std::optional<QString> stockKtId;
  QString userId;
  bool isActive = false;
  bool isInventory = false;
  std::optional<QString> note;
  std::optional<QString> stornoId;
  std::optional<MicroDateTime> createdAt;
  QString productName;
  QString productFullName;
  QString productModel;
  QString productArticle;
  QString manufacturerInn;
  QString manufacturerShortName;
  std::optional<QString> stockDtName;
  std::optional<QString> stockDtPath;
  std::optional<QString> stockDtInn;
  std::optional<QString> stockDtOrgName;
  std::optional<QString> stockKtName;
  std::optional<QString> stockKtPath;
  std::optional<QString> stockKtInn;
  std::optional<QString> stockKtOrgName;
  QString userName;
  QString userEmail;
  std::optional<UnitDataModel> productUnits;  // present
  bool isCancelled = false;
  std::optional<QString> operationId;
  QList<DocumentModel> documents;  // without links

  static StockJournalFullModel fromProto(const zenmor::StockJournalFullMessage& message);
  nlohmann::ordered_json toJson() const;
  StockJournalFull toDomain() const;
};

// One product line of a transfer or of an inventory: the API client sends it as a MoveProductItem or
// an InventoryItem message. The JSON form goes into no request.
struct MoveProductItemDto {
  QString productId;
  QString quantity;  // decimal text

  nlohmann::ordered_json toJson() const;
};

struct InventoryItemDto {
  QString productId;
  QString quantity;  // decimal text

  nlohmann::ordered_json toJson() const;
};

// The list replies: items under the reply's key, then total, page, limit and total pages. The
// repository maps the items and copies the numbers its page result keeps.
struct ListStockProductsResponseDto : ListResponseDto<StockProductEntryModel> {
  static ListStockProductsResponseDto fromProto(const zenmor::ListStockProductsResponse& reply);
  nlohmann::ordered_json toJson() const;  // items under "products"
};

struct ListJournalResponseDto : ListResponseDto<StockJournalModel> {
  static ListJournalResponseDto fromProto(const zenmor::ListJournalResponse& reply);
  nlohmann::ordered_json toJson() const;  // items under "entries"
};

struct ListJournalFullResponseDto : ListResponseDto<StockJournalFullModel> {
  static ListJournalFullResponseDto fromProto(const zenmor::ListJournalFullResponse& reply);
  nlohmann::ordered_json toJson() const;  // items under "entries"
};

struct ListActivityJournalResponseDto : ListResponseDto<WorkspaceActivityEventModel> {
  static ListActivityJournalResponseDto fromProto(const zenmor::ListActivityJournalResponse& reply);
  nlohmann::ordered_json toJson() const;  // items under "events"
};
