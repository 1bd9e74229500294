#pragma once

#include <QLabel>

// The signed-in user's avatar: a 28 x 28 circle with the picture, or a user icon when there is none
// or it cannot be decoded. Follows AuthService's userInfoVersion.
class Avatar : public QLabel {
  Q_OBJECT
 public:
  explicit Avatar(QWidget* parent = nullptr);
  bool showsPicture() const { return _showsPicture; }

 private:
  void repaintAvatar();
  bool _showsPicture = false;
};
