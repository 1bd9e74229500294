/*
 * Runs the product list page and carries products between the list, the form dialogs and CSV
 * files. The controller holds the loading, busy and selection state, and its updates rebuild the
 * table or the toolbar through their ids. Clicks travel the other way: a button or row action
 * launches a controller task or opens a dialog whose callbacks lead back to the controller. Those
 * callbacks hold weak pointers, since the controller may be gone by the time they run. The speed
 * dial computes its whole layout from one animation value and is locked while a product is being
 * created.
 */
#include "view/apps/workspace/ws_product_list_screen.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "controller/apps/workspace/product_analogs_opener.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "controller/product_journal_access.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/csv_header_controller.h"
#include "helpers/utils/csv_io.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/files/save_bytes.h"
#include "helpers/utils/format_exception.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/round_fab_button.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "view/apps/list_screen_parts.h"
#include "view/apps/org_dialog_openers.h"
#include "view/apps/workspace/admin_products_table_box.h"
#include "view/layouts/layout.h"

namespace {

// An update() naming the table id rebuilds the table alone, and one naming the toolbar id repaints
// the buttons and the speed dial's busy state. A change that touches both parts has to name both.
// The dialogs id is handed to the delete confirmations.
const QString kProductDialogsId = QStringLiteral("product_list_dialogs");
const QString kProductTableId = QStringLiteral("product_list_table");
const QString kProductToolbarId = QStringLiteral("product_list_toolbar");

const QByteArray kActivateGlyph =
    QByteArrayLiteral("<circle cx='12' cy='12' r='9'/><path d='M8 12l3 3 5-6'/>");
const QByteArray kDeactivateGlyph =
    QByteArrayLiteral("<circle cx='12' cy='12' r='9'/><path d='M6 6l12 12'/>");
const QByteArray kSaveGlyph =
    QByteArrayLiteral("<path d='M12 4v11'/><path d='M7 10l5 5 5-5'/><path d='M5 20h14'/>");

// The chip beside an entry of the speed dial: its text on a raised surface.
class FabChip : public QAbstractButton {
 public:
  explicit FabChip(const QString& text, QWidget* parent = nullptr) : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    setFont(f);
    const QFontMetrics metrics(f);
    // The size is fixed from the text given here, in the semi-bold font set above, so a later
    // setText() would not widen the chip. Of the 28 extra pixels, 4 go to the margins in
    // paintEvent(), leaving 12 on either side of the text.
    setFixedSize(metrics.horizontalAdvance(text) + 28, 32);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the shadow inside the widget. In a chip 128 by 32 the box is 124
    // by 28 and ends at y = 29; the shadow, drawn first and 2 lower, ends at 31, still within the
    // 32.
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(box.translated(0, 2), 8, 8);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(box, 8, 8);
    // The button paints itself entirely, so the greyed look that setBusy() needs has to be chosen
    // here from the disabled colours.
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(box, Qt::AlignCenter, text());
  }
};

// ----- The product form's operations, bound to a controller that may be gone by the time they run.

QCoro::Task<std::optional<Org>> fetchOrgVia(QPointer<ProductListController> c, QString inn) {
  // Parameters are taken by value throughout this group, so the coroutine's frame owns them across
  // the wait. A vanished controller becomes a plain negative answer (no organisation, false, an
  // empty page), and the form needs no check of its own.
  if (!c) co_return std::nullopt;
  co_return co_await c->fetchOrgData(std::move(inn));
}
QCoro::Task<std::optional<Org>> wholeManufacturerVia(QPointer<ProductListController> c, Org org) {
  if (!c) co_return std::nullopt;
  co_return co_await c->wholeManufacturer(std::move(org));
}
QCoro::Task<bool> updateOrgVia(QPointer<ProductListController> c, Org org) {
  if (!c) co_return false;
  co_return co_await c->updateOrg(std::move(org));
}
QCoro::Task<QList<Org>> searchOrgsVia(QPointer<ProductListController> c, QString query) {
  if (!c) co_return QList<Org>();
  co_return co_await c->searchOrgsForManufacturer(std::move(query));
}
// Loads one page of units for the picker. The session is asked on each call, so the source follows
// the connection at that moment: the workspace's units when connected, the general list otherwise.
// Mind the order: the form passes page then limit, while the controller takes limit then page.
QCoro::Task<PaginatedUnits> listUnitsVia(QPointer<ProductListController> c, int page, int limit,
                                         std::optional<QString> search) {
  if (!c) co_return PaginatedUnits{};
  if (WorkspaceSessionService::instance().isConnected())
    co_return co_await c->listWsUnitsForPicker(limit, page, std::move(search));
  co_return co_await c->listUnitsForPicker(limit, page, std::move(search));
}
// Stands in for saving units while the product does not exist yet: the form is told yes, and the
// unit reaches the controller later, inside createVia().
QCoro::Task<bool> answerTrue(QWidget*, QString, UnitData) {
  co_return true;
}
// Saves the units of an existing product and turns the outcome into a bool for the form. A closed
// controller gives a silent false, since there is no page left to report to; other failures show a
// message and also give false. The specific handler must stay ahead of the catch-all, or closing
// the page would raise an error message.
QCoro::Task<bool> saveUnitsVia(QPointer<ProductListController> c, QString productId, UnitData units) {
  if (!c) co_return false;
  bool saved = false;
  try {
    auto save = c->updateProductUnits(std::move(productId), std::move(units));
    co_await std::move(save);
    saved = true;
  } catch (const ControllerClosed&) {
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                          QStringLiteral("root.update_product_units.failed"));
  }
  co_return saved;
}
// Copies the form's fields into the controller's own structure. Unlike the two update helpers
// nearby it catches nothing, so an exception from createProduct() passes on to the caller.
QCoro::Task<bool> createVia(QPointer<ProductListController> c, ProductFormData data) {
  if (!c) co_return false;
  ProductListController::NewProduct product;
  product.article = data.article;
  product.description = data.description;
  product.fullName = data.fullName;
  product.manufacturer = data.manufacturer;
  product.model = data.model;
  product.name = data.name;
  if (data.unit) {
    product.units = data.unit->units;
  } else {
    // The default unit data: an unnamed base unit of ratio "1", no additional units, precision 3.
    product.units.base = UnitItem{QString(), QString(), QStringLiteral("1")};
    product.units.precision = 3;
  }
  co_return co_await c->createProduct(std::move(product));
}
// Sends the text fields under the given id and reports success as a bool, with the same split
// between a silent close and a reported failure as saveUnitsVia(). Units are not part of this
// update: the edit form saves them through its own callback.
QCoro::Task<bool> updateVia(QPointer<ProductListController> c, QString id, ProductFormData data) {
  if (!c) co_return false;
  ProductListController::ProductUpdate update;
  update.article = data.article;
  update.description = data.description;
  update.fullName = data.fullName;
  update.id = std::move(id);
  update.model = data.model;
  update.name = data.name;
  bool saved = false;
  try {
    auto save = c->updateProduct(update);
    co_await std::move(save);
    saved = true;
  } catch (const ControllerClosed&) {
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                          QStringLiteral("root.update_product.failed"));
  }
  co_return saved;
}

QCoro::Task<PaginatedProducts> listActiveVia(QPointer<ProductListController> c, int page, int limit,
                                             std::optional<QString> search) {
  if (!c) co_return PaginatedProducts{};
  // Page and limit change places here too, from the form's order to the controller's.
  co_return co_await c->listProductsForPicker(limit, page, std::move(search));
}

QCoro::Task<> toggleVia(QPointer<ProductListController> c, Product product) {
  if (!c) co_return;
  // The direction comes from the copy of the row that was clicked: a product shown as active is
  // deactivated, otherwise it is activated. The product is a by-value parameter, so it stays alive
  // during the request.
  if (product.isActive) {
    co_await c->deactivateProduct(product);
  } else {
    co_await c->activateProduct(product);
  }
}

QString productTextOr(const std::optional<QString>& text) {
  return text.value_or(QString());
}

}  // namespace

// ===== ProductsFab

ProductsFab::ProductsFab(std::function<void()> onManual, std::function<void()> onFile, QWidget* parent)
    : QWidget(parent), _onManual(std::move(onManual)), _onFile(std::move(onFile)) {
  setObjectName(QStringLiteral("productsFab"));
  setAttribute(Qt::WA_TranslucentBackground);
  // The lambda reads _onFile at the click, through pick(), so both entries share the busy check
  // and the closing of the dial.
  _fileEntry = buildEntry(QStringLiteral("admin_product_add_from_file"), stroke_glyph::kFile,
                          QStringLiteral("admin_product_fab_file"), &_fileButton, [this] { pick(_onFile); });
  _manualEntry =
      buildEntry(QStringLiteral("admin_product_add_manual"), stroke_glyph::kEdit,
                 QStringLiteral("admin_product_fab_manual"), &_manualButton, [this] { pick(_onManual); });
  auto* main = new RoundFabButton(stroke_glyph::kPlus, kMainSize, this);
  main->setObjectName(QStringLiteral("admin_create_product_fab"));
  _main = main;
  connect(_main, &QAbstractButton::clicked, this, [this] { toggle(); });
  // A column 220 wide; 44 from the right and 56 from the bottom of the page, where the frame puts the
  // button 16 from its corner.
  setFixedSize(kWidth + list_screen::kFloatingRightInset,
               kMainSize + 2 * (kEntryHeight + kGap) + kGap + list_screen::kFloatingBottomInset);

  // The animation runs between 0 (closed) and 1 (open). toggle() resets both ends before each run,
  // so the values set here are merely a starting state.
  _anim = new QVariantAnimation(this);
  _anim->setStartValue(0.0);
  _anim->setEndValue(1.0);
  connect(_anim, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { applyAnimation(v.toDouble()); });
  // Must come last: it moves the main button and both entries and uses their opacity effects, so
  // all of them have to exist. It also hides the entries and sets the first mask.
  applyAnimation(0);
}

// Builds one row of the dial, a text chip and a small round button that both trigger the same
// action. The round button is handed back through the out parameter, and the row itself is
// returned for applyAnimation() to move. The text is translated once, here.
QWidget* ProductsFab::buildEntry(const QString& textKey, const QByteArray& glyph, const QString& name,
                                 QAbstractButton** button, std::function<void()> action) {
  auto* entry = new QWidget(this);
  entry->setObjectName(name);
  auto* row = new QHBoxLayout(entry);
  // Half the difference between the two button sizes is left free on the right, which puts the
  // small button's centre straight above the main button's.
  row->setContentsMargins(0, 0, (kMainSize - kEntryButtonSize) / 2, 0);
  row->setSpacing(12);
  auto* chip = new FabChip(tr_(textKey));
  chip->setObjectName(name + QStringLiteral("_chip"));
  auto* round = new RoundFabButton(glyph, kEntryButtonSize);
  round->setObjectName(name + QStringLiteral("_button"));
  *button = round;
  connect(chip, &QAbstractButton::clicked, this, action);
  connect(round, &QAbstractButton::clicked, this, action);
  row->addWidget(chip);
  row->addWidget(round);
  // The widget owns its effect. applyAnimation() casts it to QGraphicsOpacityEffect without a
  // check, so another kind of effect must not be set here.
  entry->setGraphicsEffect(new QGraphicsOpacityEffect(entry));
  entry->adjustSize();
  entry->setFixedHeight(kEntryHeight);
  return entry;
}

// Locks or unlocks the dial. An unchanged state returns early, which matters because
// rebuildToolbar() calls this on each repaint. An open dial is folded as well, since its entries
// would lead nowhere.
void ProductsFab::setBusy(bool busy) {
  if (_busy == busy) return;
  _busy = busy;
  _main->setEnabled(!busy);
  for (auto* button : findChildren<QAbstractButton*>()) button->setEnabled(!busy);
  if (busy) close();
}

void ProductsFab::toggle() {
  // While busy the dial cannot be opened, but it can still be closed. setBusy() relies on this, as
  // it sets _busy before calling close().
  if (_busy && !_open) return;
  _open = !_open;
  const double target = _open ? 1.0 : 0.0;
  _anim->stop();
  _anim->setStartValue(_value);
  _anim->setEndValue(target);
  // The run starts from the present value and its time shrinks with the distance, so the speed
  // stays the same when the direction is reversed midway: closing from 0.25 takes a quarter of
  // kAnimationMs. The lower bound of 1 covers a target equal to the present value, which would
  // give a duration of 0.
  _anim->setDuration(std::max(1, int(kAnimationMs * std::abs(target - _value))));
  _anim->start();
}

void ProductsFab::close() {
  if (_open) toggle();
}

void ProductsFab::pick(const std::function<void()>& action) {
  if (_busy) return;
  // The dial begins to fold before the action runs, so it is already on its way down when the
  // action opens a dialog. An empty callback is tolerated.
  close();
  if (action) action();
}

// Places everything for one animation value without looking at earlier frames, so it can be
// repeated at will, as resizeEvent() does. Only the glyph depends on _open: it turns into a cross
// with the first step of opening and back into a plus with the first step of closing.
void ProductsFab::applyAnimation(double value) {
  _value = value;
  auto* main = static_cast<RoundFabButton*>(_main);
  main->setTurn(0.75 * value);
  main->setGlyph(_open ? QByteArrayLiteral("<path d='M6 6l12 12'/><path d='M18 6L6 18'/>")
                       : stroke_glyph::kPlus);
  const int mainTop = height() - list_screen::kFloatingBottomInset - kMainSize;
  main->move(width() - list_screen::kFloatingRightInset - kMainSize, mainTop);
  // The manual entry runs over the first 60 % of the animation, the file entry over the last 80 %;
  // each eases out, fades and slides up from 40 px times its position.
  const QEasingCurve easeOut(QEasingCurve::OutCubic);
  const auto interval = [&](double from, double to) {
    // The clamp holds an entry still outside its own stretch. At 0.1 the file entry would come to
    // -0.125 and is kept at 0.
    return easeOut.valueForProgress(std::clamp((value - from) / (to - from), 0.0, 1.0));
  };
  // At value 0.3 the manual entry is halfway through its stretch, which eases to 0.875, and sits 5
  // pixels below its resting place. The file entry is at 0.125, eased to about 0.33, and sits 53
  // pixels below its own.
  const struct {
    QWidget* entry;
    double v;
    int position;
  } entries[] = {{_manualEntry, interval(0.0, 0.6), 1}, {_fileEntry, interval(0.2, 1.0), 2}};
  for (const auto& each : entries) {
    static_cast<QGraphicsOpacityEffect*>(each.entry->graphicsEffect())->setOpacity(each.v);
    const int restingTop = mainTop - each.position * (kEntryHeight + kGap);
    const int top = restingTop + int((1.0 - each.v) * 40 * each.position);
    each.entry->move(width() - list_screen::kFloatingRightInset - each.entry->width(), top);
    // A fully faded entry is hidden outright, not just transparent. Otherwise it would still take
    // clicks and updateMask() would keep its area.
    each.entry->setVisible(each.v > 0.001);
  }
  // The mask follows the positions just set. Left at the previous frame's region, it would cut off
  // parts of the moving entries.
  updateMask();
}

void ProductsFab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Positions are counted from the right and bottom edges, so a new size needs a new layout at the
  // same animation value.
  applyAnimation(_value);
}

void ProductsFab::updateMask() {
  // Only the buttons take clicks; the rest of the column lets them through to the page.
  QRegion region(_main->geometry());
  if (_manualEntry->isVisible()) region += _manualEntry->geometry();
  if (_fileEntry->isVisible()) region += _fileEntry->geometry();
  setMask(region);
}

// ===== ProductListScreen

int ProductListScreen::pageGapFor(double logicalWidth) {
  return list_screen::pageGapFor(logicalWidth);
}

// Quotes a field only when it holds the semicolon separator, a quote or a line break, and doubles
// the quotes inside. The text 5" pipe becomes "5"" pipe", while plain text and an empty field pass
// unchanged.
QString ProductListScreen::escapeCsvField(const QString& field) {
  const bool quote =
      field.contains(u';') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
  if (!quote) return field;
  QString inner = field;
  inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Builds one line of nine fields. Their order has to match the header columns written by
// buildCsvContent(), and the last two stay empty to keep the column count. The line has no line
// break of its own.
QString ProductListScreen::productToCsvRow(const Product& product) {
  QString fullName = productTextOr(product.fullName);
  // An empty full name falls back to the description, and then to the name, so that the column is
  // filled whenever one of the three has text.
  if (fullName.isEmpty()) fullName = productTextOr(product.description);
  if (fullName.isEmpty()) fullName = product.name;
  QString unit;
  // The base unit is written as short name, slash, full name, for example pcs/pieces. A product
  // without units leaves the field empty, with no lone slash.
  if (product.units) unit = product.units->base.name + QLatin1Char('/') + product.units->base.fullName;
  const QStringList fields{product.name,
                           fullName,
                           productTextOr(product.model),
                           productTextOr(product.article),
                           productTextOr(product.description),
                           product.manufacturer ? product.manufacturer->inn : QString(),
                           unit,
                           QString(),
                           QString()};
  QStringList escaped;
  for (const QString& field : fields) escaped << escapeCsvField(field);
  return escaped.join(QLatin1Char(';'));
}

// Joins the header and one line per product, each closed by a line break; an empty list gives the
// header alone. The encoding is applied once to the finished text, so the rows must stay plain
// strings until then.
QByteArray ProductListScreen::buildCsvContent(const QList<Product>& products) {
  QString text = kStockAndPlanCsvHeaders.localizedHeaders().join(QLatin1Char(';')) + QLatin1Char('\n');
  for (const Product& product : products) text += productToCsvRow(product) + QLatin1Char('\n');
  return CsvIo::encodeForDownload(text);
}

// Turns a product name into a file name: Latin letters, digits, underscore, hyphen and white space
// stay, and other characters become underscores. "Bolt M8/20" gives "Bolt M8_20.csv". Letters of
// other alphabets are replaced one for one, so the length is kept, and an empty name gives just
// ".csv".
QString ProductListScreen::proposedFileName(const QString& productName) {
  QString name;
  name.reserve(productName.size() + 4);
  for (const QChar c : productName) {
    const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                      c == u'_' || c == u'-' || c.isSpace();
    name += kept ? c : QLatin1Char('_');
  }
  return name + QStringLiteral(".csv");
}

ProductListScreen::ProductListScreen(QWidget* parent) : list_screen::ScreenFrame(parent) {
  setObjectName(QStringLiteral("productListScreen"));
  auto* controller = new ProductListController();
  _controller = controller;
  // The controller is registered here and not deleted by the screen. The QPointer shows when it
  // has gone, which is why the methods below test it first.
  NavigationService::navigatorKey().put(controller);
  QVBoxLayout* column = pageColumn();

  // 1. The header with its refresh button.
  _refresh = list_screen::iconButton(QStringLiteral("productsRefreshButton"), QStringLiteral("refresh"));
  connect(_refresh, &QToolButton::clicked, this, [this] {
    // The condition repeats the one that enables the button, so a click that arrives before the
    // toolbar is repainted starts no second load.
    if (_controller && !_controller->isLoading && !_controller->hasBusyProducts())
      _controller->launch(_controller->loadProducts());
  });
  auto* header = new AppPageHeader(QStringLiteral("admin_products"), _refresh);
  header->setObjectName(QStringLiteral("productsHeader"));
  column->addWidget(header);
  column->addSpacing(list_screen::kPageSpacing);

  // 2. The selection toolbar.
  _selected = list_screen::selectedCountText(QStringLiteral("productsSelectedCount"));
  _activate = list_screen::iconButton(QStringLiteral("productsActivateSelected"),
                                      QStringLiteral("admin_bulk_activate"));
  _deactivate = list_screen::iconButton(QStringLiteral("productsDeactivateSelected"),
                                        QStringLiteral("admin_bulk_deactivate"));
  _saveSelected = list_screen::iconButton(QStringLiteral("productsSaveSelected"),
                                          QStringLiteral("admin_product_save_selected_to_file"));
  _deleteSelected =
      list_screen::iconButton(QStringLiteral("productsDeleteSelected"), QStringLiteral("admin_bulk_delete"));
  connect(_activate, &QToolButton::clicked, this, [this] { activateSelectedProducts(); });
  connect(_deactivate, &QToolButton::clicked, this, [this] { deactivateSelectedProducts(); });
  connect(_saveSelected, &QToolButton::clicked, this,
          [this] { start(saveSelectedProductsToFile(), QStringLiteral("products save selected")); });
  connect(_deleteSelected, &QToolButton::clicked, this, [this] { showDeleteSelectedProductsDialog(); });
  QWidget* selection = list_screen::selectionRow(QStringLiteral("productsSelectionRow"), _selected,
                                                 {_activate, _deactivate, _saveSelected, _deleteSelected});
  column->addWidget(selection);
  column->addSpacing(list_screen::kPageSpacing);

  // 3. The table.
  const QPointer<ProductListScreen> self(this);
  // Row actions reach the screen through a weak pointer and do nothing once it is gone. Those that
  // return a coroutine go through start(); the rest begin their work themselves.
  AdminProductsTableActions actions;
  actions.onEdit = [self](const Product& product) {
    if (self) self->start(self->showEditProductDialog(product), QStringLiteral("product edit"));
  };
  actions.onToggleActive = [self](const Product& product) {
    if (self) self->toggleProductActive(product);
  };
  actions.onSaveToFile = [self](const Product& product) {
    if (self) self->start(self->saveProductToFile(product), QStringLiteral("product save"));
  };
  actions.onAnalogs = [self](const Product& product) {
    if (self) self->showProductAnalogsDialog(product);
  };
  actions.onDelete = [self](const Product& product) {
    if (self) self->showDeleteProductDialog(product);
  };
  actions.onOpenJournal = [self](const Product& product) {
    if (self) self->showProductJournal(product);
  };
  _table = new AdminProductsTableBox(controller, std::move(actions));
  column->addWidget(_table, 1);

  // 4. The speed dial.
  _fab = new ProductsFab(
      [self] {
        if (self) self->start(self->showCreateProductDialog(), QStringLiteral("product create"));
      },
      [self] {
        if (self) self->start(self->importFromFile(), QStringLiteral("products import"));
      });

  controller->subscribe(_table, kProductTableId, [this] { _table->rebuild(); });
  controller->subscribe(selection, kProductToolbarId, [this] { rebuildToolbar(); });
  // The first painting is done by hand, because the subscriptions above answer later updates. It
  // also sets the dial's busy state, so _fab must be created before this line, although it is
  // placed in the frame afterwards.
  rebuildToolbar();

  finishFrame(_fab);
}

void ProductListScreen::repaintForTheme() {
  rebuildToolbar();
  _table->rebuild();
}

void ProductListScreen::start(QCoro::Task<> task, const QString& what) {
  launchIn(this, std::move(task), what);
}

// The shared condition for bulk work: a living controller, at least one product selected and none
// busy. With five selected and one row still saving, the answer is no. The toolbar uses it to
// enable buttons and the bulk handlers ask it again, so a late click is dropped.
bool ProductListScreen::canRunBulk() const {
  return _controller && _controller->hasSelectedProducts() && !_controller->hasBusyProducts();
}

void ProductListScreen::rebuildToolbar() {
  if (!_controller) return;
  _refresh->setEnabled(!_controller->isLoading && !_controller->hasBusyProducts());
  // The palette colour is drawn into the icon, so it is made anew on each pass; repaintForTheme()
  // depends on that.
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
  list_screen::showSelectedCount(_selected, _controller->selectedProductsCount());
  const bool enabled = canRunBulk();
  list_screen::paintToolbarButton(_activate, kActivateGlyph, list_screen::kGreen, enabled);
  list_screen::paintToolbarButton(_deactivate, kDeactivateGlyph, list_screen::kOrange, enabled);
  list_screen::paintToolbarButton(_saveSelected, kSaveGlyph, list_screen::kAmber700, enabled);
  list_screen::paintToolbarButton(_deleteSelected, stroke_glyph::kTrash, list_screen::kRed600, enabled);
  _fab->setBusy(_controller->isCreateProductSubmitting());
}

// Picks the wording by the connection at the moment a dialog is opened. A dialog already open
// keeps the text it was given.
QString ProductListScreen::deleteWarning() const {
  return tr_(WorkspaceSessionService::instance().isConnected()
                 ? QStringLiteral("ws_delete_product_warning")
                 : QStringLiteral("admin_delete_product_warning"));
}

// ----- Bulk actions

void ProductListScreen::activateSelectedProducts() {
  // The null check is inside canRunBulk(), so the controller may be used directly after it.
  if (canRunBulk()) _controller->launch(_controller->activateSelectedProducts());
}

void ProductListScreen::deactivateSelectedProducts() {
  if (canRunBulk()) _controller->launch(_controller->deactivateSelectedProducts());
}

void ProductListScreen::showDeleteSelectedProductsDialog() {
  if (!canRunBulk()) return;
  const QPointer<ProductListController> c = _controller;
  auto isBusy = [c] { return c && c->hasBusyProducts(); };
  auto onConfirm = [c](QDialog* dialog) -> QCoro::Task<> {
    const QPointer<QDialog> guard(dialog);
    // The selection or busy state can change while the dialog is open, so both are tested again on
    // confirming. The dialog stays open if the test fails.
    if (!c || !c->hasSelectedProducts() || c->hasBusyProducts()) co_return;
    co_await c->deleteSelectedProducts();
    // The user may close the dialog while the deletion runs; the guard then reads null and nothing
    // is touched.
    if (guard) guard->accept();
  };
  auto confirm = showReactiveDeleteConfirmDialog(this, _controller, isBusy, onConfirm,
                                                 tr_(QStringLiteral("admin_bulk_delete")), deleteWarning(),
                                                 std::nullopt, kProductDialogsId);
  start(std::move(confirm), QStringLiteral("products delete selected"));
}

QCoro::Task<> ProductListScreen::saveSelectedProductsToFile() {
  const QPointer<ProductListScreen> self(this);
  const QPointer<ProductListController> c = _controller;
  if (!c || !c->hasSelectedProducts()) co_return;
  try {
    // The products are requested by id, not collected from the rows on display, so the file holds
    // what this request returns. If it fails, the handler below reports it and the selection stays
    // as it was.
    auto load = c->getProductBatch(c->selectedProductIds());
    const QList<Product> products = co_await std::move(load);
    // The save dialog needs the screen as its parent, so the screen is tested after the wait. The
    // controller is tested separately after the next one, since the two can go at different times.
    if (self) {
      const SaveFileRequest request{tr_(QStringLiteral("admin_product_save_selected_to_file")),
                                    QStringLiteral("products.csv"),
                                    {QStringLiteral("text/csv")}};
      auto save = saveBytesWithDialog(this, request, buildCsvContent(products));
      co_await std::move(save);
      // Saved or cancelled alike, the selection has served its purpose.
      if (c) {
        c->clearSelection();
        // Set before update(), so that the table rebuild it causes already sees the request.
        c->rowSyncRequested = true;
        c->update({kProductTableId});
      }
    }
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                          QStringLiteral("root.products_list.failed"));
  }
}

// ----- Row actions

void ProductListScreen::toggleProductActive(const Product& product) {
  if (!_controller) return;
  // toggleVia() takes its own copy of the product, so the request does not depend on the table's
  // row staying in place.
  _controller->launch(toggleVia(_controller, product));
}

void ProductListScreen::showDeleteProductDialog(const Product& product) {
  if (!_controller) return;
  const QPointer<ProductListController> c = _controller;
  const QString id = product.id;
  // Just this product's busy state counts here, so work on other rows does not hold up the
  // confirmation.
  auto isBusy = [c, id] { return c && c->isProductBusy(id); };
  auto onConfirm = [c, product](QDialog* dialog) -> QCoro::Task<> {
    const QPointer<QDialog> guard(dialog);
    if (!c || c->isProductBusy(product.id)) co_return;
    const bool done = co_await c->deleteProduct(product);
    // The dialog is accepted after a successful deletion only; otherwise it is left for another
    // try or a cancel. Nothing is read from the lambda's captures after the wait: done and guard
    // belong to the coroutine's frame.
    if (done && guard) guard->accept();
  };
  // The product's name stands first, with a blank line before the warning, so the user sees what
  // is about to be deleted.
  const QString message = product.name + QStringLiteral("\n\n") + deleteWarning();
  auto confirm = showReactiveDeleteConfirmDialog(this, _controller, isBusy, onConfirm,
                                                 tr_(QStringLiteral("admin_delete_product_title")), message,
                                                 std::nullopt, kProductDialogsId);
  start(std::move(confirm), QStringLiteral("product delete"));
}

// Takes the product by value, as the coroutine outlives the row action that passed it. The file
// has the same form as a bulk save, the header and a single row, and is named after the product.
QCoro::Task<> ProductListScreen::saveProductToFile(Product product) {
  try {
    const SaveFileRequest request{tr_(QStringLiteral("admin_product_save_to_file")),
                                  proposedFileName(product.name),
                                  {QStringLiteral("text/csv")}};
    auto save = saveBytesWithDialog(this, request, buildCsvContent({product}));
    co_await std::move(save);
  } catch (...) {
    // Writing the file failed: say so rather than let the user believe it was saved.
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
}

void ProductListScreen::showProductAnalogsDialog(const Product& product) {
  const QPointer<ProductListController> c = _controller;
  // The products offered for a link: the active ones only.
  ProductPageLoader listProducts = [c](int page, int limit, std::optional<QString> search) {
    return listActiveVia(c, page, limit, search);
  };
  // The leading :: is needed. Inside the class the plain name finds this one-argument method first
  // and hides the free function that opens the dialog.
  start(::showProductAnalogsDialog(this, product, listProducts), QStringLiteral("product analogs"));
}

void ProductListScreen::showProductJournal(const Product& product) {
  auto dialog = showProductJournalDialog(this, workspaceProductJournalLoader(), product.article, product.id,
                                         product.model, product.name);
  start(std::move(dialog), QStringLiteral("product journal"));
}

// ----- The product form

ManufacturerCallbacks ProductListScreen::manufacturerCallbacks() {
  // The callbacks share this weak pointer instead of using the screen. A form that is still open
  // after the controller has gone receives empty answers from the functions at the top.
  const QPointer<ProductListController> c = _controller;
  const OrgDialogOpeners openers = orgDialogOpeners(_controller, _controller);
  ManufacturerCallbacks callbacks;
  callbacks.fetchOrgData = [c](QString inn) { return fetchOrgVia(c, inn); };
  callbacks.updateOrg = [c](Org org) { return updateOrgVia(c, org); };
  callbacks.searchOrgs = [c](const QString& query) { return searchOrgsVia(c, query); };
  callbacks.openPhones = openers.phones;
  callbacks.openEmails = openers.emails;
  callbacks.openBranches = openers.branches;
  callbacks.openBankAccounts = openers.bankAccounts;
  callbacks.wholeRecord = [c](Org org) { return wholeManufacturerVia(c, org); };
  return callbacks;
}

// The product id decides when units are saved. With an id, the product exists and a change is sent
// at once; without one, the form is simply told yes and the unit waits for the product's creation.
UnitCallbacks ProductListScreen::unitCallbacks(std::optional<QString> productId) {
  const QPointer<ProductListController> c = _controller;
  UnitCallbacks callbacks;
  callbacks.listUnits = [c](int page, int limit, std::optional<QString> search) {
    return listUnitsVia(c, page, limit, search);
  };
  if (productId) {
    const QString id = *productId;
    // The id bound here is the one used; the text the form passes in the same call is ignored.
    callbacks.saveUnits = [c, id](QWidget*, QString, UnitData units) { return saveUnitsVia(c, id, units); };
  } else {
    // A new product's unit goes out with the product.
    callbacks.saveUnits = answerTrue;
  }
  return callbacks;
}

// Serves both a new product, with whatever default the caller leaves in place, and a copy, with
// the fields filled by the edit form. The weak pointer is captured for submitting, and the dialog
// is awaited so that the task lasts as long as the form.
QCoro::Task<> ProductListScreen::showCreateProductDialog(ProductFormInitialData initial) {
  if (!_controller) co_return;
  const QPointer<ProductListController> c = _controller;
  ProductSubmitCallback submit = [c](ProductFormData data) { return createVia(c, data); };
  ProductFormDialogOptions options;
  options.initialData = std::move(initial);
  auto dialog = showProductFormDialog(this, manufacturerCallbacks(), ProductFormMode::create, submit,
                                      unitCallbacks(std::nullopt), std::move(options));
  co_await std::move(dialog);
}

QCoro::Task<> ProductListScreen::showEditProductDialog(Product product) {
  if (!_controller) co_return;
  const QPointer<ProductListController> c = _controller;
  const QPointer<ProductListScreen> self(this);
  ProductFormDialogOptions options;
  ProductFormInitialData& initial = options.initialData;
  initial.initialName = product.name;
  initial.initialFullName = productTextOr(product.fullName);
  initial.initialModel = productTextOr(product.model);
  initial.initialArticle = productTextOr(product.article);
  initial.initialDescription = productTextOr(product.description);
  initial.initialManufacturer = product.manufacturer;
  // The form expects a Unit, while the product carries bare unit data, so one is put together here
  // with the base unit's name and an id of 0. A product without units leaves the form's unit
  // unset.
  if (product.units) {
    Unit unit;
    unit.id = 0;
    unit.name = product.units->base.name;
    unit.units = *product.units;
    initial.initialUnit = unit;
  }
  // The copy is made from what the form holds at that moment, so edits not yet saved go into it.
  // It opens the create form as a task of its own through start(), and no id is carried over, so
  // submitting it creates a new product.
  options.onCopy = [self](ProductFormData data) {
    if (!self) return;
    ProductFormInitialData copy;
    copy.initialName = tr_(QStringLiteral("admin_product_copy_prefix")) + QLatin1Char(' ') + data.name;
    copy.initialFullName = data.fullName;
    copy.initialModel = data.model;
    copy.initialArticle = data.article;
    copy.initialDescription = data.description;
    copy.initialManufacturer = data.manufacturer;
    copy.initialUnit = data.unit;
    self->start(self->showCreateProductDialog(std::move(copy)), QStringLiteral("product copy"));
  };
  const QString id = product.id;
  ProductSubmitCallback submit = [c, id](ProductFormData data) { return updateVia(c, id, data); };
  auto dialog = showProductFormDialog(this, manufacturerCallbacks(), ProductFormMode::edit, submit,
                                      unitCallbacks(id), std::move(options));
  co_await std::move(dialog);
}

// ----- Import

QCoro::Task<> ProductListScreen::importFromFile() {
  const QPointer<ProductListScreen> self(this);
  const OpenFileRequest request{tr_(QStringLiteral("admin_product_add_from_file")),
                                QStringLiteral("CSV (*.csv)")};
  auto open = FileDialogs::shared()->openFile(this, request);
  const std::shared_ptr<PickedFile> file = co_await std::move(open);
  // No file means the dialog gave nothing to import, so the method ends without a message.
  if (!self || !file) co_return;
  // The wrapper turns an exception into a value, so the kinds of failure can be told apart by
  // plain conditions below. The size limit is passed to the read itself.
  auto read = attempt(readPlatformFileBytes(file, CsvIo::kMaxImportBytes));
  Attempt<std::optional<QByteArray>> bytes = co_await std::move(read);
  if (!self) co_return;
  if (bytes.failed()) {
    // A file over the limit is not read: told in the common words for too much data.
    if (isPickedFileTooLarge(bytes.error)) {
      AppTooltipNotifier::instance().showErrorFromException(bytes.error,
                                                            QStringLiteral("root.import_products.failed"));
    } else {
      AppTooltipNotifier::instance().showErrorText(exceptionText(bytes.error));
    }
    co_return;
  }
  // The value has two layers: the outer one is filled when the read did not fail, the inner one
  // when it produced bytes. No bytes or an empty file ends the import quietly.
  if (!*bytes.value || (*bytes.value)->isEmpty()) co_return;
  QByteArray normalized;
  bool badFormat = false;
  std::exception_ptr failure;
  try {
    // Normalising the header and rows happens before anything is sent, so a file of the wrong
    // format does not reach the controller. The outcome is noted in the two variables and reported
    // after the try block.
    normalized = kProductCsvHeaders.normalizeImportForUpload(**bytes.value).bytes;
  } catch (const FormatException&) {
    // Whatever the format fault (other columns, no header row, unreadable text, too many fields), the
    // user is told the file is not a product list: the one thing they can act on.
    badFormat = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (badFormat) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("admin_product_csv_bad_headers")));
    co_return;
  }
  if (failure) {
    AppTooltipNotifier::instance().showErrorText(exceptionText(failure));
    co_return;
  }
  if (!self || !_controller) co_return;
  // The normalised bytes are a local of this coroutine, so they stay alive until the import has
  // finished. A failure in it is not caught here and goes on to the task started by start().
  co_await _controller->importProductsFromFile(normalized);
}
