#pragma once

// The user's steps with a text of its own that a label shows only the start of: copying from the label,
// and opening the whole text from the action under it.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace test {

// What the label's copy shortcut puts on the clipboard with `length` characters from `from` selected
// (all of them when -1).
inline QString copiedFromLabel(QLabel* label, int from = 0, int length = -1) {
  QGuiApplication::clipboard()->clear();
  label->setFocus();
  label->setSelection(from, length < 0 ? int(label->text().size()) - from : length);
  QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
  return QGuiApplication::clipboard()->text();
}

// Presses the action under a cut text inside `within` and answers the view of the whole text over
// `window`, or null when there is no such action or no such view.
inline OutsideTextView* openWholeText(QWidget* window, QWidget* within) {
  auto* action = within->findChild<QWidget*>(QStringLiteral("wholeTextOpen"));
  if (!action) return nullptr;
  click(action);
  OutsideTextView* view = nullptr;
  waitUntil([&] {
    AppModalDialog* dialog = shownDialog(window, QStringLiteral("wholeTextDialog"));
    view = dialog ? dialog->findChild<OutsideTextView*>(QStringLiteral("wholeTextView")) : nullptr;
    return view != nullptr;
  });
  return view;
}

}  // namespace test
