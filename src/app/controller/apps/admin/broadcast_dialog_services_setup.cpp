/*
 * Connects the broadcast dialogs to the application by assigning four callable members of the
 * shared BroadcastDialogServices instance. The three request lambdas look their use case up in the
 * locator when they are called, not when they are installed, so installing keeps no use case
 * alive. Running the installation again just replaces the same members.
 */
#include "controller/apps/admin/broadcast_dialog_services_setup.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/notifications_use_cases.h"
#include "domain/usecases/root_use_cases.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/inbox/broadcast_dialog_services.h"
#include "utils/acl_role_bits.h"

void installBroadcastDialogServices() {
  BroadcastDialogServices& services = BroadcastDialogServices::instance();
  services.listUsers = [](qint64 limit, qint64 page, std::optional<QString> search) {
    return getIt().get<RootUseCases>()->listUsers(limit, page, std::move(search));
  };
  services.listBroadcastRecipients = [](QString broadcastId, qint64 limit, qint64 page,
                                        std::optional<QString> search) {
    return getIt().get<NotificationsUseCases>()->listBroadcastRecipients(std::move(broadcastId), limit, page,
                                                                         std::move(search));
  };
  services.findBroadcastRecipient = [](QString broadcastId, QString userId, std::function<bool()> stopped) {
    return getIt().get<NotificationsUseCases>()->findBroadcastRecipient(
        std::move(broadcastId), std::move(userId), std::move(stopped));
  };
  // Asked anew on each call, so a change in the session's permissions counts without installing
  // again.
  services.holdsRoot = [] { return AuthService::instance().hasPermissionSync(AclRoleBits::root()); };
}
