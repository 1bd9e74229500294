#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// One OS notification of the program.
struct HostNotification {
  QString identifier;  // the program's own name for it; posting the same identifier again replaces it
  QString title;
  QString body;     // plain text
  QString payload;  // handed back when the user clicks it
};

// The desktop's notification service as the host uses it.
class NotificationCenter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Hands the notification to the desktop; true when the desktop took it.
  virtual QCoro::Task<bool> add(HostNotification notification) = 0;
  // Withdraws the program's notifications with these identifiers.
  virtual void remove(const QStringList& identifiers) = 0;
  // Withdraws every notification of the program.
  virtual void removeAll() = 0;

 signals:
  // The user clicked one of the program's notifications.
  void activated(const QString& payload);
};
