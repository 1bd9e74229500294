#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// Opens what a clicked OS notification points at, given its payload. Until the notification views
// install their opening (broadcast dialog, issue card), a notification with an id is marked read and
// the notifications page opens.
QCoro::Task<> openInboxNotificationFromPayload(QString payload);

// Hook: the notification views install the full opening here; an empty function puts the one above
// back.
using InboxNotificationOpener = std::function<QCoro::Task<>(QString payload)>;
void setInboxNotificationOpener(InboxNotificationOpener opener);
