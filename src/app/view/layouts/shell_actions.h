#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class CustomPopupMenu;
class Language;
struct AboutInfo;

// What the frames' controls do, shared by the top bar, the mobile frame and the sign-in layout.

// Switches the language through the root view's notifier, then tells every theme listener.
void chooseLanguage(const Language& language);
// Dark becomes light, anything else dark.
void toggleThemeMode();

// The flag image of a language ("assets/lang/" + code + ".svg") at the given height.
QPixmap languageFlag(const QString& code, int height, int width = 0);

// A panel listing the supported languages, for the language menus: `width` wide, or as wide as the
// longest name needs when that is more; a choice calls
// `onChosen` (which closes the menu) and then switches the language.
QWidget* buildLanguageSelector(int width, bool bordered, std::function<void()> onChosen);

// Actions of the account menus whose screens come with other parts of the application; they do
// nothing until those parts set them.
struct AccountMenuActions {
  std::function<void(QWidget* parent)> showProfile;
  std::function<void(QWidget* parent)> showCreateIssue;
  static AccountMenuActions& instance();
};

// A pop-up menu under `button` whose content `content` makes, opened `offsetX`, `offsetY` from the
// button's bottom left.
CustomPopupMenu* makePopupMenu(QWidget* button, std::function<QWidget*()> content, double offsetX,
                               double offsetY, QWidget* parent, std::function<void(bool)> onChange = {});

// Opens the about-program modal, waiting for its versions; the function it gives shows them (it does
// nothing once the modal is gone). The versions are loaded by the frame's controller.
std::function<void(const AboutInfo&)> showAboutProgramModal(QWidget* parent);
