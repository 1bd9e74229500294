#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "controller/apps/workspace/ws_reports_controller.h"
#include "helpers/theme/theme_rebuild_mixin.h"

class QVBoxLayout;

// One entry of the report catalogue: its texts and what choosing it starts.
struct _ReportItem {
  QString stem;  // names the row ("reportItem:<stem>")
  QString title;
  QString subtitle;
  std::function<void()> action;
};

// The reports of a connected workspace: five cards of report items under the page title. Choosing an
// item starts that report's run in WsReportsController, which asks for its parameters and shows the
// result. Repaints on theme and language changes.
class WsReportsScreen : public QWidget, private ThemeRebuildMixin {
  Q_OBJECT
 public:
  explicit WsReportsScreen(QWidget* parent = nullptr);
  ~WsReportsScreen() override;

  WsReportsController* controller() const { return _controller; }

 protected:
  void onThemeRebuild() override;

 private:
  // Rebuilds the catalogue after the current event (a row may be handling its own click).
  void scheduleRebuild();
  void rebuild();
  QWidget* _buildReportGroups();
  QWidget* _buildGroup(const QString& heading, const QList<_ReportItem>& items);

  QPointer<WsReportsController> _controller;
  QWidget* _content = nullptr;
  QVBoxLayout* _column = nullptr;
  QPointer<QWidget> _body;
  bool _rebuildScheduled = false;
};
