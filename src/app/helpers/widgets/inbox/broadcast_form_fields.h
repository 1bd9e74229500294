#pragma once

// The controls and small functions that the broadcast forms share (the broadcast create and view
// dialogs, the template dialog): the audience values, the six platforms, the two text locales and the
// client version field. The controls hold no server state: every value belongs to the dialog that shows
// them. Text values live in MarkdownTextController objects that the dialogs own.

#include <QFrame>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

#include "domain/entities/broadcast.h"

class MarkdownTextController;
class MyText;
class QAbstractScrollArea;
class QCheckBox;
class QLabel;
class QLineEdit;
struct ToolkitTheme;

// The audience values a form offers: the empty value first when `includeEmpty`, then "all", "users",
// "admins", "roots" (only for a user holding the root role bit) and "ids".
QStringList broadcastTargetOptions(bool includeEmpty);
// "—" for the empty value, else the audience label.
QString broadcastTargetOptionLabel(const QString& target);
// The label shown above every field of the forms (a key or a literal text).
MyText* broadcastFormLabel(const QString& text);

// The look of every text input of the forms: dense, filled, without a border, 12 px inside, corners of
// radius 8, a fill lighter for a read-only field.
struct BroadcastFormDecoration {
  QString hint;
  QColor fill;
  QColor text;
  int padding = 12;
  int radius = 8;

  void applyTo(QLineEdit* edit) const;
};
BroadcastFormDecoration broadcastFormDecoration(const ToolkitTheme& theme,
                                                const std::optional<QString>& hint = {},
                                                bool readOnly = false);

// "en" and "ru" with the two controllers' trimmed texts, each only when not empty.
LocaleTexts localeMapFromControllers(const MarkdownTextController* english,
                                     const MarkdownTextController* russian);

// Keeps a one-line field and a text controller in step both ways; the binding ends with either.
void bindLineEditToController(QLineEdit* edit, MarkdownTextController* controller);

// Where a select field's menu goes, in the coordinates of the window: as wide as the box, 44 px a row
// plus 6 px above and below, at most the window's height less 8 px at each edge (the menu scrolls); below the
// box, or above it when it would come closer than 8 px to the bottom; moved left to keep 8 px from the right
// edge; never closer than 8 px to the left or top edge.
QRect broadcastSelectMenuRect(const QRect& box, const QSize& window, int rowCount);

// A drop-down of the forms over values shown by their labels. The menu is a child of the top-level
// window: a transparent barrier over the whole window (a click on it closes the menu) and the panel on
// top. A scroll of the nearest enclosing scroll area closes it too. Values are handled by index here;
// BroadcastSelectField<T> maps them.
class BroadcastSelectFieldBase : public QWidget {
  Q_OBJECT
 public:
  ~BroadcastSelectFieldBase() override;

  QWidget* box() const { return _box; }
  QWidget* menuPanel() const { return _panel; }
  QWidget* menuBarrier() const { return _barrier; }
  // The menu's rows, while it is open: one a value, drawn.
  QListView* menuList() const { return _list; }
  bool isMenuOpen() const { return _panel != nullptr; }
  void setFieldEnabled(bool enabled);
  bool isFieldEnabled() const { return _enabled; }
  // Opens the menu, or closes it when it is open; nothing while disabled or not laid out.
  void toggleMenu();
  void closeMenu();

 protected:
  BroadcastSelectFieldBase(const QString& label, bool enabled, QWidget* parent);
  void setEntries(QStringList labels, int current);
  virtual void picked(int index) = 0;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openMenu();
  void restyleBox();

  QWidget* _box = nullptr;
  QLabel* _valueText = nullptr;
  QLabel* _chevron = nullptr;
  QStringList _labels;
  int _current = -1;
  bool _enabled = true;
  QPointer<QWidget> _barrier;
  QPointer<QWidget> _panel;
  QPointer<QListView> _list;
  QPointer<QAbstractScrollArea> _scrollArea;
  QList<QMetaObject::Connection> _scrollConnections;
};

template <typename T>
class BroadcastSelectField : public BroadcastSelectFieldBase {
 public:
  BroadcastSelectField(const QString& label, T value, QList<T> values,
                       std::function<QString(const T&)> labelOf, std::function<void(const T&)> onChanged,
                       bool enabled = true, QWidget* parent = nullptr)
      : BroadcastSelectFieldBase(label, enabled, parent),
        _values(std::move(values)),
        _labelOf(std::move(labelOf)),
        _onChanged(std::move(onChanged)) {
    setValue(std::move(value));
  }

  // Shows another current value (the dialog's state changed).
  void setValue(T value) {
    _value = std::move(value);
    QStringList labels;
    int current = -1;
    for (int i = 0; i < _values.size(); ++i) {
      labels.append(_labelOf(_values[i]));
      if (_values[i] == _value) current = i;
    }
    setEntries(labels, current);
  }
  const T& value() const { return _value; }

 protected:
  void picked(int index) override {
    if (index < 0 || index >= _values.size()) return;
    const T chosen = _values[index];
    if (_onChanged) _onChanged(chosen);
  }

 private:
  QList<T> _values;
  std::function<QString(const T&)> _labelOf;
  std::function<void(const T&)> _onChanged;
  T _value{};
};

// A labelled box with the first three lines of a markdown text (or the "open the editor" hint when it is
// blank); a click opens the markdown editor (view mode when read-only, split otherwise) and, unless
// read-only, puts the saved text into the controller.
class BroadcastMarkdownField : public QWidget {
  Q_OBJECT
 public:
  BroadcastMarkdownField(const QString& label, MarkdownTextController* controller, bool readOnly,
                         QWidget* parent = nullptr);
  ~BroadcastMarkdownField() override;

  // Follows another controller from now on.
  void setController(MarkdownTextController* controller);
  QWidget* box() const { return _box; }
  // The text the box shows now.
  QString shownText() const;
  bool isReadOnly() const { return _readOnly; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void repaintBox();
  void open();

  QString _label;
  QPointer<MarkdownTextController> _controller;
  bool _readOnly;
  QWidget* _box = nullptr;
  QLabel* _preview = nullptr;
  QLabel* _icon = nullptr;
};

// A compact check box followed by its label; the whole row reacts to a click. Without a callback it is
// inert. It shows the flag it was given, and the new one after a click.
class BroadcastLabeledCheckbox : public QWidget {
  Q_OBJECT
 public:
  BroadcastLabeledCheckbox(bool ticked, const QString& label, std::function<void(bool)> onChanged = {},
                           QWidget* parent = nullptr);

  void setTicked(bool ticked);
  bool isTicked() const { return _ticked; }
  QCheckBox* checkBox() const { return _box; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void toggle(bool ticked);

  bool _ticked;
  std::function<void(bool)> _onChanged;
  QCheckBox* _box = nullptr;
};

// The platforms of a broadcast as six check boxes in the fixed order; a tick reports a new set and
// leaves the one it was given untouched. The empty set means every platform.
class BroadcastPlatformsField : public QWidget {
  Q_OBJECT
 public:
  BroadcastPlatformsField(QStringList platforms, std::function<void(QStringList)> onChanged,
                          QWidget* parent = nullptr);

  void setPlatforms(QStringList platforms);
  const QStringList& platforms() const { return _platforms; }
  BroadcastLabeledCheckbox* box(const QString& platform) const;

 private:
  void platformChip(const QString& platform, bool ticked);

  QStringList _platforms;
  std::function<void(QStringList)> _onChanged;
  QList<std::pair<QString, BroadcastLabeledCheckbox*>> _boxes;
};

// The English and Russian titles (one-line fields) and bodies (markdown fields), 14 px apart.
class BroadcastLocaleFields : public QWidget {
  Q_OBJECT
 public:
  BroadcastLocaleFields(MarkdownTextController* titleEn, MarkdownTextController* titleRu,
                        MarkdownTextController* bodyEn, MarkdownTextController* bodyRu, bool readOnly,
                        QWidget* parent = nullptr);
};

// The client version: its label, a muted hint and a field with the placeholder "1.6.0". The dialogs
// check the text on save.
class BroadcastVersionField : public QWidget {
  Q_OBJECT
 public:
  explicit BroadcastVersionField(MarkdownTextController* controller, QWidget* parent = nullptr);
  QLineEdit* edit() const { return _edit; }

 private:
  QLineEdit* _edit = nullptr;
};
