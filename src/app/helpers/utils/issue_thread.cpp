#include "helpers/utils/issue_thread.h"

#include <QSet>

#include <optional>

#include "data/api_exception.h"

namespace {

// The service error behind a failure; none for any other failure.
std::optional<ApiException> apiFailure(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& failure) {
    return failure;
  } catch (...) {
  }
  return std::nullopt;
}

bool hasCode(const ApiException& failure, std::initializer_list<int> codes) {
  if (!failure.code) return false;
  for (const int code : codes) {
    if (*failure.code == code) return true;
  }
  return false;
}

}  // namespace

bool shouldStopIssuePoll(const QString& status) {
  return status == u"resolved" || status == u"withdrawn";
}

QString lastIssueCommentId(const QList<IssueComment>& comments) {
  return comments.isEmpty() ? QString() : comments.last().id;
}

QString issuePollAfter(const UserIssue& issue) {
  const QString last = lastIssueCommentId(issue.comments);
  return last.isEmpty() ? issue.id : last;
}

UserIssue applyIssueCommentPoll(const UserIssue& issue, const IssueCommentPoll& poll, bool* changed) {
  if (changed) *changed = false;
  const bool sameStatus = poll.status == issue.status;
  if (poll.comments.isEmpty() && sameStatus) return issue;
  // The answer's ids, a poll's few, are looked for in the thread from its newest, where a poll's repeats
  // are: a set of every id of the thread, made at each poll, held the card's window for a thread of
  // 200,000 comments.
  QSet<QString> brought;
  for (const IssueComment& comment : poll.comments) {
    if (!comment.id.isEmpty()) brought.insert(comment.id);
  }
  QSet<QString> held;
  for (auto it = issue.comments.crbegin(); it != issue.comments.crend() && held.size() < brought.size();
       ++it) {
    if (brought.contains(it->id)) held.insert(it->id);
  }
  // Duplicates within the answer itself are kept: the service does not send them.
  QList<IssueComment> fresh;
  for (const IssueComment& comment : poll.comments) {
    if (!comment.id.isEmpty() && !held.contains(comment.id)) fresh.append(comment);
  }
  // The answer lists its comments oldest first: the newest are its last.
  if (fresh.size() > kIssuePollNewComments) fresh.remove(0, fresh.size() - kIssuePollNewComments);
  if (fresh.isEmpty() && sameStatus) return issue;
  if (changed) *changed = true;
  return issue.copyWith(fresh.isEmpty() ? issue.comments : issue.comments + fresh, poll.status);
}

UserIssue withoutIssueComment(const UserIssue& issue, const QString& commentId) {
  QList<IssueComment> kept;
  for (const IssueComment& comment : issue.comments) {
    if (comment.id != commentId) kept.append(comment);
  }
  return issue.copyWith(kept);
}

UserIssue reopenedIssue(const UserIssue& issue) {
  UserIssue reopened = issue.copyWith(issue.comments, QStringLiteral("open"));
  reopened.resolvedBy.clear();
  reopened.resolvedEmail.clear();
  reopened.resolvedAt.reset();
  reopened.resolutionNote.clear();
  return reopened;
}

bool isIssueGoneCodeFailure(const std::exception_ptr& error) {
  const std::optional<ApiException> failure = apiFailure(error);
  return failure && hasCode(*failure, {30000, 30005});
}

bool isNotFoundFailure(const std::exception_ptr& error) {
  const std::optional<ApiException> failure = apiFailure(error);
  return failure && (failure->http == 404 || failure->grpc == 5);
}

bool isIssueGoneFailure(const std::exception_ptr& error) {
  return isIssueGoneCodeFailure(error) || isNotFoundFailure(error);
}

bool isRateLimitFailure(const std::exception_ptr& error) {
  const std::optional<ApiException> failure = apiFailure(error);
  return failure && (failure->http == 429 || hasCode(*failure, {11000, 11001, 11002}));
}
