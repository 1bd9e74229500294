#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppModalDialog;
class BroadcastMarkdownBody;
class MarkdownTextController;
class MarkdownTextInput;
class QScrollArea;
class QStackedLayout;

enum class MarkdownEditorMode { view, edit, split };

// Opens a large window to view or edit one markdown text: the rendered text, its source, or both
// (rendered above, source below, split by a handle). Completes with the saved text, or nothing when
// the window closed any other way. A read-only window shows the rendered text only.
QCoro::Task<std::optional<QString>> showMarkdownEditorDialog(QWidget* parent, MarkdownEditorMode mode,
                                                             QString text, bool readOnly, QString title);

// The window's content: mode chips, the body of the current mode, and the footer buttons.
class MarkdownEditorDialog : public QWidget {
  Q_OBJECT
 public:
  MarkdownEditorDialog(AppModalDialog* dialog, const QString& text, bool readOnly, MarkdownEditorMode mode,
                       QWidget* parent = nullptr);

  MarkdownEditorMode mode() const { return _mode; }
  void setMode(MarkdownEditorMode mode);
  QString currentText() const { return _currentText; }
  double splitFraction() const { return _splitFraction; }
  // Moves the split handle by a vertical drag distance.
  void dragHandleBy(double dy);

  MarkdownTextController* controller() const { return _controller; }
  MarkdownTextInput* input() const { return _input; }
  QWidget* preview() const { return _previewBox; }
  QWidget* handle() const { return _handle; }
  BroadcastMarkdownBody* renderedBody() const { return _rendered; }
  // The height the split body shares out (its own less the handle).
  double availableHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* modeToggle();
  QWidget* footer();
  void onTextChanged(const QString& text);
  void toggleTask(int index);
  void rebuildPreview();
  void layoutBody();
  void restyleChips();

  QPointer<AppModalDialog> _dialog;
  bool _readOnly;
  MarkdownEditorMode _mode;
  QString _currentText;
  double _splitFraction = 0.5;
  MarkdownTextController* _controller = nullptr;
  MarkdownTextInput* _input = nullptr;
  QWidget* _body = nullptr;
  QWidget* _previewBox = nullptr;
  QScrollArea* _previewScroll = nullptr;
  QWidget* _emptyText = nullptr;
  BroadcastMarkdownBody* _rendered = nullptr;
  QWidget* _handle = nullptr;
  QList<QWidget*> _chips;
  std::optional<double> _dragFrom;
};
