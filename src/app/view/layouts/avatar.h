#pragma once

#include <QLabel>

class OutsidePicture;

// The signed-in user's avatar: a 28 x 28 circle with the picture, or a user icon when there is none
// or it cannot be decoded (or is still being decoded, off the interface thread). Follows
// AuthService's userInfoVersion.
class Avatar : public QLabel {
  Q_OBJECT
 public:
  explicit Avatar(QWidget* parent = nullptr);
  bool showsPicture() const { return _showsPicture; }

 private:
  void repaintAvatar();
  OutsidePicture* _picture = nullptr;
  bool _showsPicture = false;
};
