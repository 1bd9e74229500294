#pragma once

// The files of a support issue: drafts collected for upload (with a new issue, a note, a comment), or
// the files the service keeps for an issue, previewed and downloaded one by one or as one ZIP.

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/issue.h"

class AppModalDialog;
class QScrollArea;
class QVBoxLayout;

inline constexpr int kIssueMaxAttachments = 10;
inline constexpr qint64 kIssueMaxAttachmentBytes = 26'214'400;

// A file name from elsewhere as a plain name: no directories, no separators, never "." or ".."; "file"
// when nothing is left.
QString plainIssueFileName(const QString& name);

// One row of the files list: the file's kind icon, its name, size and creation time, then the actions
// given (or a spinner while busy).
class IssueFileActionsTile : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> preview;
    std::function<void()> download;
    std::function<void()> rename;
    std::function<void()> remove;
  };
  IssueFileActionsTile(const QString& name, const QString& contentType, qint64 size,
                       const std::optional<MicroDateTime>& createdAt, bool busy, Actions actions,
                       QWidget* parent = nullptr);
};

// The body of the files dialog with its state.
class IssueFilesDialog : public QWidget {
  Q_OBJECT
 public:
  struct Draft {
    QString name;
    QByteArray bytes;
  };

  IssueFilesDialog(AppModalDialog* dialog, std::optional<QString> issueId, QList<IssueAttachment> drafts,
                   QList<IssueFile> remote, bool draftMode, QWidget* parent = nullptr);

  bool draftMode() const { return _draftMode; }
  bool busy() const { return _adding || _downloadingAll; }
  bool isEmpty() const { return _draftMode ? _drafts.isEmpty() : _remote.isEmpty(); }
  const QList<Draft>& drafts() const { return _drafts; }
  QList<IssueAttachment> attachments() const;

  void attachFiles();
  void downloadAll();
  void downloadDraft(int index);
  void downloadRemote(const QString& id);
  void renameDraft(int index);
  void deleteDraft(int index);

 private:
  QCoro::Task<> runAttach();
  QCoro::Task<> runDownloadAll();
  QCoro::Task<> runDownloadDraft(Draft draft);
  QCoro::Task<> runDownloadRemote(IssueFile file);
  QCoro::Task<> runRename(int index, QString name);
  QCoro::Task<> runDelete(int index);
  QCoro::Task<IssueLogFile> fetchRemote(IssueFile file);
  void refresh();
  void rebuildList();

  QPointer<AppModalDialog> _dialog;
  std::optional<QString> _issueId;
  bool _draftMode;
  QList<Draft> _drafts;
  QList<IssueFile> _remote;
  bool _adding = false;
  bool _downloadingAll = false;
  QSet<QString> _downloading;

  QWidget* _downloadAllButton = nullptr;
  QWidget* _addButton = nullptr;
  QScrollArea* _scroll = nullptr;
  QList<QWidget*> _footerButtons;
};

// The drafts dialog: completes with the edited drafts after Continue, nothing when cancelled or closed.
// Titled "issue_files_title" unless a title is given.
QCoro::Task<std::optional<QList<IssueAttachment>>> showIssueAttachmentsDialog(
    QWidget* parent, QList<IssueAttachment> drafts, std::optional<QString> title = std::nullopt);

// The stored files of an issue; completes when the dialog closes.
QCoro::Task<> showIssueRemoteFilesDialog(QWidget* parent, QList<IssueFile> files, QString issueId);
