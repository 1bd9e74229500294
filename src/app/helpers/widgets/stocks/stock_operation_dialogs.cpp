/*
 * Runs the windows that move or count goods: a table of products for transfer and inventory, and a
 * form that receives one product. Both keep their input in a state object owned by the dialog and
 * redraw from it through a repaint closure. In the table the state holds the text of every row,
 * while line edits exist just for the rows near the viewport, so validation and submitting read
 * the state and not the widgets. A submit takes a copy of the input, sets busy, and leaves the
 * closing or reopening to _runSubmit.
 */
#include "helpers/widgets/stocks/stock_operation_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/decimal_text.h"
#include "helpers/widgets/documents/documents_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/modal_keyboard_scroll.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "helpers/widgets/table/generic_table.h"
#include "helpers/widgets/table/generic_table_model.h"

using namespace stock_dialogs;
using decimal_text::Decimal;

namespace {

MyText* strongKey(const QString& key) {
  MyTextOptions o;
  o.fontWeight = 600;
  return new MyText(key, MyTextType::bodyMedium, o);
}

// The callers trim the note first, so one made of spaces also becomes absent.
std::optional<QString> absentWhenEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Gives the "#AARRGGBB" form that Qt style sheets understand: pure red with alpha 24 becomes
// "#18ff0000". A plain name() would drop the alpha.
QString rgba(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color.name(QColor::HexArgb);
}

// The note block of an operation: the attach-documents control (when there is one) above the label,
// and a filled note field of 4 to 5 lines.
struct NoteBlock {
  // The pointers do not own; the widget tree does. Copies of a block therefore share the same
  // widgets, but a later placeAttach changes `attach` only in the block it was given.
  QWidget* widget = nullptr;
  QVBoxLayout* layout = nullptr;
  QPlainTextEdit* note = nullptr;
  QWidget* attach = nullptr;
};

NoteBlock buildNoteBlock(const ContentTheme& theme) {
  NoteBlock block;
  block.widget = new QWidget;
  block.layout = _buildColumnLayout(block.widget);
  block.layout->addWidget(strongKey(QStringLiteral("ws_stock_note")));
  block.layout->addSpacing(8);
  block.note = new QPlainTextEdit;
  block.note->setObjectName(QStringLiteral("operationNoteField"));
  block.note->setPlaceholderText(tr_(QStringLiteral("ws_stock_note_placeholder")));
  block.note->setFrameShape(QFrame::NoFrame);
  block.note->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: %1; border-radius: 8px; padding: 6px; }")
          .arg(rgba(theme.onBackground, 12)));
  // The height follows the font: with a line spacing of 16 px the field is between 84 and 100 px
  // high.
  const int line = block.note->fontMetrics().lineSpacing();
  block.note->setMinimumHeight(4 * line + 20);
  block.note->setMaximumHeight(5 * line + 20);
  block.layout->addWidget(block.note);
  return block;
}

// Puts a new attach control at the top of the note block, replacing the previous one.
void placeAttach(NoteBlock& block, QWidget* attach) {
  // The old control is deleted from the event loop, not at once, so this may run while that
  // control is still handling a signal.
  if (block.attach) block.attach->deleteLater();
  block.attach = attach;
  if (!attach) return;
  attach->setObjectName(QStringLiteral("operationDocumentsAttach"));
  // Index 0 puts the control above the label, and the gap goes right after it at index 1.
  block.layout->insertWidget(0, attach);
  block.layout->insertSpacing(1, 8);
}

// Both closures keep the raw pointer to the list, so the list must outlive the control made from
// these arguments. The callers pass the list inside their state object, which lives as long as the
// dialog. Without a product, as in the table operations, the product fields keep their defaults.
OperationDocumentsArgs documentsArgs(QStringList* ids, const std::optional<Product>& product) {
  OperationDocumentsArgs args;
  args.documentIds = [ids] { return *ids; };
  // The new list is taken only when it differs element by element.
  args.onChanged = [ids](const QStringList& changed) {
    if (changed != *ids) *ids = changed;
  };
  if (product) {
    args.productModel = product->model;
    args.productArticle = product->article;
    args.productName = product->name;
  }
  return args;
}

// ----- Receipt

struct ReceiptState : QObject {
  using QObject::QObject;
  std::optional<Product> product;
  // The name of a unit of the current product, starting with its base unit; absent when the
  // product has no units. It must change together with the product, since the names belong to it.
  std::optional<QString> selectedUnit;
  // Changed in place by the attach control through the pointer given to documentsArgs, and read
  // when the receipt is saved.
  QStringList documentIds;
  bool busy = false;
  std::optional<QString> attachFor;  // the product id the attach control was made for
  std::function<void()> repaint;
  std::function<void()> doSave;
};

// The base unit comes first, then the additional ones in the order of their container. An empty
// list makes repaint hide the unit section.
QStringList availableUnits(const std::optional<Product>& product) {
  QStringList names;
  if (!product || !product->units) return names;
  names.append(product->units->base.name);
  for (const auto& entry : product->units->additional) names.append(entry.second.name);
  return names;
}

// The precision is clamped while still 64 bits wide, so the conversion to int cannot wrap: -1
// gives 0 and 25 gives 20. A product without units gets 3 decimals.
int unitPrecision(const std::optional<Product>& product) {
  return product && product->units ? int(std::clamp<qint64>(product->units->precision, 0, 20)) : 3;
}

// How many base units one of the selected unit holds: 1 unless the product has units and a unit is
// selected; a factor that is not a decimal number counts as 1.
Decimal unitFactor(const ReceiptState& state) {
  const Decimal one = *decimal_text::parse(u"1");
  if (!state.product || !state.product->units || !state.selectedUnit) return one;
  const UnitData& units = *state.product->units;
  std::optional<QString> toBase;
  // Units are found by name, the base first, and the first match wins. A name that no unit has
  // leaves `toBase` empty, which also means a factor of 1.
  if (*state.selectedUnit == units.base.name) {
    toBase = units.base.toBase;
  } else {
    for (const auto& entry : units.additional) {
      if (entry.second.name == *state.selectedUnit) {
        toBase = entry.second.toBase;
        break;
      }
    }
  }
  if (!toBase) return one;
  return decimal_text::parse(*toBase).value_or(one);
}

// The product field: a placeholder with an add button, or the product with change and clear. Clear
// also empties the quantity; the note and documents stay.
void fillProductBox(QWidget* holder, ReceiptState* state, QLineEdit* quantity,
                    const std::function<void()>& pick) {
  std::optional<PickedItem> item;
  if (state->product) {
    const Product& product = *state->product;
    // Missing parts are left out before joining, so the separator stands only between two parts
    // that are there. With neither, the subtitle is empty.
    QStringList parts;
    if (product.model && !product.model->isEmpty()) parts.append(*product.model);
    if (product.article && !product.article->isEmpty()) {
      parts.append(tr_(QStringLiteral("ws_stock_article_prefix")) + QLatin1Char(' ') + *product.article);
    }
    item = PickedItem{product.name, parts.join(QStringLiteral(" · ")), QStringLiteral("receiptProductName")};
  }
  // The unit goes with the product because it names one of that product's units. attachFor is
  // kept, so picking the same product again leaves its attach control and does not build a new
  // one.
  auto clear = [state, quantity] {
    state->product.reset();
    state->selectedUnit.reset();
    quantity->clear();
    state->repaint();
  };
  _fillPickerField(holder, item, QStringLiteral("ws_stock_product_not_selected"), pick, clear, !state->busy);
}

// The content of an operation window: the scrolling column, an 8 px gap and the button column.
QWidget* operationContent(QWidget* column, SaveCancelButtons* buttons) {
  auto* content = new QWidget;
  auto* layout = _buildColumnLayout(content);
  // Only the column scrolls and takes the spare height; the buttons stand outside it and stay in
  // sight however long the form grows.
  layout->addWidget(new PortraitImeFillScroll(column), 1);
  layout->addSpacing(8);
  layout->addWidget(buttons);
  return content;
}

ReportModalTemplate* operationWindow(QWidget* content, const QString& title, QSizeF initial, QSizeF minimum) {
  ReportModalOptions frame;
  frame.title = title;
  frame.initialWidth = initial.width();
  frame.initialHeight = initial.height();
  frame.minWidth = minimum.width();
  frame.minHeight = minimum.height();
  frame.fillPhoneScreen = true;
  return new ReportModalTemplate(content, frame);
}

// ----- Transfer and inventory

enum class TableOperation { transfer, inventory };
// An empty cell is not marked as wrong, yet it stops the submit just as an invalid one does.
enum class QtyState { empty, valid, invalid };

// The input of the table window, kept apart from its cells because most rows of a long table may
// have none. The rules for a quantity live here too, so the look of a cell and the submit button
// judge by the same code.
struct TableState : QObject {
  using QObject::QObject;
  TableOperation operation = TableOperation::transfer;
  // In table order: installQuantityCells pairs model row n with the nth id here, so the two orders
  // must stay the same.
  QStringList rowProductIds;
  // A balance that cannot be parsed is stored as zero, so no transfer amount is valid for that
  // product.
  QMap<QString, Decimal> balances;
  QMap<QString, QString> quantities;  // the text of every quantity cell
  QStringList documentIds;
  std::set<int> cellRows;  // the rows whose quantity cell is made
  int revision = 0;
  bool busy = false;
  std::function<void()> repaint;
  std::function<void()> doSubmit;

  // With a balance of 5, a transfer accepts "5" but not "0" or "6", while an inventory accepts "0"
  // and "6" as well. The cell filter checks characters and not their order, so a text such as
  // "1..2" reaches the parser here.
  QtyState stateOf(const QString& productId) const {
    const QString text = quantities.value(productId).trimmed();
    if (text.isEmpty()) return QtyState::empty;
    const std::optional<Decimal> value = decimal_text::parse(text);
    if (!value) return QtyState::invalid;
    const int sign = decimal_text::compare(*value, Decimal{});
    if (operation == TableOperation::transfer) {
      if (sign <= 0 || decimal_text::compare(*value, balances.value(productId)) > 0) return QtyState::invalid;
    } else if (sign < 0) {
      return QtyState::invalid;
    }
    return QtyState::valid;
  }
  // An empty or invalid text is not a change. Valid ones are compared with the balance as
  // decimals, not as texts.
  bool changed(const QString& productId) const {
    if (stateOf(productId) != QtyState::valid) return false;
    return decimal_text::compare(decimal_text::parseOrZero(quantities.value(productId)),
                                 balances.value(productId)) != 0;
  }
  // One empty or invalid row stops the whole submit. An inventory also needs a difference: for
  // balances 5 and 8 the texts "5" and "8" are valid but change nothing, so the answer is false,
  // while "5" and "7" give true. An empty table cannot be submitted.
  bool canSubmit() const {
    bool anyChange = false;
    for (const QString& id : rowProductIds) {
      if (stateOf(id) != QtyState::valid) return false;
      anyChange = anyChange || changed(id);
    }
    if (rowProductIds.isEmpty()) return false;
    return operation == TableOperation::transfer || anyChange;
  }
};

void styleCell(QLineEdit* cell, const TableState& state, const QString& productId) {
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  const QColor red = formDestructiveColor();
  const QColor blue = AppTheme::primaryColor();
  QString look;
  QString mark = QStringLiteral("normal");
  // Invalid is tested first, so it wins over the other looks. The blue mark is for inventory,
  // where a cell starts with the balance and a changed count should stand out.
  if (state.stateOf(productId) == QtyState::invalid) {
    mark = QStringLiteral("invalid");
    look = QStringLiteral("color: %1; border: 1px solid %1; background: %2;").arg(red.name(), rgba(red, 24));
  } else if (state.operation == TableOperation::inventory && state.changed(productId)) {
    mark = QStringLiteral("changed");
    look = QStringLiteral("color: %1; font-weight: 600; border: 1px solid %2; background: %3;")
               .arg(blue.name(), rgba(blue, 110), rgba(blue, 24));
  } else {
    look = QStringLiteral("color: %1; border: 1px solid %2; background: transparent;")
               .arg(theme.onBackground.name(), rgba(theme.onBackground, 60));
  }
  // Repaint comes through here for each existing cell on every keystroke, and setting a style
  // sheet makes Qt style the widget anew. The mark kept as a property lets a cell whose look has
  // not changed skip that.
  if (cell->property("qtyState").toString() == mark && !cell->styleSheet().isEmpty()) return;
  cell->setProperty("qtyState", mark);
  cell->setStyleSheet(QStringLiteral("QLineEdit { %1 border-radius: 6px; padding: 0 6px; }").arg(look));
}

// The quantity cells lie over the grid's "qty" column: a line edit for each row in sight (and for the
// one being typed in), bound to the texts the state keeps, so that a cell made again when its row comes
// back into sight shows the same text. A stock lists as many products as it holds: thousands of line
// edits, each with a style sheet of its own, held the window for many seconds to open and to close.
void installQuantityCells(GenericTable* table, TableState* state) {
  // May be called any number of times: rows that already have a cell keep it, missing ones are
  // made and those out of sight are dropped. It runs once after the table is built and again on
  // load, scroll and settled metrics.
  QTableView* grid = table->gridView();
  auto* model = qobject_cast<GenericTableModel*>(grid->model());
  if (!model) return;
  const int column = model->columnOf(QStringLiteral("qty"));
  // The smaller count is used so that neither the model nor the id list is read past its end.
  const int rows = std::min(model->rowCount(), int(state->rowProductIds.size()));
  if (column < 0 || rows == 0) return;
  // The rows in sight and one more on each side, so that a scroll by a row never shows an empty cell.
  // Before the grid is laid out, and below its last row, the rows are counted by their height.
  const int top = std::max(0, grid->rowAt(0));
  // At least 1, because the height may still be 0 before layout and is used as a divisor below.
  const int pitch = std::max(1, grid->rowHeight(top));
  const int bottom = grid->rowAt(grid->viewport()->height() - 1);
  const int first = std::max(0, top - 1);
  // rowAt gives -1 when no row lies at the viewport's lower edge. Then a 300 px viewport with rows
  // of 48 px and `top` 0 counts 6 rows down, and the extra one makes 7, limited to the last row.
  const int last = std::min(rows - 1, (bottom < 0 ? top + grid->viewport()->height() / pitch : bottom) + 1);
  // Out of sight: a cell goes, its text staying in the state; the cell being typed in stays.
  for (auto it = state->cellRows.begin(); it != state->cellRows.end();) {
    const int row = *it;
    // A recorded row beyond the current row count has no widget to look up and is simply forgotten
    // below.
    QWidget* shown = row < rows ? grid->indexWidget(model->index(row, column)) : nullptr;
    if (shown && row >= first && row <= last) {
      ++it;
      continue;
    }
    // Dropping the focused cell would take the focus and cursor from the user in the middle of
    // typing, so it stays until a later call finds it without focus.
    if (shown && shown->isAncestorOf(QApplication::focusWidget())) {
      ++it;
      continue;
    }
    if (shown) {
      // The grid may dispose of the widget when it is taken off the index, so the pointer is
      // guarded. If the widget is still there, it is hidden at once, so it cannot linger over the
      // grid until its deletion.
      const QPointer<QWidget> old(shown);
      grid->setIndexWidget(model->index(row, column), nullptr);
      if (old) {
        old->hide();
        old->deleteLater();
      }
    }
    it = state->cellRows.erase(it);
  }
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model->index(row, column);
    // The row is recorded again even though its cell exists, so the next clean-up knows about it.
    if (grid->indexWidget(index)) {
      state->cellRows.insert(row);
      continue;
    }
    const QString productId = state->rowProductIds.at(row);
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(4, 6, 4, 6);
    auto* cell = new QLineEdit;
    cell->setObjectName(QStringLiteral("qtyCell_") + productId);
    setOutsideText(cell, state->quantities.value(productId));
    cell->setAlignment(Qt::AlignCenter);
    cell->setFrame(false);
    cell->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A cell scrolled into sight during a submit starts disabled, as repaint reached only the
    // cells that existed when the submit began.
    cell->setEnabled(!state->busy);
    layout->addWidget(cell);
    // Qt emits textEdited for the user's edits and not for setText, so the correction below does
    // not call this handler again.
    QObject::connect(cell, &QLineEdit::textEdited, cell, [cell, state, productId](const QString& text) {
      const QString kept = quantityCellFilter(text);
      if (kept != text) {
        // The cursor is read before setText moves it to the end. Typing "a" into "123" after the 2
        // gives "12a3" with the cursor at 3; one character is dropped, so it goes back to 2, where
        // it was before the key.
        const int cursor = cell->cursorPosition() - int(text.size() - kept.size());
        cell->setText(kept);
        cell->setCursorPosition(std::max(0, cursor));
      }
      // The state is written before repaint, because the look of the cell and the submit check
      // both read the text from there.
      state->quantities[productId] = kept;
      ++state->revision;
      state->repaint();
    });
    styleCell(cell, *state, productId);
    // The grid owns the holder from here on and keeps it over the cell, so it needs no other
    // parent.
    grid->setIndexWidget(index, holder);
    state->cellRows.insert(row);
  }
}

QCoro::Task<> showTableOperationDialog(QWidget* parent, TableOperation operation,
                                       StockOperationSubmitCallback onSubmit,
                                       QList<StockProductEntry> products, const QString& saveLabel,
                                       const QString& headerLine, const QString& title,
                                       const QString& tableId, OperationDocumentsAttach documents) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(operation == TableOperation::transfer ? QStringLiteral("stockTransferDialog")
                                                              : QStringLiteral("stockInventoryDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto* state = new TableState(dialog);
  state->operation = operation;
  const ContentTheme& theme = AdminTheme::theme().contentTheme;

  std::vector<GenericTableRow> rows;
  for (const StockProductEntry& entry : products) {
    state->rowProductIds.append(entry.productId);
    state->balances.insert(entry.productId, decimal_text::parseOrZero(entry.balance));
    // An inventory starts from the known balances, so the user corrects only what differs and
    // Submit stays off until something does. A transfer starts empty and needs an amount in every
    // row.
    state->quantities.insert(entry.productId,
                             operation == TableOperation::inventory ? entry.balance : QString());
    const QString unit = entry.productUnits ? entry.productUnits->base.name : QString();
    // The "qty" value stays empty because the line edit lies over that cell; text there would show
    // through its transparent background.
    rows.emplace_back(std::vector<GenericTableRow::Cell>{{QStringLiteral("name"), entry.productName},
                                                         {QStringLiteral("model"), entry.productModel},
                                                         {QStringLiteral("unit"), unit},
                                                         {QStringLiteral("balance"), entry.balance},
                                                         {QStringLiteral("qty"), QString()}},
                      entry.productId);
  }

  auto* column = new QWidget;
  auto* layout = _buildColumnLayout(column);
  auto* header = _buildDataLabel(headerLine, 600);
  header->setObjectName(QStringLiteral("operationHeaderLine"));
  layout->addWidget(header);
  layout->addSpacing(16);

  auto makeColumn = [](const char* field, const char* titleKey, double width, double minWidth) {
    GenericTableColumn c;
    c.field = QString::fromLatin1(field);
    c.title = tr_(QString::fromLatin1(titleKey));
    c.titleKey = QString::fromLatin1(titleKey);
    c.width = width;
    c.minWidth = minWidth;
    return c;
  };
  GenericTableProps props;
  props.tableId = tableId;
  props.columns = {
      makeColumn("name", "ws_stock_col_product", 180, 120),
      makeColumn("model", "ws_stock_col_model", operation == TableOperation::inventory ? 200 : 240, 80),
      makeColumn("unit", "ws_stock_col_unit", 80, 60), makeColumn("balance", "ws_stock_col_balance", 100, 70),
      makeColumn("qty", "ws_stock_quantity", 120, 100)};
  props.rows = rows;
  props.showToolbar = false;
  props.rowHeight = 48;
  props.pinCheckedRowsOnTop = false;
  props.onLoaded = [state](GenericTable& table) { installQuantityCells(&table, state); };
  auto* table = new GenericTable(std::move(props));
  table->setObjectName(QStringLiteral("operationTable"));
  // The height counts the header and the rows at 48 px each within bounds: 2 products need 144 and
  // get 288, 6 get 336, and 10 need 528 but get 360 and scroll.
  table->setFixedHeight(std::clamp(int(products.size() + 1) * 48, 288, 360));
  layout->addWidget(table);
  installQuantityCells(table, state);
  // The cells follow the rows into sight.
  const auto follow = [table, state] { installQuantityCells(table, state); };
  QObject::connect(table->gridView()->verticalScrollBar(), &QScrollBar::valueChanged, table, follow);
  QObject::connect(table, &GenericTable::metricsSettled, table, follow);
  layout->addSpacing(16);

  NoteBlock note = buildNoteBlock(theme);
  // Without a `documents` function the note block stays without an attach control.
  if (documents) placeAttach(note, documents(documentsArgs(&state->documentIds, std::nullopt)));
  layout->addWidget(note.widget);
  layout->addSpacing(8);
  layout->addStretch(1);

  auto* buttons = _buildSaveCancelButtons(theme, {}, {}, false, saveLabel);

  // Only busy is checked, since repaint hands this closure to the button just when canSubmit
  // holds. The window has no submit scope for Enter, so another caller would have to check
  // canSubmit first.
  state->doSubmit = [guard, state, note, onSubmit] {
    if (state->busy) return;
    state->busy = true;
    state->repaint();
    OrderedMap<QString> quantities;
    // The texts come from the state because rows out of sight have no cell to read. Walking the id
    // list inserts them in table order.
    for (const QString& id : state->rowProductIds)
      quantities.insert(id, state->quantities.value(id).trimmed());
    const std::optional<QString> text = absentWhenEmpty(note.note->toPlainText().trimmed());
    const std::optional<QStringList> ids = documentIdsOrNull(state->documentIds);
    // The closure owns copies of all three values, so the callback can suspend while it holds
    // references to them, and later edits do not reach the submit.
    _runSubmit(
        guard, [onSubmit, quantities, text, ids] { return onSubmit(quantities, text, ids); },
        [state] { state->busy = false; }, [state] { state->repaint(); });
  };
  state->repaint = [guard, state, table, note, buttons] {
    // Only cells that exist now are touched; the others take their look and enabled state from the
    // state when they are made. The name prefix skips other line edits inside the table, and the 8
    // characters it takes up are cut off to get the product id.
    for (QLineEdit* cell : table->findChildren<QLineEdit*>()) {
      if (!cell->objectName().startsWith(QStringLiteral("qtyCell_"))) continue;
      cell->setEnabled(!state->busy);
      styleCell(cell, *state, cell->objectName().mid(8));
    }
    note.note->setEnabled(!state->busy);
    if (note.attach) note.attach->setEnabled(!state->busy);
    // Submit depends on every row, so canSubmit goes through the whole list on each repaint, and
    // one corrected cell can switch the button on.
    buttons->set(state->busy ? std::function<void()>() : _closeAction(guard),
                 !state->busy && state->canSubmit() ? state->doSubmit : std::function<void()>(), state->busy);
  };
  state->repaint();

  dialog->setContent(
      operationWindow(operationContent(column, buttons), title, QSizeF(860, 740), QSizeF(600, 520)));
  co_await runModalDialog(dialog);
}

}  // namespace

// The same title gives the same id on each run, as this is the 32-bit FNV-1a hash of its UTF-8
// bytes and not a seeded hash. The cast to quint8 keeps bytes above 127 from being sign-extended,
// and the multiplication wraps, as unsigned arithmetic does.
QString stockOperationTableId(const QString& title) {
  quint32 hash = 2166136261u;
  for (const char byte : title.toUtf8()) {
    hash ^= quint32(quint8(byte));
    hash *= 16777619u;
  }
  return QStringLiteral("ws_stock_op_") + QString::number(hash);
}

// Keeps ASCII digits, points and commas wherever they stand, and does not check that they form a
// number: "1 200,5" becomes "1200,5" and "-3" becomes "3". Judging the result is left to
// TableState::stateOf.
QString quantityCellFilter(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(',')) {
      kept.append(c);
    }
  }
  return kept;
}

QCoro::Task<> showStockProductsOperationDialog(QWidget* parent, StockOperationSubmitCallback onSubmit,
                                               QList<StockProductEntry> products, const QString& label,
                                               const QString& headerLine, const QString& title,
                                               OperationDocumentsAttach documents) {
  // The window shows the translated title, but the table id below is made from the key as given,
  // so it does not change with the language.
  const QString translatedTitle = tr_(title);
  co_await showTableOperationDialog(parent, TableOperation::transfer, std::move(onSubmit),
                                    std::move(products), label, headerLine, translatedTitle,
                                    stockOperationTableId(title), std::move(documents));
}

QCoro::Task<> showInventoryDialog(QWidget* parent, StockOperationSubmitCallback onSubmit,
                                  QList<StockProductEntry> products, const QString& stockName,
                                  OperationDocumentsAttach documents) {
  const QString header = tr_(QStringLiteral("ws_stock_inventory")) + QStringLiteral(": ") + stockName;
  // There is one inventory table id for all stocks, so it is written out here instead of being
  // derived from a title.
  co_await showTableOperationDialog(parent, TableOperation::inventory, std::move(onSubmit),
                                    std::move(products), QStringLiteral("ws_stock_inventory"), header,
                                    tr_(QStringLiteral("ws_stock_inventory")),
                                    QStringLiteral("ws_stock_inventory"), std::move(documents));
}

QCoro::Task<> showAddProductToStockDialog(QWidget* parent, std::optional<Product> initialProduct,
                                          CreateProductCallback createProduct, ReceiptSaveCallback onSave,
                                          ProductPageLoader loadProducts, const QString& stockName,
                                          AddProductToStockOptions options) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("addProductToStockDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto* state = new ReceiptState(dialog);
  state->product = std::move(initialProduct);
  // A product given at the start gets its base unit selected, just as one picked later does.
  if (state->product && state->product->units) state->selectedUnit = state->product->units->base.name;
  const ContentTheme& theme = AdminTheme::theme().contentTheme;

  auto* column = new QWidget;
  auto* layout = _buildColumnLayout(column);
  auto* target =
      _buildDataLabel(tr_(QStringLiteral("ws_stock_target_stock")) + QStringLiteral(": ") + stockName, 600);
  target->setObjectName(QStringLiteral("receiptTargetStock"));
  layout->addWidget(target);
  for (const auto& [infoLabel, value] : options.additionalInfo) {
    layout->addSpacing(8);
    layout->addWidget(_buildDataLabel(infoLabel + QStringLiteral(": ") + value, 600));
  }
  layout->addSpacing(16);
  layout->addWidget(strongKey(QStringLiteral("ws_stock_products_title")));
  layout->addSpacing(8);
  auto* productHolder = new QWidget;
  productHolder->setObjectName(QStringLiteral("receiptProductPicker"));
  layout->addWidget(productHolder);

  // The gap and the label sit inside the section, so hiding it for a product without units leaves
  // no empty space. The quantity and note sections are built the same way.
  auto* unitSection = new QWidget;
  auto* unitLayout = _buildColumnLayout(unitSection);
  unitLayout->addSpacing(12);
  unitLayout->addWidget(strongKey(QStringLiteral("ws_stock_unit_label")));
  unitLayout->addSpacing(8);
  auto* units = new QComboBox;
  units->setObjectName(QStringLiteral("receiptUnitField"));
  unitLayout->addWidget(units);
  layout->addWidget(unitSection);

  auto* quantitySection = new QWidget;
  auto* quantityLayout = _buildColumnLayout(quantitySection);
  quantityLayout->addSpacing(12);
  auto* quantity = new QLineEdit;
  quantity->setObjectName(QStringLiteral("receiptQuantityField"));
  StyledFieldOptions quantityOptions;
  quantityOptions.decimalKeyboard = true;
  quantityLayout->addWidget(
      _buildStyledField(quantity, theme, QString(), QStringLiteral("ws_stock_quantity"), quantityOptions));
  auto* quantityError = new QLabel(tr_(QStringLiteral("ws_stock_quantity_invalid")));
  quantityError->setObjectName(QStringLiteral("receiptQuantityError"));
  quantityError->setWordWrap(true);
  quantityError->setStyleSheet(
      QStringLiteral("color: %1; padding-top: 4px;").arg(formDestructiveColor().name()));
  quantityError->hide();
  quantityLayout->addWidget(quantityError);
  layout->addWidget(quantitySection);

  auto* noteSection = new QWidget;
  auto* noteLayout = _buildColumnLayout(noteSection);
  noteLayout->addSpacing(12);
  NoteBlock note = buildNoteBlock(theme);
  noteLayout->addWidget(note.widget);
  layout->addWidget(noteSection);
  layout->addSpacing(8);
  layout->addStretch(1);

  auto* buttons = _buildSaveCancelButtons(theme, {}, {}, false, QStringLiteral("ws_stock_add_product_btn"));

  auto pick = [guard, state, createProduct, loadProducts] {
    if (!guard || state->busy) return;
    ProductSelectedCallback onSelected = [state](AppModalDialog* search, const Product& product) {
      // The unit is replaced together with the product, as the old name could be missing among the
      // new units. The quantity already typed stays, and the form is repainted before the search
      // closes.
      state->product = product;
      state->selectedUnit = product.units ? std::optional<QString>(product.units->base.name) : std::nullopt;
      state->repaint();
      search->accept();
    };
    showProductSearchDialog(guard, onSelected, loadProducts, tr_(QStringLiteral("ws_stock_select_product")),
                            createProduct);
  };
  // Qt emits activated for a choice by the user and not when repaint refills the list, so a refill
  // cannot overwrite the selection. The name is read from the item's data because the shown text
  // may be cut.
  QObject::connect(units, &QComboBox::activated, state, [state, units](int index) {
    if (index >= 0) state->selectedUnit = units->itemData(index).toString();
  });
  // Any change of the text hides the error, including the clearing of the field when the product
  // is cleared.
  QObject::connect(quantity, &QLineEdit::textChanged, quantityError, &QWidget::hide);

  state->doSave = [guard, state, quantity, quantityError, note, onSave, refusal = options.quantityRefusal] {
    const QString typed = quantity->text().trimmed();
    // Enter comes here whatever the state of the button, so all the conditions are tested. With
    // nothing typed the save ends without a message.
    if (state->busy || !state->product || typed.isEmpty()) return;
    // Only a decimal number with a point, greater than 0, is a quantity; anything else stays in the
    // field for the user to correct.
    const std::optional<Decimal> amount = decimal_text::parse(typed);
    if (!amount || decimal_text::compare(*amount, Decimal{}) <= 0) {
      quantityError->setText(tr_(QStringLiteral("ws_stock_quantity_invalid")));
      quantityError->show();
      return;
    }
    ReceiptSave receipt;
    receipt.productId = state->product->id;
    // The amount is turned into base units: 2.5 of a unit whose factor is 12 comes to 30. The
    // decimals of the result follow the product's units, not what was typed.
    receipt.quantity =
        decimal_text::multiplyToFixed(*amount, unitFactor(*state), unitPrecision(state->product));
    receipt.note = absentWhenEmpty(note.note->toPlainText().trimmed());
    receipt.documentIds = documentIdsOrNull(state->documentIds);
    state->busy = true;
    state->repaint();
    // A quantity the service refuses (more digits than it stores) is shown at the field as well.
    const QPointer<QLabel> errorLine(quantityError);
    // The receipt is complete before busy is set and is copied into this closure, so the callback
    // works on fixed values while it waits.
    auto save = [onSave, receipt] { return onSave(receipt); };
    auto submit = [save, refusal, errorLine] { return _submitShowingRefusal(save, refusal, errorLine); };
    _runSubmit(
        guard, submit, [state] { state->busy = false; }, [state] { state->repaint(); });
  };
  // Repaint replaces the attach control and must find the latest one next time, so it keeps the
  // block through a shared pointer. doSave has a plain copy, which is enough because it reads only
  // the note field, and that is not replaced.
  auto noteBlock = std::make_shared<NoteBlock>(note);
  state->repaint = [guard, state, productHolder, pick, unitSection, units, quantitySection, quantity,
                    noteSection, noteBlock, buttons, documents = options.documents] {
    fillProductBox(productHolder, state, quantity, pick);
    const QStringList names = availableUnits(state->product);
    unitSection->setVisible(!names.isEmpty());
    {
      // Clearing and refilling would emit index changes for selections the user did not make, so
      // the signals are held back for this scope.
      const QSignalBlocker block(units);
      units->clear();
      // A unit is named by whoever made the product: each listed as one line as far as a value is
      // shown, and picked by its whole name, which two units may share up to where they are cut.
      for (const QString& name : names) units->addItem(shownOneLine(name), name);
      markShownKind(units, ShownTextKind::value);
      // With no unit selected, or one not in the list, the index is -1 and the box shows no
      // choice.
      units->setCurrentIndex(state->selectedUnit ? int(names.indexOf(*state->selectedUnit)) : -1);
    }
    units->setEnabled(!state->busy);
    const bool hasProduct = state->product.has_value();
    quantitySection->setVisible(hasProduct);
    noteSection->setVisible(hasProduct);
    quantity->setEnabled(!state->busy);
    // This is only the hint in the empty field: a precision of 3 shows "0.000", and a product
    // without units shows "0.00".
    const int precision = state->product && state->product->units ? unitPrecision(state->product) : 2;
    quantity->setPlaceholderText(QStringLiteral("0.") + QString(precision, QLatin1Char('0')));
    // Repaint runs often, so the control is built again only when the product id differs from the
    // one it was made for. The chosen documents live in the state and pass on to the new control.
    if (documents && hasProduct && state->attachFor != state->product->id) {
      state->attachFor = state->product->id;
      placeAttach(*noteBlock, documents(documentsArgs(&state->documentIds, state->product)));
    }
    noteBlock->note->setEnabled(!state->busy);
    if (noteBlock->attach) noteBlock->attach->setEnabled(!state->busy);
    // Save needs just a product here; the quantity is checked in doSave, so typing does not have
    // to repaint the form.
    buttons->set(state->busy ? std::function<void()>() : _closeAction(guard),
                 !state->busy && hasProduct ? state->doSave : std::function<void()>(), state->busy);
  };
  state->repaint();

  auto* frame = operationWindow(operationContent(column, buttons), tr_(options.title), QSizeF(520, 620),
                                QSizeF(340, 420));
  // The scope reads doSave from the state at the time Enter is pressed.
  dialog->setContent(new FormSubmitScope(frame, [state] {
    if (state->doSave) state->doSave();
  }));
  co_await runModalDialog(dialog);
}
