// Qt's own texts (the file dialogs the program opens, the standard context menus of its text fields)
// follow the program's language, as the user sees them.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/qt_translations.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/files/file_dialogs.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

// Uses a new line edit on each call, so the menu carries the texts of the language in force at
// that moment.
QStringList contextMenuTexts() {
  QLineEdit edit(QStringLiteral("text"));
  // The caller owns this menu. Declared after the edit, it is destroyed before it.
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text();
  return texts;
}

// Searches the top-level widgets because saveFile hands back a task, not the dialog. Gives null
// while no file dialog is visible.
QFileDialog* shownFileDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// The texts of the save dialog the program opens: its buttons, labels and file type filters.
QStringList saveDialogTexts() {
  const SaveFileRequest request{QStringLiteral("Export"),
                                QStringLiteral("stock.csv"),
                                {QStringLiteral("text/csv"), QStringLiteral("application/octet-stream")}};
  // The task stays pending while the dialog is open, so it is kept and awaited after the dialog
  // has been rejected.
  auto saving = FileDialogs::shared()->saveFile(nullptr, request);
  QStringList texts;
  // If the dialog does not appear in time the list stays empty, and the text checks of the caller
  // fail.
  if (!test::waitUntil([] { return shownFileDialog() != nullptr; })) return texts;
  QFileDialog* dialog = shownFileDialog();
  for (auto* button : dialog->findChildren<QPushButton*>())
    if (button->isVisible()) texts << button->text();
  for (auto* label : dialog->findChildren<QLabel*>())
    if (label->isVisible()) texts << label->text();
  for (auto* box : dialog->findChildren<QComboBox*>(QStringLiteral("fileTypeCombo")))
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  // Rejecting ends the pending task with no file name. It also leaves no visible dialog behind
  // that the next call could mistake for its own.
  dialog->reject();
  EXPECT_EQ(test::runTask(std::move(saving)), std::nullopt);
  return texts;
}

TEST(QtTranslationsTest, FileDialogsAndContextMenusSpeakTheProgramsLanguage) {
  const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(directory + QStringLiteral("/qtbase_ru.qm")))
    GTEST_SKIP()
        << "Qt's Russian texts (qtbase_ru.qm of the Debian package qt6-translations-l10n) are not in "
        << directory.toStdString();
  // The fixture puts Russian in force before the first widget is built.
  test::PreferencesFixture prefs({.language = Language::getLanguageFromCode(QStringLiteral("ru"))});
  EXPECT_EQ(QtTranslations::installedCode(), QStringLiteral("ru"));
  // The ampersand marks the mnemonic letter and the part after the tab is the shortcut; both
  // belong to the action's text.
  EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("&Копировать\tCtrl+C")))
      << contextMenuTexts().join(u'|').toStdString();
  EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("Выделить всё\tCtrl+A")));
  const QStringList russian = saveDialogTexts();
  // One text for each kind of widget collected: a button, a label and a file type filter, the last
  // coming from application/octet-stream.
  for (const char* text : {"Отмена", "Перейти к:", "Все файлы (*)"})
    EXPECT_TRUE(russian.contains(QString::fromUtf8(text)))
        << text << " not in " << russian.join(u'|').toStdString();

  // Back to English, as the top bar switches: Qt's own texts again.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
  EXPECT_EQ(QtTranslations::installedCode(), QString());
  EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("&Copy\tCtrl+C")));
  // The helper opens a new dialog, so this checks widgets built after the switch, not the
  // retranslation of open ones.
  const QStringList english = saveDialogTexts();
  for (const char* text : {"Cancel", "Look in:", "All files (*)"})
    EXPECT_TRUE(english.contains(QString::fromUtf8(text)))
        << text << " not in " << english.join(u'|').toStdString();
}

}  // namespace
