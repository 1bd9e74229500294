#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "domain/entities/unit.h"

class QWidget;

// The text behind one input: the row that holds it and the field that edits it share it.
struct TextInputController {
  QString text;
};

// One editable row of an additional unit: its name, full name and factor to the base unit. A
// read-only row (in the edit dialog) cannot be changed or removed.
struct AdditionalUnitEntry {
  std::shared_ptr<TextInputController> nameController = std::make_shared<TextInputController>();
  std::shared_ptr<TextInputController> fullNameController = std::make_shared<TextInputController>();
  std::shared_ptr<TextInputController> toBaseController = std::make_shared<TextInputController>();
  bool readOnly = false;

  static AdditionalUnitEntry fromValues(const QString& name, const QString& fullName, const QString& toBase,
                                        bool readOnly = false);
};

// Saves a unit definition: the dialog's own widget, the trimmed unit name and the new data. True
// closes the dialog; false keeps it open with the input (the callback has told the user why).
using UnitSaveCallback = std::function<QCoro::Task<bool>(QWidget* context, QString name, UnitData data)>;
// Receives a copy of the edited unit, after the edit dialog has closed: the trimmed texts (the
// precision as text) and new editable rows, which the receiver then owns.
using UnitCopyCallback = std::function<void(QString name, QString baseName, QString baseFullName,
                                            QString precision, QList<AdditionalUnitEntry> additional)>;

struct UnitEditDialogOptions {
  UnitCopyCallback onCopy;  // shows the copy button when given
  bool nameReadOnly = false;
  bool baseReadOnly = false;        // base name, base full name and precision
  bool additionalReadOnly = false;  // the unit's own rows; rows added here stay editable
};

// Changes an existing unit definition. Completes when the dialog has closed.
QCoro::Task<> showUnitEditDialog(QWidget* parent, UnitSaveCallback onSave, Unit unit,
                                 UnitEditDialogOptions options = {});

struct UnitCreateDialogOptions {
  std::optional<QString> initialBaseName;
  std::optional<QString> initialBaseFullName;
  std::optional<QString> initialPrecision;  // "3" when absent
  // The dialog takes these rows over; they are always editable and removable here.
  std::optional<QList<AdditionalUnitEntry>> initialAdditional;
  bool nameReadOnly = false;
};

// Defines a new unit. Completes when the dialog has closed.
QCoro::Task<> showUnitCreateDialog(QWidget* parent, std::optional<QString> initialName,
                                   UnitSaveCallback onCreate, UnitCreateDialogOptions options = {});
