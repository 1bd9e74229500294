#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

// A button that opens a panel below itself, shifted by an offset, closed by a click outside it, by
// the button, or by close().
class ShellPopupButton : public QFrame {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget*()>;

  ShellPopupButton(QWidget* button, Builder builder, QPoint offset, QWidget* parent = nullptr);
  ~ShellPopupButton() override;

  void open();
  void close();
  bool isOpen() const { return _panel != nullptr; }
  QWidget* panel() const { return _panel; }

  // Called with true after the button opened the menu and with false after the button closed it.
  std::function<void(bool)> onChange;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* _button;
  Builder _builder;
  QPoint _offset;
  QPointer<QFrame> _panel;
};
