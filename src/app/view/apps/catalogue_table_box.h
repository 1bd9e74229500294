#pragma once

#include <QPointer>

#include <utility>

#include "controller/paged_list_controller.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/table/paged_table_box.h"

// A paged table over one of the catalogue list controllers: the family's hooks answered from the
// controller (pages, search, selection, requests, busy marks). A member adds its table id, columns,
// the row of an item, how a row's key reads, the buttons of the action cell and the row action.
template <typename Item, typename Key>
class CatalogueTableBox : public PagedTableBox {
 public:
  using Controller = PagedListController<Item, Key>;

 protected:
  CatalogueTableBox(Controller* controller, QWidget* parent)
      : PagedTableBox(parent), _controller(controller) {}

  // ----- What a member says about itself.
  virtual GenericTableRow rowFor(const Item& item) const = 0;
  // The key written as text (a row's key or an action cell); nothing when it is not one.
  virtual std::optional<Key> keyFromText(const QString& text) const = 0;
  virtual std::vector<PagedTableAction> actionsFor(const Item& item) = 0;
  // The main action of a click on a row of a loaded item.
  virtual void onRowActivated(const Item& item) = 0;

  Controller* controller() const { return _controller; }
  // The loaded item of a key written as text; nothing when the text is no key or the item is not loaded.
  std::optional<Item> itemOf(const QString& text) const {
    const std::optional<Key> key = keyFromText(text);
    if (!key || !_controller) return std::nullopt;
    return _controller->findItem(*key);
  }
  void selectKeyText(const QString& text, bool checked) {
    const std::optional<Key> key = keyFromText(text);
    if (key && _controller) _controller->setSelected(*key, checked);
  }

  // ----- The family's hooks.
  QCoro::Task<GenericTablePage> fetchRows(bool reset) override {
    QPointer<CatalogueTableBox> self(this);
    const QPointer<Controller> list = _controller;
    if (!list) co_return GenericTablePage{{}, true};
    auto fetch = list->fetchPageForScroll(reset);
    const auto page = co_await std::move(fetch);
    GenericTablePage result{{}, page.second};
    if (!self) co_return result;
    for (const Item& item : page.first) result.rows.push_back(rowFor(item));
    co_return result;
  }
  void resetSearch(const QString& trimmedText) override {
    if (_controller) _controller->resetSearchState(trimmedText);
  }
  void selectAllShown() override {
    if (_controller) _controller->launch(_controller->selectAllFiltered());
  }
  void deselectAllShown() override {
    if (_controller) _controller->deselectAllFiltered();
  }
  void stopSelectAll() override {
    if (_controller) _controller->stopSelectingAll();
  }
  void activateRow(const QString& key) override {
    if (const std::optional<Item> item = itemOf(key)) onRowActivated(*item);
  }
  GenericTableRows shownRows() override {
    std::vector<GenericTableRow> rows;
    if (_controller)
      for (const Item& item : _controller->shownItems()) rows.push_back(rowFor(item));
    return rows;
  }
  qint64 totalCount() const override { return _controller ? qint64(_controller->total) : 0; }
  bool hasMorePages() const override { return _controller && _controller->hasMorePages(); }
  bool takeReloadRequest() override {
    return _controller && std::exchange(_controller->reloadRequested, false);
  }
  bool takeRowSyncRequest() override {
    return _controller && std::exchange(_controller->rowSyncRequested, false);
  }
  bool isToolbarBusy() const override { return _controller && !_controller->busyIds.isEmpty(); }
  PagedTableActionCell actionCell(const QString& keyText) override {
    PagedTableActionCell cell;
    const std::optional<Item> item = itemOf(keyText);
    if (!item) return cell;
    cell.draw = true;
    cell.busy = _controller->isBusy(_controller->keyOf(*item));
    if (!cell.busy) cell.actions = actionsFor(*item);
    return cell;
  }

 private:
  QPointer<Controller> _controller;
};

// The glyphs and colours of the catalogue tables' buttons.
namespace catalogue_buttons {
inline const QColor kBlue(0x3B, 0x82, 0xF6);
inline const QColor& kGreen = palette::kEmerald;
inline const QColor kRed(0xEF, 0x44, 0x44);
inline const QColor& kAmber = palette::kAmber;
inline const QColor kOrange(0xF9, 0x73, 0x16);
inline const QColor kBlueGrey(0x60, 0x7D, 0x8B);

inline const QByteArray& kEdit = stroke_glyph::kEdit;
inline const QByteArray kRefresh = QByteArrayLiteral(
    "<path d='M20 11a8 8 0 0 0-14.5-4.5L4 8'/><path d='M4 4v4h4'/>"
    "<path d='M4 13a8 8 0 0 0 14.5 4.5L20 16'/><path d='M20 20v-4h-4'/>");
inline const QByteArray& kDelete = stroke_glyph::kTrash;
inline const QByteArray kSave =
    QByteArrayLiteral("<path d='M12 4v11'/><path d='M7 10l5 5 5-5'/><path d='M5 20h14'/>");
inline const QByteArray kActivate =
    QByteArrayLiteral("<circle cx='12' cy='12' r='9'/><path d='M8 12l3 3 5-6'/>");
inline const QByteArray kDeactivate =
    QByteArrayLiteral("<circle cx='12' cy='12' r='9'/><path d='M6 6l12 12'/>");
inline const QByteArray kAnalogs = QByteArrayLiteral(
    "<path d='M10 14a4 4 0 0 0 6 0l3-3a4 4 0 0 0-6-6l-1 1'/>"
    "<path d='M14 10a4 4 0 0 0-6 0l-3 3a4 4 0 0 0 6 6l1-1'/>");
inline const QByteArray kCheck = QByteArrayLiteral("<path d='M5 12l5 5 9-10'/>");
inline const QByteArray kCross = QByteArrayLiteral("<path d='M6 6l12 12'/><path d='M18 6L6 18'/>");

// A button calling `callback` with the item; nothing happens without a callback.
template <typename Item>
PagedTableAction button(QString name, QByteArray glyph, QColor color,
                        std::function<void(const Item&)> callback, const Item& item) {
  return {std::move(name), std::move(glyph), std::move(color), 0, [callback, item] {
            if (callback) callback(item);
          }};
}
}  // namespace catalogue_buttons
