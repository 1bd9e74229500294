/*
 * Builds the widgets and small helpers from which the workspace dialogs are put together: themed
 * labels, badges, input fields, icon buttons, a searchable list frame and a check list of roles,
 * along with coroutine wrappers for running service calls. The builders return parentless widgets,
 * which belong to the caller until a layout or parent takes them. Colours are read from the
 * current theme and written into style sheets while a widget is built, so a widget keeps the
 * colours it was built with. A list frame is built once and then refilled through its setRows,
 * while the role list reports changes through a callback.
 */
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/picker_list.h"

namespace workspace_edit {
namespace {

constexpr int kSearchHeight = 48;
constexpr int kListHeight = 340;
constexpr int kRolesMaxHeight = 220;

// Style sheets take colours as text. HexArgb writes #AARRGGBB, so an alpha of 40 comes out as a
// leading 28; the default name() format would drop the alpha and make the faint fills opaque.
QString argb(const QColor& color) {
  return color.name(QColor::HexArgb);
}

QFrame* line() {
  auto* rule = new QFrame;
  rule->setFixedHeight(1);
  rule->setStyleSheet(QStringLiteral("background: %1;").arg(argb(withAlpha(theme().onBackground, 40))));
  return rule;
}

}  // namespace

const ContentTheme& theme() {
  return AdminTheme::theme().contentTheme;
}

// Takes the work by value so that the callable, and whatever its lambda captured, lives in this
// coroutine's frame until the work ends. Awaiting a capturing lambda's coroutine directly would
// leave its captures dangling once the lambda itself is gone.
QCoro::Task<> runOwned(std::function<QCoro::Task<>()> work) {
  co_await work();
}

// Turns a call that may throw into a plain yes or no. A failure gives false, the same as a
// negative answer, so a caller can't tell them apart from the result; with reportFailure unset the
// failure is silent. The callable is held by value for the same reason as in runOwned.
QCoro::Task<bool> answerOf(std::function<QCoro::Task<bool>()> call, bool reportFailure) {
  bool answer = false;
  try {
    // The call stands inside the try as well as the await, so an exception thrown before a task is
    // even returned is handled too.
    auto running = call();
    answer = co_await std::move(running);
  } catch (...) {
    if (reportFailure) AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
  co_return answer;
}

FormModalOptions frameOptions(const QString& titleKey, double width, double maxWidth, double minHeight) {
  FormModalOptions frame;
  frame.title = tr_(titleKey);
  frame.width = width;
  // Keeps the minimum from exceeding the requested width: a width of 500 gives a minimum of 320, a
  // width of 280 gives 280.
  frame.minWidth = std::min(width, 320.0);
  frame.maxWidth = maxWidth;
  frame.minHeight = minHeight;
  return frame;
}

// The QPointer turns null when the dialog is destroyed, so this can be asked after an await during
// which the dialog may have been closed or deleted.
bool isShown(const QPointer<AppModalDialog>& dialog) {
  return dialog && dialog->isVisible();
}

QWidget* sectionHeader(const QString& titleKey) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("section:") + titleKey);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 12, 0, 6);
  layout->setSpacing(10);
  // Both rules have stretch 1 and the title 0, so the rules share the spare width equally and the
  // title stays centred.
  layout->addWidget(line(), 1, Qt::AlignVCenter);
  auto* title = dataText(tr_(titleKey), true, true, true);
  title->setWordWrap(false);
  layout->addWidget(title, 0, Qt::AlignVCenter);
  layout->addWidget(line(), 1, Qt::AlignVCenter);
  return row;
}

QLabel* badge(const QString& text, const QColor& color) {
  // A pill holds a short code on one line; one the service sends unknown is shown as it came, up to a
  // bound (a megabyte of it laid out on one line held the window for seconds, and its line breaks made
  // the pill as tall as they were many).
  constexpr qsizetype kMaxBadgeLength = 64;
  auto* pill = new QLabel(shownOneLine(text, kMaxBadgeLength));
  markShownKind(pill, ShownTextKind::value);
  pill->setTextFormat(Qt::PlainText);
  pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                                     "border-radius: 10px; padding: 2px 10px; font-weight: 700; "
                                     "font-size: 12px; }")
                          .arg(argb(color), argb(withAlpha(color, 25)), argb(withAlpha(color, 80))));
  return pill;
}

// An unset flag shows the same label in grey. The object name is made from the key, not the
// translation, so the badge can be found in any language, and flagSet exposes the state without
// reading colours.
QLabel* statusBadge(bool flag, const QString& labelKey, const QColor& activeColor) {
  QLabel* pill = badge(tr_(labelKey), flag ? activeColor : kGrey);
  pill->setObjectName(QStringLiteral("badge:") + labelKey);
  pill->setProperty("flagSet", flag);
  return pill;
}

QLabel* dataText(const QString& text, bool bold, bool small, bool muted, const std::optional<QColor>& color) {
  // A value among the dialog's many (a name, a date, a plan, a role's description).
  auto* label = new MeasuredLabel(ShownTextKind::value, text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont font = label->font();
  if (bold) font.setWeight(QFont::Bold);
  if (small) font.setPixelSize(12);
  label->setFont(font);
  QColor shown = color.value_or(theme().onBackground);
  // Muting replaces the alpha of whichever colour was chosen, including one passed in by the
  // caller.
  if (muted) shown.setAlpha(160);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(argb(shown)));
  return label;
}

QLabel* boldLabel(const QString& text) {
  return dataText(text, true);
}

QLabel* smallMutedLabel(const QString& text) {
  return dataText(text, true, true, true);
}

namespace {
QString filledFieldStyle() {
  return QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 0 12px; }")
      .arg(argb(withAlpha(theme().onBackground, 18)));
}
}  // namespace

QWidget* readonlyField(const QString& label, const QString& value, const QString& objectName) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(6);
  column->addWidget(boldLabel(label));
  // The field is disabled: it shows the start of the value as one line, never scrolls, and is never
  // sent back. A value from the service is laid out only as far as a value is shown, not whole at
  // every change.
  auto* field = new QLineEdit(shownOneLine(value));
  markShownKind(field, ShownTextKind::value);
  field->setObjectName(objectName);
  field->setReadOnly(true);
  field->setEnabled(false);
  field->setMinimumHeight(40);
  // The disabled rule restores the normal text colour, which the field would otherwise lose to the
  // greyed look of a disabled widget.
  field->setStyleSheet(filledFieldStyle() +
                       QStringLiteral(" QLineEdit:disabled { color: %1; }").arg(argb(theme().onBackground)));
  field->setCursorPosition(0);
  column->addWidget(field);
  return box;
}

// Lays out a field the caller has made and keeps using; adding it to the column makes it a child
// of the returned box, which then deletes it.
QWidget* editableField(QLineEdit* field, const QString& label, bool autofocus) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(6);
  column->addWidget(boldLabel(label));
  field->setPlaceholderText(label);
  field->setMinimumHeight(44);
  field->setStyleSheet(filledFieldStyle());
  boundOneLineField(field);
  column->addWidget(field);
  if (autofocus) {
    // Focus waits for the next turn of the event loop, because the field isn't yet part of a shown
    // window here. With the field as context object, the timer's call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
  }
  return box;
}

QWidget* iconButton(const QString& objectName, const QByteArray& glyph, const QColor& color,
                    const QString& tooltip, std::function<void()> onPressed) {
  auto* button = new QToolButton;
  button->setObjectName(objectName);
  button->setIcon(strokeIcon(glyph, color, 18));
  button->setIconSize(QSize(18, 18));
  button->setFixedSize(34, 34);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolTip(tooltip);
  button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }"
                                       "QToolButton:hover { background: %2; }")
                            .arg(argb(withAlpha(color, 30)), argb(withAlpha(color, 55))));
  QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  return button;
}

// ----- The list dialogs' frame

void ListDialogFrame::setRows(std::vector<TileRow> rows, QWidget* emptyView) const {
  // What stood in the list's place goes: a handler of it (a retry) may still be running.
  while (listArea->count() > 1) {
    QWidget* old = listArea->widget(1);
    // Removing the page shifts the next one down to index 1, so the loop keeps reading that index
    // until just the list is left. removeWidget doesn't delete the page, hence the steps below.
    listArea->removeWidget(old);
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  if (!rows.empty()) {
    list->setRows(std::move(rows));
    listArea->setCurrentWidget(list);
    return;
  }
  // The hidden list is emptied too, so it doesn't hold on to rows from the previous fill.
  list->setRows({});
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("wsListContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 6, 0);
  column->addStretch(1);
  if (emptyView) {
    column->addWidget(emptyView, 0, Qt::AlignHCenter);
  } else {
    QLabel* empty = dataText(tr_(QStringLiteral("no_data")), false, false, true);
    empty->setObjectName(QStringLiteral("wsListEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    column->addWidget(empty);
  }
  column->addStretch(1);
  listArea->addWidget(content);
  listArea->setCurrentWidget(content);
}

ListDialogFrame buildListDialogFrame(const QString& searchHint) {
  ListDialogFrame frame;
  frame.body = new QWidget;
  auto* column = new QVBoxLayout(frame.body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  frame.search = new PickerSearchField(searchHint, 16, true);
  frame.search->setFixedHeight(kSearchHeight);
  frame.counter = dataText(QStringLiteral("0"), true, true);
  frame.counter->setObjectName(QStringLiteral("wsListCounter"));
  frame.counter->setWordWrap(false);
  // The counter sits inside the search field and starts at 0. setRows doesn't touch it, so whoever
  // fills the list must update it as well.
  frame.search->setTrailing(frame.counter);
  column->addWidget(frame.search);
  frame.listArea = new QStackedWidget;
  frame.listArea->setObjectName(QStringLiteral("wsListArea"));
  // A fixed height keeps the dialog from changing size when the list and a placeholder swap.
  frame.listArea->setFixedHeight(kListHeight);
  frame.list = new TileListView;
  frame.list->setObjectName(QStringLiteral("wsList"));
  // The list must be added first: setRows treats index 0 as the list and deletes whatever follows
  // it.
  frame.listArea->addWidget(frame.list);
  column->addWidget(frame.listArea);
  // Needs list and listArea to be set already. It puts the frame in its empty state until the
  // first real fill.
  frame.setRows({});
  frame.buttons = new QVBoxLayout;
  frame.buttons->setSpacing(12);
  frame.buttons->setAlignment(Qt::AlignHCenter);
  column->addLayout(frame.buttons);
  return frame;
}

FormOutlinedButton* cancelButton(const QPointer<AppModalDialog>& dialog) {
  FormOutlinedButtonOptions options;
  options.width = kButtonWidth;
  auto* cancel = new FormOutlinedButton(new QLabel(tr_(QStringLiteral("cancel"))), options);
  cancel->setObjectName(QStringLiteral("wsListCancel"));
  // Captures the QPointer by value, so a press after the dialog is gone does nothing.
  cancel->setOnPressed([dialog] {
    if (dialog) dialog->reject();
  });
  return cancel;
}

// ----- The role check list

WsRolesSelectorBox::WsRolesSelectorBox(QList<AclRole> roles, QSet<int> ticked,
                                       std::function<void(QSet<int>)> onChanged, QWidget* parent)
    : QFrame(parent),
      _roles(distinctRoleBits(roles)),
      _ticked(std::move(ticked)),
      _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("wsRolesSelector"));
  setAttribute(Qt::WA_StyledBackground);
  // The id selector confines the background to this frame; a bare rule would be inherited by the
  // child widgets.
  setStyleSheet(QStringLiteral("#wsRolesSelector { background: %1; border-radius: 8px; }")
                    .arg(argb(withAlpha(theme().onBackground, 12))));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  if (_roles.isEmpty()) {
    outer->addWidget(dataText(tr_(QStringLiteral("no_data")), false, true));
    return;
  }
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("wsRolesScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 4, 0);
  column->setSpacing(0);
  for (qsizetype i = 0; i < _roles.size(); ++i) {
    const AclRole& role = _roles[i];
    if (i > 0) column->addWidget(line());
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 4, 2, 4);
    rowLayout->setSpacing(10);
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("roleBit:%1").arg(role.bit));
    // Set before the signal is connected, so the initial ticks don't reach _onChanged as if the
    // user had made them.
    box->setChecked(_ticked.contains(int(role.bit)));
    rowLayout->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(dataText(WsPermissionLocalizer::resolveRoleName(role), true));
    const QString description = WsPermissionLocalizer::resolveRoleDescription(role);
    if (!description.isEmpty()) texts->addWidget(dataText(description, false, true, true));
    rowLayout->addLayout(texts, 1);
    column->addWidget(row);
    const int bit = int(role.bit);
    connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
      // Starts from the whole current set, so ticked bits that have no row here survive an edit.
      // With {1, 9} ticked and rows for 1 and 2, ticking 2 reports {1, 2, 9}.
      QSet<int> next = _ticked;
      if (on) {
        next.insert(bit);
      } else {
        next.remove(bit);
      }
      // Stored before the callback runs, so the box's own state already matches what is reported.
      _ticked = next;
      if (_onChanged) _onChanged(next);
    });
  }
  column->addStretch(1);
  scroll->setWidget(list);
  scroll->setMaximumHeight(kRolesMaxHeight);
  // Measured once all rows are in. Content of 120 gives a minimum of 120; content of 500 gives
  // 220, equal to the maximum, so the height is fixed and the rest scrolls.
  scroll->setMinimumHeight(std::min(kRolesMaxHeight, list->sizeHint().height()));
  outer->addWidget(scroll);
}

// Finds the boxes through the nested scroll area, since findChildren searches recursively. Ticks
// are kept and no change is reported, and with no roles there is nothing to switch.
void WsRolesSelectorBox::setEnabledAll(bool enabled) {
  for (QCheckBox* box : findChildren<QCheckBox*>()) box->setEnabled(enabled);
}

}  // namespace workspace_edit
