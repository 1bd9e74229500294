/*
 * Runs the workspace reports: asks the user for stocks, a product or a period, fetches the report
 * and opens it in a window. Each public show method gathers its input through the pickers, and a
 * closed picker ends it before anything is sent. The input is then bound into a Fetch, a function
 * without arguments that starts the request only when _runReport() calls it. Every report type is
 * converted to WsReportResult on the way, so one path handles state, failures and display for all
 * of them. onInit() has to run before any show method, because it fills the use case pointers.
 */
#include "controller/apps/workspace/ws_reports_controller.h"

#include "data/api_exception.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/products_use_cases.h"
#include "domain/usecases/ws_reports_use_cases.h"
#include "domain/usecases/ws_stocks_use_cases.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/catalogue/product_search_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"

namespace {

// Returned by reference so that the setter can assign through it. There is one slot for the whole
// process, shared by all controllers, and an empty pointer means no override.
std::shared_ptr<ReportStockPickers>& pickersOverride() {
  static std::shared_ptr<ReportStockPickers> pickers;
  return pickers;
}

// The stock tree's own pickers.
class TreeStockPickers : public ReportStockPickers {
 public:
  QCoro::Task<std::optional<ReportPickedStock>> pickOne(QWidget* context, ReportStockLoaders loaders,
                                                        QString title, bool topLevelOnly) override {
    StockPathPickerOptions options;
    // An empty title is left out, so the dialog keeps the default of StockPathPickerOptions.
    // _pickTopLevelStockWithPath() relies on this.
    if (!title.isEmpty()) options.title = title;
    options.loadChildren = loaders.children;
    options.topLevelOnly = topLevelOnly;
    auto picking = showStockPickerDialogWithPath(context, loaders.topLevel, std::move(options));
    co_return co_await std::move(picking);
  }
  QCoro::Task<std::optional<QList<ReportPickedStock>>> pickMany(QWidget* context, ReportStockLoaders loaders,
                                                                QString title) override {
    auto picking =
        showMultiStockPickerDialog(context, loaders.children, loaders.subtree, loaders.topLevel, title);
    co_return co_await std::move(picking);
  }
};

// Gives reports of different types one common result type. The task is taken by value, so this
// coroutine owns it for as long as it waits.
template <typename Report>
QCoro::Task<WsReportResult> asResult(QCoro::Task<Report> fetch) {
  Report report = co_await std::move(fetch);
  co_return WsReportResult(std::move(report));
}

using ReportFetch = std::function<QCoro::Task<WsReportResult>()>;

// The fetch of a report by one call of the use case: `call(reports)` gives the report's task.
template <typename Call>
ReportFetch fetchWith(std::shared_ptr<WsReportsUseCases> reports, Call call) {
  // The use case is held by a shared pointer and `call` by copy, so the fetch stays usable after
  // the show method's locals are gone. Nothing is sent until the returned function is called.
  return [reports, call] { return asResult(call(*reports)); };
}

// The fetch of a report of one stock, of one stock and a period, or of a period, from the use case's
// method.
template <typename Report>
std::function<ReportFetch(QString)> byStock(std::shared_ptr<WsReportsUseCases> reports,
                                            QCoro::Task<Report> (WsReportsUseCases::*call)(QString)) {
  // Works in two stages: the outer function takes the stock id once the user has picked it, and
  // the inner one sends the request. byStock(reports, &WsReportsUseCases::getOverSupply)("s1")
  // therefore only builds a Fetch; calling that Fetch starts the request.
  return [reports, call](QString stockId) -> ReportFetch {
    return [reports, call, stockId] { return asResult(((*reports).*call)(stockId)); };
  };
}

template <typename Report>
std::function<ReportFetch(QString, QString, QString)> byStockAndPeriod(
    std::shared_ptr<WsReportsUseCases> reports,
    QCoro::Task<Report> (WsReportsUseCases::*call)(QString, QString, QString)) {
  return [reports, call](QString stockId, QString from, QString to) -> ReportFetch {
    // The order changes here: the stock comes first on the way in but last in the use case's
    // method. For stock "s1" from 2024-03-01 to 2024-03-31 the call is (from, to, "s1"). All three
    // are strings, so the compiler would accept a wrong order.
    return [reports, call, stockId, from, to] { return asResult(((*reports).*call)(from, to, stockId)); };
  };
}

template <typename Report>
std::function<ReportFetch(QString, QString)> byPeriod(
    std::shared_ptr<WsReportsUseCases> reports,
    QCoro::Task<Report> (WsReportsUseCases::*call)(QString, QString)) {
  return [reports, call](QString from, QString to) -> ReportFetch {
    return [reports, call, from, to] { return asResult(((*reports).*call)(from, to)); };
  };
}

// The filter runs on the finished answer, so what ends up in the result and in the window holds
// only the entries underFulfilled() keeps.
QCoro::Task<WsReportResult> underFulfilledResult(QCoro::Task<SupplyFulfillmentReport> fetch) {
  SupplyFulfillmentReport report = co_await std::move(fetch);
  co_return WsReportResult(WsReportsController::underFulfilled(std::move(report)));
}

// The text form of a failure.
QString failureText(const std::exception_ptr& failure) {
  // Rethrowing is the way to get at the type behind an exception_ptr. The two named exception
  // types stand before std::exception so that their own toString() supplies the text. Whatever is
  // not derived from std::exception falls through to the fixed text at the end. The pointer must
  // not be null, so the caller passes it only when a failure was caught.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& error) {
    return error.toString();
  } catch (const SessionExpiredException& error) {
    return error.toString();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
  }
  return QStringLiteral("unknown error");
}

// A stock product row as a product of the picker: its id, names, model, article and units, active.
Product productOfStockRow(const StockProductEntry& row) {
  Product product;
  // The id is that of the product and not of the stock row, because showProductCard() sends it on
  // as the product id.
  product.id = row.productId;
  product.name = row.productName;
  product.fullName = row.productFullName;
  product.model = row.productModel;
  product.article = row.productArticle;
  product.units = row.productUnits;
  product.isActive = true;
  return product;
}

QCoro::Task<PaginatedProducts> productsOnStock(std::shared_ptr<WsStocksUseCases> stocks, int page, int limit,
                                               std::optional<QString> search, QString stockId) {
  // Page and limit swap places: the picker's loader passes the page first, the use case wants the
  // limit first. Page 2 with 50 rows becomes (50, 2, ...), and since both are numbers a mix-up
  // would compile.
  auto loading = stocks->listProductsPaginated(limit, page, std::move(search), std::move(stockId));
  const PaginatedStockProducts rows = co_await std::move(loading);
  PaginatedProducts products;
  for (const StockProductEntry& row : rows.items) products.items << productOfStockRow(row);
  products.page = rows.page;
  products.limit = rows.limit;
  products.total = rows.total;
  products.totalPages = rows.totalPages;
  co_return products;
}

// The product search dialog: the chosen product, or none when it was closed otherwise.
QCoro::Task<std::optional<Product>> pickProductIn(QWidget* context, ProductPageLoader pages) {
  // Shared between this coroutine and the dialog's callback, so the value exists for as long as
  // either of them does. It stays empty unless a product is selected, which is how a closed dialog
  // is recognised.
  auto chosen = std::make_shared<std::optional<Product>>();
  ProductSelectedCallback onSelected = [chosen](AppModalDialog* dialog, const Product& product) {
    *chosen = product;
    // The choice is stored before the dialog is accepted, because accepting may end the wait
    // below, which then reads the value.
    if (dialog) dialog->accept();
  };
  auto showing = showProductSearchDialog(context, onSelected, std::move(pages),
                                         tr_(QStringLiteral("ws_stock_select_product")));
  co_await std::move(showing);
  co_return *chosen;
}

// Picked stocks as the reports over several stocks take them: the ids in the order picked and the
// full path names by id.
struct PickedSet {
  QStringList ids;
  StockNamesById names;
};
PickedSet pickedSet(const QList<ReportPickedStock>& stocks) {
  PickedSet set;
  for (const ReportPickedStock& stock : stocks) {
    set.ids << stock.stock.id;
    set.names.insert(stock.stock.id, stock.fullPathName);
  }
  return set;
}

// Builds a translation key from its parts: "rpt_title_" and "turnover" give "rpt_title_turnover".
// A new stem therefore needs a text under the combined key.
QString key(const char* prefix, const char* stem) {
  return QString::fromLatin1(prefix) + QString::fromLatin1(stem);
}

}  // namespace

WsReportsController::WsReportsController(QObject* parent) : MyController(parent) {}

WsReportsController::~WsReportsController() = default;

// The locator is set up first because the three lookups depend on it. The fetches dereference
// these pointers without a check.
void WsReportsController::onInit() {
  setupLocator();
  _reportsUseCases = getIt().get<WsReportsUseCases>();
  _stocksUseCases = getIt().get<WsStocksUseCases>();
  _productsUseCases = getIt().get<ProductsUseCases>();
}

// Passing a null pointer brings the tree dialogs back.
void WsReportsController::setStockPickersForTesting(std::shared_ptr<ReportStockPickers> pickers) {
  pickersOverride() = std::move(pickers);
}

std::shared_ptr<ReportStockPickers> WsReportsController::stockPickers() {
  if (pickersOverride()) return pickersOverride();
  return std::make_shared<TreeStockPickers>();
}

// The loaders capture the shared pointer and not the controller, so a picker that is still open
// can go on loading stocks when the controller has gone.
ReportStockLoaders WsReportsController::stockLoaders() const {
  const std::shared_ptr<WsStocksUseCases> stocks = _stocksUseCases;
  ReportStockLoaders loaders;
  loaders.topLevel = [stocks] { return stocks->listTopLevelStocks(); };
  loaders.children = [stocks](QString parentId) { return stocks->listNextLevelStocks(std::move(parentId)); };
  loaders.subtree = [stocks](QString parentId) { return stocks->listStockSubtree(std::move(parentId)); };
  return loaders;
}

// --- texts --------------------------------------------------------------------------------------------

QString WsReportsController::_p(int number) {
  // Pads to two digits: 7 becomes "07" and 12 stays "12". Longer numbers are not cut.
  return QString::number(number).rightJustified(2, u'0');
}

// The form sent to the service: 5 March 2024 at 14:30 becomes "2024-03-05". The time of day is
// dropped, and there is no conversion between time zones.
QString WsReportsController::_fmt(const QDateTime& date) {
  const QDate day = date.date();
  return QString::number(day.year()) + u'-' + _p(day.month()) + u'-' + _p(day.day());
}

// The form shown to the user: the same day becomes "05.03.2024". It must not go into a request,
// where _fmt() is used.
QString WsReportsController::_fmtHuman(const QDateTime& date) {
  const QDate day = date.date();
  return _p(day.day()) + u'.' + _p(day.month()) + u'.' + QString::number(day.year());
}

QString WsReportsController::_periodLine(const ReportPeriod& period) {
  return tr_(QStringLiteral("rpt_info_period"), {{QStringLiteral("from"), _fmtHuman(period.start)},
                                                 {QStringLiteral("to"), _fmtHuman(period.end)}});
}

QString WsReportsController::_stockLine(const ReportPickedStock& stock) {
  return tr_(QStringLiteral("rpt_info_stock"), {{QStringLiteral("value"), stock.fullPathName}});
}

QString WsReportsController::_stocksLine(const QList<ReportPickedStock>& stocks) {
  QStringList names;
  for (const ReportPickedStock& stock : stocks) names << stock.fullPathName;
  return tr_(QStringLiteral("rpt_info_stocks"),
             {{QStringLiteral("value"), names.join(QStringLiteral(", "))}});
}

// Keeps the entries whose comparison with 100 is below zero; an entry at exactly 100 is left out.
// Entries are moved out of the parameter, which is this method's own copy, and only the entries
// are carried over into the new report.
SupplyFulfillmentReport WsReportsController::underFulfilled(SupplyFulfillmentReport report) {
  SupplyFulfillmentReport kept;
  for (SupplyFulfillmentEntry& entry : report.entries) {
    if (comparePercentTo100(entry.fulfillmentPct) < 0) kept.entries << std::move(entry);
  }
  return kept;
}

// --- the run ------------------------------------------------------------------------------------------

QCoro::Task<> WsReportsController::_runReport(QPointer<QWidget> context, QString title, Fetch fetch,
                                              QStringList contextLines, SupplyReportMode supplyMode) {
  // Set and announced before the request starts, so listeners already see the new title and lines
  // while the report is loading.
  _title = title;
  _contextLines = contextLines;
  _supplyMode = supplyMode;
  update();

  // After the try block exactly one of the two is set, since ControllerClosed leaves the method at
  // once. The display code below depends on that when it passes on the failure.
  std::optional<WsReportResult> result;
  std::exception_ptr failure;
  try {
    auto fetching = fetch();
    result.emplace(co_await guard(std::move(fetching)));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // Copied, as the value is needed again for the window. After a failed run _lastResult still
  // holds the report of an earlier successful one.
  if (result) _lastResult = *result;
  update();
  // The screen has gone (or is no longer shown): the result is kept, but nothing is shown.
  if (!context || !context->isVisible()) co_return;
  if (result) {
    // Uses this run's own arguments and result and not the members, because another run started
    // during the wait may have overwritten those.
    _showReportDialog(context, title, contextLines, *result, supplyMode);
  } else {
    showReportFailureBar(context, title, failureText(failure));
  }
}

void WsReportsController::_showReportDialog(QWidget* context, const QString& title,
                                            const QStringList& contextLines, const WsReportResult& result,
                                            SupplyReportMode mode) {
  openReportWindow(context, title, contextLines, buildReportTable(result, mode));
}

// --- pickers ------------------------------------------------------------------------------------------

QCoro::Task<std::optional<ReportPeriod>> WsReportsController::_pickDateRange(QPointer<QWidget> context) {
  // An empty answer means that no period was chosen, and the callers then stop without changing
  // any state.
  auto picking = showReportPeriodDialog(context);
  co_return co_await guard(std::move(picking));
}

QCoro::Task<std::optional<ReportPickedStock>> WsReportsController::_pickStockWithPath(
    QPointer<QWidget> context, QString title) {
  // Callers without a title of their own, such as stockPeriodReport(), get the general one here,
  // so the picker never receives an empty title from this method.
  if (title.isEmpty()) title = tr_(QStringLiteral("rpt_pick_stock_title"));
  const std::shared_ptr<ReportStockPickers> pickers = stockPickers();
  auto picking = pickers->pickOne(context, stockLoaders(), title, false);
  co_return co_await guard(std::move(picking));
}

QCoro::Task<std::optional<ReportPickedStock>> WsReportsController::_pickTopLevelStockWithPath(
    QPointer<QWidget> context) {
  const std::shared_ptr<ReportStockPickers> pickers = stockPickers();
  // The empty title leaves the wording to the picker, and true limits the choice to top-level
  // stocks.
  auto picking = pickers->pickOne(context, stockLoaders(), QString(), true);
  co_return co_await guard(std::move(picking));
}

QCoro::Task<std::optional<QList<ReportPickedStock>>> WsReportsController::_pickStocks(
    QPointer<QWidget> context, QString title) {
  const std::shared_ptr<ReportStockPickers> pickers = stockPickers();
  auto picking = pickers->pickMany(context, stockLoaders(), title);
  std::optional<QList<ReportPickedStock>> picked = co_await guard(std::move(picking));
  // An empty pick ends the run like a closed dialog.
  if (picked && picked->isEmpty()) picked.reset();
  co_return picked;
}

QCoro::Task<std::optional<Product>> WsReportsController::_pickProduct(QPointer<QWidget> context) {
  const std::shared_ptr<ProductsUseCases> products = _productsUseCases;
  ProductPageLoader pages = [products](int page, int limit, std::optional<QString> search) {
    // Limit and page change places here as well, for the same reason as in productsOnStock().
    return products->listProducts(limit, page, std::move(search), true);
  };
  auto picking = pickProductIn(context, std::move(pages));
  co_return co_await guard(std::move(picking));
}

QCoro::Task<std::optional<Product>> WsReportsController::_pickProductOnStock(QPointer<QWidget> context,
                                                                             QString stockId) {
  const std::shared_ptr<WsStocksUseCases> stocks = _stocksUseCases;
  // The stock id is captured by value because the dialog calls the loader again for further pages
  // and searches, each of which has to stay within the same stock.
  ProductPageLoader pages = [stocks, stockId](int page, int limit, std::optional<QString> search) {
    return productsOnStock(stocks, page, limit, std::move(search), stockId);
  };
  auto picking = pickProductIn(context, std::move(pages));
  co_return co_await guard(std::move(picking));
}

// --- report shapes ------------------------------------------------------------------------------------

QCoro::Task<> WsReportsController::stockReport(QPointer<QWidget> context, const char* stem,
                                               QString pickerTitle,
                                               std::function<Fetch(QString stockId)> fetch,
                                               SupplyReportMode mode) {
  // The common course of the reports that need one stock and no period: pick, bind the id, run. An
  // empty pickerTitle is replaced in _pickStockWithPath(), and mode only affects how the table is
  // built from the result.
  auto picking = _pickStockWithPath(context, pickerTitle);
  const std::optional<ReportPickedStock> stock = co_await std::move(picking);
  if (!stock) co_return;
  auto running =
      _runReport(context, tr_(key("rpt_title_", stem)), fetch(stock->stock.id), {_stockLine(*stock)}, mode);
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::stockPeriodReport(
    QPointer<QWidget> context, const char* stem,
    std::function<Fetch(QString stockId, QString from, QString to)> fetch) {
  // The stock is asked for first and the period second, and closing either dialog ends the run.
  // _title and the other members are untouched until both are known, so a cancelled run leaves the
  // earlier report's state in place.
  auto pickingStock = _pickStockWithPath(context);
  const std::optional<ReportPickedStock> stock = co_await std::move(pickingStock);
  if (!stock) co_return;
  auto pickingPeriod = _pickDateRange(context);
  const std::optional<ReportPeriod> period = co_await std::move(pickingPeriod);
  if (!period) co_return;
  // The period goes out in two forms: _fmt() for the request and _periodLine() for the lines shown
  // with the report.
  auto running = _runReport(context, tr_(key("rpt_title_", stem)),
                            fetch(stock->stock.id, _fmt(period->start), _fmt(period->end)),
                            {_stockLine(*stock), _periodLine(*period)});
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::periodReport(QPointer<QWidget> context, const char* stem,
                                                std::function<Fetch(QString from, QString to)> fetch) {
  // The same course for reports that cover no particular stock, so the period is the only context
  // line.
  auto picking = _pickDateRange(context);
  const std::optional<ReportPeriod> period = co_await std::move(picking);
  if (!period) co_return;
  auto running = _runReport(context, tr_(key("rpt_title_", stem)),
                            fetch(_fmt(period->start), _fmt(period->end)), {_periodLine(*period)});
  co_await std::move(running);
}

// --- the twenty reports -------------------------------------------------------------------------------

QCoro::Task<> WsReportsController::showSupplyStatement(QWidget* context) {
  // Wrapped before the first wait, because the widget may be destroyed while a dialog is open. The
  // guarded pointer then turns null, where the raw one would dangle. The shorter methods below
  // hand `context` directly to helpers whose parameter is already a QPointer.
  QPointer<QWidget> screen(context);
  auto pickingTarget = _pickStockWithPath(screen, tr_(QStringLiteral("rpt_pick_supply_stock_title")));
  const std::optional<ReportPickedStock> target = co_await std::move(pickingTarget);
  if (!target) co_return;
  auto pickingStocks = _pickStocks(screen, tr_(QStringLiteral("rpt_pick_stocks_title")));
  const std::optional<QList<ReportPickedStock>> stocks = co_await std::move(pickingStocks);
  if (!stocks) co_return;
  // The picks are copied into the fetch, which outlives this statement. The full path names travel
  // with the ids, since the use case takes both. No context lines are passed for this report.
  Fetch fetch =
      fetchWith(_reportsUseCases, [picked = pickedSet(*stocks), target](WsReportsUseCases& reports) {
        return reports.getSupplyStatement(picked.ids, picked.names, target->stock.id, target->fullPathName);
      });
  auto running = _runReport(screen, tr_(QStringLiteral("rpt_title_supply_statement")), fetch);
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showSupplyFulfillment(QWidget* context) {
  auto running = stockReport(
      context, "supply_fulfillment", tr_(QStringLiteral("rpt_pick_supply_stock_title")),
      byStock(_reportsUseCases, &WsReportsUseCases::getSupplyFulfillment), SupplyReportMode::fulfillment);
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showSupplyUnderfulfillment(QWidget* context) {
  const std::shared_ptr<WsReportsUseCases> reports = _reportsUseCases;
  // Written out by hand because byStock() would hand over the full report. The request is the same
  // as in showSupplyFulfillment(); the difference lies in the filter applied to the answer and in
  // the mode.
  std::function<Fetch(QString)> fetch = [reports](QString stockId) -> Fetch {
    return [reports, stockId] { return underFulfilledResult(reports->getSupplyFulfillment(stockId)); };
  };
  auto running = stockReport(context, "supply_under", tr_(QStringLiteral("rpt_pick_supply_stock_title")),
                             fetch, SupplyReportMode::underFulfillment);
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showOverSupply(QWidget* context) {
  auto running =
      stockReport(context, "supply_over", tr_(QStringLiteral("rpt_pick_supply_stock_title")),
                  byStock(_reportsUseCases, &WsReportsUseCases::getOverSupply), SupplyReportMode::overSupply);
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showStockBalance(QWidget* context) {
  QPointer<QWidget> screen(context);
  // Several stocks can be picked although the title key is the one used for a single stock. Their
  // paths are joined into one context line.
  auto picking = _pickStocks(screen, tr_(QStringLiteral("rpt_pick_stock_title")));
  const std::optional<QList<ReportPickedStock>> stocks = co_await std::move(picking);
  if (!stocks) co_return;
  Fetch fetch = fetchWith(_reportsUseCases, [picked = pickedSet(*stocks)](WsReportsUseCases& reports) {
    return reports.getMultiStockBalance(picked.ids, picked.names);
  });
  auto running =
      _runReport(screen, tr_(QStringLiteral("rpt_title_stock_balance")), fetch, {_stocksLine(*stocks)});
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showOrgBalance(QWidget* context) {
  QPointer<QWidget> screen(context);
  auto picking = _pickTopLevelStockWithPath(screen);
  const std::optional<ReportPickedStock> stock = co_await std::move(picking);
  if (!stock) co_return;
  // The organisation is identified by the INN of the picked stock and not by the stock's id. That
  // is why this report uses the top-level picker.
  Fetch fetch = fetchWith(_reportsUseCases, [inn = stock->stock.inn](WsReportsUseCases& reports) {
    return reports.getOrgBalance(inn);
  });
  auto running =
      _runReport(screen, tr_(QStringLiteral("rpt_title_org_balance")), fetch, {_stockLine(*stock)});
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showTurnover(QWidget* context) {
  auto running = stockPeriodReport(context, "turnover",
                                   byStockAndPeriod(_reportsUseCases, &WsReportsUseCases::getTurnover));
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showProductCard(QWidget* context) {
  QPointer<QWidget> screen(context);
  auto pickingStock = _pickStockWithPath(screen);
  const std::optional<ReportPickedStock> stock = co_await std::move(pickingStock);
  if (!stock) co_return;
  // The product is chosen among those on the picked stock, so the stock has to come first. The
  // period comes last because nothing else depends on it.
  auto pickingProduct = _pickProductOnStock(screen, stock->stock.id);
  const std::optional<Product> product = co_await std::move(pickingProduct);
  if (!product) co_return;
  auto pickingPeriod = _pickDateRange(screen);
  const std::optional<ReportPeriod> period = co_await std::move(pickingPeriod);
  if (!period) co_return;
  Fetch fetch = fetchWith(_reportsUseCases,
                          [from = _fmt(period->start), to = _fmt(period->end), productId = product->id,
                           stockId = stock->stock.id](WsReportsUseCases& reports) {
                            // The order is from, to, product, stock, all of them passed by value
                            // in the capture. Exchanging the two ids would not be caught by the
                            // types.
                            return reports.getProductCard(from, to, productId, stockId);
                          });
  auto running = _runReport(screen, tr_(QStringLiteral("rpt_title_product_card")), fetch,
                            {_stockLine(*stock), _periodLine(*period)});
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showProductMovements(QWidget* context) {
  QPointer<QWidget> screen(context);
  // Here the product comes from the general product list and no stock is involved, so the report's
  // context shows the period alone.
  auto pickingProduct = _pickProduct(screen);
  const std::optional<Product> product = co_await std::move(pickingProduct);
  if (!product) co_return;
  auto pickingPeriod = _pickDateRange(screen);
  const std::optional<ReportPeriod> period = co_await std::move(pickingPeriod);
  if (!period) co_return;
  Fetch fetch = fetchWith(_reportsUseCases, [from = _fmt(period->start), to = _fmt(period->end),
                                             productId = product->id](WsReportsUseCases& reports) {
    return reports.getProductMovements(from, to, productId);
  });
  auto running =
      _runReport(screen, tr_(QStringLiteral("rpt_title_product_movements")), fetch, {_periodLine(*period)});
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showStockTransfers(QWidget* context) {
  QPointer<QWidget> screen(context);
  // The two stock pickers look alike, both with the general title: the first answer is the source
  // and the second the destination.
  auto pickingSource = _pickStockWithPath(screen);
  const std::optional<ReportPickedStock> source = co_await std::move(pickingSource);
  if (!source) co_return;
  auto pickingDest = _pickStockWithPath(screen);
  const std::optional<ReportPickedStock> dest = co_await std::move(pickingDest);
  if (!dest) co_return;
  auto pickingPeriod = _pickDateRange(screen);
  const std::optional<ReportPeriod> period = co_await std::move(pickingPeriod);
  if (!period) co_return;
  Fetch fetch = fetchWith(_reportsUseCases,
                          [from = _fmt(period->start), to = _fmt(period->end), destId = dest->stock.id,
                           sourceId = source->stock.id](WsReportsUseCases& reports) {
                            // The destination goes before the source, the reverse of the order in
                            // which they were picked. For a transfer from A to B the call ends
                            // with (..., B, A).
                            return reports.getStockTransfers(from, to, destId, sourceId);
                          });
  const QString route =
      tr_(QStringLiteral("rpt_info_transfer_route"),
          {{QStringLiteral("source"), source->fullPathName}, {QStringLiteral("dest"), dest->fullPathName}});
  auto running = _runReport(screen, tr_(QStringLiteral("rpt_title_stock_transfers")), fetch,
                            {route, _periodLine(*period)});
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showIncoming(QWidget* context) {
  auto running = stockPeriodReport(context, "incoming",
                                   byStockAndPeriod(_reportsUseCases, &WsReportsUseCases::getIncoming));
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showOutgoing(QWidget* context) {
  auto running = stockPeriodReport(context, "outgoing",
                                   byStockAndPeriod(_reportsUseCases, &WsReportsUseCases::getOutgoing));
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showOrganizationDebts(QWidget* context) {
  QPointer<QWidget> screen(context);
  auto pickingTarget = _pickStockWithPath(screen, tr_(QStringLiteral("rpt_pick_target_stock_title")));
  const std::optional<ReportPickedStock> target = co_await std::move(pickingTarget);
  if (!target) co_return;
  // The target may be a stock of any level, while the creditor must be a top-level one.
  auto pickingCreditor = _pickTopLevelStockWithPath(screen);
  const std::optional<ReportPickedStock> creditor = co_await std::move(pickingCreditor);
  if (!creditor) co_return;
  Fetch fetch = fetchWith(_reportsUseCases, [creditorId = creditor->stock.id,
                                             targetId = target->stock.id](WsReportsUseCases& reports) {
    // The creditor is sent first although it was picked second; the context lines below keep the
    // order of picking.
    return reports.getOrganizationDebts(creditorId, targetId);
  });
  const QStringList lines = {
      tr_(QStringLiteral("rpt_info_supply_to"), {{QStringLiteral("value"), target->fullPathName}}),
      tr_(QStringLiteral("rpt_info_creditor"), {{QStringLiteral("value"), creditor->fullPathName}})};
  auto running = _runReport(screen, tr_(QStringLiteral("rpt_title_org_debts")), fetch, lines);
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showSettlementByProvider(QWidget* context) {
  // The empty title makes _pickStockWithPath() use its general one. The mode is passed because
  // stockReport() takes it as a parameter, the same value as for the fulfilment report.
  auto running = stockReport(context, "settlement_provider", QString(),
                             byStock(_reportsUseCases, &WsReportsUseCases::getSettlementByProvider),
                             SupplyReportMode::fulfillment);
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showSettlementByTarget(QWidget* context) {
  auto running = stockReport(context, "settlement_target", QString(),
                             byStock(_reportsUseCases, &WsReportsUseCases::getSettlementByTarget),
                             SupplyReportMode::fulfillment);
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showSettlementSummary(QWidget* context) {
  // The only report without a picker: it starts at once and covers no chosen stock or period, so
  // there are no context lines either.
  Fetch fetch =
      fetchWith(_reportsUseCases, [](WsReportsUseCases& reports) { return reports.getSettlementSummary(); });
  auto running = _runReport(context, tr_(QStringLiteral("rpt_title_settlement_summary")), fetch);
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showInventory(QWidget* context) {
  auto running = stockPeriodReport(
      context, "inventory", byStockAndPeriod(_reportsUseCases, &WsReportsUseCases::getInventoryReport));
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showStorno(QWidget* context) {
  auto running =
      periodReport(context, "storno", byPeriod(_reportsUseCases, &WsReportsUseCases::getStornoReport));
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showUserActivity(QWidget* context) {
  auto running =
      periodReport(context, "user_activity", byPeriod(_reportsUseCases, &WsReportsUseCases::getUserActivity));
  co_await std::move(running);
}

QCoro::Task<> WsReportsController::showAbcAnalysis(QWidget* context) {
  // The stem only selects the title, "rpt_title_abc"; which report is fetched depends on the
  // method pointer. Both have to be changed together when this method is copied for a new report.
  auto running = stockPeriodReport(context, "abc",
                                   byStockAndPeriod(_reportsUseCases, &WsReportsUseCases::getAbcAnalysis));
  co_await std::move(running);
}
