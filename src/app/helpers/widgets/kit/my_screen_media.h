#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// Width classes of the window, in logical pixels.
enum class MyScreenMediaType { xs, sm, md, lg, xl, xxl };

class MyScreenMedia {
 public:
  // The width from which the next class begins (xxl: 4000, though wider widths are xxl too).
  static double limitOf(MyScreenMediaType type);
  // The first class whose limit is greater than the width; xxl when there is none.
  static MyScreenMediaType getTypeFromWidth(double width);
  static QString nameOf(MyScreenMediaType type);
};

// Shows the view its builder makes for the width class of the space it is given, and calls the
// builder again only when that class changes (or after reset()).
class MyResponsive : public QWidget {
  Q_OBJECT
 public:
  // The builder gets the parent to create the view under, the size offered and the class.
  using Builder = std::function<QWidget*(QWidget* parent, QSize constraints, MyScreenMediaType type)>;

  explicit MyResponsive(Builder builder, QWidget* parent = nullptr);

  // Forgets the built view: the next layout builds anew (a new configuration from the parent).
  void reset(Builder builder = {});

  std::optional<MyScreenMediaType> currentType() const { return _type; }
  QWidget* view() const { return _view; }
  int buildCount() const { return _builds; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildIfNeeded();

  Builder _builder;
  QPointer<QWidget> _view;
  std::optional<MyScreenMediaType> _type;
  int _builds = 0;
};
