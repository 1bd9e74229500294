#pragma once

#include <QPointer>
#include <QWidget>

class GenericTable;
class QToolButton;
#include "controller/apps/tools/talvex_converter_controller.h"
class FormPrimaryButton;

// The converter tool on "/app/tools/talvex-converter": a JSON file dropped or picked in the upload
// dialog becomes a spreadsheet, saved at once; the history table lists the earlier conversions with
// rename, both downloads and delete.
class TalvexConverterScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TalvexConverterScreen(QWidget* parent = nullptr);
  ~TalvexConverterScreen() override;

  TalvexConverterController* controller() const { return _controller; }
  GenericTable* table() const { return _table; }
  int sideMargin() const { return _sideMargin; }

  // The row actions of the history table, by the action's index (rename, result, source, delete).
  void runRowAction(const QString& id, int action);
  void openUploadDialog();
  void openRenameDialog(const QString& id);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildHistory();
  void rebuildUpload();
  void recomputeScreenMetrics();

  QPointer<TalvexConverterController> _controller;
  QWidget* _content = nullptr;
  QWidget* _header = nullptr;
  QToolButton* _refresh = nullptr;
  GenericTable* _table = nullptr;
  QWidget* _tableBox = nullptr;
  FormPrimaryButton* _upload = nullptr;
  int _tableRevision = -1;
  int _sideMargin = 0;
};
