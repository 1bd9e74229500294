#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

#include <functional>
#include <optional>

#include "helpers/widgets/kit/my_border_side.h"

class QGraphicsDropShadowEffect;
class QHBoxLayout;

enum class MyButtonType { elevated, outlined, text };

// padded: the button is at least 40 logical pixels each way (the desktop's compact touch target);
// shrinkWrap: only as large as its content.
enum class MaterialTapTargetSize { padded, shrinkWrap };

// The resolved look of a button in each state.
struct MyButtonStyle {
  QColor background = Qt::transparent;
  QColor disabledBackground = Qt::transparent;
  double elevation = 0;
  double hoveredElevation = 0;
  double pressedElevation = 0;
  double disabledElevation = 0;
  QColor shadowColor = Qt::transparent;
  QColor overlayColor = Qt::transparent;  // drawn over the button while hovered, pressed or focused
  QColor foregroundColor;
  MyBorderSide border{Qt::transparent, 0};
  double radius = 4;
  QMargins padding;
  MaterialTapTargetSize tapTargetSize = MaterialTapTargetSize::padded;
  QSize minimumSize;
};

struct MyButtonOptions {
  MyButtonType buttonType = MyButtonType::elevated;
  std::optional<MyButtonStyle> style;  // used unchanged when given
  bool block = false;
  QMargins padding{16, 10, 16, 10};
  double elevation = 2;
  std::optional<double> borderRadiusAll;
  std::optional<QColor> backgroundColor;
  std::optional<MyBorderSide> borderSide;
  QColor borderColor = Qt::transparent;
  MaterialTapTargetSize tapTargetSize = MaterialTapTargetSize::padded;
  std::optional<QColor> shadowColor;
  std::optional<QColor> splashColor;
};

// The kit's button in three kinds. Without a press callback it is disabled. Enter, Return and Space
// activate it while it has the keyboard focus.
class MyButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit MyButton(QWidget* child = nullptr, const MyButtonOptions& options = {}, QWidget* parent = nullptr);
  ~MyButton() override;

  void setOnPressed(std::function<void()> onPressed);
  bool hasOnPressed() const { return bool(_onPressed); }

  void setChild(QWidget* child);
  QWidget* child() const { return _child; }

  const MyButtonOptions& options() const { return _options; }
  void setOptions(const MyButtonOptions& options);
  // The look in use (the given style, or the one made for the kind).
  const MyButtonStyle& buttonStyle() const { return _style; }
  static MyButtonStyle styleFor(const MyButtonOptions& options);

  // The state-dependent values as drawn now.
  QColor currentBackground() const;
  double currentElevation() const;
  bool overlayShown() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

  // Re-applies the enabled state from the press callback; subclasses add their own conditions.
  virtual bool wantsEnabled() const { return bool(_onPressed); }
  void refreshEnabled();
  virtual void restyle();
  // Whether the button shows that it takes no press (a busy one shows its spinner instead).
  virtual bool looksDisabled() const { return !isEnabled(); }
  // Dims the border and the content of an outlined or text button that looks disabled: only a filled
  // one has a look of its own for it (its lighter background).
  void updateDisabledLook();

 private:
  void applyStyle();
  void updateShadow();

  MyButtonOptions _options;
  MyButtonStyle _style;
  std::function<void()> _onPressed;
  QWidget* _child = nullptr;
  QHBoxLayout* _layout = nullptr;
  QGraphicsDropShadowEffect* _shadow = nullptr;
};
