#pragma once

// What the support issue dialogs need of the service and the session, put in place by the
// application's wiring (installIssueDialogServices); until then every call fails.

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/issue.h"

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

  static IssueDialogServices& instance();
};
