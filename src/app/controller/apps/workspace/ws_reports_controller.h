#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "controller/my_controller.h"
#include "domain/entities/product.h"
#include "domain/entities/ws_report.h"
#include "domain/entities/ws_stock.h"
#include "helpers/widgets/reports/ws_report_dialogs.h"
#include "helpers/widgets/reports/ws_report_tables.h"
#include "helpers/widgets/stocks/stock_picker_dialog.h"

class ProductsUseCases;
class WsReportsUseCases;
class WsStocksUseCases;

// A stock chosen in the stock tree: its path of names from the top ("Main/Hall") and the stock.
using ReportPickedStock = StockWithPath;

// What the stock dialogs load the tree with.
struct ReportStockLoaders {
  StockTopLevelLoader topLevel;
  StockChildrenLoader children;
  StockChildrenLoader subtree;
};

// The stock dialogs a report asks: one stock of the tree (or only a top-level one), or several stocks
// with check boxes; the stock tree's pickers unless a test puts others in. None when the user closed
// the dialog without a choice.
class ReportStockPickers {
 public:
  virtual ~ReportStockPickers() = default;
  // `title` empty: the picker's own heading.
  virtual QCoro::Task<std::optional<ReportPickedStock>> pickOne(QWidget* context, ReportStockLoaders loaders,
                                                                QString title, bool topLevelOnly) = 0;
  virtual QCoro::Task<std::optional<QList<ReportPickedStock>>> pickMany(QWidget* context,
                                                                        ReportStockLoaders loaders,
                                                                        QString title) = 0;
};

// Runs the twenty reports of the reports screen: asks for each report's parameters in its dialogs, calls
// the service, and opens the report window with the result, or shows a red bar for 8 s when the call
// failed. Every run keeps its own title, parameter lines and table mode to the end, so overlapping runs
// never mix them; a run whose screen has gone shows nothing.
class WsReportsController : public MyController {
  Q_OBJECT
 public:
  explicit WsReportsController(QObject* parent = nullptr);
  ~WsReportsController() override;

  void onInit();

  QCoro::Task<> showSupplyStatement(QWidget* context);
  QCoro::Task<> showSupplyFulfillment(QWidget* context);
  QCoro::Task<> showSupplyUnderfulfillment(QWidget* context);
  QCoro::Task<> showOverSupply(QWidget* context);
  QCoro::Task<> showStockBalance(QWidget* context);
  QCoro::Task<> showOrgBalance(QWidget* context);
  QCoro::Task<> showTurnover(QWidget* context);
  QCoro::Task<> showProductCard(QWidget* context);
  QCoro::Task<> showProductMovements(QWidget* context);
  QCoro::Task<> showStockTransfers(QWidget* context);
  QCoro::Task<> showIncoming(QWidget* context);
  QCoro::Task<> showOutgoing(QWidget* context);
  QCoro::Task<> showOrganizationDebts(QWidget* context);
  QCoro::Task<> showSettlementByProvider(QWidget* context);
  QCoro::Task<> showSettlementByTarget(QWidget* context);
  QCoro::Task<> showSettlementSummary(QWidget* context);
  QCoro::Task<> showInventory(QWidget* context);
  QCoro::Task<> showStorno(QWidget* context);
  QCoro::Task<> showUserActivity(QWidget* context);
  QCoro::Task<> showAbcAnalysis(QWidget* context);

  // The state of the latest run (its title, lines and mode as it started; the result of the latest
  // run that succeeded).
  const std::optional<WsReportResult>& lastResult() const { return _lastResult; }
  QString title() const { return _title; }
  QStringList contextLines() const { return _contextLines; }
  SupplyReportMode supplyMode() const { return _supplyMode; }

  // Keeps only the rows below 100 % (a percentage that is no number counts 0), in order.
  static SupplyFulfillmentReport underFulfilled(SupplyFulfillmentReport report);

  // Texts of the parameter lines and requests.
  static QString _p(int number);
  static QString _fmt(const QDateTime& date);       // YYYY-MM-DD, as the service takes it
  static QString _fmtHuman(const QDateTime& date);  // DD.MM.YYYY, as shown
  static QString _periodLine(const ReportPeriod& period);
  static QString _stockLine(const ReportPickedStock& stock);
  static QString _stocksLine(const QList<ReportPickedStock>& stocks);

  // Test seam: the stock dialogs (the stock tree's pickers when reset with null).
  static void setStockPickersForTesting(std::shared_ptr<ReportStockPickers> pickers);

 private:
  using Fetch = std::function<QCoro::Task<WsReportResult>()>;

  QCoro::Task<> _runReport(QPointer<QWidget> context, QString title, Fetch fetch,
                           QStringList contextLines = {},
                           SupplyReportMode supplyMode = SupplyReportMode::fulfillment);
  void _showReportDialog(QWidget* context, const QString& title, const QStringList& contextLines,
                         const WsReportResult& result, SupplyReportMode mode);

  QCoro::Task<std::optional<ReportPeriod>> _pickDateRange(QPointer<QWidget> context);
  QCoro::Task<std::optional<ReportPickedStock>> _pickStockWithPath(QPointer<QWidget> context,
                                                                   QString title = {});
  QCoro::Task<std::optional<ReportPickedStock>> _pickTopLevelStockWithPath(QPointer<QWidget> context);
  QCoro::Task<std::optional<QList<ReportPickedStock>>> _pickStocks(QPointer<QWidget> context, QString title);
  QCoro::Task<std::optional<Product>> _pickProduct(QPointer<QWidget> context);
  QCoro::Task<std::optional<Product>> _pickProductOnStock(QPointer<QWidget> context, QString stockId);

  // The reports of one stock: the stock, then the fetch with its id.
  QCoro::Task<> stockReport(QPointer<QWidget> context, const char* stem, QString pickerTitle,
                            std::function<Fetch(QString stockId)> fetch, SupplyReportMode mode);
  // The reports of one stock and a period.
  QCoro::Task<> stockPeriodReport(QPointer<QWidget> context, const char* stem,
                                  std::function<Fetch(QString stockId, QString from, QString to)> fetch);
  // The reports of a period alone.
  QCoro::Task<> periodReport(QPointer<QWidget> context, const char* stem,
                             std::function<Fetch(QString from, QString to)> fetch);

  ReportStockLoaders stockLoaders() const;
  static std::shared_ptr<ReportStockPickers> stockPickers();

  std::shared_ptr<WsReportsUseCases> _reportsUseCases;
  std::shared_ptr<WsStocksUseCases> _stocksUseCases;
  std::shared_ptr<ProductsUseCases> _productsUseCases;
  std::optional<WsReportResult> _lastResult;
  QString _title;
  QStringList _contextLines;
  SupplyReportMode _supplyMode = SupplyReportMode::fulfillment;
};
