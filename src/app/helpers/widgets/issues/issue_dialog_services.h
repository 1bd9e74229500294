#pragma once

// What the support issue dialogs and the issue card need of the service and the session, put in place
// by the application's wiring (installIssueDialogServices); until then every call fails.

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/issue.h"

// Who looks at an issue card: the signed-in user's id (empty while signed out) and whether they hold
// the root bit, or any of the root and administrator bits (privileged).
struct IssueViewer {
  QString userId;
  bool privileged = false;
  bool root = false;
};

struct IssueDialogServices {
  std::function<QCoro::Task<IssueLogFile>(QString issueId)> downloadLog;
  std::function<QCoro::Task<IssueLogFile>(QString fileId, QString issueId)> downloadFile;
  std::function<QCoro::Task<UserIssue>(QByteArray logBytes, QString description, QString logFilename,
                                       QList<IssueAttachment> attachments, QString summary,
                                       std::optional<QString> workspaceId)>
      create;
  // The version the service's health call reports, as sent.
  std::function<QCoro::Task<QString>()> serviceVersion;
  // The id of the connected workspace; empty when none is connected.
  std::function<QString()> connectedWorkspaceId;

  // The issue card's calls. `issuesAvailable` tells whether the issues service is wired at all.
  std::function<bool()> issuesAvailable;
  std::function<QCoro::Task<UserIssue>(QString id)> getIssue;
  std::function<QCoro::Task<UserIssue>(QString body, QList<IssueAttachment> attachments, QString id)>
      addComment;
  std::function<QCoro::Task<IssueCommentPoll>(QString after, QString id)> pollComments;
  std::function<QCoro::Task<>(QList<IssueAttachment> attachments, QString id, std::optional<QString> note)>
      resolve;
  std::function<QCoro::Task<>(QString id, std::optional<QString> reason)> withdraw;
  std::function<QCoro::Task<>(QString id)> unresolve;
  std::function<QCoro::Task<>(QString id)> deleteIssue;
  std::function<QCoro::Task<>(QString commentId, QString issueId)> deleteComment;
  std::function<IssueViewer()> viewer;

  static IssueDialogServices& instance();
};
