#pragma once

// The comment thread of a support issue as the issue card keeps it current: where the next comment poll
// starts, how a poll's answer is merged in, when polling stops, and which failures of the service mean
// that the issue is gone or that the client is asked to slow down.

#include <QList>
#include <QString>

#include <exception>

#include "domain/entities/issue.h"

// True for a status in which an issue takes no more comments: "resolved" or "withdrawn".
bool shouldStopIssuePoll(const QString& status);

// The id of the newest comment; empty for an empty thread.
QString lastIssueCommentId(const QList<IssueComment>& comments);

// Where the next poll starts: the newest comment's id, or the issue's own id while the thread is empty.
QString issuePollAfter(const UserIssue& issue);

// The issue with a poll's answer merged in: the comments it does not hold yet (a non-empty id that is
// not in the thread), in the answer's order, appended (the newest kIssuePollNewComments of them when it
// brings more), and the answer's status. The issue itself comes
// back unchanged when nothing is new; `changed` (when given) tells which happened.
UserIssue applyIssueCommentPoll(const UserIssue& issue, const IssueCommentPoll& poll,
                                bool* changed = nullptr);

// The issue without every comment of that id, its status unchanged.
UserIssue withoutIssueComment(const UserIssue& issue, const QString& commentId);

// The issue as the service leaves it after its resolution was deleted: open, without resolver, time or
// note (the files stay with the issue).
UserIssue reopenedIssue(const UserIssue& issue);

// A failure that means the issue no longer exists: a service error with HTTP 404, gRPC status 5 (not
// found), or code 30000 or 30005.
bool isIssueGoneFailure(const std::exception_ptr& error);
// Only the codes 30000 and 30005: the issue is gone (a bare not-found may name a comment).
bool isIssueGoneCodeFailure(const std::exception_ptr& error);
// A bare not-found: HTTP 404 or gRPC status 5.
bool isNotFoundFailure(const std::exception_ptr& error);
// Rate limiting: HTTP 429, or code 11000, 11001 or 11002.
bool isRateLimitFailure(const std::exception_ptr& error);
