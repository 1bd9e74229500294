#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "view/apps/workspace/workspace_list_page.h"

class QPropertyAnimation;
class QToolButton;
class QVariantAnimation;

// The floating button of the user's list: a round plus that opens two entries above it, join by
// invitation and create, which rise and fade in over 250 ms. Does nothing while a create runs.
class WorkspacesFab : public QWidget {
  Q_OBJECT
 public:
  WorkspacesFab(std::function<void()> onCreate, std::function<void()> onJoin, QWidget* parent = nullptr);

  void setSubmitting(bool submitting);
  bool isOpen() const { return _open; }
  QToolButton* mainButton() const { return _main; }
  QWidget* createEntry() const { return _createEntry; }
  QWidget* joinEntry() const { return _joinEntry; }
  void toggle();

 private:
  void applyProgress(double value);
  void fitKeepingBottom();
  QWidget* entry(const QString& name, const QString& labelKey, const QByteArray& glyph,
                 std::function<void()> action);

  QToolButton* _main = nullptr;
  QWidget* _createEntry = nullptr;
  QWidget* _joinEntry = nullptr;
  QVariantAnimation* _animation = nullptr;
  bool _open = false;
  bool _submitting = false;
  // The widest entry in any language: the column is at least this wide, so a label never gets cut.
  int _widestEntry = 0;
};

// Shows a payment's progress while the browser pays: the message, the workspace's balance, polled every
// 3 s (and once after the first frame), and OK. It never closes by itself.
class BrowserPaymentWaitDialog : public QObject {
  Q_OBJECT
 public:
  using Poll = std::function<QCoro::Task<std::optional<QString>>()>;
  // Opens the dialog over `parent`; completes once it has closed.
  static QCoro::Task<> open(QWidget* parent, QString title, QString message,
                            std::optional<QString> initialBalance, Poll onPoll);
  static constexpr int kPollIntervalMs = 3000;
};

// "/app/workspace/list": the signed-in user's workspaces; enter, create, join by invitation, edit, block,
// unblock, delete, and top up a balance through the payment page in the browser.
class WorkspaceListScreen : public WorkspaceListPage {
  Q_OBJECT
 public:
  explicit WorkspaceListScreen(QWidget* parent = nullptr);

  WorkspacesFab* fab() const { return _fab; }

  // The payment page for a confirmation token: https, the service host (with its port, when the origin
  // names one), "/pay/", then "token" and "return" (the service origin and "/pay/return.html"), each
  // encoded as a query component.
  static QString buildYooKassaRedirectUrl(const QString& confirmationToken);
  static QString buildYooKassaRedirectUrl(const QString& confirmationToken, const QString& origin);

 protected:
  EditFlavour editFlavour() const override;

 private:
  void showCreateDialog();
  void showJoinDialog();
  void showTopUpDialog(const Workspace& workspace);
  QCoro::Task<> topUpFlow(Workspace workspace);
  // Creates the payment, opens the browser and waits with the user; true once the browser was opened.
  QCoro::Task<bool> startYooKassaPayment(Workspace workspace, QString amount, QString payerName,
                                         QString payerInn, QString payerType);
  std::optional<QString> currentBalance(const QString& workspaceId) const;

  WorkspacesFab* _fab = nullptr;
};
