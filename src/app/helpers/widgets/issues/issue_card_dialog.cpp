/*
 * Shows one issue as a modal card: a thread of bubbles, the actions the viewer may take, and a box
 * for a comment. The card first draws what it was given, then loads the issue, and a repeating
 * timer polls for new comments, status and the other side's presence while the issue is active.
 * Each new copy of the issue goes through showIssue, which moves the poll's cursor with it, and a
 * rebuild, append or presence refresh then brings the screen up to date. Calls run as coroutines
 * that take a guarded pointer to the card first and check it after each wait before touching
 * members, because the card can close or be destroyed meanwhile. Lists, inbox and messages are
 * told of a finished change even when the card has gone.
 */
#include "helpers/widgets/issues/issue_card_dialog.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/utils/issue_thread.h"
#include "helpers/widgets/documents/document_row_parts.h"
#include "helpers/widgets/issues/issue_files_dialog.h"
#include "helpers/widgets/issues/issue_note_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/modal_keyboard_scroll.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/kit/shift_enter_text_field.h"
#include "helpers/widgets/kit/whole_text.h"

namespace {

constexpr int kScrollMs = 220;
// How long an instant jump keeps the thread pinned to its end. The time starts afresh with each
// change of the thread's height, so a slow layout stays pinned as long as its changes come less
// than a second apart.
constexpr int kHoldEndMs = 1000;
// The widest a comment may be, as a share of the viewport: 600 pixels give 456. The places that
// use it also set a floor of 120, so a viewport of 100 gives 120 and not 76.
constexpr double kCommentWidthShare = 0.76;

IssueDialogServices& services() {
  return IssueDialogServices::instance();
}

// An absent time stays absent, so the date formatter is the one to decide what a missing date
// looks like.
std::optional<QDateTime> localTime(const std::optional<MicroDateTime>& value) {
  if (!value) return std::nullopt;
  return value->toQDateTime();
}

// The 14 by 8 place before a bubble's label, with a green dot while that side has the issue open. The
// dot follows the property "present"; "supportSide" tells whose side the bubble is on.
class PresenceSlot : public QWidget {
 public:
  PresenceSlot(bool present, bool supportSide) {
    setObjectName(QStringLiteral("issuePresence"));
    setProperty("present", present);
    setProperty("supportSide", supportSide);
    // The size is fixed whether or not the dot is drawn, so the label beside it does not shift
    // when the other side comes or goes.
    setFixedSize(14, 8);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The property is read at each paint, so refreshPresence can turn the dot on or off with a
    // property change and an update, without building the bubble again.
    if (!property("present").toBool()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x43, 0xA0, 0x47));
    painter.drawEllipse(QRectF(0, 0, 8, 8));
  }
};

// What buildBubble needs for one bubble, whether it is the opening, a comment or the resolution.
// An unset callback leaves its button out, so the rights are settled by whoever fills this in and
// not by the bubble.
struct BubbleSpec {
  QString label;
  QString text;
  std::optional<MicroDateTime> date;
  qsizetype fileCount = 0;
  std::function<void()> openFiles;  // none: the files are not offered
  std::function<void()> remove;     // none: no delete button
  bool present = false;
  bool supportSide = false;
  bool ownSide = false;
  bool fullWidth = false;
};

// Returns a frame without a parent; the layout the caller adds it to gives it one. The properties
// set here and by the callers carry the bubble's data on the widget itself.
QWidget* buildBubble(const BubbleSpec& spec) {
  auto* bubble = new QFrame;
  bubble->setObjectName(QStringLiteral("issueBubble"));
  bubble->setProperty("ownSide", spec.ownSide);
  bubble->setProperty("authorLabel", spec.label);
  bubble->setProperty("bodyText", spec.text);
  QColor tint = spec.ownSide ? AppTheme::primaryColor() : QColor(128, 128, 128);
  // The alpha is out of 255, so the tint covers about 14 percent on the viewer's own side and
  // about 13 percent on the other, and the theme's background shows through.
  tint.setAlpha(spec.ownSide ? 36 : 32);
  // The rule names the object because QLabel is a QFrame too: a plain QFrame rule would paint the
  // same background behind each label inside the bubble.
  bubble->setStyleSheet(QStringLiteral("QFrame#issueBubble { background: %1; border-radius: 10px; }")
                            .arg(tint.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(bubble);
  row->setContentsMargins(12, 8, 8, 10);
  row->setSpacing(8);

  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  auto* first = new QHBoxLayout;
  first->setSpacing(0);
  first->addWidget(new PresenceSlot(spec.present, spec.supportSide), 0, Qt::AlignVCenter);
  MyTextOptions muted;
  muted.muted = true;
  const QString heading = spec.label + QStringLiteral(" · ") + formatIssueDate(localTime(spec.date));
  auto* label = new ElidedDataLabel(heading, MyTextType::bodySmall, muted);
  label->setObjectName(QStringLiteral("issueBubbleLabel"));
  first->addWidget(label, 1);
  column->addLayout(first);
  if (!spec.text.isEmpty()) {
    // A comment is a text of its own (its heading one value).
    MyTextOptions ownText;
    ownText.kind = ShownTextKind::text;
    auto* body = new DataLabel(spec.text, MyTextType::bodyMedium, ownText);
    body->setObjectName(QStringLiteral("issueBubbleText"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A pasted log of thousands of lines is read and copied whole, beyond what the label shows.
    column->addWidget(withWayToWholeText(body, spec.text, heading));
  }
  row->addLayout(column, 1);

  // Both parts are needed: the opening bubble sets its callback even when it has no files, and the
  // count of zero then keeps the button away.
  const bool files = spec.fileCount >= 1 && spec.openFiles;
  if (files || spec.remove) {
    auto* side = new QVBoxLayout;
    side->setSpacing(2);
    if (files) {
      auto* clip = new QToolButton;
      clip->setObjectName(QStringLiteral("issueBubbleFiles"));
      clip->setIcon(strokeIcon(document_row::kPaperclipGlyph, AppTheme::primaryColor(), 16));
      clip->setIconSize(QSize(16, 16));
      clip->setText(QString::number(spec.fileCount));
      clip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      clip->setAutoRaise(true);
      clip->setCursor(Qt::PointingHandCursor);
      clip->setToolTip(tr_("issue_files_title"));
      // The callback is copied into the slot, since the spec is the caller's local and is gone by
      // the time anyone clicks.
      QObject::connect(clip, &QToolButton::clicked, clip, [open = spec.openFiles] { open(); });
      side->addWidget(clip, 0, Qt::AlignRight);
    } else {
      // Holds the place of the files button, so that a delete button standing alone does not move
      // up into it.
      side->addSpacing(18);
    }
    if (spec.remove) {
      QToolButton* remove = document_row::rowButton(document_row::kDeleteGlyph, "issue_comment_delete",
                                                    "issueCommentDelete", formDestructiveColor());
      QObject::connect(remove, &QToolButton::clicked, remove, [remove = spec.remove] { remove(); });
      side->addWidget(remove, 0, Qt::AlignRight);
    }
    side->addStretch(1);
    row->addLayout(side);
  }
  return bubble;
}

// A support member's address is shown to privileged viewers only; others see a general label. A
// reporter's address is shown to whoever sees the card, with a general label when it is empty.
QString commentAuthor(const IssueComment& comment, bool privileged) {
  if (comment.authorKind == u"admin") {
    if (privileged && !comment.authorEmail.isEmpty()) return comment.authorEmail;
    return tr_("issue_comment_author_admin");
  }
  return comment.authorEmail.isEmpty() ? tr_("issue_comment_author_user") : comment.authorEmail;
}

}  // namespace

// Works from its arguments alone, so the same input gives the same rights. An unset adminMode lets
// the viewer's role decide; a set one forces the side. For example, a privileged user who opens
// their own active issue gets Resolve with the mode unset, and Withdraw instead with it set to
// false.
IssueCardRules issueCardRules(const IssueViewer& viewer, std::optional<bool> adminMode,
                              const UserIssue* issue, bool busy, bool locked) {
  IssueCardRules rules;
  // Without an issue the default rules stand, and the card offers what those defaults allow.
  if (!issue) return rules;
  const bool active = issue->isActive();
  // The empty check matters: a viewer without an id would otherwise count as the author of an
  // issue whose reporter id is empty too.
  rules.author = !viewer.userId.isEmpty() && viewer.userId == issue->reporterId;
  rules.admin = viewer.privileged;
  // Tells whose side the viewer sits on, which decides the alignment of comments and the dots, not
  // the rights. A privileged viewer of their own issue is placed on the reporter's side unless the
  // mode says otherwise.
  rules.reviewerView = adminMode ? *adminMode : (viewer.privileged && !rules.author);
  rules.showResolve = active && viewer.privileged && adminMode.value_or(true);
  rules.showWithdraw = active && rules.author && (adminMode ? !*adminMode : !viewer.privileged);
  // Compares with the one status on purpose of exactness: an issue that is inactive for another
  // reason, such as a withdrawal, is not offered for reopening.
  rules.showReopen = viewer.root && issue->status == u"resolved";
  rules.showDelete = viewer.root;
  rules.canDeleteComments = viewer.root && !locked;
  // Unlike the buttons, which are drawn disabled, the composer is hidden by this rule while an
  // action runs, because rebuild uses it as the composer's visibility.
  rules.canComment = active && !busy && (rules.author || rules.admin);
  return rules;
}

// The order of the steps counts: the timer, the thread and the composer must exist before rebuild,
// which uses them, and openCard comes last, so the first drawing shows the given issue or a
// spinner before any answer.
IssueCardDialog::IssueCardDialog(AppModalDialog* dialog, std::optional<bool> adminMode, QString issueId,
                                 std::optional<UserIssue> initial, QWidget* parent)
    : QWidget(parent),
      _dialog(dialog),
      _adminMode(adminMode),
      _issueId(std::move(issueId)),
      _issue(std::move(initial)) {
  _liveTimer = new QTimer(this);
  connect(_liveTimer, &QTimer::timeout, this, [this] { tick(); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  _threadBody = new QWidget;
  _threadBody->setObjectName(QStringLiteral("issueThread"));
  _threadLayout = new QVBoxLayout(_threadBody);
  _threadLayout->setContentsMargins(0, 0, 4, 0);
  _threadLayout->setSpacing(8);
  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("issueThreadScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setWidget(_threadBody);
  // The bubbles' width limit is a number of pixels taken from the viewport, so eventFilter has to
  // hear of each resize to set it again.
  _scroll->viewport()->installEventFilter(this);
  // An instant jump to the end holds while the new content is still being laid out: each change of
  // the thread's height keeps it a while longer.
  connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
    // An expired hold is dropped at the next change of range and not by a timer; after that the
    // thread may grow without moving the reader.
    if (!_holdingEnd || _holdEndUntil.hasExpired()) {
      _holdingEnd = false;
      return;
    }
    // Setting the value from code does not emit actionTriggered, so this move does not end the
    // hold the way the reader's own scrolling does.
    _scroll->verticalScrollBar()->setValue(maximum);
    _holdEndUntil.setRemainingTime(kHoldEndMs);
  });
  // Unless the reader moves the thread meanwhile.
  connect(_scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { _holdingEnd = false; });
  new PinScrollBottomOnShrink(_scroll);
  column->addWidget(new DismissKeyboardOnEmptyTap(_scroll), 1);

  _composer = buildComposer();
  column->addWidget(_composer);

  // The finished signal covers the ways of closing that do not pass through closeWithTrue, so the
  // timer stops and waiting coroutines see a closed card.
  if (_dialog) connect(_dialog, &QDialog::finished, this, [this] { onClosed(); });
  connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
          [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });

  if (_issue) {
    // The given issue can already be polled from, so the cursor is set here; showIssue does the
    // same for later copies.
    _pollAfter = issuePollAfter(*_issue);
    QTimer::singleShot(0, this, [this] { scrollThreadToEnd(true); });
  }
  rebuild();
  launchIn(this, openCard(), QStringLiteral("issue card"));
}

IssueCardDialog::~IssueCardDialog() {
  _closed = true;
}

// The flag turns when the dialog finishes, the guarded pointer when it is destroyed. After a wait
// a coroutine must test its own pointer to the card first, since this reads members.
bool IssueCardDialog::isOpen() const {
  return !_closed && _dialog;
}

// Prefers the id of the issue on screen; the id asked for serves until one is there.
QString IssueCardDialog::shownId() const {
  return _issue ? _issue->id : _issueId;
}

// Worked out anew at each call, so the result follows the busy flag and the viewer of that moment.
// A result kept across a wait may be out of date.
IssueCardRules IssueCardDialog::rules() const {
  const IssueViewer viewer = services().viewer ? services().viewer() : IssueViewer{};
  return issueCardRules(viewer, _adminMode, _issue ? &*_issue : nullptr, _busy, locked());
}

bool IssueCardDialog::canSendComment() const {
  // Text of spaces alone counts as empty, but a comment with files and no text may be sent.
  return !_sending && !_busy && (!_field->toPlainText().trimmed().isEmpty() || !_attached.isEmpty());
}

// Replaces the issue and its poll cursor together: a cursor left from the older copy would make
// the next poll ask from the wrong place. It draws nothing, so the caller has to refresh the
// thread.
void IssueCardDialog::showIssue(UserIssue issue) {
  _issue = std::move(issue);
  _pollAfter = issuePollAfter(*_issue);
}

void IssueCardDialog::closeWithTrue() {
  if (!isOpen()) return;
  // The card is marked closed before the dialog is told, so whatever closing sets off already
  // finds it closed. The finished signal may run onClosed again, which then changes nothing.
  onClosed();
  _dialog->closeWith(true);
}

void IssueCardDialog::onClosed() {
  _closed = true;
  stopLiveTimer();
  disconnect(&AppLifecycle::instance(), nullptr, this, nullptr);
}

void IssueCardDialog::refreshInboxInBackground() {
  // No card is given as the owner, because handleIssueMissing also calls this after its card has
  // been destroyed.
  launchIn(nullptr, NotificationsInboxService::instance().refresh(), QStringLiteral("inbox refresh"));
}

// The lists, the inbox and the user learn of a gone issue even when its card has gone meanwhile.
void IssueCardDialog::handleIssueMissing(QPointer<IssueCardDialog> card, const QString& issueId) {
  // 1. The poll stops; 2. the lists drop the issue; 3. the inbox catches up; 4. the warning; 5. the card
  // closes with true.
  if (card) card->stopLiveTimer();
  IssuesListSync::instance().notifyRemoved(issueId);
  refreshInboxInBackground();
  AppTooltipNotifier::instance().showResolved(
      {AppMessageStatus::warn, tr_("issue_deleted"), QStringLiteral("issue_deleted")});
  if (card) card->closeWithTrue();
}

// The shared failure path of resolve, withdraw, reopen and delete.
void IssueCardDialog::failAction(QPointer<IssueCardDialog> card, const std::exception_ptr& error,
                                 const QString& issueId) {
  // A gone issue is handled first, as it closes the card; the steps below are for a card that goes
  // on.
  if (isIssueGoneFailure(error)) return handleIssueMissing(card, issueId);
  AppTooltipNotifier::instance().showErrorFromException(error);
  if (!card || !card->isOpen()) return;
  // The flag must be cleared before the rebuild, which reads it for the buttons, the spinner and
  // the composer, and before the timer starts, since tick does nothing while it is set.
  card->_busy = false;
  card->rebuild();
  // Takes back the stop made when the action began. After a failed reopening the issue is still
  // closed, and the call then leaves the timer stopped.
  card->startLiveTimer();
}

QCoro::Task<> IssueCardDialog::openCard() {
  const QPointer<IssueCardDialog> self(this);
  // Without the service the card shows what it was given, or the no-data text once the loading
  // flag is down.
  if (!services().issuesAvailable || !services().issuesAvailable()) {
    _loading = false;
    rebuild();
    co_return;
  }
  auto loading = attempt(services().getIssue(_issueId));
  Attempt<UserIssue> loaded = co_await std::move(loading);
  // The pointer is tested before isOpen: if the card was destroyed during the wait, calling a
  // member would read freed memory.
  if (!self || !isOpen()) co_return;
  if (loaded.failed()) {
    if (isIssueGoneFailure(loaded.error)) {
      handleIssueMissing(self, shownId());
      co_return;
    }
    AppTooltipNotifier::instance().showErrorFromException(loaded.error);
    // With the flag down, rebuild shows the no-data text in place of the spinner. An issue passed
    // in at the start stays on screen.
    _loading = false;
    rebuild();
    co_return;
  }
  showIssue(std::move(*loaded.value));
  _loading = false;
  rebuild();
  scrollThreadToEnd(true);
  if (_issue->isActive()) {
    // Polls at once instead of waiting out the first interval, so the other side's dot and fresh
    // comments appear soon after opening.
    tick();
    startLiveTimer();
  }
}

// ---- The live poll ------------------------------------------------------------------------------

void IssueCardDialog::startLiveTimer(std::optional<int> intervalMs) {
  if (!isOpen()) return;
  // This one test guards each start, so callers may ask for the timer without looking at the
  // status first.
  if (_issue && !shouldStopIssuePoll(_issue->status)) {
    _liveTimer->stop();
    // The timer repeats, so a longer interval given after a rate limit holds until the next start
    // sets another.
    _liveTimer->start(intervalMs.value_or(kIssuePollIntervalMs));
  } else {
    stopLiveTimer();
  }
}

void IssueCardDialog::stopLiveTimer() {
  _liveTimer->stop();
}

void IssueCardDialog::tick() {
  // A tick that comes during a poll or an action is dropped, not queued; the timer brings the next
  // one. So at most one poll runs, and none begins while an action is changing the issue.
  if (!isOpen() || _polling || _busy) return;
  if (!_issue || shouldStopIssuePoll(_issue->status)) return stopLiveTimer();
  if (!services().issuesAvailable || !services().issuesAvailable()) return;
  // Set before the coroutine starts, so a tick that arrives in between finds it. Each way out of
  // runTick on a living card must clear it, or the card would not poll again.
  _polling = true;
  launchIn(this, runTick(), QStringLiteral("issue comment poll"));
}

// One poll from request to screen: it merges the answer into a copy, compares the copy with the
// issue on show, and only then replaces it and picks the smallest redraw that fits the change.
QCoro::Task<> IssueCardDialog::runTick() {
  const QPointer<IssueCardDialog> self(this);
  auto polling = attempt(services().pollComments(_pollAfter, _issue->id));
  Attempt<IssueCommentPoll> polled = co_await std::move(polling);
  if (!self) co_return;
  if (!isOpen() || (!polled.failed() && !_issue)) {
    _polling = false;
    co_return;
  }
  if (polled.failed()) {
    if (isIssueGoneFailure(polled.error)) {
      handleIssueMissing(self, shownId());
    } else if (isRateLimitFailure(polled.error)) {
      // Starts the timer again with the longer interval. Other failures pass without a message,
      // and the timer tries again at its usual pace.
      startLiveTimer(kIssueRateLimitedPollIntervalMs);
    }
    _polling = false;
    co_return;
  }

  // Read before the merged thread is shown: whether the reader is at the end.
  const bool nearBottom = nearThreadBottom();
  bool changed = false;
  UserIssue merged = applyIssueCommentPoll(*_issue, *polled.value, &changed);
  // The comparisons must come before showIssue, which moves the merged copy away and replaces the
  // issue they compare with. With 12 comments on show and 14 after the merge, the thread grew and
  // two are to be added.
  const bool grew = merged.comments.size() > _issue->comments.size();
  const bool statusChanged = merged.status != _issue->status;
  const bool peerChanged = _peerOpen != polled.value->peerOpen;
  const qsizetype added = merged.comments.size() - _issue->comments.size();
  _peerOpen = polled.value->peerOpen;
  if (changed) {
    showIssue(std::move(merged));
  } else {
    _pollAfter = issuePollAfter(*_issue);
  }
  // A new status changes what the card offers: it is built anew. New comments go under those on
  // screen and the other side's coming or going moves the dots; the bubbles already shown stay.
  if (statusChanged) {
    rebuild();
  } else {
    if (grew) appendNewComments(added);
    if (peerChanged) refreshPresence();
  }
  // The first poll that succeeds refreshes the inbox once even without news; after that only new
  // comments do.
  if (!_inboxRefreshed || grew) {
    _inboxRefreshed = true;
    refreshInboxInBackground();
  }
  if (statusChanged) IssuesListSync::instance().notifyChanged();
  // A reader who has scrolled up is left in place. The exception is the pending flag, set after
  // the viewer's own comment, which lets the next growth move the thread once.
  if (grew && (nearBottom || _pendingScroll)) {
    _pendingScroll = false;
    scrollThreadToEnd(false);
  }
  if (shouldStopIssuePoll(_issue->status)) {
    stopLiveTimer();
    // Only the poll that brought the closing reloads the issue. The polling flag stays set during
    // that wait, so no other tick can start.
    if (statusChanged) {
      auto reloading = refreshClosedCard();
      co_await std::move(reloading);
      if (!self) co_return;
    }
  } else if (!_liveTimer->isActive()) {
    startLiveTimer();
  }
  _polling = false;
}

// Fetches the whole issue after a poll found it closed. A failure other than a gone issue is left
// silent, as the merged copy is already on screen.
QCoro::Task<> IssueCardDialog::refreshClosedCard() {
  const QPointer<IssueCardDialog> self(this);
  if (!services().issuesAvailable || !services().issuesAvailable()) co_return;
  auto loading = attempt(services().getIssue(shownId()));
  Attempt<UserIssue> loaded = co_await std::move(loading);
  if (!self) co_return;
  if (loaded.failed()) {
    if (isIssueGoneFailure(loaded.error)) handleIssueMissing(self, shownId());
    co_return;
  }
  if (!isOpen()) co_return;
  showIssue(std::move(*loaded.value));
  // No dot is drawn on an inactive issue anyway; clearing the flag keeps an old answer from
  // showing one if the issue is reopened on this card.
  _peerOpen = false;
  rebuild();
}

void IssueCardDialog::didChangeAppLifecycleState(AppLifecycleState state) {
  if (state == AppLifecycleState::resumed) {
    // Catches up at once on return, then starts a fresh interval. States other than resumed stop
    // the timer, so an app in the background asks for nothing new.
    tick();
    startLiveTimer();
  } else {
    stopLiveTimer();
  }
}

bool IssueCardDialog::nearThreadBottom() const {
  const QScrollBar* bar = _scroll->verticalScrollBar();
  // A thread that is not on screen counts as being at its end, so comments that arrive before it
  // is shown still take the reader to the newest.
  if (!bar || !_scroll->isVisible()) return true;
  // The distance still to scroll: a maximum of 1000 and a value of 960 leave 40. A thread that
  // fits its viewport has a range of zero and counts as at the end.
  const double left = static_cast<double>(bar->maximum()) - static_cast<double>(bar->value());
  if (std::isnan(left)) return false;
  return left <= kIssueThreadBottomSlack;
}

void IssueCardDialog::scrollThreadToEnd(bool instant) {
  if (instant) {
    // The hold begins now and not with the delayed jump, so changes of height before that jump are
    // followed as well.
    _holdingEnd = true;
    _holdEndUntil.setRemainingTime(kHoldEndMs);
  }
  // The jump runs after the next frame, and once more after the one that follows: the content can
  // still grow by then.
  const QPointer<IssueCardDialog> self(this);
  QTimer::singleShot(0, this, [self, instant] {
    if (!self) return;
    self->jumpToEnd(instant);
    // 16 milliseconds is about one frame at 60 frames a second. The card is the timer's context,
    // so the call is dropped if the card is destroyed first.
    QTimer::singleShot(16, self, [self, instant] {
      if (self) self->jumpToEnd(instant);
    });
  });
}

// Finds the scroll value that puts the end marker at the bottom of the viewport. A marker ending
// at 1500 in a viewport of 600 gives 900; one ending at 300 gives -300, which is raised to the
// minimum. While the marker is not visible its position says nothing, and the bar's maximum is
// used.
int IssueCardDialog::threadEndValue() const {
  const QScrollBar* bar = _scroll->verticalScrollBar();
  if (_endMarker && _endMarker->isVisible()) {
    const int markerBottom = _endMarker->mapTo(_threadBody, QPoint(0, _endMarker->height())).y();
    return std::clamp(markerBottom - _scroll->viewport()->height(), bar->minimum(), bar->maximum());
  }
  return bar->maximum();
}

void IssueCardDialog::jumpToEnd(bool instant) {
  QScrollBar* bar = _scroll->verticalScrollBar();
  if (!bar) return;
  if (instant) {
    bar->setValue(threadEndValue());
    // The hold counts from here, not from the ask: the frames in between can take long.
    if (_holdingEnd) _holdEndUntil.setRemainingTime(kHoldEndMs);
    return;
  }
  // No start value is set, so the glide begins wherever the bar stands. Starting it stops a glide
  // already running on the same property, so the second call from scrollThreadToEnd takes over
  // from the first.
  auto* animation = new QPropertyAnimation(bar, "value", bar);
  animation->setDuration(kScrollMs);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setEndValue(threadEndValue());
  // The new comments may be laid out only while the thread glides (a busy machine): the glide then
  // ends at the end as it has become, not short of it.
  connect(bar, &QScrollBar::rangeChanged, animation,
          [this, animation] { animation->setEndValue(threadEndValue()); });
  // The animation deletes itself when it ends, and its connection to the range goes with it, so
  // later changes no longer move the thread.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- Sending a comment --------------------------------------------------------------------------

void IssueCardDialog::sendComment() {
  // The key and the button both lead here, so the states are tested again and not left to the
  // button being disabled.
  if (_sending || _busy || !_issue) return;
  if (_field->toPlainText().trimmed().isEmpty() && _attached.isEmpty()) {
    AppTooltipNotifier::instance().showErrorFromException(nullptr, QStringLiteral("issues.comment_empty"));
    return;
  }
  // Set before the coroutine starts, so a second press cannot send the comment twice; the rebuild
  // then puts the spinner in place of the button.
  _sending = true;
  rebuild();
  launchIn(this, runSend(), QStringLiteral("issue comment"));
}

QCoro::Task<> IssueCardDialog::runSend() {
  const QPointer<IssueCardDialog> self(this);
  // Copied before the wait, because the failure path needs the id even when the card and its issue
  // are gone.
  const QString issueId = _issue->id;
  auto adding = attempt(services().addComment(_field->toPlainText().trimmed(), _attached, issueId));
  Attempt<UserIssue> added = co_await std::move(adding);
  if (added.failed()) {
    if (isIssueGoneFailure(added.error)) {
      handleIssueMissing(self, issueId);
      co_return;
    }
    AppTooltipNotifier::instance().showErrorFromException(added.error);
    if (!self || !isOpen()) co_return;
    // The text and the files are left as they are, so the viewer can send again after a failure.
    _sending = false;
    rebuild();
    co_return;
  }
  // The comment exists from here on, so the lists, the inbox and the message come before the check
  // whether the card is still there.
  IssuesListSync::instance().notifyChanged();
  auto refreshing = NotificationsInboxService::instance().refresh();
  co_await std::move(refreshing);
  AppTooltipNotifier::instance().showEvent(QStringLiteral("issues.commented"));
  if (!self || !isOpen()) co_return;
  _field->clear();
  // The service answers with the issue including the new comment, so no second load is needed
  // before drawing.
  showIssue(std::move(*added.value));
  _attached.clear();
  _sending = false;
  _pendingScroll = true;
  rebuild();
  _field->setFocus();
  scrollThreadToEnd(true);
}

void IssueCardDialog::pickCommentFiles() {
  if (!locked()) launchIn(this, runPickFiles(), QStringLiteral("issue comment files"));
}

QCoro::Task<> IssueCardDialog::runPickFiles() {
  const QPointer<IssueCardDialog> self(this);
  auto picking = showIssueAttachmentsDialog(this, _attached, tr_("issue_comment_attachments"));
  const std::optional<QList<IssueAttachment>> files = co_await std::move(picking);
  // No list means the dialog was given up and the earlier choice stays; an empty list is a choice
  // and clears the attachments.
  if (!self || !isOpen() || !files) co_return;
  _attached = *files;
  refreshComposer();
}

// ---- Actions ------------------------------------------------------------------------------------

void IssueCardDialog::resolveIssue() {
  if (!locked()) launchIn(this, runResolve(), QStringLiteral("resolve issue"));
}

QCoro::Task<> IssueCardDialog::runResolve() {
  const QPointer<IssueCardDialog> self(this);
  auto asking = showIssueResolveNoteDialog(this);
  const std::optional<IssueComposeResult> note = co_await std::move(asking);
  // The lock is tested again because a send or another action may have started while the note
  // dialog was open. No result means the viewer backed out.
  if (!self || !isOpen() || !note || locked()) co_return;
  const QString text = note->text.trimmed();
  // The files and the text are captured by value, since the call is made from another coroutine. A
  // blank note is passed as none, so a resolution needs no text.
  const ClosingCall resolve = [files = note->files, text](QString id) {
    return services().resolve(files, std::move(id),
                              text.isEmpty() ? std::nullopt : std::optional<QString>(text));
  };
  auto running = runClosingAction(resolve, false, QStringLiteral("issues.resolved"));
  co_await std::move(running);
}

// Resolve, withdraw and delete: the poll stops and the card is busy while the call runs; success tells
// the inbox (and, for a deletion, the lists), shows the event and closes the card with true.
QCoro::Task<> IssueCardDialog::runClosingAction(ClosingCall call, bool removes, QString event) {
  const QPointer<IssueCardDialog> self(this);
  stopLiveTimer();
  _busy = true;
  rebuild();
  // Taken before the call, so failure and deletion can be reported by id after the card has gone.
  const QString id = shownId();
  auto calling = attempt(call(id));
  Attempt<void> done = co_await std::move(calling);
  if (done.failed()) {
    // On a living card this also clears the busy flag and starts the timer again, undoing the
    // steps above.
    failAction(self, done.error, id);
    co_return;
  }
  if (removes) IssuesListSync::instance().notifyRemoved(id);
  auto refreshing = NotificationsInboxService::instance().refresh();
  co_await std::move(refreshing);
  AppTooltipNotifier::instance().showEvent(event);
  // Members may be touched only if the card still exists; closeWithTrue itself checks whether it
  // is still open.
  if (self) closeWithTrue();
}

void IssueCardDialog::withdrawIssue() {
  if (!locked()) launchIn(this, runWithdraw(), QStringLiteral("withdraw issue"));
}

QCoro::Task<> IssueCardDialog::runWithdraw() {
  const QPointer<IssueCardDialog> self(this);
  auto asking = showIssueNoteDialog(this, tr_("issue_withdraw_reason"), tr_("issue_withdraw_title"));
  const std::optional<QString> reason = co_await std::move(asking);
  // A dialog without a result stops here, while an empty reason goes on and is passed as none.
  if (!self || !isOpen() || !reason || locked()) co_return;
  const QString text = reason->trimmed();
  const ClosingCall withdraw = [text](QString id) {
    return services().withdraw(std::move(id), text.isEmpty() ? std::nullopt : std::optional<QString>(text));
  };
  auto running = runClosingAction(withdraw, false, QStringLiteral("issues.withdrawn"));
  co_await std::move(running);
}

void IssueCardDialog::reopenIssue() {
  if (!locked()) launchIn(this, runReopen(), QStringLiteral("reopen issue"));
}

// Does not use runClosingAction, because a reopened issue stays on the card, which has to load it
// again and resume polling.
QCoro::Task<> IssueCardDialog::runReopen() {
  const QPointer<IssueCardDialog> self(this);
  auto asking = showActionConfirmDialog(this, tr_("issue_reopen_warning"), tr_("issue_reopen_title"),
                                        tr_("issue_reopen"));
  const std::optional<bool> confirmed = co_await std::move(asking);
  // Comparing the optional with true turns away both a refusal and a dialog closed without an
  // answer.
  if (!self || !isOpen() || confirmed != true || locked()) co_return;
  stopLiveTimer();
  _busy = true;
  rebuild();
  const QString id = shownId();
  auto reopening = attempt(services().unresolve(id));
  Attempt<void> reopened = co_await std::move(reopening);
  if (reopened.failed()) {
    failAction(self, reopened.error, id);
    co_return;
  }
  // The resolution is deleted: from here on a failing reload does not undo that. The card shows the
  // issue open and polls; the reload's failure is told afterwards.
  auto reloading = attempt(services().getIssue(id));
  Attempt<UserIssue> reloaded = co_await std::move(reloading);
  auto refreshing = NotificationsInboxService::instance().refresh();
  co_await std::move(refreshing);
  IssuesListSync::instance().notifyChanged();
  AppTooltipNotifier::instance().showEvent(QStringLiteral("issues.reopened"));
  if (!self || !isOpen()) co_return;
  if (!reloaded.failed()) {
    showIssue(std::move(*reloaded.value));
  } else if (_issue) {
    // The reload failed, so the card makes its own open copy from the issue it has; the next poll
    // continues from that copy's cursor.
    showIssue(reopenedIssue(*_issue));
  }
  _busy = false;
  rebuild();
  startLiveTimer();
  // Told last, so that the card already shows the issue open and is usable when the message
  // appears; a gone issue closes it instead.
  if (reloaded.failed()) {
    if (isIssueGoneFailure(reloaded.error)) {
      handleIssueMissing(self, shownId());
      co_return;
    }
    AppTooltipNotifier::instance().showErrorFromException(reloaded.error);
  }
}

void IssueCardDialog::deleteIssue() {
  if (!locked()) launchIn(this, runDelete(), QStringLiteral("delete issue"));
}

QCoro::Task<> IssueCardDialog::runDelete() {
  const QPointer<IssueCardDialog> self(this);
  auto asking = showDeleteConfirmDialog(this, tr_("issue_delete_title"), tr_("issue_delete_warning"));
  const std::optional<bool> confirmed = co_await std::move(asking);
  if (!self || !isOpen() || confirmed != true || locked()) co_return;
  const ClosingCall remove = [](QString id) { return services().deleteIssue(std::move(id)); };
  // The flag marks a removal, which makes the shared path tell the lists to drop this id before
  // the inbox is refreshed.
  auto running = runClosingAction(remove, true, QStringLiteral("issues.deleted"));
  co_await std::move(running);
}

void IssueCardDialog::deleteComment(const QString& commentId) {
  launchIn(this, runDeleteComment(commentId), QStringLiteral("delete issue comment"));
}

// The id is taken by value so that it lives in the coroutine: the button that passed it may be
// deleted by a rebuild during the wait.
QCoro::Task<> IssueCardDialog::runDeleteComment(QString commentId) {
  const QPointer<IssueCardDialog> self(this);
  auto asking =
      showDeleteConfirmDialog(this, tr_("issue_comment_delete_title"), tr_("issue_comment_delete_warning"));
  const std::optional<bool> confirmed = co_await std::move(asking);
  if (!self || !isOpen() || confirmed != true) co_return;
  const QString id = shownId();
  auto deleting = attempt(services().deleteComment(commentId, id));
  Attempt<void> deleted = co_await std::move(deleting);
  if (deleted.failed()) {
    // The order of the tests matters. An error whose code names the issue closes the card; a plain
    // not-found is read below as the comment being gone; the rest are shown as errors and leave
    // the thread alone.
    if (isIssueGoneCodeFailure(deleted.error)) {
      handleIssueMissing(self, id);
      co_return;
    }
    if (!isNotFoundFailure(deleted.error)) {
      AppTooltipNotifier::instance().showErrorFromException(deleted.error);
      co_return;
    }
    if (!self || !isOpen()) co_return;
    // A bare not-found names the comment: it is gone already. The reload tells whether the issue is.
    if (_issue) showIssue(withoutIssueComment(*_issue, commentId));
    // Drawn before the reload, so the bubble goes at once and stays gone even if the reload fails.
    rebuild();
    auto reloading = attempt(services().getIssue(id));
    Attempt<UserIssue> reloaded = co_await std::move(reloading);
    if (!self || !isOpen()) co_return;
    if (reloaded.failed()) {
      if (isIssueGoneFailure(reloaded.error)) {
        handleIssueMissing(self, shownId());
        co_return;
      }
      AppTooltipNotifier::instance().showErrorFromException(reloaded.error);
      co_return;
    }
    // The comment is taken out of the fresh copy as well, so an answer that still holds it does
    // not bring the bubble back.
    showIssue(withoutIssueComment(*reloaded.value, commentId));
    rebuild();
    co_return;
  }
  if (!self || !isOpen() || !_issue) co_return;
  // After a plain success the comment is removed from the copy at hand, without loading the issue
  // again.
  showIssue(withoutIssueComment(*_issue, commentId));
  rebuild();
  auto refreshing = NotificationsInboxService::instance().refresh();
  co_await std::move(refreshing);
  AppTooltipNotifier::instance().showEvent(QStringLiteral("issues.comment_deleted"));
}

// ---- Layout -------------------------------------------------------------------------------------

void IssueCardDialog::rebuild() {
  // One set of rules serves the thread and the composer, so both show the same state. Only the
  // thread is built anew: the composer stands outside it and keeps its typed text.
  const IssueCardRules current = rules();
  rebuildThread(current);
  _composer->setVisible(current.canComment);
  refreshComposer();
}

// Needs an issue, which rebuildThread checks before calling. Its widgets are made anew with each
// rebuild, so the locked and busy states are read once here and not followed later.
QWidget* IssueCardDialog::buildHeader(const IssueCardRules& rules) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  MyTextOptions bold;
  bold.fontWeight = 700;
  auto* summary = new ElidedDataLabel(_issue->summary, MyTextType::titleMedium, bold);
  summary->setObjectName(QStringLiteral("issueSummary"));
  row->addWidget(summary, 1);

  const QColor accent = AppTheme::primaryColor();
  const auto textButton = [&](const char* key, const char* name, bool primary, bool spinner,
                              void (IssueCardDialog::*action)()) {
    QWidget* label = buttonLabel(tr_(key), primary ? QColor(Qt::white) : accent);
    // The form buttons have no side padding of their own (they fill a column); here they sit beside
    // the summary at their own width, which would put the label against the border.
    const QMargins padding(16, 14, 16, 14);
    FormPrimaryButtonOptions primaryOptions;
    primaryOptions.padding = padding;
    FormOutlinedButtonOptions outlinedOptions;
    outlinedOptions.padding = padding;
    FormButtonBase* button =
        primary ? static_cast<FormButtonBase*>(new FormPrimaryButton(label, primaryOptions))
                : static_cast<FormButtonBase*>(new FormOutlinedButton(label, outlinedOptions));
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(!locked());
    // Withdraw passes no spinner and is merely disabled while busy; Resolve and Reopen show one on
    // the button.
    button->setLoading(spinner && _busy);
    button->setOnPressed([this, action] { (this->*action)(); });
    row->addWidget(button);
  };
  if (rules.showDelete) {
    // The spinner takes the place of the delete button during whichever action is running, not
    // only a deletion.
    if (_busy) {
      row->addWidget(new BusySpinner(18, 2));
    } else {
      QToolButton* remove = document_row::rowButton(document_row::kDeleteGlyph, "issue_delete_tooltip",
                                                    "issueDelete", formDestructiveColor());
      remove->setEnabled(!locked());
      connect(remove, &QToolButton::clicked, this, [this] { deleteIssue(); });
      row->addWidget(remove);
    }
  }
  if (rules.showReopen) textButton("issue_reopen", "issueReopen", false, true, &IssueCardDialog::reopenIssue);
  // The two rules cannot both hold: Resolve needs a privileged viewer and a mode that is unset or
  // true, Withdraw a mode of false or an unprivileged viewer with none set. The branch therefore
  // hides neither.
  if (rules.showWithdraw) {
    textButton("issue_withdraw", "issueWithdraw", false, false, &IssueCardDialog::withdrawIssue);
  } else if (rules.showResolve) {
    textButton("issue_resolve", "issueResolve", true, true, &IssueCardDialog::resolveIssue);
  }
  return header;
}

void IssueCardDialog::rebuildThread(const IssueCardRules& rules) {
  // Old parts go on the next turn: a click inside one of them may be what started this rebuild.
  while (QLayoutItem* item = _threadLayout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden right away because deletion waits for the event loop, and the old widgets would
      // otherwise stay on screen above the new ones.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt hands the layout item to the caller, and deleting it does not delete its widget.
    delete item;
  }
  // These point to widgets that are about to be deleted, so they are dropped before anything below
  // can use them. Nested layouts are not expected here: the thread holds widgets and stretches.
  _commentBubbles.clear();
  _endMarker = nullptr;
  _commentsTitle = nullptr;
  _earlier = nullptr;
  _afterComments = nullptr;

  if (!_issue) {
    if (_loading) {
      auto* spinner = new BusySpinner(24, 2);
      spinner->setObjectName(QStringLiteral("issueCardSpinner"));
      _threadLayout->addWidget(spinner, 0, Qt::AlignCenter);
    } else {
      auto* none = new MyText(tr_("no_data"), MyTextType::bodyMedium, {});
      none->setObjectName(QStringLiteral("issueCardNoData"));
      _threadLayout->addWidget(none, 0, Qt::AlignCenter);
    }
    _threadLayout->addStretch(1);
    return;
  }
  const UserIssue& issue = *_issue;
  const IssueViewer viewer = services().viewer ? services().viewer() : IssueViewer{};
  // The id and the file lists are copied into the callbacks, since showIssue may replace the issue
  // before a button is clicked.
  const QString issueId = issue.id;

  _threadLayout->addWidget(buildHeader(rules));
  MyTextOptions muted;
  muted.muted = true;
  muted.kind = ShownTextKind::value;
  auto* status = new DataLabel(
      issueStatusLabel(issue.status) + QStringLiteral(" · ") + formatIssueDate(localTime(issue.createdAt)),
      MyTextType::bodySmall, muted);
  status->setObjectName(QStringLiteral("issueStatusLine"));
  _threadLayout->addWidget(status);

  BubbleSpec opening;
  opening.label = issue.reporterEmail.isEmpty() ? tr_("issue_comment_author_user") : issue.reporterEmail;
  opening.text = issue.description;
  opening.date = issue.createdAt;
  const QList<IssueFile> openingFiles = issue.openingFiles();
  opening.fileCount = openingFiles.size();
  opening.openFiles = [this, openingFiles, issueId] {
    launchIn(this, showIssueRemoteFilesDialog(this, openingFiles, issueId), QStringLiteral("issue files"));
  };
  opening.present = presentSide(rules, false);
  opening.fullWidth = true;
  QWidget* openingBubble = buildBubble(opening);
  openingBubble->setProperty("bubbleKind", QStringLiteral("opening"));
  _threadLayout->addWidget(openingBubble);

  // The heading and the earlier control stand even while there is nothing under them, hidden, so that
  // a poll's first comment or the reader's unfolding only adds bubbles.
  _commentsTitle = new MyText(tr_("issue_comments_title"), MyTextType::titleSmall, {});
  _commentsTitle->setObjectName(QStringLiteral("issueCommentsTitle"));
  _threadLayout->addWidget(_commentsTitle);
  _earlier = new FormTextActionButton(buttonLabel(QString(), AppTheme::primaryColor()));
  _earlier->setObjectName(QStringLiteral("issueEarlierComments"));
  _earlier->setOnPressed([this] { showEarlierComments(); });
  _threadLayout->addWidget(_earlier, 0, Qt::AlignHCenter);

  // Only the newest comments are built: a thread of thousands would hold the window for seconds.
  const qsizetype total = issue.comments.size();
  // With 130 comments and 50 to show, the loop starts at 80 and builds the last 50; with 10
  // comments the difference is negative and the loop starts at 0.
  const qsizetype first = std::max<qsizetype>(0, total - _shownComments);
  for (qsizetype i = first; i < total; ++i) {
    QWidget* line = buildCommentLine(issue.comments[i], rules, viewer.privileged);
    _threadLayout->addWidget(line);
  }

  if (issue.hasResolution()) {
    BubbleSpec resolution;
    resolution.label = tr_("issue_resolution");
    resolution.text = issue.resolutionNote;
    resolution.date = issue.resolvedAt;
    const QList<IssueFile> files = issue.resolutionFiles();
    resolution.fileCount = files.size();
    if (!files.isEmpty()) {
      resolution.openFiles = [this, files, issueId] {
        launchIn(this, showIssueRemoteFilesDialog(this, files, issueId), QStringLiteral("issue files"));
      };
    }
    resolution.present = presentSide(rules, true);
    resolution.supportSide = true;
    resolution.fullWidth = true;
    QWidget* bubble = buildBubble(resolution);
    bubble->setProperty("bubbleKind", QStringLiteral("resolution"));
    _threadLayout->addWidget(bubble);
    // New comments are inserted before this widget, which keeps the resolution below them.
    _afterComments = bubble;
  }

  // Marks where the content ends, ahead of the stretch that fills a short thread; threadEndValue
  // scrolls to its lower edge. Without a resolution it is also the place before which new comments
  // go.
  _endMarker = new QWidget;
  _endMarker->setObjectName(QStringLiteral("issueThreadEnd"));
  _endMarker->setFixedHeight(1);
  _threadLayout->addWidget(_endMarker);
  if (!_afterComments) _afterComments = _endMarker;
  _threadLayout->addStretch(1);
  // Has to follow the loop above, as the number of hidden comments is counted from the bubbles
  // built. The width limits come last for the same reason.
  refreshEarlierControl();
  fitBubbles();
}

// The dot: every bubble of the viewer's own side while the issue is active; the other side's while the
// last poll found it watching.
bool IssueCardDialog::presentSide(const IssueCardRules& rules, bool supportSide) const {
  if (!_issue || !_issue->isActive()) return false;
  // For a reporter, bubbles of the reporter's side match and show the dot, while those of support
  // show it only when the last poll found support there. A reviewer sees the reverse.
  return rules.reviewerView == supportSide || _peerOpen;
}

QWidget* IssueCardDialog::buildCommentLine(const IssueComment& comment, const IssueCardRules& rules,
                                           bool privileged) {
  // The kind of author decides the side, not whether the viewer wrote it: a reviewer sees comments
  // by other support members on their own side too.
  const bool supportSide = comment.authorKind == u"admin";
  const QString issueId = _issue ? _issue->id : _issueId;
  BubbleSpec spec;
  spec.label = commentAuthor(comment, privileged);
  spec.text = comment.body;
  spec.date = comment.createdAt;
  spec.fileCount = comment.files.size();
  if (!comment.files.isEmpty()) {
    spec.openFiles = [this, files = comment.files, issueId] {
      launchIn(this, showIssueRemoteFilesDialog(this, files, issueId), QStringLiteral("issue files"));
    };
  }
  if (rules.canDeleteComments) {
    spec.remove = [this, id = comment.id] { deleteComment(id); };
  }
  spec.present = presentSide(rules, supportSide);
  spec.supportSide = supportSide;
  spec.ownSide = rules.reviewerView == supportSide;
  QWidget* bubble = buildBubble(spec);
  bubble->setProperty("bubbleKind", QStringLiteral("comment"));
  bubble->setProperty("commentId", comment.id);
  auto* line = new QWidget;
  auto* lineLayout = new QHBoxLayout(line);
  lineLayout->setContentsMargins(0, 0, 0, 0);
  if (spec.ownSide) lineLayout->addStretch(1);
  // The bubble has nearly all the stretch until it meets its width limit. The space left over goes
  // to the stretch beside it, which pushes the viewer's own side right and the other side left.
  lineLayout->addWidget(bubble, 100);
  if (!spec.ownSide) lineLayout->addStretch(1);
  // The bubble goes into the list, the line around it into the layout: width limits belong to the
  // bubble. Appending keeps the list in thread order, which showEarlierComments relies on.
  _commentBubbles.append(bubble);
  return line;
}

void IssueCardDialog::appendNewComments(qsizetype count) {
  // The anchor is missing while the thread shows the spinner or the no-data text, and there is
  // then nothing to add to.
  if (!_issue || !_afterComments || count <= 0) return;
  // More than a page at once: the thread shows the newest page afresh rather than building them all.
  if (count > kIssueThreadPage) {
    _shownComments = kIssueThreadPage;
    rebuild();
    return;
  }
  const IssueCardRules current = rules();
  const IssueViewer viewer = services().viewer ? services().viewer() : IssueViewer{};
  const QList<IssueComment>& comments = _issue->comments;
  // Bubbles from this index on are the ones built here; the older ones already have their width.
  const qsizetype built = _commentBubbles.size();
  // The new comments are the last ones in the merged list: with 40 comments and a count of 3,
  // those at 37 to 39 are built.
  for (qsizetype i = std::max<qsizetype>(0, comments.size() - count); i < comments.size(); ++i) {
    QWidget* line = buildCommentLine(comments[i], current, viewer.privileged);
    // The anchor's place is looked up each time, as every insert moves it down by one; the lines
    // so keep their order.
    _threadLayout->insertWidget(_threadLayout->indexOf(_afterComments), line);
  }
  // Follows the number of bubbles on screen, so a later rebuild shows the same comments again and
  // does not fold those the reader has opened. It does not fall below one page.
  _shownComments = std::max(kIssueThreadPage, _commentBubbles.size());
  const int width = std::max(120, static_cast<int>(_scroll->viewport()->width() * kCommentWidthShare));
  for (qsizetype i = built; i < _commentBubbles.size(); ++i) _commentBubbles[i]->setMaximumWidth(width);
  refreshEarlierControl();
}

void IssueCardDialog::showEarlierComments() {
  if (!_issue || !_earlier) return;
  const qsizetype hidden = hiddenEarlierComments();
  if (hidden <= 0) return;
  // The reader asked for what is above: an instant jump to the end no longer holds.
  _holdingEnd = false;
  const IssueCardRules current = rules();
  const IssueViewer viewer = services().viewer ? services().viewer() : IssueViewer{};
  // The hidden comments are those at 0 up to the hidden count, and the page nearest the visible
  // ones is taken. With 130 hidden and a page of 50, those at 80 to 129 are built; with 20 hidden,
  // all from 0.
  const qsizetype first = hidden - std::min(hidden, kIssueThreadPage);
  // Built oldest first behind the control, then moved to the front of the list the card keeps.
  QList<QWidget*> shown = std::move(_commentBubbles);
  // buildCommentLine appends to this list, so it must start empty for the earlier bubbles to be
  // collected apart from those already shown.
  _commentBubbles.clear();
  int at = _threadLayout->indexOf(_earlier) + 1;
  const int width = std::max(120, static_cast<int>(_scroll->viewport()->width() * kCommentWidthShare));
  for (qsizetype i = first; i < hidden; ++i) {
    _threadLayout->insertWidget(at++, buildCommentLine(_issue->comments[i], current, viewer.privileged));
  }
  for (QWidget* bubble : std::as_const(_commentBubbles)) bubble->setMaximumWidth(width);
  // Puts the newer bubbles back behind the earlier ones, so the list runs from oldest to newest
  // again.
  _commentBubbles.append(shown);
  _shownComments = std::max(kIssueThreadPage, _commentBubbles.size());
  refreshEarlierControl();
}

qsizetype IssueCardDialog::hiddenEarlierComments() const {
  if (!_issue) return 0;
  // Holds because the bubbles built are an unbroken run that ends with the newest comment; a gap
  // in that run would make the count point at the wrong comments.
  return std::max<qsizetype>(0, _issue->comments.size() - _commentBubbles.size());
}

void IssueCardDialog::refreshEarlierControl() {
  // The heading and the control are only shown or hidden here, so the anchors for inserting stay
  // in the layout.
  if (_commentsTitle) _commentsTitle->setVisible(_issue && !_issue->comments.isEmpty());
  if (!_earlier) return;
  const qsizetype hidden = hiddenEarlierComments();
  _earlier->setVisible(hidden > 0);
  if (auto* label = qobject_cast<MyText*>(_earlier->label())) {
    label->setText(
        tr_(QStringLiteral("issue_comments_earlier"), {{QStringLiteral("count"), QString::number(hidden)}}));
  }
}

void IssueCardDialog::refreshPresence() {
  const IssueCardRules current = rules();
  // Finds the slots by their object name, wherever they sit in the thread. Each carries its side
  // as a property, so no list of them has to be kept in step with the bubbles.
  for (QWidget* slot : _threadBody->findChildren<QWidget*>(QStringLiteral("issuePresence"))) {
    const bool present = presentSide(current, slot->property("supportSide").toBool());
    // Slots whose state is the same are passed over, which spares a repaint in a long thread.
    if (slot->property("present").toBool() == present) continue;
    slot->setProperty("present", present);
    slot->update();
  }
}

void IssueCardDialog::fitBubbles() {
  const int width = static_cast<int>(_scroll->viewport()->width() * kCommentWidthShare);
  for (QWidget* bubble : std::as_const(_commentBubbles)) bubble->setMaximumWidth(std::max(120, width));
}

bool IssueCardDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only listens: the event goes on to the base class, so the viewport still handles its own
  // resize.
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize) fitBubbles();
  return QWidget::eventFilter(watched, event);
}

// Called once, from the constructor. Later changes go through refreshComposer, so the field keeps
// its text and focus when the thread is rebuilt.
QWidget* IssueCardDialog::buildComposer() {
  auto* composer = new QWidget;
  composer->setObjectName(QStringLiteral("issueComposer"));
  auto* row = new QHBoxLayout(composer);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);

  ShiftEnterTextFieldOptions options;
  options.hint = tr_("issue_comment_hint");
  _field = new ShiftEnterTextField(options);
  _field->setObjectName(QStringLiteral("issueCommentField"));
  _field->setFixedHeight(48);
  _field->setOnSubmit([this] {
    // The key does nothing when there is nothing to send, and so does not bring up the
    // empty-comment message that sendComment would show.
    if (canSendComment()) sendComment();
  });
  // Also fires when the field is cleared after a send, so the send button follows changes made in
  // code too.
  connect(_field, &QPlainTextEdit::textChanged, this, [this] { refreshComposer(); });
  row->addWidget(_field, 1);

  const QColor accent = AppTheme::primaryColor();
  _attach = new QToolButton;
  _attach->setObjectName(QStringLiteral("issueCommentAttach"));
  _attach->setIcon(strokeIcon(document_row::kPaperclipGlyph, accent, 20));
  _attach->setIconSize(QSize(20, 20));
  _attach->setAutoRaise(true);
  _attach->setCursor(Qt::PointingHandCursor);
  connect(_attach, &QToolButton::clicked, this, [this] { pickCommentFiles(); });
  row->addWidget(_attach);
  _attachCount = new QLabel;
  _attachCount->setObjectName(QStringLiteral("issueCommentAttachCount"));
  row->addWidget(_attachCount);

  _send = new QToolButton;
  _send->setObjectName(QStringLiteral("issueCommentSend"));
  _send->setIcon(strokeIcon(document_row::kSendGlyph, accent, 22));
  _send->setIconSize(QSize(22, 22));
  _send->setAutoRaise(true);
  _send->setCursor(Qt::PointingHandCursor);
  _send->setToolTip(tr_("issue_comment_send"));
  connect(_send, &QToolButton::clicked, this, [this] { sendComment(); });
  row->addWidget(_send);
  _sendSpinner = new BusySpinner(24, 2);
  _sendSpinner->setObjectName(QStringLiteral("issueCommentSending"));
  row->addWidget(_sendSpinner);
  return composer;
}

// Brings the composer in line with the flags and the chosen files. Code that changes any of them
// has to call this or rebuild, as nothing watches them; only the text reports its own changes.
void IssueCardDialog::refreshComposer() {
  _field->setEnabled(!_busy);
  _attach->setEnabled(!locked());
  _attach->setToolTip(_attached.isEmpty() ? tr_("issue_attach_files") : issueAttachLabel(_attached.size()));
  _attachCount->setText(_attached.isEmpty() ? QString() : QString::number(_attached.size()));
  _attachCount->setVisible(!_attached.isEmpty());
  _send->setEnabled(canSendComment());
  _send->setVisible(!_sending);
  _sendSpinner->setVisible(_sending);
}

// Completes when the dialog closes: true when the card closed itself after an action or a gone
// issue, no value when it was closed without a result.
QCoro::Task<std::optional<bool>> showIssueCardDialog(QWidget* parent, std::optional<bool> adminMode,
                                                     QString issueId, std::optional<UserIssue> initial) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("issueCardDialog"));
  ReportModalOptions frame;
  // Has to be read here, before the id and the issue are moved into the card below.
  const QString shownId = initial ? initial->id : issueId;
  frame.title =
      tr_(QStringLiteral("issue_card_title"), {{QStringLiteral("number"), issueLogIdFragment(shownId)}});
  frame.initialWidth = 640;
  frame.initialHeight = 720;
  frame.minWidth = 320;
  frame.minHeight = 360;
  auto* card = new IssueCardDialog(dialog, adminMode, std::move(issueId), std::move(initial));
  dialog->setContent(new ReportModalTemplate(card, frame));
  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of the cast gives null for an empty or different result instead of throwing,
  // and the caller then gets no value.
  if (const bool* value = std::any_cast<bool>(&result)) co_return *value;
  co_return std::nullopt;
}
