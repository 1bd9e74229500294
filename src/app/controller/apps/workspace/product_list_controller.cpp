/*
 * Runs the workspace's product table and the requests behind the product form. A table page is
 * read first and then completed: manufacturers lacking a short name are looked up by INN, and
 * their headings are kept in a cache shared by later pages. Changes go through the use cases and,
 * once they succeed, either replace the row in place or set the reload flag. The same cache later
 * tells an edit that a row may hold just a heading, so the full record has to be read first. A CSV
 * import is cut into chunks that are sent in sequence.
 */
#include "controller/apps/workspace/product_list_controller.h"

#include <QSet>

#include "core/clock.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/orgs_use_cases.h"
#include "domain/usecases/products_use_cases.h"
#include "domain/usecases/units_use_cases.h"
#include "domain/usecases/ws_orgs_use_cases.h"
#include "domain/usecases/ws_units_use_cases.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/csv_io.h"
#include "helpers/utils/format_exception.h"

namespace {
const PagedListIds kProductListIds{QStringLiteral("product_list_table"),
                                   QStringLiteral("product_list_toolbar"),
                                   QStringLiteral("product_list_dialogs")};
constexpr qint64 kProductsPageSize = 20;
const QString kUnitsFailed = QStringLiteral("root.units_list.failed");
const QString kUpdateOrgFailed = QStringLiteral("root.update_org.failed");

// A missing short name and an empty one count alike.
bool lacksShortName(const Org& org) {
  return !org.shortName || org.shortName->isEmpty();
}

// The INN of a manufacturer that arrived without a short name; empty otherwise.
QString innToFillIn(const Product& product) {
  if (!product.manufacturer || product.manufacturer->inn.isEmpty()) return {};
  return lacksShortName(*product.manufacturer) ? product.manufacturer->inn : QString();
}

// What the rows keep of a workspace's copy of a manufacturer, as of a registry record: the INN and the
// names, as a value is shown; no other requisite.
Org headingOf(const Org& org) {
  // Fields not set here keep their defaults, so a heading must not be sent as an update;
  // wholeManufacturer reads the full record before an edit.
  Org heading;
  heading.inn = org.inn;
  heading.fullName = shownOutsideText(org.fullName, kShownValueBound);
  if (org.shortName) heading.shortName = shownOutsideText(*org.shortName, kShownValueBound);
  heading.source = org.source;
  return heading;
}

// What a unit picker shows after a failure: no items on page 1 of 20.
PaginatedUnits emptyUnitsPage() {
  return PaginatedUnits{{}, 1, 20, 0, 0};
}

// The text's records: split at line breaks outside double quotes ("" inside a quoted field toggles
// twice and so changes nothing). The line breaks are LF already.
QStringList csvRecords(const QString& text) {
  QStringList records;
  bool quoted = false;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'"') {
      quoted = !quoted;
    } else if (c == u'\n' && !quoted) {
      // The break itself is dropped. For a,"x LF y" LF b the first break falls inside quotes and
      // stays, the second one cuts, and two records result.
      records.append(text.mid(start, i - start));
      start = i + 1;
    }
  }
  // Appended even when empty, so the list has at least one entry and _splitCsvForUpload can take
  // first() without a check. A text ending with a line break gives an empty last record, which is
  // skipped there.
  records.append(text.mid(start));
  return records;
}
}  // namespace

// The bases are built before the members, so the registry base gets its use cases straight from
// the locator.
ProductListController::ProductListController(QObject* parent)
    : PagedListController(kProductListIds, QStringLiteral("root.products_list.failed"), parent),
      OrgRegistryRecords(this, getIt().get<OrgsUseCases>()),
      _productsUseCases(getIt().get<ProductsUseCases>()),
      _wsOrgsUseCases(getIt().get<WsOrgsUseCases>()),
      _unitsUseCases(getIt().get<UnitsUseCases>()),
      _wsUnitsUseCases(getIt().get<WsUnitsUseCases>()) {}

ProductListController::~ProductListController() = default;

QCoro::Task<ProductListController::Page> ProductListController::requestPage(qint64 page,
                                                                            std::optional<QString> search) {
  auto request = _productsUseCases->listProducts(kProductsPageSize, page, std::move(search));
  const PaginatedProducts answer = co_await std::move(request);
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

// Replaces the items alone, in the same number and order; the page number and totals stay as the
// service sent them.
QCoro::Task<ProductListController::Page> ProductListController::completePage(Page page) {
  auto enrich = _enrichWithManufacturers(page.items);
  page.items = co_await std::move(enrich);
  co_return page;
}

QCoro::Task<QList<QString>> ProductListController::requestAllKeys() {
  return _productsUseCases->listProductIDs();
}

QCoro::Task<QList<Product>> ProductListController::_enrichWithManufacturers(QList<Product> products) {
  QStringList wanted;
  for (const Product& product : products) {
    const QString inn = innToFillIn(product);
    // Each INN is asked for once per page. With A already cached, rows with A, B and B lead to one
    // lookup, for B.
    if (!inn.isEmpty() && !_manufacturerCache.contains(inn) && !wanted.contains(inn)) wanted.append(inn);
  }
  for (const QString& inn : wanted) {
    try {
      auto reading = _manufacturerByInn(inn, true);
      // The insert happens after the lookup has succeeded, so a failed one leaves no entry behind.
      _manufacturerCache.insert(inn, co_await std::move(reading));
    } catch (const ControllerClosed&) {
      // Must precede the catch-all, which would swallow the closing and let the loop go on with
      // the controller's cache.
      throw;
    } catch (...) {
      // Known to neither: the row stays as it came, and the next page that needs it asks again.
    }
  }
  QList<Product> result;
  result.reserve(products.size());
  for (const Product& product : products) {
    const QString inn = innToFillIn(product);
    // The end iterator stands for both "nothing to fill in" and "not found", so one comparison
    // below decides whether the row is copied unchanged.
    const auto cached = inn.isEmpty() ? _manufacturerCache.cend() : _manufacturerCache.constFind(inn);
    result.append(cached == _manufacturerCache.cend() ? product
                                                      : product.copyWith({.manufacturer = *cached}));
  }
  co_return result;
}

QCoro::Task<bool> ProductListController::setActive(Product product, bool active) {
  const QString id = product.id;
  // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame.
  // Keeping it in a local holds them until the awaited run has ended.
  auto work = [this, product, active]() -> QCoro::Task<> {
    auto request = active ? _productsUseCases->activateProduct(product.id)
                          : _productsUseCases->deactivateProduct(product.id);
    // A failure leaves the lambda here, so the row, the sync flag and the message change after a
    // successful request only.
    co_await guard(std::move(request));
    // The service's answer is not used for the row: the time comes from the local clock, and the
    // next load brings the stored one.
    const Product updated =
        product.copyWith({.isActive = active, .updatedAt = MicroDateTime::fromQDateTime(Clock::now())});
    replaceItems(product.id, updated);
    rowSyncRequested = true;
    list_messages::showInfo(active ? QStringLiteral("admin_product_activated")
                                   : QStringLiteral("admin_product_deactivated"));
  };
  auto run = runMarked(id,
                       active ? QStringLiteral("root.activate_product.failed")
                              : QStringLiteral("root.deactivate_product.failed"),
                       work);
  const bool done = co_await std::move(run);
  co_return done;
}

QCoro::Task<bool> ProductListController::activateProduct(Product product) {
  return setActive(std::move(product), true);
}

QCoro::Task<bool> ProductListController::deactivateProduct(Product product) {
  return setActive(std::move(product), false);
}

QCoro::Task<bool> ProductListController::deleteProduct(Product product) {
  // The lambda holds its own copy of the id because `product` ends when this function returns,
  // while the task may still be running.
  return removeOne(
      product.id, [useCases = _productsUseCases, id = product.id] { return useCases->deleteProduct(id); },
      QStringLiteral("admin_product_deleted"), QStringLiteral("root.delete_product.failed"));
}

QCoro::Task<> ProductListController::activateSelectedProducts() {
  // The ids come from runBatch as an argument. The lambda captures the use cases rather than the
  // controller; the two batches below do the same.
  auto request = [useCases = _productsUseCases](QStringList ids) {
    return useCases->activateProductBatch(std::move(ids));
  };
  auto run = runBatch(request, QStringLiteral("admin_product_activated"),
                      QStringLiteral("root.activate_product.failed"));
  co_await std::move(run);
}

QCoro::Task<> ProductListController::deactivateSelectedProducts() {
  auto request = [useCases = _productsUseCases](QStringList ids) {
    return useCases->deactivateProductBatch(std::move(ids));
  };
  auto run = runBatch(request, QStringLiteral("admin_product_deactivated"),
                      QStringLiteral("root.deactivate_product.failed"));
  co_await std::move(run);
}

QCoro::Task<> ProductListController::deleteSelectedProducts() {
  auto request = [useCases = _productsUseCases](QStringList ids) {
    return useCases->deleteProductBatch(std::move(ids));
  };
  auto run = runBatch(request, QStringLiteral("admin_product_deleted"),
                      QStringLiteral("root.delete_product.failed"));
  co_await std::move(run);
}

QCoro::Task<bool> ProductListController::createProduct(NewProduct product) {
  // Checked before the create mark is set, so a name of spaces alone sends nothing and marks
  // nothing busy.
  if (product.name.trimmed().isEmpty()) {
    list_messages::showErrorText(tr_(QStringLiteral("admin_product_name_required")));
    co_return false;
  }
  auto work = [this, product]() -> QCoro::Task<> {
    // Stays unset without a manufacturer or with an empty INN; the product is then created without
    // one.
    std::optional<QString> innManufacturer;
    if (product.manufacturer && !product.manufacturer->inn.isEmpty()) {
      const Org& manufacturer = *product.manufacturer;
      innManufacturer = manufacturer.inn;
      // A hit of the outside source is stored in the registry first; a failure here ends the create.
      if (manufacturer.source && *manufacturer.source != QStringLiteral("db")) {
        // A missing source is treated like "db": the organisation is not sent to the registry.
        auto store = _orgsUseCases->createOrg(manufacturer);
        co_await guard(std::move(store));
      }
      // The workspace holds its manufacturers too; one it already holds is refused, which is fine.
      try {
        // Comes after the registry step because it passes the INN alone and copies the global
        // record.
        auto copy = _wsOrgsUseCases->copyGlobalOrg(manufacturer.inn);
        co_await guard(std::move(copy));
      } catch (const ControllerClosed&) {
        throw;
      } catch (...) {
      }
    }
    // The steps above are not undone if this request fails: the registry record and the workspace
    // copy remain.
    auto create = _productsUseCases->createProduct(
        product.article.trimmed(), product.description.trimmed(), product.fullName.trimmed(), innManufacturer,
        product.model.trimmed(), product.name.trimmed(), product.units);
    co_await guard(std::move(create));
    // There is no row to replace for a new product, so the list has to be read again.
    reloadRequested = true;
    list_messages::showInfo(QStringLiteral("admin_product_created"));
  };
  auto run = runMarked(kCreateMark, QStringLiteral("root.create_product.failed"), work);
  const bool done = co_await std::move(run);
  co_return done;
}

QCoro::Task<QString> ProductListController::updateProduct(ProductUpdate product) {
  // Held but not read: the mark lasts as long as this local, which covers a throw as well.
  const auto busy = markBusy({product.id});
  auto request = _productsUseCases->updateProduct(product.article, product.description, product.fullName,
                                                  product.id, product.model, product.name);
  const QString message = co_await guard(std::move(request));
  // Reached on success only; a failure leaves the flag alone and goes to the caller.
  reloadRequested = true;
  co_return message;
}

// ProductUpdate has no units, so they travel by this separate request, under the same product's
// mark.
QCoro::Task<QString> ProductListController::updateProductUnits(QString id, UnitData units) {
  const auto busy = markBusy({id});
  auto request = _productsUseCases->updateProductUnits(id, std::move(units));
  const QString message = co_await guard(std::move(request));
  reloadRequested = true;
  co_return message;
}

QCoro::Task<QList<Product>> ProductListController::getProductBatch(QStringList ids) {
  return _productsUseCases->getProductBatch(std::move(ids));
}

QCoro::Task<PaginatedProducts> ProductListController::listProductsForPicker(qint64 limit, qint64 page,
                                                                            std::optional<QString> search) {
  // The last argument narrows the answer to active products; requestPage leaves it at its default.
  return _productsUseCases->listProducts(limit, page, std::move(search), true);
}

QCoro::Task<PaginatedUnits> ProductListController::listUnitsForPicker(qint64 limit, qint64 page,
                                                                      std::optional<QString> search) {
  // Overwritten only by a successful answer. If page 3 fails, the picker gets page 1 with no items
  // and a total of 0.
  PaginatedUnits result = emptyUnitsPage();
  try {
    auto request = _unitsUseCases->listUnits(limit, page, std::move(search));
    result = co_await guard(std::move(request));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), kUnitsFailed);
  }
  co_return result;
}

QCoro::Task<PaginatedUnits> ProductListController::listWsUnitsForPicker(qint64 limit, qint64 page,
                                                                        std::optional<QString> search) {
  PaginatedUnits result = emptyUnitsPage();
  try {
    auto request = _wsUnitsUseCases->listWsUnits(limit, page, std::move(search));
    const PaginatedWsUnits answer = co_await guard(std::move(request));
    // Paging values are taken over as they came, while each workspace unit is rebuilt as the Unit
    // type that both pickers share.
    result = PaginatedUnits{{}, answer.page, answer.limit, answer.total, answer.totalPages};
    for (const WsUnit& unit : answer.items)
      result.items.append(Unit{unit.id, unit.name, unit.units, unit.createdAt, unit.updatedAt});
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), kUnitsFailed);
  }
  co_return result;
}

// --- the manufacturer in the registry --------------------------------------------------------------

QCoro::Task<QList<Org>> ProductListController::searchOrgsForManufacturer(QString query) {
  return org_registry::searchActive(*this, _orgsUseCases, std::move(query));
}

QCoro::Task<std::optional<Org>> ProductListController::fetchOrgData(QString inn) {
  return org_registry::fetchRefreshed(*this, _orgsUseCases, std::move(inn));
}

// Tries two places in turn. A registry failure of whatever kind leads on to the workspace; a
// failure there reaches the caller, which decides whether to show it.
QCoro::Task<Org> ProductListController::_manufacturerByInn(QString inn, bool headingOnly) {
  std::optional<Org> found;
  try {
    auto registry = headingOnly ? _orgsUseCases->getOrgHeading(inn) : _orgsUseCases->getOrg(inn);
    found = co_await guard(std::move(registry));
  } catch (const ControllerClosed&) {
    // Without this a closed controller would look like "not in the registry" and a second request
    // would start.
    throw;
  } catch (...) {
    // Not in the registry: the workspace may hold it.
  }
  if (found) co_return *found;
  auto workspace = _wsOrgsUseCases->getWsOrg(std::move(inn));
  const Org copy = (co_await guard(std::move(workspace))).toOrg();
  // The workspace is read for the whole record either way, so the copy is cut down here, before it
  // can enter the cache.
  co_return headingOnly ? headingOf(copy) : copy;
}

QCoro::Task<std::optional<Org>> ProductListController::wholeManufacturer(Org org) {
  // An INN in the cache means that rows may carry a heading in place of the record. For others the
  // organisation is returned at once, without a request.
  if (!_manufacturerCache.contains(org.inn)) co_return org;
  std::optional<Org> whole;
  try {
    auto reading = _manufacturerByInn(org.inn, false);
    whole = co_await std::move(reading);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), QStringLiteral("root.fetch_org.failed"));
  }
  // Still empty after a failure, which keeps the caller from editing a heading as if it were the
  // full record.
  co_return whole;
}

QCoro::Task<bool> ProductListController::updateOrg(Org org) {
  const std::optional<Org> updated = org_registry::checkedForUpdate(org);
  // An organisation that does not pass the check ends the call before a request is made.
  if (!updated) co_return false;
  bool saved = false;
  try {
    auto request = _orgsUseCases->updateOrg(*updated);
    co_await guard(std::move(request));
    list_messages::showInfo(QStringLiteral("admin_org_updated"));
    saved = true;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), kUpdateOrgFailed);
  }
  co_return saved;
}

QList<QByteArray> ProductListController::_splitCsvForUpload(const QByteArray& bytes, qsizetype maxBytes) {
  // 1. Strict UTF-8, and one kind of line break.
  if (!CsvIo::isStrictUtf8(bytes)) throw FormatException(QStringLiteral("invalid_utf8"));
  // fromUtf8 puts replacement characters in place of malformed bytes instead of failing, so the
  // strict check has to come first.
  QString text = QString::fromUtf8(bytes);
  // CRLF goes first: replacing the single CR before it would turn one line break into two. Breaks
  // inside quoted fields are changed too.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  const QStringList records = csvRecords(text);
  // 2. No header: the file goes as it came.
  if (records.first().trimmed().isEmpty()) return {bytes};
  const QByteArray header = records.first().toUtf8() + '\n';
  QList<QByteArray> chunks;
  QByteArray chunk = header;
  bool hasRecords = false;
  // 3. Records in order, a new chunk when the next one would overflow a chunk that holds one already.
  for (qsizetype i = 1; i < records.size(); ++i) {
    if (records[i].trimmed().isEmpty()) continue;
    // Measured after encoding, with its line end, because the limit counts bytes: a Cyrillic
    // letter takes two.
    const QByteArray piece = records[i].toUtf8() + '\n';
    // With a limit of 20, a header of 10 and records of 6 bytes, the first makes 16; the second
    // would make 22 and opens a new chunk. The first condition lets a chunk without records take
    // one of whatever size, so no chunk is cut off with the header alone.
    if (chunk.size() > header.size() && chunk.size() + piece.size() > maxBytes) {
      chunks.append(chunk);
      chunk = header;
    }
    chunk += piece;
    hasRecords = true;
  }
  // The loop stores a chunk only when the next record overflows it, so the last one is added here.
  chunks.append(chunk);
  // A header without records still gives one chunk, so the import sends one request.
  if (!hasRecords) return {header};
  return chunks;
}

QCoro::Task<bool> ProductListController::importProductsFromFile(QByteArray bytes) {
  if (bytes.isEmpty()) co_return false;
  // Shares the mark of a single create, so isCreateProductSubmitting is also true during an
  // import.
  const auto busy = markBusy({kCreateMark});
  BatchResult summed;
  bool done = false;
  try {
    const QList<QByteArray> chunks = _splitCsvForUpload(bytes);
    // One chunk after the other; a failure stops the upload, and what went before stays imported.
    for (const QByteArray& chunk : chunks) {
      auto upload = _productsUseCases->createProductCSV(chunk);
      const CreateProductCSVResult answer = co_await guard(std::move(upload));
      // Totals run over the chunks: counts of 300 and 120 are reported as 420, with the errors of
      // both joined.
      summed.count += answer.count;
      summed.errors += answer.errors;
    }
    done = true;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), QStringLiteral("root.import_products.failed"));
  }
  if (done) {
    reloadRequested = true;
    // Errors listed in the answers are not a failed upload: the batch message shows them, and the
    // result is still true.
    if (summed.errors.isEmpty()) {
      list_messages::showInfo(QStringLiteral("admin_product_imported"));
    } else {
      list_messages::showBatch(QStringLiteral("admin_product_imported"), summed.count, summed);
    }
  }
  co_return done;
}
