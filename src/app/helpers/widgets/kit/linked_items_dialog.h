#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

#include "helpers/widgets/kit/form_action_buttons.h"

class BusySpinner;
class FormModalTemplate;
class MyText;
class QScrollArea;

// The shapes shared by the dialogs that link items to one record (a product's analogs, a supply plan's
// substitutions). The callers own the data and the actions; these views only show them.

// The most items the list builds, far more than any record links: an answer of thousands (a broken or
// hostile service) would hold the window for seconds with every item built. The list ends with a line
// saying how many there are.
inline constexpr int kListedLinkedItems = 100;

struct LinkedItemsListBodyOptions {
  bool loading = false;
  bool empty = false;
  QString emptyText;
  int itemCount = 0;
  std::function<QWidget*(int index)> itemBuilder;
  bool canAdd = false;
  QString addLabel;
  std::function<void()> onAdd;
  std::function<void()> onCancel;
};

// The list with its buttons: a progress indicator while loading (it wins over empty), else the empty
// text, else the first kListedLinkedItems items 4 px apart; under it the add button (when adding is
// allowed) and cancel.
class LinkedItemsListBody : public QWidget {
  Q_OBJECT
 public:
  explicit LinkedItemsListBody(const LinkedItemsListBodyOptions& options, QWidget* parent = nullptr);

  // Shows new data (the view is rebuilt).
  void setOptions(const LinkedItemsListBodyOptions& options);

  BusySpinner* progress() const { return _progress; }
  MyText* emptyLabel() const { return _empty; }
  QScrollArea* list() const { return _list; }
  QList<QWidget*> items() const { return _items; }
  FormPrimaryButton* addButton() const { return _add; }
  FormOutlinedButton* cancelButton() const { return _cancel; }

 private:
  void rebuild();

  LinkedItemsListBodyOptions _options;
  QWidget* _content = nullptr;
  BusySpinner* _progress = nullptr;
  MyText* _empty = nullptr;
  QScrollArea* _list = nullptr;
  QList<QWidget*> _items;
  FormPrimaryButton* _add = nullptr;
  FormOutlinedButton* _cancel = nullptr;
};

struct LinkedItemFormScaffoldOptions {
  QString title;
  QList<QWidget*> fields;
  bool saving = false;
  std::function<void()> onSave;
  std::function<void()> onCancel;
  double minHeight = 0;
};

// The form of one linked item inside the form modal frame (380 to 440 wide): the fields, then save
// (spinning and disabled while saving) and cancel. Enter calls the save action, also while saving:
// the action decides.
class LinkedItemFormScaffold : public FormSubmitScope {
  Q_OBJECT
 public:
  explicit LinkedItemFormScaffold(const LinkedItemFormScaffoldOptions& options, QWidget* parent = nullptr);

  void setSaving(bool saving);
  FormModalTemplate* frame() const { return _frame; }
  FormPrimaryButton* saveButton() const { return _save; }
  FormOutlinedButton* cancelButton() const { return _cancel; }

 private:
  FormModalTemplate* _frame = nullptr;
  FormPrimaryButton* _save = nullptr;
  FormOutlinedButton* _cancel = nullptr;
};

// A small status badge: the text in the colour on a 10 % tint of it, with a border of the colour.
class LinkedItemBadge : public QWidget {
  Q_OBJECT
 public:
  LinkedItemBadge(const QString& text, const QColor& color, QWidget* parent = nullptr);
  MyText* label() const { return _label; }
  QColor color() const { return _color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MyText* _label;
  QColor _color;
};
