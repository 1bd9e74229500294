/*
 * Builds the workspace list screen: the table page with a floating button whose two entries open
 * the create and join dialogs, and a top-up flow that pays through the browser. The dialogs gather
 * input and hand it to the controller's coroutines, whose results decide whether a dialog closes,
 * stays open or reports a failure. Top-up runs in a fixed order: create the payment, open its page
 * in the browser, then poll for the new balance while a wait dialog is up. The controller's
 * submitting flag is shared by the floating button and the create dialog, so one creation runs at
 * a time. Because screen, dialogs and controller can go away during a wait, the coroutines hold
 * guarded pointers and test them again after resuming.
 */
#include "view/apps/workspace/workspace_list_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "core/config.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/url_service.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog_parts.h"
#include "helpers/widgets/workspaces/workspace_join_dialog.h"
#include "helpers/widgets/workspaces/yookassa_top_up_dialog.h"

namespace {

constexpr int kFabAnimationMs = 250;
// About 43 degrees. The turn is applied to the pixmap in proportion to the animation value, so
// halfway through it is 0.375 radians.
constexpr double kTurn = 0.75;  // radians at the end of the animation

const QByteArray kLinkGlyph =
    "<path d='M10 14a4 4 0 0 0 6 0l3-3a4 4 0 0 0-6-6l-1 1'/><path d='M14 10a4 4 0 0 0-6 0l-3 3a4 4 0 0 0 6 "
    "6l1-1'/>";
const QByteArray kAddGlyph = "<path d='M4 7h16v12H4zM8 7V5h8v2M12 10v6M9 13h6'/>";

// Keeps the alpha channel in the style sheet colour as #AARRGGBB; the plain name() would drop it
// and paint a translucent theme colour opaque.
QString argb(const QColor& color) {
  return color.name(QColor::HexArgb);
}

// The radius and the icon are both half the size, so a button of 56 gets a radius of 28, which
// makes it a circle, and a 28 px glyph. The colours are read from the theme once, at the time of
// the call.
QToolButton* roundButton(const QString& name, const QByteArray& glyph, int size) {
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setFixedSize(size, size);
  button->setIconSize(QSize(size / 2, size / 2));
  button->setIcon(strokeIcon(glyph, theme.onPrimary, size / 2));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                       "QToolButton:disabled { background: %3; }")
                            .arg(argb(theme.primary))
                            .arg(size / 2)
                            .arg(argb(QColor(0x9E, 0x9E, 0x9E))));
  return button;
}

}  // namespace

// ----- The floating button

WorkspacesFab::WorkspacesFab(std::function<void()> onCreate, std::function<void()> onJoin, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("workspacesFab"));
  auto* column = new QVBoxLayout(this);
  // The layout keeps 16 px to the window's edges; with these the button sits 44 px from the right
  // and 56 px from the bottom.
  column->setContentsMargins(0, 0, 28, 40);
  column->setSpacing(10);
  column->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  _joinEntry = entry(QStringLiteral("workspace_fab_join"), QStringLiteral("workspace_fab_join"), kLinkGlyph,
                     std::move(onJoin));
  // Both entries must be built before the width is set below, since each entry() call raises
  // _widestEntry.
  _createEntry = entry(QStringLiteral("workspace_fab_create"), QStringLiteral("workspace_fab_create"),
                       kAddGlyph, std::move(onCreate));
  column->addWidget(_joinEntry, 0, Qt::AlignRight);
  column->addWidget(_createEntry, 0, Qt::AlignRight);
  // A column of 220, wider when an entry needs more in one of the languages (the Russian "join by
  // invitation" does): a fixed width would cut its label at both ends.
  setFixedWidth(std::max(220, _widestEntry) + 28);
  _main = roundButton(QStringLiteral("workspace_main_fab"), stroke_glyph::kPlus, 56);
  column->addWidget(_main, 0, Qt::AlignRight);
  // The same _submitting test stands in the entries' click handler, so the menu neither opens nor
  // runs an action during a submission.
  connect(_main, &QToolButton::clicked, this, [this] {
    if (!_submitting) toggle();
  });
  _animation = new QVariantAnimation(this);
  _animation->setDuration(kFabAnimationMs);
  _animation->setStartValue(0.0);
  _animation->setEndValue(1.0);
  connect(_animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { applyProgress(value.toDouble()); });
  // Sets the closed state by hand, as the animation has not run yet. It has to come after the
  // entries and _main are created, because applyProgress uses all three.
  applyProgress(0);
}

// Returns a row of a text label and a small round button that do the same thing. While building
// it, the row is measured with the label in every language and the largest width is kept in
// _widestEntry, so that a later switch of language still fits the fixed column.
QWidget* WorkspacesFab::entry(const QString& name, const QString& labelKey, const QByteArray& glyph,
                              std::function<void()> action) {
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  auto* row = new QWidget;
  row->setObjectName(name);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 8, 0);
  layout->setSpacing(10);
  auto* label = new QToolButton;
  label->setObjectName(name + QStringLiteral(":label"));
  label->setCursor(Qt::PointingHandCursor);
  label->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3; "
                                      "border-radius: 8px; padding: 6px 12px; font-weight: 600; }")
                           .arg(argb(theme.cardBackground), argb(theme.onBackground), argb(theme.border)));
  layout->addWidget(label);
  QToolButton* small = roundButton(name + QStringLiteral(":button"), glyph, 40);
  layout->addWidget(small);
  for (const Language& language : Language::languages()) {
    label->setText(Translator::translateVariant(labelKey, language.code()));
    _widestEntry = std::max(_widestEntry, row->sizeHint().width());
  }
  // The entries are built once with the screen and hidden while closed: they follow a switch of language.
  setTranslatedText(label, labelKey);
  // Closes the menu before running the action, so it is already folding away when the action opens
  // its dialog. The action is captured by value because two buttons share it and it outlives this
  // call.
  const auto run = [this, action] {
    if (_submitting) return;
    if (_open) toggle();
    if (action) action();
  };
  connect(label, &QToolButton::clicked, this, run);
  connect(small, &QToolButton::clicked, this, run);
  // applyProgress casts the row's graphics effect to this type without checking, so an entry must
  // keep exactly this kind of effect.
  row->setGraphicsEffect(new QGraphicsOpacityEffect(row));
  return row;
}

// A stopped animation starts at its beginning when it runs forward and at its end when it runs
// backward, so the one range from 0 to 1 serves both opening and closing. _open changes first
// because applyProgress reads it to choose the glyph.
void WorkspacesFab::toggle() {
  _open = !_open;
  _animation->stop();
  _animation->setDirection(_open ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  _animation->start();
}

void WorkspacesFab::applyProgress(double value) {
  // The create entry runs over the first 60 % of the animation, the join entry over the last 80 %,
  // both easing out.
  const QEasingCurve ease(QEasingCurve::OutCubic);
  // At value 0.3, create is at 0.3 / 0.6 = 0.5 of its run and eases to 0.875, while join is at 0.1
  // / 0.8 = 0.125 and eases to about 0.33. Clamping holds join at 0 until the value passes 0.2 and
  // create at 1 from 0.6 on.
  const double create = ease.valueForProgress(std::clamp(value / 0.6, 0.0, 1.0));
  const double join = ease.valueForProgress(std::clamp((value - 0.2) / 0.8, 0.0, 1.0));
  const auto place = [](QWidget* entry, double v) {
    static_cast<QGraphicsOpacityEffect*>(entry->graphicsEffect())->setOpacity(v);
    // A fully faded entry is hidden as well, which takes it out of the layout and lets the button
    // shrink back to its closed height.
    entry->setVisible(v > 0.001);
  };
  place(_createEntry, create);
  place(_joinEntry, join);
  // Must follow the visibility changes above, since the size hint counts only the entries that are
  // shown.
  fitKeepingBottom();
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  QTransform turn;
  turn.rotateRadians(value * kTurn);
  // On opening, the cross shows from the first step because _open is already true. On closing, it
  // gives way to the plus once the value falls to 0.5.
  const QByteArray glyph =
      _open || value > 0.5 ? QByteArray("<path d='M6 6l12 12M18 6L6 18'/>") : stroke_glyph::kPlus;
  QPixmap icon =
      strokeIcon(glyph, theme.onPrimary, 28).pixmap(28, 28).transformed(turn, Qt::SmoothTransformation);
  _main->setIcon(QIcon(icon));
}

// The frame sizes the button once, closed, and keeps it at the page's corner: opened, it grows upwards to
// give its entries their full height (else they are squeezed into the closed button's room).
void WorkspacesFab::fitKeepingBottom() {
  // Without a parent there is no corner to keep. This is the case during the constructor when the
  // button is created parentless and placed later.
  if (!parentWidget()) return;
  // Brings the layout up to date with entries just shown or hidden, so that the size hint read
  // next is the current one.
  layout()->activate();
  const int wanted = sizeHint().height();
  if (wanted == height()) return;
  // With y 500 and height 96 the bottom is 596; if the open menu wants 196, the new y is 400 and
  // the bottom edge stays where it was.
  const int bottom = y() + height();
  setGeometry(x(), bottom - wanted, width(), wanted);
}

// Disables the entries' buttons along with the main one, so a menu that is already open cannot
// start anything either. The flag backs this up in the click handlers.
void WorkspacesFab::setSubmitting(bool submitting) {
  _submitting = submitting;
  _main->setEnabled(!submitting);
  for (QToolButton* button : findChildren<QToolButton*>()) {
    if (button != _main) button->setEnabled(!submitting);
  }
}

// ----- The wait dialog

QCoro::Task<> BrowserPaymentWaitDialog::open(QWidget* parent, QString title, QString message,
                                             std::optional<QString> initialBalance, Poll onPoll) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("browserPaymentWaitDialog"));
  dialog->setBarrierDismissible(false);
  const QPointer<AppModalDialog> guard(dialog);
  // Holds what the polls share. It is a child of the dialog, and the timers below use it as their
  // context, so closing the dialog ends the polling and frees the state together.
  struct State : QObject {
    using QObject::QObject;
    bool polling = false;
    std::optional<QString> balance;
  };
  auto* state = new State(dialog);
  state->balance = initialBalance;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* text = new QLabel(message);
  text->setObjectName(QStringLiteral("paymentWaitMessage"));
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(16);
  auto* balanceRow = new QWidget;
  auto* balanceLayout = new QHBoxLayout(balanceRow);
  balanceLayout->setContentsMargins(0, 0, 0, 0);
  balanceLayout->setSpacing(6);
  balanceLayout->addWidget(new QLabel(tr_(QStringLiteral("workspace_balance")) + QStringLiteral(":")));
  auto* balance = new QLabel;
  balance->setObjectName(QStringLiteral("paymentWaitBalance"));
  balance->setTextFormat(Qt::PlainText);
  balance->setWordWrap(true);
  QFont bold = balance->font();
  bold.setWeight(QFont::DemiBold);
  balance->setFont(bold);
  balanceLayout->addWidget(balance, 1);
  column->addWidget(balanceRow);
  column->addSpacing(20);
  FormPrimaryButtonOptions okOptions;
  okOptions.width = 260;
  auto* ok = new FormPrimaryButton(new QLabel(QStringLiteral("OK")), okOptions);
  ok->setObjectName(QStringLiteral("paymentWaitOk"));
  // OK only closes the dialog. It neither confirms nor cancels the payment, and open() returns no
  // result to its caller.
  ok->setOnPressed([guard] {
    if (guard) guard->accept();
  });
  column->addWidget(ok, 0, Qt::AlignHCenter);
  // The balance as the service's check sent it: a value, held to what its label lays out.
  const auto show = [state, balance] {
    setShownText(balance, state->balance.value_or(QStringLiteral("—")), ShownTextKind::value);
  };
  show();

  // A poll is skipped while one runs; a failed or empty one changes nothing.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [guard, state, show, onPoll] {
    // The polling flag keeps a slow check from overlapping the next timer tick, so an older answer
    // cannot arrive after a newer one and overwrite it.
    if (state->polling || !guard || !onPoll) return;
    state->polling = true;
    auto run = [guard, state, show, onPoll]() -> QCoro::Task<> {
      std::optional<QString> latest;
      try {
        auto polling = onPoll();
        latest = co_await std::move(polling);
      } catch (...) {
        latest.reset();
      }
      // The dialog may have closed during the wait, and state and the label went with it, so the
      // guard has to be tested before either is touched.
      if (!guard) co_return;
      // Cleared before the empty answer is sorted out, so a failed check does not block the
      // following ones.
      state->polling = false;
      if (!latest) co_return;
      if (latest != state->balance) {
        state->balance = latest;
        show();
      }
    };
    launchIn(nullptr, workspace_edit::runOwned(run), QStringLiteral("payment poll"));
  };
  auto* timer = new QTimer(state);
  timer->setInterval(kPollIntervalMs);
  QObject::connect(timer, &QTimer::timeout, state, [poll] { (*poll)(); });
  timer->start();
  // Runs the first check as soon as the event loop gets to it, instead of after a whole interval.
  QTimer::singleShot(0, state, [poll] { (*poll)(); });

  FormModalOptions frame;
  frame.title = title;
  frame.width = 320;
  frame.minWidth = 320;
  frame.maxWidth = 380;
  frame.minHeight = 220;
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), [guard] {
    if (guard) guard->accept();
  }));
  co_await runModalDialog(dialog);
}

// ----- The screen

WorkspaceListScreen::WorkspaceListScreen(QWidget* parent)
    : WorkspaceListPage(false, QString(), QStringLiteral("workspace_list"), WorkspaceTableMode::user,
                        parent) {
  setObjectName(QStringLiteral("workspaceListScreen"));
  const QPointer<WorkspaceListScreen> self(this);
  WorkspacesTableCallbacks callbacks = sharedRowCallbacks();
  callbacks.onConnect = [self](const Workspace& workspace) {
    if (self && self->controller())
      self->controller()->launch(self->controller()->connectWorkspace(workspace));
  };
  // Created without a parent and handed to buildTable, which takes it as the page's floating
  // button; it therefore has to exist before that call.
  _fab = new WorkspacesFab(
      [self] {
        if (self) self->showCreateDialog();
      },
      [self] {
        if (self) self->showJoinDialog();
      });
  buildTable(std::move(callbacks), _fab);
  // Passes the controller's creation state on to the button at each toolbar update, so the menu is
  // locked while a workspace is being created and released afterwards.
  controller()->subscribe(_fab, WorkspaceListController::toolbarUpdateId, [self] {
    if (self && self->controller())
      self->_fab->setSubmitting(self->controller()->isCreateWorkspaceSubmitting());
  });
}

WorkspaceListPage::EditFlavour WorkspaceListScreen::editFlavour() const {
  EditFlavour flavour;
  flavour.plansOfWorkspace = true;
  flavour.transferOnlyForOwner = true;
  flavour.useSingleTopUpButton = true;
  flavour.restrictInactivePlans = true;
  // This method is const, but the callback has to call the non-const showTopUpDialog later, when
  // the screen may already be gone; hence the cast and the guarded pointer.
  const QPointer<WorkspaceListScreen> self(const_cast<WorkspaceListScreen*>(this));
  flavour.topUpDirect = [self](Workspace workspace) -> QCoro::Task<> {
    // Only starts the top-up flow and returns at once, so awaiting topUpDirect does not mean that
    // the payment is finished.
    if (self) self->showTopUpDialog(workspace);
    co_return;
  };
  return flavour;
}

QString WorkspaceListScreen::buildYooKassaRedirectUrl(const QString& confirmationToken) {
  return buildYooKassaRedirectUrl(confirmationToken, config::serviceOrigin());
}

QString WorkspaceListScreen::buildYooKassaRedirectUrl(const QString& confirmationToken,
                                                      const QString& origin) {
  // The host with its port: a service on a port of its own (the local fake) has its pages there.
  const QString host = QUrl(origin).authority(QUrl::FullyEncoded);
  // Encodes everything except letters, digits and "-._~", so an "&" or "=" inside the token cannot
  // split the query, and the return address travels as a single value.
  const auto encode = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
  return QStringLiteral("https://") + host + QStringLiteral("/pay/?") + encode(QStringLiteral("token")) +
         u'=' + encode(confirmationToken) + u'&' + encode(QStringLiteral("return")) + u'=' +
         encode(origin + QStringLiteral("/pay/return.html"));
}

// Gives the amount from the rows the controller holds now, without asking the service. It is empty
// when the workspace is not among them or has no balance loaded, and the wait dialog then shows a
// dash until a poll brings a value.
std::optional<QString> WorkspaceListScreen::currentBalance(const QString& workspaceId) const {
  if (!controller()) return std::nullopt;
  for (const WorkspaceDetail& detail : controller()->visibleWorkspaces()) {
    if (detail.workspace.id == workspaceId && detail.balance) return detail.balance->amount;
  }
  return std::nullopt;
}

void WorkspaceListScreen::showCreateDialog() {
  // No second dialog opens while a creation is still running.
  if (!controller() || controller()->isCreateWorkspaceSubmitting()) return;
  auto* dialog = new AppModalDialog(this);
  dialog->setObjectName(QStringLiteral("workspaceCreateDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QString fieldStyle =
      QStringLiteral("background: %1; border: none; border-radius: 10px; padding: 6px 12px;")
          .arg(argb(
              QColor(theme.onBackground.red(), theme.onBackground.green(), theme.onBackground.blue(), 18)));
  const auto label = [](const QString& key) {
    auto* text = new QLabel(tr_(key));
    QFont font = text->font();
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    return text;
  };
  column->addWidget(label(QStringLiteral("workspace_name")));
  column->addSpacing(8);
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("workspaceCreateName"));
  name->setPlaceholderText(tr_(QStringLiteral("workspace_name")));
  name->setMinimumHeight(44);
  boundOneLineField(name);
  name->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fieldStyle));
  column->addWidget(name);
  // Where a refused name says why, under the field; the field's border turns red with it.
  auto* nameError = new QLabel;
  nameError->setObjectName(QStringLiteral("workspaceCreateNameError"));
  nameError->setTextFormat(Qt::PlainText);
  nameError->setWordWrap(true);
  QPalette errorPalette = nameError->palette();
  errorPalette.setColor(QPalette::WindowText, formDestructiveColor());
  nameError->setPalette(errorPalette);
  nameError->hide();
  column->addSpacing(4);
  column->addWidget(nameError);
  // A non-empty text shows the message and the red border; an empty one removes both. The whole
  // style is set again each time, so fieldStyle has to be repeated here or the field would lose
  // its background and padding.
  const auto markName = [name, nameError, fieldStyle](const QString& error) {
    nameError->setText(error);
    nameError->setVisible(!error.isEmpty());
    const QString border = error.isEmpty()
                               ? QString()
                               : QStringLiteral(" border: 1px solid %1;").arg(formDestructiveColor().name());
    name->setStyleSheet(QStringLiteral("QLineEdit { %1%2 }").arg(fieldStyle, border));
  };
  // textEdited fires for the user's typing but not for setText, so the mark goes with the first
  // correction.
  QObject::connect(name, &QLineEdit::textEdited, nameError, [markName] { markName(QString()); });
  column->addSpacing(8);
  column->addWidget(label(QStringLiteral("workspace_description")));
  column->addSpacing(8);
  auto* description = new QPlainTextEdit;
  description->setObjectName(QStringLiteral("workspaceCreateDescription"));
  description->setPlaceholderText(tr_(QStringLiteral("workspace_description")));
  description->setTabChangesFocus(true);
  // Room for three lines of text plus 24 px for padding and frame: with a line spacing of 16 that
  // is 72 px.
  description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 24);
  description->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(fieldStyle));
  column->addWidget(description);
  QObject::connect(name, &QLineEdit::returnPressed, description, [description] { description->setFocus(); });
  column->addSpacing(20);

  // The buttons side by side, one under the other below 420 px.
  auto* buttons = new QWidget;
  auto* grid = new QBoxLayout(QBoxLayout::LeftToRight, buttons);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(12);
  auto* save = new FormPrimaryButton(new QLabel(tr_(QStringLiteral("save"))));
  save->setObjectName(QStringLiteral("workspaceCreateSave"));
  auto* cancel = new FormOutlinedButton(new QLabel(tr_(QStringLiteral("cancel"))));
  cancel->setObjectName(QStringLiteral("workspaceCreateCancel"));
  grid->addWidget(save, 1);
  grid->addWidget(cancel, 1);
  column->addWidget(buttons);
  // Turns the button row according to its own width: at 419 px the buttons are stacked, at 420
  // they stand side by side. It returns false so that the resize still reaches the widget.
  struct Narrow : QObject {
    QBoxLayout* grid;
    Narrow(QObject* parent, QBoxLayout* g) : QObject(parent), grid(g) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Resize) {
        grid->setDirection(static_cast<QWidget*>(watched)->width() < 420 ? QBoxLayout::TopToBottom
                                                                         : QBoxLayout::LeftToRight);
      }
      return false;
    }
  };
  buttons->installEventFilter(new Narrow(buttons, grid));

  const QPointer<WorkspaceListController> c = controller();
  const QPointer<FormPrimaryButton> saveGuard(save);
  const QPointer<FormOutlinedButton> cancelGuard(cancel);
  // Shared by the Save button and the form's submit scope, so the checks at its start have to
  // cover both ways in, including a second submit while the first is running.
  const auto submit = [guard, c, name, description, markName, saveGuard, cancelGuard] {
    if (!c || !guard || c->isCreateWorkspaceSubmitting()) return;
    // The dialog stays open until the workspace exists: a refused name is marked at its field, and a
    // failure of the service leaves everything typed in place.
    if (name->text().trimmed().isEmpty()) {
      markName(tr_(QStringLiteral("workspace_name_required")));
      name->setFocus(Qt::OtherFocusReason);
      return;
    }
    saveGuard->setLoading(true);
    cancelGuard->setEnabled(false);
    // The coroutine lambda captures nothing and takes all it needs as parameters, which are copied
    // into the coroutine's frame. Captures would live in the temporary lambda, which is gone after
    // this statement while the coroutine still waits for the service.
    c->launch([](QPointer<WorkspaceListController> controller, QPointer<AppModalDialog> dialog,
                 QPointer<FormPrimaryButton> saveButton, QPointer<FormOutlinedButton> cancelButton, QString n,
                 QString d) -> QCoro::Task<> {
      bool created = false;
      if (controller) {
        auto create = controller->createWorkspace(n, d);
        created = co_await std::move(create);
      }
      if (created && dialog) {
        dialog->accept();
        co_return;
      }
      // After a failure the buttons come back so that the user can try again. Each is tested by
      // itself, because the dialog may have been closed during the wait.
      if (saveButton) saveButton->setLoading(false);
      if (cancelButton) cancelButton->setEnabled(true);
    }(c, guard, saveGuard, cancelGuard, name->text(), description->toPlainText()));
  };
  save->setOnPressed(submit);
  cancel->setOnPressed([guard] {
    if (guard) guard->reject();
  });
  FormModalOptions frame;
  frame.title = tr_(QStringLiteral("workspace_create_title"));
  frame.width = 420;
  frame.minWidth = 320;
  frame.maxWidth = 500;
  frame.minHeight = 320;
  // Waits for the event loop so that the focus is set after the dialog has been put together and
  // started; with the field as context, nothing runs if it is gone by then.
  QTimer::singleShot(0, name, [name] { name->setFocus(Qt::OtherFocusReason); });
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), submit));
  // The dialog's fields go with it; nothing of it is kept.
  auto run = runModalDialog(dialog);
  launchIn(this, std::move(run), QStringLiteral("workspace create dialog"));
}

void WorkspaceListScreen::showJoinDialog() {
  const QPointer<WorkspaceListController> c = controller();
  // The callback's result tells the join dialog whether the invitation was accepted. With the
  // controller gone it counts as a failure.
  auto join = WorkspaceJoinDialog::open(this, [c](QString text) -> QCoro::Task<bool> {
    if (!c) co_return false;
    co_return co_await c->joinWorkspaceByInvite(text);
  });
  launchIn(this, std::move(join), QStringLiteral("workspace join"));
}

void WorkspaceListScreen::showTopUpDialog(const Workspace& workspace) {
  auto flow = topUpFlow(workspace);
  launchIn(this, std::move(flow), QStringLiteral("workspace top-up"));
}

// Takes the workspace by value, since the caller's reference may not last as long as this
// coroutine, which stays suspended while the dialog is open.
QCoro::Task<> WorkspaceListScreen::topUpFlow(Workspace workspace) {
  const QPointer<WorkspaceListScreen> self(this);
  const QPointer<WorkspaceListController> c = controller();
  // Turns the dialog's input into the controller's plain strings: a payer name or INN left out
  // becomes an empty string, and a payer that is not a legal entity is sent as an individual.
  YooKassaTopUpSubmit submit = [self, workspace](YooKassaTopUpInput input) -> QCoro::Task<bool> {
    if (!self) co_return false;
    const QString type = input.payerType == YooKassaPayerType::legalEntity ? QStringLiteral("legal_entity")
                                                                           : QStringLiteral("individual");
    co_return co_await self->startYooKassaPayment(workspace, input.amount,
                                                  input.payerName.value_or(QString()),
                                                  input.payerInn.value_or(QString()), type);
  };
  YooKassaOrgNameLookup lookup = [c](QString inn) -> QCoro::Task<std::optional<QString>> {
    if (!c) co_return std::nullopt;
    co_return co_await c->lookupOrgShortNameByInn(inn);
  };
  co_await showYooKassaTopUpPaymentDialog(this, submit, lookup);
}

// Returns true once the browser was opened and the wait dialog closed, whatever the balance did
// meanwhile. It returns false when the payment could not be created or the browser did not open.
QCoro::Task<bool> WorkspaceListScreen::startYooKassaPayment(Workspace workspace, QString amount,
                                                            QString payerName, QString payerInn,
                                                            QString payerType) {
  const QPointer<WorkspaceListScreen> self(this);
  const QPointer<WorkspaceListController> c = controller();
  if (!c) co_return false;
  auto creating = c->createYooKassaPayment(workspace, amount, payerName, payerInn, payerType);
  const std::optional<YooKassaPaymentSession> session = co_await std::move(creating);
  if (!session || !self) co_return false;
  auto opening = UrlService::goToUrl(buildYooKassaRedirectUrl(session->confirmationToken));
  const bool opened = co_await std::move(opening);
  // With the screen gone there is no parent left for a dialog, so only the outcome of opening the
  // browser is reported.
  if (!self) co_return opened;
  if (!opened) {
    const QString failed = tr_(QStringLiteral("workspace_top_up_browser_failed"));
    const QString title = tr_(QStringLiteral("workspace_top_up_balance"));
    co_await showInfoDialog(this, failed, title);
    co_return false;
  }
  const QString paymentId = session->paymentId;
  // An empty result stands for a missing controller, a failed check or a check without a balance;
  // the wait dialog then leaves the shown amount as it is. Workspace and payment id are captured
  // by value because each poll runs later, on the timer.
  BrowserPaymentWaitDialog::Poll poll = [c, workspace, paymentId]() -> QCoro::Task<std::optional<QString>> {
    if (!c) co_return std::nullopt;
    const std::optional<YooKassaCheckResult> check = co_await c->checkYooKassaPayment(workspace, paymentId);
    if (!check || !check->balance) co_return std::nullopt;
    co_return check->balance->amount;
  };
  const QString title = tr_(QStringLiteral("workspace_top_up_balance"));
  const QString waitMessage = tr_(QStringLiteral("workspace_top_up_browser_opened"));
  // The balance known before the payment is the starting value, so the label changes only when a
  // check brings a different amount.
  co_await BrowserPaymentWaitDialog::open(this, title, waitMessage, currentBalance(workspace.id), poll);
  // The payment is made and the browser was opened: the top-up dialog has done its part.
  co_return true;
}
