#pragma once

// Which support issues need the viewer's attention: an unread, active inbox item about the issue of the
// kind that the viewer's side answers.

#include <QList>
#include <QSet>
#include <QString>

#include "domain/entities/issue.h"
#include "domain/entities/notification.h"

// The issue ids named by unread, active items that link to an issue and whose type calls on this side:
// for administrators "user_issue", "user_issue_reply" and "user_issue_reopened"; for the reporter
// "user_issue_comment".
QSet<QString> attentionIssueIds(bool isAdmin, const QList<AppNotification>& notifications);

// An active issue (open or in progress) whose id is in the set; resolved and withdrawn issues never are.
bool issueShowsAttention(const UserIssue& issue, const QSet<QString>& attentionIds);
