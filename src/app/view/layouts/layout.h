#pragma once

#include <QPointer>
#include <QWidget>

class LayoutController;
class LeftBar;
class QScrollArea;
class RightBar;
class LegalFooter;
class CustomPopupMenu;
class TopBar;

// The frame of every page of a signed-in user. At 769 logical pixels of width and more: the left
// navigation bar beside the content with the top bar over it, the settings panel sliding in from the
// right edge, and the legal footer. Narrower: the mobile frame with an app bar, the navigation as a
// drawer, the page and the footer.
class Layout : public QWidget {
  Q_OBJECT
 public:
  static constexpr int mobileBelowWidth = 769;
  static constexpr int pageTopPadding = 84;  // the top bar's 60 and the standard spacing of 24
  // Below the page of the large frame; the mobile frame's page reaches down to the footer.
  static constexpr int pageBottomPadding = 24;
  // The floating action button's distance from the frame's right edge and from the footer.
  static constexpr int floatingButtonMargin = 16;

  // `content` is the page; `floatingActionButton` (may be null) sits at the bottom right;
  // `scrollingPage`: the page scrolls as one document (else it manages its own scrolling).
  explicit Layout(QWidget* content, QWidget* floatingActionButton = nullptr, bool scrollingPage = false,
                  QWidget* parent = nullptr);
  ~Layout() override;

  bool isMobile() const { return _mobile; }
  // The room below the page in the current arrangement.
  int pageBottomInset() const { return _mobile ? 0 : pageBottomPadding; }
  // The number of times the frame's arrangement was built.
  int arrangementBuilds() const { return _arrangementBuilds; }

  void openSettingsPanel();
  void closeSettingsPanel();
  bool isSettingsPanelOpen() const;
  void openDrawer();
  void closeDrawer();

  LeftBar* leftBar() const { return _leftBar; }
  TopBar* topBar() const { return _topBar; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildArrangement();
  void buildLarge();
  void buildMobile();
  QWidget* buildMobileAppBar();
  QWidget* buildMobileAccountMenu();
  void placeOverlays();
  void rebuild();

  QPointer<QWidget> _content;
  QPointer<QWidget> _fab;
  bool _scrollingPage;
  bool _mobile = false;
  bool _built = false;
  int _arrangementBuilds = 0;
  LayoutController* _controller;
  QWidget* _frame = nullptr;
  QWidget* _contentArea = nullptr;
  QScrollArea* _pageScroll = nullptr;
  LeftBar* _leftBar = nullptr;
  TopBar* _topBar = nullptr;
  RightBar* _rightBar = nullptr;
  QWidget* _barrier = nullptr;
  QWidget* _edge = nullptr;
  QWidget* _drawer = nullptr;
  LegalFooter* _footer = nullptr;
  QPointer<CustomPopupMenu> _mobileLanguageMenu;
  QPointer<CustomPopupMenu> _mobileAccountMenu;
  QPointer<CustomPopupMenu> _mobileNotificationMenu;
  int _themeListener = 0;
};
