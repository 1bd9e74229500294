#pragma once

#include <QFrame>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "helpers/utils/format_markdown.h"

class QHBoxLayout;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;

// The text and selection of a markdown editor, owned by whoever owns the editor. A selection offset
// of -1 means the value carries no selection.
class MarkdownTextController : public QObject {
  Q_OBJECT
 public:
  explicit MarkdownTextController(const QString& text = {}, QObject* parent = nullptr);

  QString text() const { return _text; }
  int selectionBase() const { return _base; }
  int selectionExtent() const { return _extent; }

  // Replaces the value in one step and notifies.
  void setValue(const QString& text, int base, int extent);

 signals:
  void changed();

 private:
  QString _text;
  int _base = -1;
  int _extent = -1;
};

// The toolbar actions in the order the editor shows them.
QList<MarkdownType> allMarkdownToolbarActions();

// The markdown source editor: a formatting toolbar over a multi-line plain-text field. Every action
// rewrites the text through FormatMarkdown and places the caret; actions work on the selection the
// user last made, also after the focus moved to a toolbar control, menu or dialog.
class MarkdownTextInput : public QFrame {
  Q_OBJECT
 public:
  MarkdownTextInput(MarkdownTextController* controller, std::function<void(const QString&)> onChanged,
                    QList<MarkdownType> actions = allMarkdownToolbarActions(), QWidget* parent = nullptr);
  ~MarkdownTextInput() override;

  // Applies one action to the current text at the last valid selection.
  void onTap(MarkdownType type, const MarkdownFormatOptions& options = {});

  QPlainTextEdit* editor() const { return _editor; }
  QScrollArea* toolbar() const { return _toolbar; }
  QWidget* leftHint() const { return _leftHint; }
  QWidget* rightHint() const { return _rightHint; }
  QPair<int, int> lastSelection() const { return {_base, _extent}; }
  QMenu* colorMenu() const { return _colorMenu; }
  QMenu* sizeMenu() const { return _sizeMenu; }

  // Scrolls the toolbar one step towards a side (the hints' click), animated.
  void nudgeToolbar(bool right);

  // The link and table dialogs; they change the text only when confirmed.
  QCoro::Task<> openLinkDialog();
  QCoro::Task<> openTableDialog();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildToolbar(const QList<MarkdownType>& actions);
  QWidget* toolFor(MarkdownType type);
  QToolButton* toolButton(MarkdownType type, std::function<void()> onPress);
  QWidget* headingTool();
  QWidget* menuTool(MarkdownType type, QMenu* menu);
  void onController();
  void syncFromController();
  void syncToController();
  void syncToolbarOverflow();
  void launch(QCoro::Task<> task);

  QPointer<MarkdownTextController> _controller;
  std::function<void(const QString&)> _onChanged;
  QPlainTextEdit* _editor = nullptr;
  QScrollArea* _toolbar = nullptr;
  QWidget* _leftHint = nullptr;
  QWidget* _rightHint = nullptr;
  QMenu* _colorMenu = nullptr;
  QMenu* _sizeMenu = nullptr;
  int _base = 0;
  int _extent = 0;
  bool _syncing = false;
  bool _leftShown = false;
  bool _rightShown = false;
};
