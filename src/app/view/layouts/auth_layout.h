#pragma once

#include <QPointer>
#include <QWidget>

#include "helpers/widgets/kit/cover_picture.h"

class QLabel;
class QScrollArea;
class QToolButton;
class LegalFooter;
class CustomPopupMenu;

// The frame of the pages of a user who is not signed in: the page on a translucent card centred over
// the sign-in picture, a theme toggle and a language menu at the top right, the legal footer below.
// Narrower than 576 logical pixels: the mobile arrangement on a black background.
class AuthLayout : public QWidget {
  Q_OBJECT
 public:
  // The picture behind the sign-in pages.
  static QString picturePath();

  static constexpr int mobileBelowWidth = 576;
  static constexpr int cardMaxWidth = 520;

  explicit AuthLayout(QWidget* page, QWidget* parent = nullptr);
  ~AuthLayout() override;

  bool isMobile() const { return _mobile; }
  QWidget* card() const { return _card; }
  CustomPopupMenu* languageMenu() const;
  // The card's background and border colours in the current mode.
  static QColor cardColor();
  static QColor cardBorderColor();
  static QColor overlayColor();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void placeChildren();

  QPointer<QWidget> _page;
  bool _mobile = false;
  QWidget* _card;
  QScrollArea* _cardScroll;
  QWidget* _topActions;
  QToolButton* _themeToggle;
  QLabel* _flag;
  QPointer<CustomPopupMenu> _languageMenu;
  LegalFooter* _footer;
  int _themeListener = 0;
  CoverPicture _picture;
};
