/*
 * Builds the views for linking items to a record: a list body, the form of one item and a small
 * badge. The list body stores its options and turns them into a new widget tree on each change, so
 * the parts its getters return last only until the next setOptions(). The form is built once, in
 * its constructor, and afterwards takes only a change of its saving state. Both lay out their
 * buttons with the same helper and hand them callbacks from the options, so the data and the
 * actions stay with the caller.
 */
#include "helpers/widgets/kit/linked_items_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"

namespace {
MyText* linkedLabel(const QString& text, const QColor& color) {
  MyTextOptions o;
  o.fontWeight = 600;
  o.color = color;
  o.maxLines = 1;
  o.overflow = TextOverflow::ellipsis;
  o.softWrap = false;
  return new MyText(text, MyTextType::bodyMedium, o);
}

// A centred column 260 wide: the primary button (when given), a 10 px gap, and the outlined one.
QHBoxLayout* buttonColumn(FormPrimaryButton* primary, FormOutlinedButton* outlined) {
  // The box and the returned row have no parent yet; they get one when the caller adds the row to
  // a layout that is set on a widget.
  auto* box = new QWidget;
  box->setFixedWidth(260);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (primary) {
    column->addWidget(primary);
    column->addSpacing(10);
  }
  column->addWidget(outlined);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(box);
  row->addStretch(1);
  return row;
}
}  // namespace

LinkedItemsListBody::LinkedItemsListBody(const LinkedItemsListBodyOptions& options, QWidget* parent)
    : QWidget(parent), _options(options) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  rebuild();
}

void LinkedItemsListBody::setOptions(const LinkedItemsListBodyOptions& options) {
  _options = options;
  rebuild();
}

void LinkedItemsListBody::rebuild() {
  if (_content) {
    // Out of sight at once: a deferred deletion may wait for an outer event loop.
    layout()->removeWidget(_content);
    _content->hide();
    _content->deleteLater();
  }
  // The old parts are waiting for deletion, so the getters must stop returning them. Each branch
  // below sets only what it builds and the rest stays null; _cancel needs no reset, as every
  // rebuild assigns it.
  _progress = nullptr;
  _empty = nullptr;
  _list = nullptr;
  _items.clear();
  _add = nullptr;

  _content = new QWidget(this);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. The content, filling the height: progress, the empty text, or the items.
  if (_options.loading) {
    _progress = new BusySpinner(36, 4);
    _progress->setObjectName(QStringLiteral("linkedItemsProgress"));
    // The holder takes the stretch, so the spinner keeps its size in the middle of the free
    // height.
    auto* holder = new QWidget;
    auto* centre = new QVBoxLayout(holder);
    centre->addWidget(_progress, 0, Qt::AlignCenter);
    column->addWidget(holder, 1);
  } else if (_options.empty) {
    MyTextOptions o;
    o.xMuted = true;
    o.textAlign = Qt::AlignHCenter | Qt::AlignVCenter;
    _empty = new MyText(_options.emptyText, MyTextType::bodyMedium, o);
    _empty->setObjectName(QStringLiteral("linkedItemsEmpty"));
    column->addWidget(_empty, 1);
  } else {
    auto* items = new QWidget;
    auto* list = new QVBoxLayout(items);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    // With an itemCount of 250, the builder runs for 0 to 99 and the note reports 100 of 250; with
    // 40, all are built and no note follows.
    const int listed = std::min(_options.itemCount, kListedLinkedItems);
    for (int i = 0; i < listed; ++i) {
      QWidget* item = _options.itemBuilder ? _options.itemBuilder(i) : nullptr;
      // A missing builder or a null result adds nothing, so positions in _items can differ from
      // item indexes: if index 1 gives null, _items[1] is item 2.
      if (!item) continue;
      list->addWidget(item);
      _items.append(item);
    }
    if (listed < _options.itemCount) {
      auto* note = listedFirstNote(QStringLiteral("linked_items_listed_first"), listed, _options.itemCount);
      note->setObjectName(QStringLiteral("linkedItemsListedNote"));
      list->addWidget(note);
    }
    list->addStretch(1);
    _list = new QScrollArea;
    _list->setObjectName(QStringLiteral("linkedItemsList"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setWidgetResizable(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setWidget(items);
    // QScrollArea::setWidget() turns the widget's background fill on, so it has to be turned off
    // after that call, not before.
    items->setAutoFillBackground(false);
    _list->viewport()->setAutoFillBackground(false);
    column->addWidget(_list, 1);
  }

  // 2. The buttons under it.
  column->addSpacing(14);
  if (_options.canAdd) {
    _add = new FormPrimaryButton(linkedLabel(_options.addLabel, Qt::white));
    _add->setObjectName(QStringLiteral("linkedItemsAddButton"));
    _add->setOnPressed(_options.onAdd);
  }
  _cancel = new FormOutlinedButton(linkedLabel(tr_(QStringLiteral("cancel")), AppTheme::primaryColor()));
  _cancel->setObjectName(QStringLiteral("linkedItemsCancelButton"));
  _cancel->setOnPressed(_options.onCancel);
  column->addLayout(buttonColumn(_add, _cancel));
  layout()->addWidget(_content);
}

LinkedItemFormScaffold::LinkedItemFormScaffold(const LinkedItemFormScaffoldOptions& options, QWidget* parent)
    : FormSubmitScope(nullptr, options.onSave, parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->setAlignment(Qt::AlignTop);
  // The layout makes each field a child of the form, so the fields are deleted with it and cannot
  // serve a second form.
  for (QWidget* field : options.fields) column->addWidget(field);
  column->addSpacing(20);
  _save = new FormPrimaryButton(linkedLabel(tr_(QStringLiteral("save")), Qt::white));
  _save->setObjectName(QStringLiteral("linkedItemSaveButton"));
  // The base class received the same callback in the constructor's initialiser, so both ways of
  // submitting run one action.
  _save->setOnPressed(options.onSave);
  _cancel = new FormOutlinedButton(linkedLabel(tr_(QStringLiteral("cancel")), AppTheme::primaryColor()));
  _cancel->setObjectName(QStringLiteral("linkedItemCancelButton"));
  _cancel->setOnPressed(options.onCancel);
  column->addLayout(buttonColumn(_save, _cancel));
  // This goes through _save, so it has to come after the button is created.
  setSaving(options.saving);

  FormModalOptions frame;
  frame.title = options.title;
  frame.minWidth = 380;
  frame.maxWidth = 440;
  frame.minHeight = options.minHeight;
  _frame = new FormModalTemplate(content, frame);
  layout()->addWidget(_frame);
}

// Only the save button is told: cancel keeps its callback, so onCancel can still arrive while a
// save is running.
void LinkedItemFormScaffold::setSaving(bool saving) {
  _save->setLoading(saving);
}

LinkedItemBadge::LinkedItemBadge(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent), _color(color) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 2, 6, 2);
  MyTextOptions o;
  o.fontWeight = 600;
  o.fontSize = 10;
  o.color = color;
  o.maxLines = 1;
  o.softWrap = false;
  _label = new MyText(text, MyTextType::bodySmall, o, this);
  layout->addWidget(_label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkedItemBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = _color;
  // Out of 255, an alpha of 25 is about 10 % and the border's 80 about 31 %.
  fill.setAlpha(25);
  QColor border = _color;
  border.setAlpha(80);
  painter.setPen(QPen(border, 1));
  painter.setBrush(fill);
  // A 1 px pen is centred on its path, so the rectangle is drawn in by half a pixel: a 40 px wide
  // badge gets a path from 0.5 to 39.5, and the border is not cut at the widget's edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
