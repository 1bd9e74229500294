/*
 * Shows the converter page: a history table of past conversions, a refresh button and a floating
 * upload button. TalvexConverterController holds the state, and its historyPart and uploadPart
 * updates run the matching rebuild functions here. Uploading and renaming happen in modal dialogs,
 * each a coroutine launched on the controller, while a click on a row's icon is turned into an
 * action number and dispatched by runRowAction. Dialogs and the controller can go away while a
 * task is suspended, so the coroutines hold them through QPointers.
 */
#include "view/apps/tools/talvex_converter_screen.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "controller/apps/tools/talvex_converter_controller.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/utils/shown_name.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/table/generic_table.h"
#include "view/apps/list_screen_parts.h"
#include "view/layouts/layout.h"

namespace {

const QByteArray kDeleteGlyph = "<path d='M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13'/>";

// The row actions in their order, with their tooltips and colours.
struct RowAction {
  // Only a reference, so the glyph bytes must outlive the array; kDeleteGlyph does so as a
  // constant of the namespace.
  const QByteArray& glyph;
  const char* tooltip;
  QColor color;
};
// The position in this array is the action number: the painter in rebuildHistory draws entry i in
// slot i, and runRowAction switches on the same number. Reordering or adding an entry means
// changing that switch and the two limits of 4 as well.
const RowAction kRowActions[] = {
    {stroke_glyph::kEdit, "tools_converter_edit_name", QColor(0xF57C00)},            // orange 700
    {stroke_glyph::kDownload, "tools_converter_download_result", QColor(0x43A047)},  // green 600
    {stroke_glyph::kDownload, "tools_converter_download_source", QColor(0x1E88E5)},  // blue 600
    {kDeleteGlyph, "delete", QColor(0xE53935)},                                      // red 600
};
// Distance in pixels between the left edges of neighbouring icons, shared by painting and hit
// testing so that they agree. Four slots take 4 * 34 = 136 pixels, which fits the action column's
// minimum width of 180.
constexpr int kActionPitch = 34;

QString dateCell(const std::optional<MicroDateTime>& createdAt) {
  // As held: no conversion between time zones.
  return shownDateTime(createdAt, DateTimeForm::dayMinutes, u"—", DateTimeZone::asHeld);
}

// The box files are dropped on: its border follows a hovering drag.
class DropZone : public QWidget {
 public:
  // The zone draws only its frame and fill; its contents are put in by UploadDialogContent through
  // a layout set from outside. Every step of the fade asks for a repaint, and paintEvent reads the
  // animation's current value.
  DropZone(QPointer<TalvexConverterController> controller, QWidget* parent = nullptr)
      : QWidget(parent), _controller(std::move(controller)) {
    setObjectName(QStringLiteral("talvexDropZone"));
    setAcceptDrops(true);
    setMinimumHeight(200);
    _fade = new QVariantAnimation(this);
    _fade->setDuration(180);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }

  bool isDragging() const { return _dragging; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    // A drag without URLs, such as selected text, is left unaccepted, so Qt delivers no drop for
    // it here.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    setDragging(true);
  }
  void dragLeaveEvent(QDragLeaveEvent*) override { setDragging(false); }
  // A drop is not followed by a leave event, so the highlight has to be taken back here. The URLs
  // are copied out before the launch because the mime data need not outlive the event, while the
  // task may.
  void dropEvent(QDropEvent* event) override {
    setDragging(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    if (_controller) _controller->launch(_controller->dropFiles(urls));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Before the first drag the animation has no start or end value and its current value is
    // invalid; the flag then decides, giving 0 for an idle box.
    const double progress =
        _fade->currentValue().isValid() ? _fade->currentValue().toDouble() : (_dragging ? 1 : 0);
    const QColor primary = AppTheme::primaryColor();
    QColor outline = AppTheme::theme().onSurface;
    outline.setAlphaF(0.5 * 0.4);
    // The colour switches past the halfway point, while the width and the fill change smoothly. At
    // progress 0.5 the border is still the outline colour, 1.75 wide, over a fill of 0.025
    // opacity; at 1 it is the primary colour, 2 wide, over 0.05.
    QColor border = progress > 0.5 ? primary : outline;
    QColor fill = primary;
    fill.setAlphaF(0.05 * progress);
    const double width = 1.5 + 0.5 * progress;
    painter.setPen(QPen(border, width));
    painter.setBrush(fill);
    // The pen is centred on the path, so half its width falls outside; insetting by the full width
    // keeps the stroke from being clipped at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width, width, -width, -width), 12, 12);
  }

 private:
  // Does nothing when the state is unchanged, so a repeated call does not restart the fade.
  void setDragging(bool dragging) {
    if (_dragging == dragging) return;
    _dragging = dragging;
    _fade->stop();
    _fade->setStartValue(dragging ? 0.0 : 1.0);
    _fade->setEndValue(dragging ? 1.0 : 0.0);
    _fade->start();
    // The icon belongs to UploadDialogContent, which makes a new one on each rebuild and none once
    // a file is chosen. It is therefore looked up by name each time, and may be missing.
    if (auto* icon = findChild<QLabel*>(QStringLiteral("talvexDropIcon"))) {
      QColor muted = AppTheme::theme().onSurface;
      muted.setAlphaF(0.7);
      icon->setPixmap(
          strokeIcon(stroke_glyph::kUpload, dragging ? AppTheme::primaryColor() : muted, 44).pixmap(44, 44));
    }
  }

  QPointer<TalvexConverterController> _controller;
  QVariantAnimation* _fade;
  bool _dragging = false;
};

// The upload dialog's content: the drop zone and, once a file is chosen, the convert button.
class UploadDialogContent : public QWidget {
 public:
  // The zone, its layout and the convert button must exist before the first rebuild, which fills
  // the one and updates the other. The subscription is tied to this widget and repeats that
  // rebuild on each uploadPart update.
  UploadDialogContent(AppModalDialog* dialog, TalvexConverterController* controller)
      : _dialog(dialog), _controller(controller) {
    setObjectName(QStringLiteral("talvexUploadDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    _zone = new DropZone(_controller);
    _zoneLayout = new QVBoxLayout(_zone);
    _zoneLayout->setContentsMargins(20, 20, 20, 20);
    _zoneLayout->setSpacing(8);
    column->addWidget(_zone, 1);
    _convert = new FormPrimaryButton(buttonLabel(QStringLiteral("tools_converter_convert_btn"), Qt::white));
    _convert->setObjectName(QStringLiteral("talvexConvertButton"));
    _convert->setFixedWidth(200);
    _convert->setOnPressed([this] { doConvert(); });
    column->addWidget(_convert, 0, Qt::AlignHCenter);
    controller->subscribe(this, TalvexConverterController::uploadPart, [this] { rebuild(); });
    rebuild();
  }

  DropZone* zone() const { return _zone; }

 private:
  // Empties the zone and fills it for the current state: icon and hints without a file, a name row
  // with one. The pick button is added in both cases, between two stretches that keep the contents
  // centred vertically.
  void rebuild() {
    if (!_controller) return;
    while (QLayoutItem* item = _zoneLayout->takeAt(0)) {
      // Deletion is deferred because a rebuild can follow from a click on one of these very
      // buttons, whose handler is then still running. The stretches have no widget, and the layout
      // item itself is owned here once taken out.
      if (item->widget()) item->widget()->deleteLater();
      delete item;
    }
    const bool converting = _controller->isConverting();
    _zoneLayout->addStretch(1);
    if (!_controller->hasFile()) {
      auto* icon = new QLabel;
      icon->setObjectName(QStringLiteral("talvexDropIcon"));
      QColor muted = AppTheme::theme().onSurface;
      muted.setAlphaF(0.7);
      icon->setPixmap(strokeIcon(stroke_glyph::kUpload, muted, 44).pixmap(44, 44));
      _zoneLayout->addWidget(icon, 0, Qt::AlignHCenter);
      MyTextOptions hint;
      hint.fontWeight = 500;
      hint.textAlign = Qt::AlignHCenter;
      _zoneLayout->addWidget(
          new MyText(QStringLiteral("tools_converter_drop_hint"), MyTextType::bodyMedium, hint));
      MyTextOptions small;
      small.muted = true;
      small.textAlign = Qt::AlignHCenter;
      _zoneLayout->addWidget(
          new MyText(QStringLiteral("tools_converter_drop_or"), MyTextType::bodySmall, small));
    } else {
      auto* row = new QWidget;
      auto* rowLayout = new QHBoxLayout(row);
      rowLayout->setContentsMargins(0, 0, 0, 0);
      auto* icon = new QLabel;
      icon->setPixmap(strokeIcon(stroke_glyph::kFile, QColor(0x43A047), 28).pixmap(28, 28));
      rowLayout->addWidget(icon);
      MyTextOptions nameOptions;
      nameOptions.fontWeight = 600;
      nameOptions.maxLines = 1;
      nameOptions.overflow = TextOverflow::ellipsis;
      nameOptions.softWrap = false;
      nameOptions.kind = ShownTextKind::value;
      auto* name = new DataLabel(plainShownName(_controller->fileName().value_or(QString())),
                                 MyTextType::bodyMedium, nameOptions);
      name->setObjectName(QStringLiteral("talvexChosenFile"));
      rowLayout->addWidget(name, 1);
      // The file cannot be taken away during a conversion, so the remove button is left out until
      // it ends.
      if (!converting) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("talvexRemoveFile"));
        remove->setIcon(strokeIcon(stroke_glyph::kClose, AppTheme::theme().onSurface, 16));
        remove->setToolTip(tr_("delete"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this] {
          if (_controller) _controller->clearFile();
        });
        rowLayout->addWidget(remove);
      }
      _zoneLayout->addWidget(row);
    }
    FormOutlinedButtonOptions pickOptions;
    auto* pick = new FormOutlinedButton(
        buttonLabel(QStringLiteral("tools_converter_upload_btn"), AppTheme::primaryColor()), pickOptions);
    pick->setObjectName(QStringLiteral("talvexPickButton"));
    // During a conversion the button stays visible but gets no action, so a click cannot swap the
    // file.
    if (!converting) {
      pick->setOnPressed([this] {
        if (_controller) _controller->launch(_controller->pickFile(window()));
      });
    }
    _zoneLayout->addWidget(pick, 0, Qt::AlignHCenter);
    _zoneLayout->addStretch(1);

    _convert->setVisible(_controller->hasFile());
    _convert->setLoading(converting);
    // The cast is unchecked: it relies on the button having been built with a MyText label from
    // buttonLabel.
    static_cast<MyText*>(_convert->label())
        ->setText(converting ? tr_("tools_converter_converting") : tr_("tools_converter_convert_btn"));
  }

  void doConvert() {
    if (!_controller || _controller->isConverting()) return;
    // The lambda captures nothing and takes all it needs as parameters, which are copied into the
    // coroutine's frame. Captures would stay in the closure, a local that is gone when doConvert
    // returns while the conversion is still suspended.
    auto run = [](QPointer<TalvexConverterController> controller, QPointer<AppModalDialog> dialog,
                  QPointer<QWidget> parent) -> QCoro::Task<> {
      auto converting = controller->convertAndDownload(parent.data());
      co_await std::move(converting);
      // After a failure too.
      if (dialog) dialog->reject();
    };
    _controller->launch(run(_controller, _dialog, window()));
  }

  QPointer<AppModalDialog> _dialog;
  QPointer<TalvexConverterController> _controller;
  DropZone* _zone;
  QVBoxLayout* _zoneLayout;
  FormPrimaryButton* _convert;
};

// Runs until the dialog is closed. The content gets the dialog so that it can close it itself once
// a conversion is over.
QCoro::Task<> showUploadDialog(QWidget* parent, QPointer<TalvexConverterController> controller) {
  if (!controller) co_return;
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("talvexUploadModal"));
  FormModalOptions frame;
  frame.title = tr_("tools_converter_title");
  frame.width = 480;
  frame.maxWidth = 580;
  frame.minHeight = 380;
  dialog->setContent(new FormModalTemplate(new UploadDialogContent(dialog, controller), frame));
  co_await runModalDialog(dialog);
}

// The conversion comes by value, so the dialog keeps its own copy even if the history is reloaded
// while it is open.
QCoro::Task<> showEditNameDialog(QWidget* parent, QPointer<TalvexConverterController> controller,
                                 TalvexConversion conversion) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("talvexEditNameModal"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  MyTextOptions labelOptions;
  labelOptions.fontWeight = 500;
  column->addWidget(
      new MyText(QStringLiteral("tools_converter_name_label"), MyTextType::bodyMedium, labelOptions));
  QString initial = conversion.name;
  // Without a stored name the source file name is offered, less its last extension:
  // "report.final.txt" becomes "report.final", and a name without a dot stays as it is.
  if (initial.isEmpty())
    initial = QString(conversion.sourceFilename).remove(QRegularExpression(QStringLiteral("\\.[^.]+$")));
  auto* field = new QLineEdit;
  field->setObjectName(QStringLiteral("talvexNameField"));
  setOutsideText(field, initial);
  field->setMinimumHeight(40);
  column->addWidget(field);
  column->addSpacing(10);
  auto* save = new FormPrimaryButton(buttonLabel(QStringLiteral("save"), Qt::white));
  save->setObjectName(QStringLiteral("talvexNameSave"));
  save->setFixedWidth(260);
  column->addWidget(save, 0, Qt::AlignHCenter);
  auto* cancel = new FormOutlinedButton(buttonLabel(QStringLiteral("cancel"), AppTheme::primaryColor()));
  cancel->setObjectName(QStringLiteral("talvexNameCancel"));
  cancel->setFixedWidth(260);
  cancel->setOnPressed([dialog] { dialog->reject(); });
  column->addWidget(cancel, 0, Qt::AlignHCenter);

  // submit is copied into both the save button and the submit scope; sharing one flag lets either
  // copy see that the other has already started a save.
  auto saving = std::make_shared<bool>(false);
  auto submit = [dialog = QPointer<AppModalDialog>(dialog), controller, field, save, cancel, saving,
                 id = conversion.id] {
    // The dialog is checked before the field is read because field, save and cancel are plain
    // pointers to widgets inside it.
    if (*saving || !controller || !dialog) return;
    const QString name = outsideFieldText(field).trimmed();
    // A name of nothing but spaces is ignored: the dialog stays open and nothing is sent.
    if (name.isEmpty()) return;
    auto run = [](QPointer<TalvexConverterController> controller, QPointer<AppModalDialog> dialog,
                  QPointer<QLineEdit> field, QPointer<FormPrimaryButton> save,
                  QPointer<FormOutlinedButton> cancel, std::shared_ptr<bool> saving, QString id,
                  QString name) -> QCoro::Task<> {
      // Capturing by reference works across the await because the parameters it refers to live in
      // the coroutine's own frame. The widgets are QPointers, as each may be gone by the second
      // call.
      const auto setSaving = [&](bool on) {
        *saving = on;
        if (field) field->setEnabled(!on);
        if (save) save->setLoading(on);
        if (cancel) cancel->setEnabled(!on);
      };
      setSaving(true);
      auto updating = controller->updateConversionName(id, name);
      const bool updated = co_await std::move(updating);
      // With the dialog gone there are no controls to restore. Otherwise they are enabled again,
      // and a failed update leaves the dialog open with the typed name for another try.
      if (!dialog) co_return;
      setSaving(false);
      if (updated) dialog->reject();
    };
    controller->launch(run(controller, dialog, field, save, cancel, saving, id, name));
  };
  save->setOnPressed(submit);
  FormModalOptions frame;
  frame.title = tr_("tools_converter_edit_name_title");
  frame.width = 400;
  frame.maxWidth = 480;
  frame.minHeight = 260;
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), submit));
  // Queued before the await below, since code after it would run only once the dialog has closed.
  // The field is the timer's context, so nothing runs if it is destroyed first; end(false) puts
  // the cursor after the text without selecting it.
  QTimer::singleShot(0, field, [field] {
    field->setFocus();
    field->end(false);
  });
  co_await runModalDialog(dialog);
}

}  // namespace

// Builds the widgets first, then subscribes, draws the initial state and starts the controller
// last. The order matters: the rebuild functions use _refresh, _tableBox and _upload without null
// checks, and updates sent by onInit need the subscriptions in place.
TalvexConverterScreen::TalvexConverterScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("talvexConverterScreen"));
  _controller = new TalvexConverterController();
  NavigationService::navigatorKey().put(_controller, TalvexConverterController::tag);

  _content = new QWidget;
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _refresh = new QToolButton;
  _refresh->setObjectName(QStringLiteral("talvexRefresh"));
  _refresh->setIcon(strokeIcon(stroke_glyph::kRefresh, AppTheme::theme().onSurface, 20));
  setTranslatedToolTip(_refresh, QStringLiteral("refresh"));
  _refresh->setAutoRaise(true);
  connect(_refresh, &QToolButton::clicked, this, [this] {
    // The loading state is asked for again here, as the button is enabled or disabled only when
    // the history is rebuilt.
    if (_controller && !_controller->isLoadingHistory()) _controller->launch(_controller->loadHistory());
  });
  _header = new AppPageHeader(QStringLiteral("tools_converter_title"), _refresh);
  column->addWidget(_header, 0, Qt::AlignLeft);
  column->addSpacing(12);
  _tableBox = new QWidget;
  auto* tableLayout = new QVBoxLayout(_tableBox);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_tableBox, 1);

  QColor onPrimary(Qt::white);
  auto* uploadContent = new QWidget;
  auto* uploadRow = new QHBoxLayout(uploadContent);
  uploadRow->setContentsMargins(0, 0, 0, 0);
  uploadRow->setSpacing(8);
  auto* uploadIcon = new QLabel;
  uploadIcon->setPixmap(strokeIcon(stroke_glyph::kUpload, onPrimary, 18).pixmap(18, 18));
  uploadRow->addWidget(uploadIcon);
  uploadRow->addWidget(buttonLabel(QStringLiteral("tools_converter_upload_btn"), onPrimary));
  // An extended floating button: the form button alone has no side padding (it fills its column), and
  // sized to its content the label would touch, or pass, its right edge.
  FormPrimaryButtonOptions uploadOptions;
  uploadOptions.padding = QMargins(16, 14, 20, 14);
  // Made before the column is finished, because the space kept free below the table is measured
  // from its size hint.
  _upload = new FormPrimaryButton(uploadContent, uploadOptions);
  _upload->setObjectName(QStringLiteral("talvexUploadButton"));
  _upload->setOnPressed([this] { openUploadDialog(); });
  // The upload button stands at the frame's corner, below the history and clear of its card.
  column->addWidget(new list_screen::SpaceBelowTable({_upload->sizeHint().height(), 0, true}));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_content, _upload, false, this));

  _controller->subscribe(_tableBox, TalvexConverterController::historyPart, [this] { rebuildHistory(); });
  _controller->subscribe(_upload, TalvexConverterController::uploadPart, [this] { rebuildUpload(); });
  rebuildHistory();
  rebuildUpload();
  _controller->onInit();
  // Runs once control is back in the event loop, so it also clears actions set while the screen
  // was being built.
  QTimer::singleShot(0, this, [] { TopBarActionsController::actionsCtrl().clearActions(); });
}

TalvexConverterScreen::~TalvexConverterScreen() = default;

void TalvexConverterScreen::rebuildUpload() {
  if (_controller) _upload->setEnabled(!_controller->isConverting());
}

// Rebuilds the properties from the controller's conversions and either updates the present table
// or replaces it, depending on the history's revision. It also sets the refresh button, which is
// off while a load runs.
void TalvexConverterScreen::rebuildHistory() {
  if (!_controller) return;
  _refresh->setEnabled(!_controller->isLoadingHistory());
  std::vector<GenericTableRow> rows;
  // The names come from the service: shown as names are, so that none poses as another. Renaming and
  // saving take the conversion's own.
  for (const TalvexConversion& c : _controller->conversions()) {
    rows.emplace_back(
        std::vector<GenericTableRow::Cell>{
            {QStringLiteral("displayName"), shownNameLine(c.name.isEmpty() ? c.sourceFilename : c.name)},
            {QStringLiteral("name"), shownNameLine(c.sourceFilename)},
            {QStringLiteral("action"), c.id},
            {QStringLiteral("date"), dateCell(c.createdAt)},
        },
        c.id);
  }
  GenericTableProps props;
  props.tableId = QStringLiteral("talvex_conv_v1");
  const QPointer<TalvexConverterController> controller = _controller;
  auto actions = [controller](const GenericTableCellPaint& cell) {
    // The action cell's value is the conversion's id. If the controller no longer knows it, no
    // icons are drawn, just as runRowAction would ignore the click.
    if (!controller || !controller->conversion(cell.value.toString())) return;
    for (int i = 0; i < 4; ++i) {
      // Each slot is a 24 pixel box, centred vertically, with an 18 pixel icon inside. In a cell
      // starting at x = 260, slot 2 has its box at 260 + 2 * 34 = 328 and its icon at 331.
      const QRect box(cell.rect.left() + i * kActionPitch, cell.rect.center().y() - 12, 24, 24);
      strokeIcon(kRowActions[i].glyph, kRowActions[i].color, 18)
          .paint(cell.painter, box.adjusted(3, 3, -3, -3));
    }
  };
  props.columns = {
      {tr_("tools_converter_col_name"), QStringLiteral("displayName"), 260, 140, {}, {}, {}, false},
      {tr_("tools_converter_col_source"), QStringLiteral("name"), 260, 140, {}, {}, {}, false},
      {tr_("action"), QStringLiteral("action"), 180, 180, {}, {}, actions, false},
      {tr_("tools_converter_col_date"), QStringLiteral("date"), 160, 120, {}, {}, {}, false},
  };
  props.rows = GenericTableRows(std::move(rows));
  props.rowHeight = 48;
  props.fallbackHeight = 600;
  props.isLoading = _controller->isLoadingHistory();
  props.searchHint = tr_("filter");
  props.emptyText = tr_("no_data");
  props.showToolbar = true;
  props.showRefresh = false;
  props.onFilterChanged = [](const QString&) {};
  MyTextOptions totalOptions;
  totalOptions.fontWeight = 600;
  totalOptions.kind = ShownTextKind::value;
  auto* total = new DataLabel(QString::number(_controller->total()), MyTextType::bodySmall, totalOptions);
  total->setObjectName(QStringLiteral("talvexTotal"));
  props.toolbarTrailing = total;
  props.onActiveCellChanged = [this](const GenericTableCellEvent& event) {
    if (event.field != u"action") return;
    // The reverse of the painter's arithmetic, so the gap to the right of an icon counts as that
    // icon: x = 70 gives 70 / 34 = 2, the source download. From x = 136 on the result is 4 or more
    // and the click is ignored.
    const int action = event.position.x() / kActionPitch;
    if (action >= 0 && action < 4) runRowAction(event.row.value(QStringLiteral("action")).toString(), action);
  };
  // A changed history builds the table anew.
  if (_table && _tableRevision == _controller->revision()) {
    // With the revision unchanged, as when only the loading state differs, the same widget takes
    // the new properties.
    _table->rebuild(std::move(props));
    return;
  }
  // Deferred, so that a table whose own callback led to this rebuild is not destroyed while that
  // callback is running.
  if (_table) _table->deleteLater();
  _table = new GenericTable(std::move(props));
  _table->setObjectName(QStringLiteral("talvex_conv_") + QString::number(_controller->revision()));
  _tableRevision = _controller->revision();
  _tableBox->layout()->addWidget(_table);
}

// Carries out the action numbered as in kRowActions. The id is looked up first because the clicked
// row may show a conversion that has since been removed.
void TalvexConverterScreen::runRowAction(const QString& id, int action) {
  if (!_controller || !_controller->conversion(id)) return;
  switch (action) {
    case 0:
      openRenameDialog(id);
      break;
    case 1:
      // The top-level window, not this widget, is handed over as the parent for what the task
      // shows.
      _controller->launch(_controller->saveResult(window(), id));
      break;
    case 2:
      _controller->launch(_controller->saveSource(window(), id));
      break;
    case 3:
      _controller->launch(_controller->confirmDelete(window(), id));
      break;
    default:
      break;
  }
}

void TalvexConverterScreen::openUploadDialog() {
  if (!_controller || _controller->isConverting()) return;
  // Clears a file left from an earlier visit, so the dialog opens on the drop hint and not on an
  // old choice.
  _controller->clearFile();
  _controller->launch(showUploadDialog(window(), _controller));
}

void TalvexConverterScreen::openRenameDialog(const QString& id) {
  if (!_controller) return;
  // The lookup guards against an id that is no longer in the history; the dialog then works on the
  // copy it is given.
  if (const auto conversion = _controller->conversion(id)) {
    _controller->launch(showEditNameDialog(window(), _controller, *conversion));
  }
}

void TalvexConverterScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  recomputeScreenMetrics();
}

// Picks the side margin from the width rounded to the nearest 20 pixels, so the wide layout starts
// at 1190 and not at 1200: 1189 / 20 rounds to 59 and gives 1180, margin 12, while 1190 / 20 =
// 59.5 rounds up to 60 and gives 1200, margin 24.
void TalvexConverterScreen::recomputeScreenMetrics() {
  const double logical = width();
  const int rounded = int(std::lround(logical / 20.0)) * 20;
  const int margin = rounded >= 1200 ? 24 : 12;
  // Most resize steps end here, so the content's layout is touched only when the margin really
  // changes.
  if (margin == _sideMargin) return;
  _sideMargin = margin;
  // Applied after the resize event is over, so the layout is not changed in the middle of it. The
  // lambda reads _sideMargin when it runs, so if several calls are queued they all set the latest
  // value.
  QTimer::singleShot(0, this,
                     [this] { _content->layout()->setContentsMargins(_sideMargin, 0, _sideMargin, 0); });
}
