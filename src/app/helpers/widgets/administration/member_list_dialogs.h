#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "domain/entities/user.h"
#include "helpers/widgets/administration/acl_roles_selector_box.h"

class MemberListController;
class QWidget;

// What the create dialog hands over once its name and e-mail passed the checks: the ACL of the
// chosen roles, the normalised e-mail and the trimmed name.
struct CreateUserInput {
  qint64 acl = 0;
  QString email;
  QString name;
};

// The new account: name, e-mail and roles (bit 0 checked at first when a listed role has it). Save
// runs the controller's name and e-mail checks; when they pass the dialog closes at once with the
// input (the caller then creates the account), when they fail it stays open with what was typed.
// Nothing when it closed otherwise.
QCoro::Task<std::optional<CreateUserInput>> showCreateUserDialog(QWidget* parent,
                                                                 MemberListController* controller,
                                                                 std::shared_ptr<ScrollPosition> rolesScroll);

// An account's name, e-mail, roles and avatar, its dates, and the way to its password dialog. It
// follows the controller's repaints of "member_list_dialogs" (busy state, avatar changes) and closes
// once the controller saved the account; a failure keeps it open with the typed values.
QCoro::Task<> showEditUserDialog(QWidget* parent, MemberListController* controller, User user,
                                 std::shared_ptr<ScrollPosition> rolesScroll);

// A new password for the account, set by the administrator; closes once the controller changed it.
QCoro::Task<> showAdminChangePasswordDialog(QWidget* parent, MemberListController* controller, User user);
