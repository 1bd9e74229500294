#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

#include "controller/apps/workspace/product_list_controller.h"
#include "domain/entities/product.h"
#include "helpers/widgets/catalogue/product_form_dialog.h"
#include "view/apps/list_screen_parts.h"

class AdminProductsTableBox;
class MyText;
class QAbstractButton;
class QToolButton;
class QVariantAnimation;

// The speed-dial create button of the products screen: a round main button that opens two entries,
// "from file" above "manual". Picking an entry closes the dial first. While busy (a create or an
// import runs) nothing can be opened or picked.
class ProductsFab : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 250;
  static constexpr int kWidth = 220;
  static constexpr int kMainSize = 56;
  static constexpr int kEntryButtonSize = 40;
  static constexpr int kEntryHeight = 40;
  static constexpr int kGap = 12;

  ProductsFab(std::function<void()> onManual, std::function<void()> onFile, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool isBusy() const { return _busy; }
  bool isOpen() const { return _open; }
  void toggle();
  void close();

  QAbstractButton* mainButton() const { return _main; }
  QAbstractButton* manualButton() const { return _manualButton; }
  QAbstractButton* fileButton() const { return _fileButton; }
  QWidget* manualEntry() const { return _manualEntry; }
  QWidget* fileEntry() const { return _fileEntry; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildEntry(const QString& textKey, const QByteArray& glyph, const QString& name,
                      QAbstractButton** button, std::function<void()> action);
  void pick(const std::function<void()>& action);
  void applyAnimation(double value);
  void updateMask();

  std::function<void()> _onManual;
  std::function<void()> _onFile;
  bool _busy = false;
  bool _open = false;
  double _value = 0;
  QVariantAnimation* _anim = nullptr;
  QAbstractButton* _main = nullptr;
  QAbstractButton* _manualButton = nullptr;
  QAbstractButton* _fileButton = nullptr;
  QWidget* _manualEntry = nullptr;
  QWidget* _fileEntry = nullptr;
};

// "/app/ws/products": the product catalogue of the connected workspace. Browsing, search, selection,
// activation and deletion (singly and in bulk), creating by hand or from a CSV file, editing, copying,
// the product's units, the manufacturer's requisites, the analogs, and saving products as CSV.
class ProductListScreen : public list_screen::ScreenFrame {
  Q_OBJECT
 public:
  explicit ProductListScreen(QWidget* parent = nullptr);

  ProductListController* controller() const { return _controller; }
  AdminProductsTableBox* table() const { return _table; }
  ProductsFab* fab() const { return _fab; }

  // The horizontal page padding for a window of this logical width: 24 from 1200 (the width rounded to
  // a multiple of 20, halves away from zero), else 12.
  static int pageGapFor(double logicalWidth);

  // ----- The products CSV file.
  // A field between double quotes (inner quotes doubled) when it holds ";", a double quote, LF or CR.
  static QString escapeCsvField(const QString& field);
  // One product's nine fields, escaped and joined by ";".
  static QString productToCsvRow(const Product& product);
  // The file's bytes: byte order mark, the translated header line, one line per product, CRLF.
  static QByteArray buildCsvContent(const QList<Product>& products);
  // The name proposed for one product's file: every character other than an ASCII letter or digit,
  // "_", white space or "-" becomes "_"; then ".csv".
  static QString proposedFileName(const QString& productName);

  // ----- The screen's actions (the buttons and the table call them).
  QCoro::Task<> showCreateProductDialog(ProductFormInitialData initial = {});
  QCoro::Task<> showEditProductDialog(Product product);
  QCoro::Task<> saveProductToFile(Product product);
  QCoro::Task<> saveSelectedProductsToFile();
  QCoro::Task<> importFromFile();
  void toggleProductActive(const Product& product);
  void showDeleteProductDialog(const Product& product);
  void showDeleteSelectedProductsDialog();
  void activateSelectedProducts();
  void deactivateSelectedProducts();
  void showProductAnalogsDialog(const Product& product);
  // A row click while a workspace is connected: the product's journal on all stocks.
  void showProductJournal(const Product& product);

  QToolButton* refreshButton() const { return _refresh; }
  QToolButton* activateSelectedButton() const { return _activate; }
  QToolButton* deactivateSelectedButton() const { return _deactivate; }
  QToolButton* saveSelectedButton() const { return _saveSelected; }
  QToolButton* deleteSelectedButton() const { return _deleteSelected; }

 protected:
  void repaintForTheme() override;

 private:
  void rebuildToolbar();
  bool canRunBulk() const;
  QString deleteWarning() const;
  ManufacturerCallbacks manufacturerCallbacks();
  UnitCallbacks unitCallbacks(std::optional<QString> productId);
  void start(QCoro::Task<> task, const QString& what);

  QPointer<ProductListController> _controller;
  AdminProductsTableBox* _table = nullptr;
  ProductsFab* _fab = nullptr;
  QToolButton* _refresh = nullptr;
  MyText* _selected = nullptr;
  QToolButton* _activate = nullptr;
  QToolButton* _deactivate = nullptr;
  QToolButton* _saveSelected = nullptr;
  QToolButton* _deleteSelected = nullptr;
};
