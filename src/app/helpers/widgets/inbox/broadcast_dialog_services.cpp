/*
 * Keeps the one shared set of services, created empty on first use.
 */
#include "helpers/widgets/inbox/broadcast_dialog_services.h"

BroadcastDialogServices& BroadcastDialogServices::instance() {
  static BroadcastDialogServices services;
  return services;
}
