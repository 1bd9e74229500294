#pragma once

// The count shown on the program's icon. Desktops without an icon badge get a badge that shows
// nothing.
class AppIconBadge {
 public:
  virtual ~AppIconBadge() = default;

  // Shows the count; 0 removes the badge.
  virtual void setCount(int count) = 0;

  // The desktop's badge.
  static AppIconBadge& instance();
  // Replaces the desktop's badge (not owned); nullptr restores it.
  static void setInstanceForTesting(AppIconBadge* badge);
};

// For desktops that have no icon badge.
class NoAppIconBadge : public AppIconBadge {
 public:
  void setCount(int) override {}
};
