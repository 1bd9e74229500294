#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QString>

#include <functional>

// The brand chip that both provider buttons draw: a full-width button 44 high with rounded corners,
// the provider's 24 × 24 logo and its label, cut with an ellipsis when the width runs short. Only the
// two buttons below use it.
class OAuthBrandChip : public QAbstractButton {
  Q_OBJECT
 public:
  struct Brand {
    QString logoAsset;      // "assets/images/brand/…svg"
    bool tintLogo = false;  // drawn in the foreground colour instead of its own colours
    QString labelKey;
  };

  // The label in the current language (also the button's text); call after a language change.
  void retranslate();
  QColor background() const;
  QColor foreground() const;
  // The label as drawn at the current width.
  QString visibleLabel() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  OAuthBrandChip(Brand brand, std::function<void()> onPressed, QWidget* parent);
  virtual QColor backgroundColor() const = 0;
  virtual QColor foregroundColor() const = 0;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QFont labelFont() const;
  QRect labelRect() const;

  Brand _brand;
  mutable QPixmap _logo;
  mutable QString _logoKey;
};

// Sign-in with Yandex ID: black in a light theme, white in a dark one; the logo in its own colours.
class OAuthYandexLoginButton : public OAuthBrandChip {
  Q_OBJECT
 public:
  explicit OAuthYandexLoginButton(std::function<void()> onPressed, QWidget* parent = nullptr);

 protected:
  QColor backgroundColor() const override;
  QColor foregroundColor() const override;
};

// Sign-in with VK ID: VK blue with white label and logo.
class OAuthVkLoginButton : public OAuthBrandChip {
  Q_OBJECT
 public:
  explicit OAuthVkLoginButton(std::function<void()> onPressed, QWidget* parent = nullptr);

 protected:
  QColor backgroundColor() const override;
  QColor foregroundColor() const override;
};
