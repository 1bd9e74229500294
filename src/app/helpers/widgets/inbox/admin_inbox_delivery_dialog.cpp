/*
 * Shows how one notification reached one recipient: title, recipient, read and push chips, and a
 * searchable table of devices. The widget first paints itself from the notification alone; load()
 * then asks for the recipient's report entry and paints again. What is shown follows from the
 * notification, the loaded entry, the loading flag and the search text, so a change is made by
 * setting one of these and calling repaint(). The coroutines hold the widget through a QPointer,
 * because the window may be closed while they wait.
 */
#include "helpers/widgets/inbox/admin_inbox_delivery_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/broadcast_labels.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/utils/plain_tooltip.h"
#include "helpers/widgets/inbox/broadcast_dialog_services.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/table/generic_table.h"

namespace {

const QByteArray kOpenGlyph =
    "<path d='M14 4h6v6'/><path d='M20 4l-9 9'/><path d='M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 "
    "1-1h5'/>";
const QString kDash = QStringLiteral("—");
// The widest the title and the recipient's address or id are laid out, and the longest a chip's state.
constexpr int kRecipientWidth = 640;
constexpr qsizetype kChipLength = 64;

// A chip shows a state as the service sent it when it is not one the client knows: as plain text, one
// line of a pill's length.
void paintChip(QLabel* chip, const QString& text, const QColor& color) {
  // The tint is made on a copy, so the text colour stays opaque. Alpha 28 of 255 is about 11
  // percent, and HexArgb is needed to keep it in the style sheet, since a plain name() drops
  // alpha.
  QColor fill = color;
  fill.setAlpha(28);
  chip->setTextFormat(Qt::PlainText);
  chip->setText(shownOneLine(text, kChipLength));
  markShownKind(chip, ShownTextKind::value);
  chip->setStyleSheet(
      QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 2px 6px; "
                     "font-weight: 600; }")
          .arg(color.name(), fill.name(QColor::HexArgb)));
}

// Text that is not blank comes back untrimmed, so a caller that wants it trimmed does that first.
QString blankAsDash(const QString& text) {
  return text.trimmed().isEmpty() ? kDash : text;
}

GenericTableRow deviceRow(const BroadcastReportDevice& device) {
  const std::optional<QDateTime> updated =
      device.updatedAt ? std::optional<QDateTime>(device.updatedAt->toQDateTime()) : std::nullopt;
  // The row's value key, built from the raw report values and not from the translated cells, so it
  // does not change with the language. An example is "ios|3.0|1700000000000"; without an update
  // time it ends at the last bar, as in "ios|3.0|".
  const QString identity = device.platform + u'|' + device.appVersion + u'|' +
                           (updated ? QString::number(updated->toMSecsSinceEpoch()) : QString());
  return GenericTableRow(
      {
          {QStringLiteral("platform"), broadcastPlatformLabel(device.platform)},
          {QStringLiteral("version"), blankAsDash(device.appVersion.trimmed())},
          {QStringLiteral("language"), blankAsDash(device.language)},
          {QStringLiteral("updated"), formatIssueDate(updated)},
          {QStringLiteral("eligible"), tr_(device.pushEligible ? QStringLiteral("admin_inbox_eligible_yes")
                                                               : QStringLiteral("admin_inbox_eligible_no"))},
      },
      identity);
}

// Whether any cell of the row holds the query (case folded).
bool rowMatches(const GenericTableRow& row, const QString& query) {
  if (query.isEmpty()) return true;
  // The cells hold display texts, so a search matches the translated platform and eligibility
  // labels and the dash of an empty field, not the raw values.
  for (const auto& [field, value] : row.cells())
    if (value.toString().contains(query, Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

AdminInboxDeliveryDialog::AdminInboxDeliveryDialog(AppNotification notification,
                                                   std::function<QCoro::Task<>()> onViewContent,
                                                   QWidget* parent)
    : QWidget(parent), _notification(std::move(notification)), _onViewContent(std::move(onViewContent)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  // 1. The title and the recipient on the left, the view button on the right.
  auto* top = new QHBoxLayout;
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* title = new QLabel;
  title->setObjectName(QStringLiteral("adminInboxDeliveryTitle"));
  title->setTextFormat(Qt::PlainText);
  QFont titleFont = MyText::styleFor(MyTextType::bodyLarge, MyTextOptions()).font;
  titleFont.setWeight(QFont::Bold);
  title->setFont(titleFont);
  setShownLine(title, _notification.title, kRecipientWidth);
  setPlainToolTip(title, _notification.title);
  names->addWidget(title);
  _recipientText = new QLabel;
  _recipientText->setObjectName(QStringLiteral("adminInboxDeliveryRecipient"));
  _recipientText->setTextFormat(Qt::PlainText);
  MyTextOptions muted;
  muted.muted = true;
  _recipientText->setFont(MyText::styleFor(MyTextType::bodySmall, muted).font);
  names->addWidget(_recipientText);
  top->addLayout(names, 1);
  _view = new QToolButton;
  _view->setObjectName(QStringLiteral("adminInboxView"));
  _view->setFixedSize(40, 40);
  _view->setIcon(strokeIcon(kOpenGlyph, palette::kBlue600, 20));
  _view->setToolTip(tr_(QStringLiteral("admin_inbox_view")));
  _view->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; }"
                                      "QToolButton:disabled { border-color: #33888888; }")
                           .arg(palette::kBlue600.name()));
  // Set once: canView() depends only on the notification, which does not change after
  // construction.
  _view->setEnabled(canView());
  connect(_view, &QToolButton::clicked, this,
          [this] { launchIn(this, view(), QStringLiteral("delivery report content")); });
  top->addWidget(_view, 0, Qt::AlignTop);
  column->addLayout(top);

  // 2. The chips.
  _chips = new QWidget;
  auto* chips = new QHBoxLayout(_chips);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  _readChip = new QLabel;
  _readChip->setObjectName(QStringLiteral("adminInboxReadChip"));
  _pushChip = new QLabel;
  _pushChip->setObjectName(QStringLiteral("adminInboxPushChip"));
  chips->addWidget(_readChip);
  chips->addWidget(_pushChip);
  chips->addStretch(1);
  column->addWidget(_chips);

  // 3. The devices.
  _table = new GenericTable(tableProps());
  _table->setObjectName(QStringLiteral("adminInboxDeliveryTable"));
  column->addWidget(_table, 1);

  // Every label, chip and the table must exist by now, because repaint() uses them without null
  // checks. For a notification that is not an administrators' broadcast this is the only paint the
  // constructor causes.
  repaint();
  // A QCoro task starts when it is called, so load() runs up to its first wait inside this
  // constructor and may already call repaint().
  launchIn(this, load(), QStringLiteral("delivery report"));
}

std::optional<MicroDateTime> AdminInboxDeliveryDialog::readAt() const {
  // A loaded entry without a read time does not hide the one the row has.
  if (_recipient && _recipient->readAt) return _recipient->readAt;
  return _notification.readAt;
}

QString AdminInboxDeliveryDialog::recipientLabel() const {
  // Addresses that are blank after trimming count as missing. The user id is returned as it stands
  // and may be empty, in which case repaint() hides the label.
  const QString rowEmail = _notification.recipientEmail.trimmed();
  if (!rowEmail.isEmpty()) return rowEmail;
  const QString reportEmail = _recipient ? _recipient->email.trimmed() : QString();
  if (!reportEmail.isEmpty()) return reportEmail;
  return _notification.recipientUserId;
}

bool AdminInboxDeliveryDialog::canView() const {
  return _notification.isAdminBroadcast() || _notification.linksToUserIssue();
}

QStringList AdminInboxDeliveryDialog::chipTexts() const {
  QStringList texts{_readChip->text()};
  // isHidden() tells whether the chip itself was hidden. isVisible() would also be false while the
  // window is not yet shown, and the push text would be lost.
  if (!_pushChip->isHidden()) texts.append(_pushChip->text());
  return texts;
}

QCoro::Task<> AdminInboxDeliveryDialog::load() {
  // Other notifications, and rows without a broadcast or user id, keep what the row says and never
  // enter the loading state.
  if (!_notification.isAdminBroadcast()) co_return;
  const QString broadcastId = _notification.entityId.trimmed();
  const QString userId = _notification.recipientUserId.trimmed();
  if (broadcastId.isEmpty() || userId.isEmpty()) co_return;
  // Turns null when the widget is destroyed. After the wait below, members may be touched only
  // once this pointer has been tested.
  const QPointer<AdminInboxDeliveryDialog> self(this);
  _loading = true;
  repaint();
  try {
    const auto& find = BroadcastDialogServices::instance().findBroadcastRecipient;
    // Thrown inside the try so that a look-up that was not installed ends like a failed request: a
    // message is shown and the loading flag is cleared.
    if (!find) throw std::runtime_error("delivery report not available");
    // The report's pages are read while the dialog is open: none once it is closed.
    auto asking = find(broadcastId, userId, [self] { return !self; });
    std::optional<BroadcastReportRecipient> found = co_await std::move(asking);
    // An empty answer is no error: the label and read state then come from the row, the push chip
    // stays hidden and the table has no devices.
    if (self) self->_recipient = std::move(found);
  } catch (...) {
    // A window closed meanwhile drops the failure without a message.
    if (self) AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
  // Success and failure both arrive here, so the loading flag is cleared either way. The test must
  // come before the members are used.
  if (!self) co_return;
  _loading = false;
  repaint();
}

QCoro::Task<> AdminInboxDeliveryDialog::view() {
  // Without a callback a click does nothing; calling an empty std::function in the try below would
  // throw and show an error message.
  if (!canView() || !_onViewContent) co_return;
  const QPointer<AdminInboxDeliveryDialog> self(this);
  try {
    auto opening = _onViewContent();
    co_await std::move(opening);
  } catch (...) {
    if (self) AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
}

// Describes the whole table from the current state. It is called for the first construction and
// again by each repaint(), so nothing set here may depend on an earlier call.
GenericTableProps AdminInboxDeliveryDialog::tableProps() {
  GenericTableProps props;
  props.tableId = tableId;
  const auto column = [](const char* field, const char* titleKey, double width, double minWidth) {
    GenericTableColumn column =
        GenericTableColumn::text(field, tr_(QString::fromLatin1(titleKey)), width, minWidth);
    column.titleKey = QString::fromLatin1(titleKey);
    return column;
  };
  // The field names are the ones deviceRow() gives its cells; rename them in both places together.
  props.columns = {column("platform", "admin_inbox_col_platform", 140, 100),
                   column("version", "admin_inbox_col_version", 120, 80),
                   column("language", "admin_inbox_col_language", 90, 70),
                   column("updated", "admin_inbox_col_updated", 160, 120),
                   column("eligible", "admin_inbox_col_eligible", 120, 90)};
  std::vector<GenericTableRow> rows;
  if (_recipient) {
    for (const BroadcastReportDevice& device : _recipient->devices) {
      GenericTableRow row = deviceRow(device);
      // The search is applied here, on the report's devices, so the table receives only the
      // matching rows. Trimming lets "ios " still find "ios".
      if (rowMatches(row, _query.trimmed())) rows.push_back(std::move(row));
    }
  }
  props.rows = GenericTableRows(std::move(rows));
  props.isLoading = _loading;
  props.isBusy = _loading;
  props.searchHint = tr_(QStringLiteral("filter"));
  props.emptyText = tr_(QStringLiteral("admin_inbox_no_devices"));
  props.fallbackHeight = 360;
  props.rowHeight = 48;
  props.showToolbar = true;
  props.showRefresh = false;
  props.pinCheckedRowsOnTop = false;
  // Handed back untrimmed, so a space just typed is not taken out of the search text.
  props.filterText = _query;
  const QPointer<AdminInboxDeliveryDialog> self(this);
  props.onFilterChanged = [self](const QString& text) {
    // Unchanged text stops here. repaint() gives the table this same text again, and a table that
    // reported it back would otherwise set off one rebuild after another.
    if (!self || self->_query == text) return;
    self->_query = text;
    self->repaint();
  };
  return props;
}

// Hides QWidget::repaint(): inside this class the name means rewriting the texts, chips and table
// from the state, not painting pixels.
void AdminInboxDeliveryDialog::repaint() {
  const QString label = recipientLabel();
  setShownLine(_recipientText, label, kRecipientWidth);
  setPlainToolTip(_recipientText, label);
  _recipientText->setVisible(!label.trimmed().isEmpty());
  if (readAt())
    paintChip(_readChip, tr_(QStringLiteral("notifications_status_read")), palette::kGreen800);
  else
    paintChip(_readChip, tr_(QStringLiteral("notifications_status_unread")), palette::kBlue600);
  // There is a push chip only once a loaded entry carries a status. While hidden it may keep an
  // older text, which is why chipTexts() checks for that.
  const bool push = _recipient && !_recipient->pushStatus.isEmpty();
  if (push)
    paintChip(_pushChip, broadcastPushStatusLabel(_recipient->pushStatus),
              _recipient->pushStatus == u"sent" ? palette::kGreen800 : palette::kBlue600);
  _pushChip->setVisible(push);
  _table->rebuild(tableProps());
}

QCoro::Task<> showAdminInboxDeliveryDialog(QWidget* parent, AppNotification notification,
                                           std::function<QCoro::Task<>()> onViewContent) {
  // Takes the focus from the current field before the modal opens, so its focus-out handling runs
  // first.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("adminInboxDeliveryDialog"));
  // The constructor already starts the report request, before the window is run below.
  auto* content = new AdminInboxDeliveryDialog(std::move(notification), std::move(onViewContent));
  ReportModalOptions options;
  options.title = tr_(QStringLiteral("admin_inbox_delivery_title"));
  options.initialWidth = 860;
  options.initialHeight = 520;
  options.minWidth = 480;
  options.minHeight = 360;
  options.fillPhoneScreen = true;
  dialog->setContent(new ReportModalTemplate(content, options));
  co_await runModalDialog(dialog);
}
