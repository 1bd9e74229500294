#pragma once

// What the broadcast forms and pickers need of the service and the session, put in place by the
// application's wiring (installBroadcastDialogServices); until then the look-ups fail and the role check
// answers false.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/broadcast.h"
#include "domain/entities/user.h"

struct BroadcastDialogServices {
  // The service's user accounts: one page of at most `limit`, searched when `search` is given.
  std::function<QCoro::Task<PaginatedUsers>(qint64 limit, qint64 page, std::optional<QString> search)>
      listUsers;
  // The recipients of a broadcast: one page of at most `limit`, searched when `search` is given.
  std::function<QCoro::Task<PaginatedBroadcastRecipients>(QString broadcastId, qint64 limit, qint64 page,
                                                          std::optional<QString> search)>
      listBroadcastRecipients;
  // The user's entry in the broadcast's delivery report; none when the user is not among its recipients.
  // The report's pages are read until `stopped` answers true.
  std::function<QCoro::Task<std::optional<BroadcastReportRecipient>>(QString broadcastId, QString userId,
                                                                     std::function<bool()> stopped)>
      findBroadcastRecipient;
  // Whether the signed-in user holds the root role bit.
  std::function<bool()> holdsRoot;

  static BroadcastDialogServices& instance();
};
