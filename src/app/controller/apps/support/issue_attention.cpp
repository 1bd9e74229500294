/*
 * Reduces inbox items to a set of issue ids, then tests single issues against that set.
 */
#include "controller/apps/support/issue_attention.h"

QSet<QString> attentionIssueIds(bool isAdmin, const QList<AppNotification>& notifications) {
  QSet<QString> ids;
  for (const AppNotification& item : notifications) {
    if (item.readAt || !item.isActive || !item.linksToUserIssue()) continue;
    const bool calls = isAdmin ? item.signalsIssueAttentionForAdmin() : item.type == u"user_issue_comment";
    // Several items about one issue leave a single id in the set.
    if (calls) ids.insert(item.entityId);
  }
  return ids;
}

bool issueShowsAttention(const UserIssue& issue, const QSet<QString>& attentionIds) {
  return issue.isActive() && attentionIds.contains(issue.id);
}
