#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QHBoxLayout;
class QToolButton;
class CustomPopupMenu;

// The bar across the top of the large frame's content: the condense toggle, the connected
// workspace's name, and at the right the theme toggle, the language menu, the notification bell and
// the account button with its menu.
class TopBar : public QFrame {
  Q_OBJECT
 public:
  static constexpr int barHeight = 60;

  explicit TopBar(QWidget* parent = nullptr);
  ~TopBar() override;

  void rebuild();
  // The account menu's position for a button whose right edge is at `buttonRight` in an overlay of
  // width `overlayWidth`: the left edge of the 240-wide menu.
  static int accountMenuLeft(int buttonRight, int overlayWidth);

  // Opens the account menu below the account button.
  void openAccountMenu();
  QWidget* accountMenu() const { return _accountMenu; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuildWorkspaceName();
  // The avatar and the name, made again with the theme and the language.
  void rebuildAccountButton();
  // The name alone, as the session's user changes: the avatar follows the session itself.
  void rebuildAccountName();

  QToolButton* _condenseToggle;
  QHBoxLayout* _workspaceHost;
  QToolButton* _themeToggle;
  QPointer<CustomPopupMenu> _languageMenu;
  QPointer<CustomPopupMenu> _notificationMenu;
  QFrame* _accountButton;
  QPointer<QWidget> _accountName;
  QPointer<QWidget> _accountMenu;
  int _themeListener = 0;
};
