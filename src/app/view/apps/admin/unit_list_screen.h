#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "controller/apps/admin/unit_list_controller.h"
#include "helpers/widgets/unit_edit_dialog.h"

class AdminListScreenFrame;
class AdminUnitsTableBox;
class ListScreenFab;
class QGraphicsOpacityEffect;
class QToolButton;
class QVariantAnimation;

// The expanding add button of the units screen: a plus that turns into a cross and shows two entries
// above it, "manual" first and "from file" after it. Choosing an entry closes the menu, then runs it.
// While a create or an import runs, the button and its entries are disabled.
class UnitsFab : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 220;
  static constexpr int kAnimationMs = 250;

  UnitsFab(std::function<void()> onAddManual, std::function<void()> onAddFromFile, QWidget* parent = nullptr);

  void setSubmitting(bool submitting);
  bool isOpen() const { return _open; }
  // The animation's value: 0 closed, 1 open.
  double value() const { return _value; }
  ListScreenFab* mainButton() const { return _main; }
  QWidget* manualEntry() const { return _entries[0].row; }
  QWidget* fileEntry() const { return _entries[1].row; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    QWidget* row = nullptr;
    QGraphicsOpacityEffect* opacity = nullptr;
    int position = 0;  // 1 for the entry next to the button
    double from = 0;   // its part of the animation, eased out
    double to = 1;
  };

  void toggle();
  void setValue(double value);
  void relayout();
  QWidget* buildEntry(const QString& labelKey, const QString& name, const QByteArray& glyph,
                      std::function<void()> action);

  ListScreenFab* _main = nullptr;
  Entry _entries[2];
  QVariantAnimation* _animation = nullptr;
  bool _open = false;
  bool _submitting = false;
  double _value = 0;
};

// "/app/admin/unit_list": the global measurement units of the administrators: created by hand or
// imported from a JSON file, edited or copied, deleted and saved to JSON files, one or the selection
// at a time.
class UnitListScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("unit_list");

  explicit UnitListScreen(QWidget* parent = nullptr);
  ~UnitListScreen() override;

  UnitListController* controller() const { return _controller; }
  AdminListScreenFrame* frame() const { return _frame; }
  AdminUnitsTableBox* table() const { return _table; }
  UnitsFab* fab() const { return _fab; }

 private:
  struct CreateInitials {
    std::optional<QString> name;
    std::optional<QString> baseName;
    std::optional<QString> baseFullName;
    std::optional<QString> precision;
    std::optional<QList<AdditionalUnitEntry>> additional;
  };

  void rebuildToolbar();
  void showCreateUnitDialog(CreateInitials initials);
  void showEditUnitDialog(const Unit& unit);
  void showDeleteUnitDialog(const Unit& unit);
  void showDeleteSelectedUnitsDialog();
  void saveUnitToFile(const Unit& unit);
  void saveSelectedUnitsToFile();
  void importFromFile();

  QPointer<UnitListController> _controller;
  AdminListScreenFrame* _frame = nullptr;
  AdminUnitsTableBox* _table = nullptr;
  UnitsFab* _fab = nullptr;
  QToolButton* _saveSelected = nullptr;
  QToolButton* _deleteSelected = nullptr;
};
