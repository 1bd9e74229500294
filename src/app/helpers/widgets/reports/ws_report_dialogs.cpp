/*
 * Asks for a report period, shows a finished report with a spreadsheet save, and announces a
 * failed run. The period dialog keeps one shared ReportPeriod: a tap on a date box launches
 * pickPeriodDay, which bounds the picker by the other end, writes the period and refreshes the
 * box, and applying closes the dialog with a copy. The report window takes over the table widget,
 * keeps its own copy of the result for saving, and rearranges its buttons as its body changes
 * width. Callbacks hold guarded dialog pointers, because they can run after an await or a close.
 */
#include "helpers/widgets/reports/ws_report_dialogs.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <any>
#include <memory>

#include "core/clock.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/utils/report_xlsx_exporter.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_date_picker.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"

namespace {

constexpr int kBarMsec = 8000;
constexpr qint64 kDefaultPeriodSecs = 2592000;  // 30 days

QString humanDate(const QDateTime& date) {
  return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The save and cancel buttons of the report window, 200 wide: a centred row, or stacked and centred
// when the window is narrower than 600. Saving the spreadsheet is what the window is for, so it is the
// filled button; cancel only closes the window and is outlined, as everywhere else.
class ReportWindowButtons : public QWidget {
 public:
  ReportWindowButtons(std::function<void()> onSave, std::function<void()> onCancel) {
    const ContentTheme& theme = AdminTheme::theme().contentTheme;
    FormPrimaryButtonOptions primary;
    primary.width = 200;
    _save = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("save")), Qt::white), primary);
    _save->setObjectName(QStringLiteral("reportSaveButton"));
    _save->setOnPressed(std::move(onSave));
    FormOutlinedButtonOptions outlined;
    outlined.width = 200;
    outlined.color = theme.primary;
    _cancel = new FormOutlinedButton(buttonLabel(tr_(QStringLiteral("cancel")), theme.primary), outlined);
    _cancel->setObjectName(QStringLiteral("reportCancelButton"));
    _cancel->setOnPressed(std::move(onCancel));
    _layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _layout->setContentsMargins(0, 0, 0, 0);
    arrange(true);
  }

  // The gap above the buttons follows the same width.
  void follow(int windowWidth, QSpacerItem* gap) {
    // The width compared is that of the window's body. Two buttons of 200 with 16 between them
    // need 416, so at 600 the row still has room at its sides.
    const bool wide = windowWidth >= 600;
    if (wide != _wide) arrange(wide);
    // A spacer already in a layout takes its new size once that layout is invalidated, which the
    // caller does right after this call.
    gap->changeSize(0, wide ? 16 : 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
  }

 private:
  // Empties the layout and fills it again for the given direction. takeAt() hands over layout
  // items; deleting those removes the old stretches and spacing but leaves the buttons alive, as
  // they belong to this widget.
  void arrange(bool wide) {
    _wide = wide;
    while (_layout->count() > 0) delete _layout->takeAt(0);
    _layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _layout->addStretch(1);
    _layout->addWidget(_save, 0, Qt::AlignHCenter);
    _layout->addSpacing(wide ? 16 : 8);
    _layout->addWidget(_cancel, 0, Qt::AlignHCenter);
    _layout->addStretch(1);
  }

  FormPrimaryButton* _save;
  FormOutlinedButton* _cancel;
  QBoxLayout* _layout;
  bool _wide = true;
};

// The report window's body; follows its own width.
class ReportWindowBody : public QWidget {
 public:
  using QWidget::QWidget;
  // Called with the new width after a resize; empty until openReportWindow has made the buttons
  // and the gap it adjusts.
  std::function<void(int width)> onWidth;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (onWidth) onWidth(width());
  }
};

using PeriodFields = std::pair<QPointer<ReportDateField>, QPointer<ReportDateField>>;

// Picks the start (from 2020 to the end) or the end (from the start to today) of the period; a picked
// day is the start of that day, local time.
QCoro::Task<> pickPeriodDay(QPointer<AppModalDialog> dialog, std::shared_ptr<ReportPeriod> period,
                            std::shared_ptr<PeriodFields> fields, bool start) {
  // The bounds keep the start date no later than the end date: with a period of 1 to 31 March, the
  // start can be picked up to 31 March and the end from 1 March up to today.
  const QDate first = start ? reportPeriodFirstDay() : period->start.date();
  const QDate last = start ? period->end.date() : Clock::now().date();
  auto picking = showAppDatePicker(dialog.data(), (start ? period->start : period->end).date(), first, last);
  const std::optional<QDate> day = co_await std::move(picking);
  // The picker may be cancelled, or the dialog may go while it is open; in both cases the period
  // stays as it was.
  if (!day || !dialog) co_return;
  (start ? period->start : period->end) = day->startOfDay();
  const QPointer<ReportDateField>& field = start ? fields->first : fields->second;
  if (field) field->setDate(day->startOfDay());
}

}  // namespace

// The value label starts empty and setDate() fills it at the end. Strong focus lets Tab reach the
// box, which the key handling below relies on.
ReportDateField::ReportDateField(const QString& label, const QDateTime& date, std::function<void()> onTap,
                                 QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(2);
  _label = stock_dialogs::_buildDataLabel(label, 400, true, true);
  _label->setObjectName(QStringLiteral("reportDateLabel"));
  _value = stock_dialogs::_buildDataLabel(QString(), 500);
  _value->setObjectName(QStringLiteral("reportDateValue"));
  column->addWidget(_label);
  column->addWidget(_value);
  setDate(date);
}

void ReportDateField::setDate(const QDateTime& date) {
  _value->setText(humanDate(date));
}

QString ReportDateField::dateText() const {
  return _value->text();
}

// Half a pixel inward on each side puts the 1-pixel outline on pixel centres, so it is sharp and
// not cut at the edge. The more opaque border marks focus.
void ReportDateField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor border = AdminTheme::theme().contentTheme.onBackground;
  border.setAlpha(hasFocus() ? 200 : 90);
  painter.setPen(QPen(border, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// The action runs on release and needs the pointer still over the box, so pressing and then
// sliding off cancels the tap.
void ReportDateField::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) {
    _onTap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// Space, Return and the keypad's Enter act as a tap. The key is consumed here, so Enter on a
// focused box opens the picker and does not travel on to the dialog.
void ReportDateField::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      _onTap) {
    _onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

QDate reportPeriodFirstDay() {
  return QDate(2020, 1, 1);
}

QCoro::Task<std::optional<ReportPeriod>> showReportPeriodDialog(QWidget* parent) {
  // Shared with the date boxes' actions, which outlive no dialog: the state goes with the last of them.
  auto period = std::make_shared<ReportPeriod>();
  period->end = Clock::now();
  // Counted in elapsed seconds, 30 × 86400: 31 March 14:30 gives 1 March 14:30 unless a clock
  // change lies between.
  period->start = period->end.addSecs(-kDefaultPeriodSecs);

  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("reportPeriodDialog"));
  QPointer<AppModalDialog> guard(dialog);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setSpacing(16);
  // Made before the boxes because their actions capture it; sharing the pair lets those actions
  // see boxes assigned later. It holds QPointers, so a box that owns its action does not keep a
  // box alive through it.
  auto fields = std::make_shared<PeriodFields>();

  fields->first =
      new ReportDateField(tr_(QStringLiteral("rpt_period_from")), period->start, [guard, period, fields] {
        if (guard)
          launchIn(guard.data(), pickPeriodDay(guard, period, fields, true), QStringLiteral("report period"));
      });
  fields->first->setObjectName(QStringLiteral("reportPeriodFrom"));
  fields->second =
      new ReportDateField(tr_(QStringLiteral("rpt_period_to")), period->end, [guard, period, fields] {
        if (guard)
          launchIn(guard.data(), pickPeriodDay(guard, period, fields, false),
                   QStringLiteral("report period"));
      });
  fields->second->setObjectName(QStringLiteral("reportPeriodTo"));
  row->addWidget(fields->first, 1);
  row->addWidget(fields->second, 1);
  column->addLayout(row);
  column->addSpacing(24);
  auto* buttons = stock_dialogs::_buildSaveCancelButtons(
      AdminTheme::theme().contentTheme,
      [guard] {
        if (guard) guard->reject();
      },
      [guard, period] {
        if (guard) guard->closeWith(*period);
      },
      false, QStringLiteral("rpt_apply"));
  column->addWidget(buttons, 0, Qt::AlignHCenter);

  FormModalOptions options;
  options.title = tr_(QStringLiteral("rpt_pick_period_title"));
  options.maxWidth = 420;
  options.minWidth = 360;
  options.minHeight = 220;
  dialog->setContent(new FormModalTemplate(content, options));

  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null for an empty result or one of another type, so a
  // cancelled dialog ends as nullopt and not as an exception.
  if (const ReportPeriod* picked = std::any_cast<ReportPeriod>(&result)) co_return *picked;
  co_return std::nullopt;
}

AppModalDialog* openReportWindow(QWidget* parent, const QString& title, const QStringList& contextLines,
                                 ReportTable table) {
  if (!parent) return nullptr;
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("reportWindow"));
  QPointer<AppModalDialog> guard(dialog);

  auto* body = new ReportWindowBody();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!contextLines.isEmpty()) {
    auto* lines = new QWidget();
    lines->setObjectName(QStringLiteral("reportContextLines"));
    auto* lineColumn = new QVBoxLayout(lines);
    lineColumn->setContentsMargins(4, 0, 4, 8);
    lineColumn->setSpacing(2);
    for (const QString& line : contextLines)
      lineColumn->addWidget(stock_dialogs::_buildDataLabel(line, 600, true));
    column->addWidget(lines);
  }
  // The layout's widget owns the grid from here on. The stretch of 1 gives it the spare height,
  // while the lines, the gap and the buttons keep theirs.
  column->addWidget(table.table.release(), 1);
  auto* gap = new QSpacerItem(0, 16, QSizePolicy::Minimum, QSizePolicy::Fixed);
  column->addSpacerItem(gap);

  // What the save writes: the window's own copy, whatever other runs do meanwhile.
  QStringList exportLines = contextLines + table.result.infoLines;
  // Copies table.result, which is still intact after the widget was released above. rows() is
  // called when the save is pressed, not when the window opens.
  auto save = [guard, title, exportLines, result = table.result] {
    if (!guard) return;
    launchIn(guard.data(),
             exportReportToXlsx(result.titles, exportLines, result.rows(), title, title, guard.data()),
             QStringLiteral("report export"));
  };
  auto* buttons = new ReportWindowButtons(save, [guard] {
    if (guard) guard->reject();
  });
  column->addWidget(buttons);
  body->onWidth = [buttons, gap, column](int width) {
    buttons->follow(width, gap);
    column->invalidate();
  };

  auto* scope = new FormSubmitScope(body, [guard] {
    if (guard) guard->reject();
  });
  ReportModalOptions options;
  options.title = title;
  options.initialWidth = 1100;
  options.initialHeight = 600;
  options.minWidth = 240;
  options.minHeight = 420;
  options.fillPhoneScreen = true;
  dialog->setContent(new ReportModalTemplate(scope, options));
  launchIn(dialog, runModalDialog(dialog), QStringLiteral("report window"));
  return dialog;
}

// The bar goes to the top-level window, so its place does not depend on which inner widget
// reported the failure.
void showReportFailureBar(QWidget* context, const QString& title, const QString& text) {
  if (!context) return;
  new AppSnackbar(AppMessageStatus::error, QString(), title + QStringLiteral(": ") + text, context->window(),
                  kBarMsec);
}
