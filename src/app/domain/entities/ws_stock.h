#pragma once

// The stock area of a workspace: the stock tree, product balances and the journal of movements.
// In a journal entry the quantity moves into the debit stock (stockDtId) and out of the credit stock
// (stockKtId); an entry with only a debit stock is a receipt.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "domain/entities/document.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/unit.h"

// A node of the stock tree; the tree loads a stock's children when hasChildren is set.
struct Stock {
  QString id;
  QString inn;
  QString name;
  QString path;  // dotted position in the tree, such as "1.2"
  bool isProvider = false;
  bool isBlocked = false;
  bool hasChildren = false;
};

// One product's balance in a stock.
struct StockProductEntry {
  QString productId;
  QString productName;
  QString productFullName;
  QString productModel;
  QString productArticle;
  QString manufacturerInn;
  QString manufacturerName;
  std::optional<UnitData> productUnits;
  QString balance;  // decimal text as sent
};

// The short journal entry: the journal of one product or one supply plan.
struct StockJournal {
  QString id;
  QString productId;
  QString quantity;  // decimal text as sent
  std::optional<QString> stockDtId;
  std::optional<QString> stockKtId;
  bool isActive = false;
  bool isInventory = false;
  bool isCancelled = false;
  std::optional<QString> note;
  std::optional<QString> stornoId;
  std::optional<MicroDateTime> createdAt;
  std::optional<QString> productName;
  std::optional<QString> productModel;
  std::optional<QString> productArticle;
  QList<Document> documents;
};

// A journal entry joined with the names of its product, stocks and user.
struct StockJournalFull {
  QString id;
  QString quantity;  // decimal text as sent
  std::optional<QString> stockDtId;
  std::optional<QString> stockKtId;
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
  std::optional<QString> stockDtInn;
  std::optional<QString> stockDtOrgName;
  std::optional<QString> stockKtName;
  std::optional<QString> stockKtInn;
  std::optional<QString> stockKtOrgName;
  QString userName;
  QString userEmail;
  std::optional<UnitData> productUnits;
  bool isCancelled = false;
  std::optional<QString> operationId;
  QList<Document> documents;
};

struct PaginatedStockProducts {
  QList<StockProductEntry> items;
  qint64 total = 0;
  qint64 page = 0;
  qint64 limit = 0;
  qint64 totalPages = 0;
};

struct PaginatedJournalFull {
  QList<StockJournalFull> items;
  qint64 total = 0;
  qint64 page = 0;
  qint64 totalPages = 0;
};

struct PaginatedJournal {
  QList<StockJournal> items;
};

// The answer of a transfer, an inventory, the stock CSV imports and the batch deletion of journal
// entries: the items the service processed, and one error text per item that failed.
struct MoveProductResult {
  qint64 count = 0;
  QStringList errors;
};
