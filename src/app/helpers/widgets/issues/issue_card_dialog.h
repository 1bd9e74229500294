#pragma once

// The issue card: one support issue with its opening message, comment thread and resolution, the
// composer for a new comment, the actions on the issue, and the live comment poll that keeps the thread
// current while the issue is open or in progress.

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/issue.h"
#include "helpers/services/app_lifecycle.h"
#include "helpers/widgets/issues/issue_dialog_services.h"

class AppModalDialog;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;
class ShiftEnterTextField;
class BusySpinner;
class FormTextActionButton;

inline constexpr int kIssuePollIntervalMs = 3000;
inline constexpr int kIssueRateLimitedPollIntervalMs = 8000;
// How close to its end the thread counts as read to the end: new comments then scroll it down.
inline constexpr int kIssueThreadBottomSlack = 80;
// The thread shows the newest comments, this many at first; each press of its "earlier" control shows
// this many more before them. A poll that brings more than this shows the newest this many again.
inline constexpr qsizetype kIssueThreadPage = 50;

// Who may do what on the card, computed afresh on every rebuild. Without an issue every rule is false.
struct IssueCardRules {
  bool author = false;
  bool admin = false;
  bool reviewerView = false;
  bool showResolve = false;
  bool showWithdraw = false;
  bool showReopen = false;
  bool showDelete = false;
  bool canDeleteComments = false;
  bool canComment = false;

  bool operator==(const IssueCardRules&) const = default;
};

// `adminMode` is the side the card was opened from: true from the administrators' list, false from the
// user's own list, absent from a notification that does not say. `locked` is busy or sending.
IssueCardRules issueCardRules(const IssueViewer& viewer, std::optional<bool> adminMode,
                              const UserIssue* issue, bool busy, bool locked);

// The body of the card with its state and its poll.
class IssueCardDialog : public QWidget {
  Q_OBJECT
 public:
  IssueCardDialog(AppModalDialog* dialog, std::optional<bool> adminMode, QString issueId,
                  std::optional<UserIssue> initial, QWidget* parent = nullptr);
  ~IssueCardDialog() override;

  const std::optional<UserIssue>& issue() const { return _issue; }
  IssueCardRules rules() const;
  bool loading() const { return _loading; }
  bool busy() const { return _busy; }
  bool sending() const { return _sending; }
  bool locked() const { return _busy || _sending; }
  const QList<IssueAttachment>& attachedFiles() const { return _attached; }
  bool canSendComment() const;

  // The poll's state: the comment after which the next poll asks, whether the other side has the issue
  // open, the live timer (inactive when stopped) and whether a poll request runs.
  const QString& pollAfter() const { return _pollAfter; }
  bool peerOpen() const { return _peerOpen; }
  const QTimer* liveTimer() const { return _liveTimer; }
  bool polling() const { return _polling; }

  ShiftEnterTextField* composerField() const { return _field; }
  QScrollArea* threadScroll() const { return _scroll; }
  // The comment bubbles on screen, oldest first, and how many earlier comments are not shown.
  const QList<QWidget*>& commentBubbles() const { return _commentBubbles; }
  qsizetype hiddenEarlierComments() const;

  // The user's operations, as the buttons start them.
  void sendComment();
  void pickCommentFiles();
  void resolveIssue();
  void withdrawIssue();
  void reopenIssue();
  void deleteIssue();
  void deleteComment(const QString& commentId);
  // Shows up to kIssueThreadPage more of the earlier comments above those on screen.
  void showEarlierComments();

  // The poll.
  void startLiveTimer(std::optional<int> intervalMs = std::nullopt);
  void stopLiveTimer();
  void tick();
  void didChangeAppLifecycleState(AppLifecycleState state);
  bool nearThreadBottom() const;
  void scrollThreadToEnd(bool instant = false);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isOpen() const;
  QString shownId() const;
  void showIssue(UserIssue issue);
  void closeWithTrue();
  void onClosed();
  static void handleIssueMissing(QPointer<IssueCardDialog> card, const QString& issueId);
  static void failAction(QPointer<IssueCardDialog> card, const std::exception_ptr& error,
                         const QString& issueId);
  static void refreshInboxInBackground();

  QCoro::Task<> openCard();
  QCoro::Task<> runTick();
  QCoro::Task<> refreshClosedCard();
  QCoro::Task<> runSend();
  QCoro::Task<> runPickFiles();
  using ClosingCall = std::function<QCoro::Task<>(QString issueId)>;
  QCoro::Task<> runClosingAction(ClosingCall call, bool removes, QString event);
  QCoro::Task<> runResolve();
  QCoro::Task<> runWithdraw();
  QCoro::Task<> runReopen();
  QCoro::Task<> runDelete();
  QCoro::Task<> runDeleteComment(QString commentId);

  void rebuild();
  void rebuildThread(const IssueCardRules& rules);
  // A poll's new comments, the last `count` of the issue's, go under those on screen; the rest of the
  // thread stays as it is.
  void appendNewComments(qsizetype count);
  QWidget* buildCommentLine(const IssueComment& comment, const IssueCardRules& rules, bool privileged);
  bool presentSide(const IssueCardRules& rules, bool supportSide) const;
  // The presence dots of the bubbles on screen, after the other side came or went.
  void refreshPresence();
  void refreshEarlierControl();
  QWidget* buildHeader(const IssueCardRules& rules);
  QWidget* buildComposer();
  void refreshComposer();
  void fitBubbles();
  void jumpToEnd(bool instant);
  // Where the thread's end is: its end marker's bottom at the viewport's bottom, else the scroll maximum.
  int threadEndValue() const;

  QPointer<AppModalDialog> _dialog;
  std::optional<bool> _adminMode;
  QString _issueId;
  std::optional<UserIssue> _issue;
  QList<IssueAttachment> _attached;
  bool _loading = true;
  bool _busy = false;
  bool _sending = false;
  bool _closed = false;

  QString _pollAfter;
  QTimer* _liveTimer = nullptr;
  bool _polling = false;
  bool _peerOpen = false;
  bool _inboxRefreshed = false;
  bool _pendingScroll = false;
  // An instant jump holds the end until the reader moves the thread or its layout has been still for
  // a while: on a busy machine the layout can land long after the jump was asked for.
  bool _holdingEnd = false;
  QDeadlineTimer _holdEndUntil{0};

  QScrollArea* _scroll = nullptr;
  QWidget* _threadBody = nullptr;
  QVBoxLayout* _threadLayout = nullptr;
  QWidget* _endMarker = nullptr;
  QWidget* _commentsTitle = nullptr;
  FormTextActionButton* _earlier = nullptr;
  // The first part under the comments: the resolution or the end marker; new comments go above it.
  QWidget* _afterComments = nullptr;
  QList<QWidget*> _commentBubbles;
  // How many of the newest comments the thread shows: at least a page, and what the reader unfolded.
  qsizetype _shownComments = kIssueThreadPage;
  QWidget* _composer = nullptr;
  ShiftEnterTextField* _field = nullptr;
  QToolButton* _attach = nullptr;
  QLabel* _attachCount = nullptr;
  QToolButton* _send = nullptr;
  BusySpinner* _sendSpinner = nullptr;
};

// Opens the card of the issue as a modal. Completes with true after the issue was resolved, withdrawn
// or deleted here, or was found to be gone; with nothing when the card was closed otherwise (reopening
// and deleting comments leave it open). `initial` is shown at once while the current issue loads.
QCoro::Task<std::optional<bool>> showIssueCardDialog(QWidget* parent, std::optional<bool> adminMode,
                                                     QString issueId,
                                                     std::optional<UserIssue> initial = std::nullopt);
