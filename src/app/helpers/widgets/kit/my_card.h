#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

#include "helpers/widgets/kit/my_border_side.h"
#include "helpers/widgets/kit/my_shadow.h"

class QVBoxLayout;

struct MyCardOptions {
  std::optional<double> borderRadiusAll;  // 4
  std::optional<int> paddingAll;          // 16
  std::optional<QMargins> padding;        // wins over paddingAll
  std::optional<QColor> color;            // the theme's card colour
  std::optional<int> height;
  MyShadow shadow{MyShadowPosition::bottom, 0.5};
};

// A card: a rounded box in the card colour with one soft shadow. The shadow is drawn inside the
// card's own rectangle, so the box is inset by the shadow's reach.
class MyCard : public QWidget {
  Q_OBJECT
 public:
  explicit MyCard(QWidget* child = nullptr, const MyCardOptions& options = {}, QWidget* parent = nullptr);

  void setChild(QWidget* child);
  QWidget* child() const { return _child; }
  QColor color() const;
  double radius() const;
  const MyCardOptions& options() const { return _options; }
  // The card's box within the widget (the widget less the shadow's reach).
  QRectF boxRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void restyle();

  MyCardOptions _options;
  QVBoxLayout* _layout;
  QWidget* _child = nullptr;
};

enum class MyContainerShape { rectangle, circle };

struct MyContainerOptions {
  std::optional<double> borderRadiusAll;  // 4
  std::optional<int> paddingAll;          // 16
  std::optional<QMargins> padding;
  QMargins margin;
  std::optional<QColor> color;        // the theme's card colour
  std::optional<QColor> borderColor;  // the theme's divider colour
  bool bordered = false;
  std::optional<MyBorderSide> border;
  MyContainerShape shape = MyContainerShape::rectangle;
  std::optional<int> width;
  std::optional<int> height;
  Qt::Alignment alignment;  // of the child; none: the child fills the box
  std::function<void()> onTap;
};

// A box in the card colour, optionally bordered, rounded or round, optionally tappable.
class MyContainer : public QWidget {
  Q_OBJECT
 public:
  explicit MyContainer(QWidget* child = nullptr, const MyContainerOptions& options = {},
                       QWidget* parent = nullptr);

  void setChild(QWidget* child);
  QWidget* child() const { return _child; }
  void setOnTap(std::function<void()> onTap);
  QColor color() const;
  // The border as drawn: none unless bordered; then the given border or 1 px in the border colour.
  std::optional<MyBorderSide> drawnBorder() const;
  const MyContainerOptions& options() const { return _options; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void restyle();
  QRectF boxRect() const;

  MyContainerOptions _options;
  QVBoxLayout* _layout;
  QWidget* _child = nullptr;
  bool _pressed = false;
};
