#pragma once

// A shown window to open dialogs over, and the ways the dialog tests reach into the open dialog.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace test {

class DialogHostTest : public ::testing::Test {
 public:
  void SetUp() override {
    test::resetAppearance();
    test::showWindow(&window, QSize(1280, 900));
  }

  // The open dialog of that name (the newest when several are open), once shown.
  AppModalDialog* dialog(const char* name) {
    AppModalDialog* found = nullptr;
    test::waitUntil([&] {
      for (auto* d : window.findChildren<AppModalDialog*>(QString::fromLatin1(name))) {
        if (d->isVisible()) found = d;
      }
      return found != nullptr;
    });
    if (found && !QTest::qWaitForWindowExposed(found)) ADD_FAILURE() << "dialog not shown";
    return found;
  }

  bool isOpen(const char* name) {
    QCoreApplication::processEvents();
    for (auto* d : window.findChildren<AppModalDialog*>(QString::fromLatin1(name))) {
      if (d->isVisible()) return true;
    }
    return false;
  }

  template <typename T = QWidget>
  T* in(const char* dialogName, const char* name) {
    AppModalDialog* d = dialog(dialogName);
    return d ? d->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }

  // Types the text key by key (any script; QTest's own typing knows only ASCII).
  static void keys(QWidget* target, const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &release);
    }
  }

  // Replaces the field's text as typing would.
  static void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      keys(field, text);
    }
  }

  static void pressEnter(QWidget* target) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  static void wait(std::chrono::milliseconds duration) { test::processEventsFor(duration); }

  QWidget window;
};

}  // namespace test
