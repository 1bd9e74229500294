#pragma once

#include <qcoro/qcorotask.h>

class ProfileController;
class QWidget;

// The signed-in user's profile: a modal over the window with the name, the e-mail address and its
// verification, the rights held, the password, the avatar and the deletion of the own account. The
// modal owns its controller, which lives exactly as long as the modal is open; the code and password
// dialogs and the delete confirmation take it directly.
class ProfileScreen {
 public:
  // Opens the modal over `parent`'s window; completes when it closes.
  static QCoro::Task<> showModal(QWidget* parent);
};

// Asks for the code mailed to the address; completes when the dialog closes.
QCoro::Task<> showProfileEmailCodeDialog(QWidget* parent, ProfileController* controller);
// Sets or changes the password; completes when the dialog closes.
QCoro::Task<> showProfilePasswordDialog(QWidget* parent, ProfileController* controller);

// Makes the account menus open the profile.
void installProfileScreen();
