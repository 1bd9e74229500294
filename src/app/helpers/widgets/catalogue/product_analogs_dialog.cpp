/*
 * Shows the analog links of one product in a modal list, where a member with write access can add
 * or delete them. showProductAnalogsDialogWith builds the dialog and an AnalogsState that it owns;
 * the coroutines hold that state through a QPointer and test it again after waiting, because the
 * dialog can close while a request runs. load fetches the links, loadMissingArticles completes
 * their titles, and repaint rebuilds the list from the state. Adding goes from the product search
 * through the form to saveAnalog, which reloads the list, while confirmDelete takes the one link
 * out of the list in memory.
 */
#include "helpers/widgets/catalogue/product_analogs_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/decimal_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/linked_items_dialog.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/kit/whole_text.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"

using stock_dialogs::_buildDataLabel;
using stock_dialogs::_buildStyledField;
using stock_dialogs::StyledFieldOptions;

namespace {

const QByteArray kLinkGlyph =
    "<path d='M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 "
    "5.7 5.7l1-1'/>";

// Absent and empty text count as the same from here on, so callers need to test isEmpty() alone.
QString valueOr(const std::optional<QString>& text) {
  return text.value_or(QString());
}

// The product at the other end of a link, as the dialog's product sees it.
struct OtherEnd {
  QString id;
  QString name;
  QString model;
};

// A link runs from productId to analogProductId. With inverted set, the dialog's product stands on
// the analog side, so the other end is read from the product fields. For a link from A to B, the
// dialog of A gets B here, and the dialog of B, where the link is inverted, gets A.
OtherEnd otherEndOf(const ProductAnalog& link) {
  if (link.inverted) return {link.productId, valueOr(link.productName), valueOr(link.productModel)};
  return {link.analogProductId, valueOr(link.analogProductName), valueOr(link.analogProductModel)};
}

// A child of the dialog, so a QPointer to it turns null once the dialog is destroyed. That is how
// a coroutine that resumes late learns that its state is gone.
struct AnalogsState : QObject {
  Product product;
  ProductPageLoader listProducts;
  ProductAnalogsServices services;
  QList<ProductAnalog> analogs;
  // True from the start, so the first repaint, made before a request is sent, already reports
  // loading along with the empty list.
  bool loading = true;
  // Ids of links whose deletion is under way. Their tiles carry a spinner in place of the delete
  // button, and confirmDelete does not send a second request for them.
  QSet<QString> deleting;
  // Articles of the other ends without a model, by product id; kept across reloads.
  QHash<QString, QString> articles;
  QPointer<AppModalDialog> dialog;
  // Set while the dialog is being built; repaint does nothing before that.
  LinkedItemsListBody* body = nullptr;

  // A closed dialog can exist a little longer, so visibility is tested as well as the pointer.
  // Answers that arrive after closing are dropped on this test.
  bool isOpen() const { return dialog && dialog->isVisible(); }
  // A missing callback counts as no permission.
  bool canWrite() const { return services.canWrite && services.canWrite(); }
  void repaint();
  QWidget* buildTile(const ProductAnalog& link, bool write);
};

using AnalogsStatePtr = QPointer<AnalogsState>;

// The articles of the other ends that have no model, asked once per product; a failure leaves the
// tiles with the names.
QCoro::Task<> loadMissingArticles(AnalogsStatePtr state) {
  if (!state) co_return;
  QStringList ids;
  for (const ProductAnalog& link : state->analogs) {
    const OtherEnd other = otherEndOf(link);
    // An end with a model needs no article, since the model comes first in the tile's title; an
    // end without an id cannot be looked up.
    if (!other.model.isEmpty() || other.id.isEmpty()) continue;
    // Leaves out articles already known and ids already queued. With the article of 7 known and
    // links to 7, 9 and 9, the request asks for 9 once.
    if (!state->articles.contains(other.id) && !ids.contains(other.id)) ids.append(other.id);
  }
  if (ids.isEmpty()) co_return;
  auto call = state->services.getProductBatch(ids);
  Attempt<QList<Product>> answer = co_await attempt(std::move(call));
  // A failure ends here without a message; buildTile then falls back to the name.
  if (!state || !state->isOpen() || answer.failed()) co_return;
  // An absent article is stored as empty text, so contains() finds the id at the next load and the
  // product is not asked for again.
  for (const Product& product : *answer.value) state->articles.insert(product.id, valueOr(product.article));
  state->repaint();
}

// Replaces the links with a fresh answer. After a failed request the links shown before stay and
// the error is reported.
QCoro::Task<> load(AnalogsStatePtr state) {
  if (!state) co_return;
  state->loading = true;
  state->repaint();
  auto call = state->services.listAnalogs(state->product.id);
  Attempt<QList<ProductAnalog>> answer = co_await attempt(std::move(call));
  // The wait may have outlasted the dialog, so the state must not be touched before this test.
  if (!state || !state->isOpen()) co_return;
  if (!answer.failed()) {
    // loading is still true here, so this repaint passes the new links on while the list is still
    // marked as loading.
    state->analogs = std::move(*answer.value);
    state->repaint();
  }
  // The list shows once the articles it names are known.
  auto articles = loadMissingArticles(state);
  co_await std::move(articles);
  if (answer.failed())
    AppTooltipNotifier::instance().showErrorFromException(answer.error,
                                                          QStringLiteral("analogs.list.failed"));
  if (!state || !state->isOpen()) co_return;
  // Cleared after a failure too, or the list would stay in its loading state.
  state->loading = false;
  state->repaint();
}

// The form's inputs and its single-flight flag.
struct AnalogForm {
  // The widgets are held by QPointer, because a running save keeps this struct alive through its
  // shared_ptr even after the form's widgets are destroyed.
  QPointer<AppModalDialog> dialog;
  QPointer<LinkedItemFormScaffold> scaffold;
  QPointer<QLineEdit> ratio;
  QPointer<QCheckBox> bidirectional;
  QPointer<QPlainTextEdit> note;
  // Set just before the request is launched and cleared when the form gets its inputs back. The
  // save action and the cancel action both return early while it is set.
  bool saving = false;

  void setSaving(bool value) {
    saving = value;
    if (scaffold) scaffold->setSaving(value);
    if (ratio) ratio->setEnabled(!value);
    if (bidirectional) bidirectional->setEnabled(!value);
    if (note) note->setEnabled(!value);
  }
};

// Creates the link with the picked product as the analog of the dialog's product. After a success
// it closes the form and reloads the list; after a failure the form stays open with what was
// typed, ready for another try.
QCoro::Task<> saveAnalog(AnalogsStatePtr state, std::shared_ptr<AnalogForm> form, Product picked,
                         QString ratio, bool bidirectional, std::optional<QString> note) {
  if (!state) co_return;
  // The analog's id comes first and the dialog's own product fourth. Both are strings, so swapping
  // them would compile and reverse the link.
  auto call = state->services.createAnalog(picked.id, bidirectional, std::move(note), state->product.id,
                                           std::move(ratio));
  Attempt<ProductAnalog> outcome = co_await attempt(std::move(call));
  if (outcome.failed()) {
    // A failure is told even when the list dialog has closed meanwhile; the success message needs
    // it open.
    AppTooltipNotifier::instance().showErrorFromException(outcome.error,
                                                          QStringLiteral("analogs.create.failed"));
  } else if (state && state->isOpen()) {
    AppTooltipNotifier::instance().showText(tr_(QStringLiteral("ws_analog_created")));
    if (form->dialog) form->dialog->accept();
    // The list is asked for again instead of appending the returned link, so it shows what the
    // service now answers.
    auto again = load(state);
    co_await std::move(again);
  }
  // A form closed by accept() above is left alone; one still visible, as after a failure, becomes
  // editable again.
  if (form->dialog && form->dialog->isVisible()) form->setSaving(false);
}

// The ratio's label, its explanation under it, then the field.
QWidget* ratioField(QLineEdit* field) {
  const StyledFieldOptions options{.autofocus = false, .inputFilter = {}, .decimalKeyboard = true};
  QWidget* column = _buildStyledField(field, AdminTheme::theme().contentTheme, QString(),
                                      QStringLiteral("ws_analog_ratio"), options);
  auto* explanation = _buildDataLabel(tr_(QStringLiteral("ws_analog_ratio_hint")), 400, true, true);
  explanation->setContentsMargins(0, 4, 0, 0);
  // Index 1 puts the explanation between the label at 0 and the field. The cast is unchecked, so
  // this relies on _buildStyledField returning a column laid out by a QVBoxLayout with the label
  // first.
  static_cast<QVBoxLayout*>(column->layout())->insertWidget(1, explanation);
  column->setContentsMargins(0, 12, 0, 0);
  return column;
}

// Completes when the form has closed. The save is not awaited here: doSave launches it as a task
// of its own.
QCoro::Task<> showAnalogForm(AnalogsStatePtr state, Product picked) {
  if (!state || !state->isOpen()) co_return;
  auto* dialog = new AppModalDialog(state->dialog);
  dialog->setObjectName(QStringLiteral("productAnalogFormDialog"));
  auto form = std::make_shared<AnalogForm>();
  form->dialog = dialog;

  QList<QWidget*> fields;
  QString heading = picked.name;
  // A product named "Pump" with the model "P-20" is headed "Pump · P-20"; without a model the name
  // stands alone.
  if (!valueOr(picked.model).isEmpty()) heading += QStringLiteral(" · ") + *picked.model;
  auto* title = _buildDataLabel(heading, 600);
  title->setObjectName(QStringLiteral("productAnalogFormProduct"));
  fields << title;
  // Starts with a ratio that passes the check, so saving without typing sends "1".
  auto* ratio = new QLineEdit(QStringLiteral("1"));
  ratio->setObjectName(QStringLiteral("productAnalogRatioField"));
  form->ratio = ratio;
  fields << ratioField(ratio);
  auto* bidirectional = new QCheckBox(tr_(QStringLiteral("ws_analog_bidirectional")));
  bidirectional->setObjectName(QStringLiteral("productAnalogBidirectional"));
  form->bidirectional = bidirectional;
  auto* checkRow = new QWidget;
  auto* checkLayout = new QVBoxLayout(checkRow);
  checkLayout->setContentsMargins(0, 12, 0, 12);
  checkLayout->addWidget(bidirectional);
  fields << checkRow;
  fields << _buildDataLabel(tr_(QStringLiteral("ws_analog_note")), 600);
  auto* note = new QPlainTextEdit;
  note->setObjectName(QStringLiteral("productAnalogNoteField"));
  note->setPlaceholderText(tr_(QStringLiteral("ws_analog_note_placeholder")));
  // Room for two lines of text: with a line spacing of 17 the height is 17 * 2 + 16 = 50.
  note->setFixedHeight(QFontMetrics(note->font()).lineSpacing() * 2 + 16);
  // Tab moves on to the next field instead of entering a tab character.
  note->setTabChangesFocus(true);
  form->note = note;
  fields << note;

  auto doSave = [state, form, picked] {
    if (form->saving || !state || !form->ratio) return;
    // Checked before the form is locked, so a refused ratio leaves the inputs editable.
    const std::optional<QString> ratioText = productAnalogRatio(form->ratio->text());
    if (!ratioText) {
      AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("ws_analog_ratio_required")));
      return;
    }
    const QString noteText = form->note ? form->note->toPlainText().trimmed() : QString();
    // A note of nothing but spaces is sent as absent, not as empty text.
    std::optional<QString> noteValue;
    if (!noteText.isEmpty()) noteValue = noteText;
    // Locked before the task starts, so a second press finds the flag already set.
    form->setSaving(true);
    auto task = saveAnalog(state, form, picked, *ratioText, form->bidirectional->isChecked(), noteValue);
    // Launched with the list's state as its context, not the form: saveAnalog closes the form and
    // still has to reload the list afterwards.
    launchIn(state.data(), std::move(task), QStringLiteral("analog create"));
  };
  LinkedItemFormScaffoldOptions options;
  options.title = tr_(QStringLiteral("ws_analog_create_title"));
  options.fields = fields;
  options.minHeight = 360;
  options.onSave = doSave;
  options.onCancel = [form] {
    if (form->dialog && !form->saving) form->dialog->reject();
  };
  auto* scaffold = new LinkedItemFormScaffold(options);
  form->scaffold = scaffold;
  dialog->setContent(scaffold);
  // Deferred to the event loop, past the opening below. With the field as context the call is
  // dropped if the field is destroyed first. Selecting the text lets typing replace the preset 1.
  QTimer::singleShot(0, ratio, [ratio] {
    ratio->setFocus(Qt::OtherFocusReason);
    ratio->selectAll();
  });
  co_await runModalDialog(dialog);
}

// Runs the product search and then the form. The choice leaves the search through a shared
// optional, which stays empty when the search is closed without a pick; nothing more happens then.
QCoro::Task<> addAnalog(AnalogsStatePtr state) {
  if (!state || !state->isOpen()) co_return;
  auto picked = std::make_shared<std::optional<Product>>();
  ProductSelectedCallback onSelected = [picked](AppModalDialog* search, const Product& product) {
    *picked = product;
    if (search) search->accept();
  };
  // The product itself is no analog of its own: offered faded, saying so, before anyone picks it.
  const QString ownId = state->product.id;
  // Answers with the reason for refusing a product, or with nothing for one that may be picked.
  ProductRefusal itself = [ownId](const Product& product) -> std::optional<QString> {
    if (product.id != ownId) return std::nullopt;
    return tr_(QStringLiteral("ws_analog_this_product"));
  };
  // An empty callback: this search is handed no way to create a product.
  const CreateProductCallback noCreation;
  auto search = showProductSearchDialog(state->dialog, onSelected, state->listProducts,
                                        tr_(QStringLiteral("ws_analog_select_product")), noCreation, itself);
  co_await std::move(search);
  if (!picked->has_value() || !state || !state->isOpen()) co_return;
  // Checks the pick again, so a link from a product to itself is not sent even if the search let
  // it through.
  if ((*picked)->id == state->product.id) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("ws_analog_same_product_error")));
    co_return;
  }
  auto form = showAnalogForm(state, **picked);
  co_await std::move(form);
}

// Shared by the add button and Enter. Permission is asked at the press, since it may have changed
// after the last repaint.
void startAdd(const AnalogsStatePtr& state) {
  if (state && state->canWrite()) launchIn(state.data(), addAnalog(state), QStringLiteral("analog add"));
}

// Takes the link by value, because the list it came from can be replaced while the question is
// open.
QCoro::Task<> confirmDelete(AnalogsStatePtr state, ProductAnalog link) {
  if (!state || !state->isOpen()) co_return;
  auto ask = showDeleteConfirmDialog(state->dialog, tr_(QStringLiteral("ws_analog_delete_title")),
                                     tr_(QStringLiteral("ws_analog_delete_warning")));
  const std::optional<bool> confirmed = co_await std::move(ask);
  // Only a definite yes goes on; a no and a dialog closed without an answer both end here. The set
  // is tested after the question, so a deletion that began meanwhile counts as well.
  if (confirmed != true || !state || !state->isOpen() || state->deleting.contains(link.id)) co_return;
  state->deleting.insert(link.id);
  state->repaint();
  auto call = state->services.deleteAnalog(link.id);
  Attempt<void> outcome = co_await attempt(std::move(call));
  if (outcome.failed()) {
    AppTooltipNotifier::instance().showErrorFromException(outcome.error,
                                                          QStringLiteral("analogs.delete.failed"));
  } else if (state && state->isOpen()) {
    QList<ProductAnalog> kept;
    // Found by id and not by position, because a reload may have replaced the list while the
    // request ran.
    for (const ProductAnalog& analog : state->analogs)
      if (analog.id != link.id) kept.append(analog);
    state->analogs = std::move(kept);
    state->repaint();
    AppTooltipNotifier::instance().showText(tr_(QStringLiteral("ws_analog_deleted")));
  }
  if (!state || !state->isOpen()) co_return;
  // Reached after either outcome. After a failure this takes the spinner away and gives the tile
  // its delete button back.
  state->deleting.remove(link.id);
  state->repaint();
}

QWidget* AnalogsState::buildTile(const ProductAnalog& link, bool write) {
  const AnalogsStatePtr self(this);
  const OtherEnd other = otherEndOf(link);
  auto* tile = new QWidget;
  tile->setObjectName(QStringLiteral("productAnalogTile:") + link.id);
  auto* layout = new QHBoxLayout(tile);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->setSpacing(12);
  auto* icon = new QLabel;
  icon->setPixmap(strokeIconPixmap(kLinkGlyph, palette::kBlue600, 22));
  layout->addWidget(icon, 0, Qt::AlignTop);

  auto* texts = new QWidget;
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  // The title is the model, else the article, else the name. With no model, the article "A-7" and
  // the name "Pump", the title is "A-7" and "Pump" goes on the line below. An article not yet
  // known comes back empty from the hash and falls through to the name.
  QString titleText = other.model;
  if (titleText.isEmpty()) titleText = articles.value(other.id);
  if (titleText.isEmpty()) titleText = other.name;
  auto* title = _buildDataLabel(titleText, 700);
  title->setObjectName(QStringLiteral("productAnalogTitle"));
  column->addWidget(title);

  auto* line = new QWidget;
  auto* lineLayout = new QHBoxLayout(line);
  lineLayout->setContentsMargins(0, 0, 0, 0);
  lineLayout->setSpacing(6);
  // Skipped when the title already is the name, which would otherwise appear twice.
  if (!other.name.isEmpty() && other.name != titleText) {
    auto* name = _buildDataLabel(other.name, 400, true, true);
    name->setObjectName(QStringLiteral("productAnalogName"));
    lineLayout->addWidget(name);
  }
  auto* ratio = _buildDataLabel(tr_(QStringLiteral("ws_analog_ratio")) + QStringLiteral(": ") + link.ratio,
                                400, true, true);
  ratio->setObjectName(QStringLiteral("productAnalogRatio"));
  ratio->setWordWrap(false);
  lineLayout->addWidget(ratio);
  if (link.isBidirectional) {
    auto* badge =
        new LinkedItemBadge(tr_(QStringLiteral("ws_analog_bidirectional_badge")), palette::kBlue600);
    badge->setObjectName(QStringLiteral("productAnalogBidirectionalBadge"));
    lineLayout->addWidget(badge);
  }
  if (link.inverted) {
    auto* badge = new LinkedItemBadge(tr_(QStringLiteral("ws_analog_inverted_badge")), palette::kOrange700);
    badge->setObjectName(QStringLiteral("productAnalogInvertedBadge"));
    lineLayout->addWidget(badge);
  }
  lineLayout->addStretch(1);
  column->addWidget(line);
  if (!valueOr(link.note).isEmpty()) {
    auto* note = _buildDataLabel(*link.note, 400, true, true, ShownTextKind::text);
    note->setObjectName(QStringLiteral("productAnalogNote"));
    column->addWidget(withWayToWholeText(note, *link.note, tr_(QStringLiteral("ws_analog_note"))));
  }
  layout->addWidget(texts, 1);

  // A running deletion shows its spinner whatever the permission; without one the button needs
  // write, and a reader gets neither.
  if (deleting.contains(link.id)) {
    auto* spinner = new BusySpinner(18, 2);
    spinner->setObjectName(QStringLiteral("productAnalogSpinner"));
    layout->addWidget(spinner, 0, Qt::AlignVCenter);
  } else if (write) {
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("productAnalogDelete"));
    remove->setAutoRaise(true);
    remove->setIcon(strokeIcon(stroke_glyph::kTrash, palette::kDangerRed, 18));
    remove->setToolTip(tr_(QStringLiteral("delete")));
    remove->setCursor(Qt::PointingHandCursor);
    // Keeps its own copy of the link, since analogs may change while the tile is shown, and asks
    // for permission again at the click.
    QObject::connect(remove, &QToolButton::clicked, this, [self, link] {
      if (self && self->canWrite())
        launchIn(self.data(), confirmDelete(self, link), QStringLiteral("analog delete"));
    });
    layout->addWidget(remove, 0, Qt::AlignVCenter);
  }
  return tile;
}

// Builds a whole new set of options from the state, so a change to the state shows only after a
// call to this.
void AnalogsState::repaint() {
  if (!body) return;
  const AnalogsStatePtr self(this);
  const bool write = canWrite();
  // A copy shared by itemCount and itemBuilder: their indexes keep matching even if the builder
  // runs after analogs has been replaced.
  const QList<ProductAnalog> links = analogs;
  LinkedItemsListBodyOptions options;
  options.loading = loading;
  options.empty = links.isEmpty();
  options.emptyText = tr_(QStringLiteral("ws_analog_empty"));
  options.itemCount = int(links.size());
  options.itemBuilder = [self, links, write](int index) -> QWidget* {
    if (!self) return nullptr;
    QWidget* tile = self->buildTile(links[index], write);
    // With three links, rows 0 and 1 get a holder with a separator, and row 2 is the bare tile.
    if (index + 1 == links.size()) return tile;
    // A separator under every tile but the last.
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(tile);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedHeight(1);
    QColor line = AdminTheme::theme().contentTheme.onBackground;
    line.setAlpha(30);
    // HexArgb keeps the alpha of 30 set above; the plain name() would drop it and draw the line at
    // full strength.
    separator->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(line.name(QColor::HexArgb)));
    column->addWidget(separator);
    return holder;
  };
  options.canAdd = write;
  options.addLabel = tr_(QStringLiteral("ws_analog_add"));
  options.onAdd = [self] { startAdd(self); };
  options.onCancel = [self] {
    if (self && self->dialog) self->dialog->reject();
  };
  body->setOptions(options);
}

}  // namespace

// The comma is taken as a decimal separator, not as a mark between thousands: " 1,5 " gives "1.5",
// and "1,000" gives "1.000", which is one. The digits are returned as typed, so "1,50" stays
// "1.50".
std::optional<QString> productAnalogRatio(const QString& typed) {
  QString text = typed.trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::optional<decimal_text::Decimal> value = decimal_text::parse(text);
  // The default Decimal serves as zero here, so zero and negative ratios are refused along with
  // text that does not parse.
  if (!value || decimal_text::compare(*value, decimal_text::Decimal{}) <= 0) return std::nullopt;
  return text;
}

QCoro::Task<> showProductAnalogsDialogWith(QWidget* parent, Product product, ProductPageLoader listProducts,
                                           ProductAnalogsServices services) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("productAnalogsDialog"));
  auto* state = new AnalogsState;
  // Gives the state the lifetime of the dialog, which the QPointer tests in the coroutines depend
  // on.
  state->setParent(dialog);
  state->product = product;
  state->listProducts = std::move(listProducts);
  state->services = std::move(services);
  state->dialog = dialog;
  const AnalogsStatePtr self(state);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(0);
  state->body = new LinkedItemsListBody(LinkedItemsListBodyOptions{});
  state->body->setObjectName(QStringLiteral("productAnalogsList"));
  column->addWidget(state->body, 1);

  ReportModalOptions frame;
  frame.title = tr_(QStringLiteral("ws_analog_title")) + QStringLiteral(" — ") +
                productTitleLabel(product.article, product.model, product.name);
  frame.initialWidth = 560;
  frame.initialHeight = 480;
  frame.minWidth = 420;
  frame.minHeight = 360;
  auto* window = new ReportModalTemplate(content, frame);
  // Enter adds a link for those who may, and closes the dialog for everyone else.
  dialog->setContent(new FormSubmitScope(window, [self] {
    if (!self) return;
    if (self->canWrite()) {
      startAdd(self);
    } else if (self->dialog) {
      self->dialog->reject();
    }
  }));
  // Has to come after body is set, and gives the list its texts and actions before the dialog
  // opens.
  state->repaint();
  // The first load starts once the dialog is open, so that it sees the dialog as open.
  QTimer::singleShot(0, state, [self] {
    if (self) launchIn(self.data(), load(self), QStringLiteral("analogs load"));
  });
  co_await runModalDialog(dialog);
}
