// The net for shown text that skipped the bounded place: it passes everything that place gives (a false
// alarm would fail sweep rows that are sound) and catches the hostile text itself in each kind of widget
// it reads, naming the widget.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/utils/bounded_text.h"
#include "helpers/utils/plain_tooltip.h"
#include "support/hostile_answers.h"
#include "support/hostile_texts.h"
#include "support/shown_text_net.h"
#include "support/ui_test_support.h"

namespace {

struct HostileText {
  const char* name;
  QString text;
  const char* bound;  // the bound it passes, as the net names it
};

std::vector<HostileText> hostileTexts() {
  const auto of = [](const std::string& utf8) { return QString::fromStdString(utf8); };
  return {
      {"a long line", of(test::unbrokenLine(64 * 1024)), "characters"},
      {"short lines", of(test::manyShortLines(4000)), "lines"},
      {"bidirectional controls", of(test::bidiOverrides(2000)), "bidirectional controls"},
      {"combining marks", of(test::combiningMarks(2000)), "combining marks on one character"},
      {"mixed", of(test::shapedText(test::HostileShape::mixedText, 256 * 1024)), "characters"},
      {"a text document", of(test::hostileTextDocument(256 * 1024)), "characters"},
  };
}

TEST(ShownTextNet, WhatTheBoundedPlaceGivesPassesAndTheTextItselfDoesNot) {
  QLabel rich;
  rich.setTextFormat(Qt::RichText);
  for (const HostileText& hostile : hostileTexts()) {
    SCOPED_TRACE(hostile.name);
    const std::optional<QString> over = test::shownTextOverBound(hostile.text);
    ASSERT_TRUE(over.has_value());
    EXPECT_TRUE(over->contains(QLatin1String(hostile.bound))) << over->toStdString();
    const QString shown[] = {shownOutsideText(hostile.text), boundedLabelText(hostile.text),
                             boundedLabelText(hostile.text, 1), shownOneLine(hostile.text),
                             shownOutsideText(hostile.text, kShownValueBound)};
    for (const QString& text : shown) {
      const std::optional<QString> passed = test::shownTextOverBound(text);
      EXPECT_FALSE(passed.has_value()) << passed.value_or(QString()).toStdString();
    }
  }
}

// A window of the widgets the net reads, each given the text by `fill`.
struct WidgetCase {
  const char* name;
  const char* part;  // the part of the widget the net names
  std::function<QWidget*(const QString&)> make;
};

std::vector<WidgetCase> widgetCases() {
  return {
      {"label", "text",
       [](const QString& text) {
         auto* label = new QLabel;
         label->setTextFormat(Qt::PlainText);
         label->setText(text);
         return label;
       }},
      {"rich label", "text",
       [](const QString& text) {
         QString html = text.toHtmlEscaped();
         html.replace(u'\n', QStringLiteral("<br>"));
         return new QLabel(QStringLiteral("<b>") + html + QStringLiteral("</b>"));
       }},
      {"tooltip", "tooltip",
       [](const QString& text) {
         auto* widget = new QWidget;
         widget->setToolTip(text);
         return widget;
       }},
      {"line edit", "text", [](const QString& text) { return new QLineEdit(text); }},
      {"placeholder", "placeholder",
       [](const QString& text) {
         auto* edit = new QLineEdit;
         edit->setPlaceholderText(text);
         return edit;
       }},
      {"combo box item", "item 1",
       [](const QString& text) {
         auto* combo = new QComboBox;
         combo->addItems({QStringLiteral("first"), text});
         return combo;
       }},
      {"group box", "title", [](const QString& text) { return new QGroupBox(text); }},
      {"tab", "tab 0",
       [](const QString& text) {
         auto* tabs = new QTabBar;
         tabs->addTab(text);
         return tabs;
       }},
      {"list row", "row 0, column 0",
       [](const QString& text) {
         auto* list = new QListWidget;
         list->addItem(text);
         return list;
       }},
      {"table row's tooltip", "row 1, column 0's tooltip",
       [](const QString& text) {
         auto* model = new QStandardItemModel(2, 1);
         model->setData(model->index(1, 0), QStringLiteral("second"));
         model->setData(model->index(1, 0), text, Qt::ToolTipRole);
         auto* table = new QTableView;
         model->setParent(table);
         table->setModel(model);
         return table;
       }},
  };
}

TEST(ShownTextNet, EachWidgetHoldingTheTextIsNamedWithItsParents) {
  test::resetAppearance();
  const QString hostile = QString::fromStdString(test::manyShortLines(4000));
  for (const WidgetCase& kind : widgetCases()) {
    SCOPED_TRACE(kind.name);
    QWidget window;
    window.setObjectName(QStringLiteral("netWindow"));
    auto* box = new QWidget(&window);
    box->setObjectName(QStringLiteral("netBox"));
    auto* layout = new QVBoxLayout(box);
    QWidget* held = kind.make(hostile);
    held->setObjectName(QStringLiteral("held"));
    layout->addWidget(held);
    // The same widget hidden, as the pages left behind wait for their deletion: not shown, not read.
    QWidget* hidden = kind.make(hostile);
    hidden->setObjectName(QStringLiteral("hidden"));
    layout->addWidget(hidden);
    hidden->hide();
    // And shown with the text as the bounded place gives it.
    QWidget* bounded = kind.make(boundedLabelText(hostile));
    bounded->setObjectName(QStringLiteral("bounded"));
    layout->addWidget(bounded);
    test::showWindow(&window, QSize(600, 400));

    const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({&window});
    ASSERT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
    const test::ShownTextBreach& breach = breaches.front();
    EXPECT_TRUE(breach.widget.endsWith(QStringLiteral(" held"))) << breach.widget.toStdString();
    EXPECT_EQ(breach.widget.section(u' ', 0, 0), QLatin1String(held->metaObject()->className()));
    EXPECT_EQ(breach.parents, QStringLiteral("netBox < netWindow"));
    EXPECT_EQ(breach.part, QLatin1String(kind.part));
    EXPECT_TRUE(breach.over.contains(QStringLiteral("lines (bound 200)"))) << breach.over.toStdString();
    EXPECT_TRUE(breach.start.startsWith(QStringLiteral("x\\"))) << breach.start.toStdString();
  }
}

TEST(ShownTextNet, AWindowTitleAndAPlainToolTipAreReadAsShown) {
  QWidget window;
  window.setWindowTitle(QString::fromStdString(test::unbrokenLine(20000)));
  // A tooltip of the bounded place is rich text whose escapes and breaks the tooltip lays out as the
  // bounded text itself.
  auto* tipped = new QWidget(&window);
  setPlainToolTip(tipped, QString::fromStdString(test::manyShortLines(4000)) + QStringLiteral("<&>"));
  test::showWindow(&window, QSize(300, 200));
  const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({&window});
  ASSERT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
  EXPECT_EQ(breaches.front().part, QStringLiteral("window title"));
  EXPECT_EQ(breaches.front().over, QStringLiteral("20,000 characters (bound 10,000)"));
}

}  // namespace
