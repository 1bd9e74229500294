/*
 * Collects the tester's warnings through Qt's message handler, which is one for the whole process.
 * The checks therefore share one list, one saved handler and one count.
 */
#include "model_tester.h"

#include <cstring>

namespace {

QStringList& collected() {
  static QStringList reports;
  return reports;
}

QtMessageHandler& previousHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

int& activeChecks() {
  static int count = 0;
  return count;
}

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (context.category && std::strcmp(context.category, "qt.modeltest") == 0 && type >= QtWarningMsg) {
    collected().append(message);
  }
  // Passes every message on, so collecting hides nothing from the log.
  if (QtMessageHandler previous = previousHandler()) previous(type, context, message);
}

}  // namespace

ModelRulesCheck::ModelRulesCheck(QAbstractItemModel* model) {
  // With two checks alive the count goes 0, 1, 2: just the first clears the list and installs the
  // handler, and the last one destroyed restores it.
  if (activeChecks()++ == 0) {
    collected().clear();
    previousHandler() = qInstallMessageHandler(collect);
  }
  // Made after the handler is in place, since the tester already examines the model in its
  // constructor.
  _tester = std::make_unique<QAbstractItemModelTester>(
      model, QAbstractItemModelTester::FailureReportingMode::Warning);
}

ModelRulesCheck::~ModelRulesCheck() {
  _tester.reset();
  if (--activeChecks() == 0) qInstallMessageHandler(previousHandler());
}

QStringList ModelRulesCheck::reports() const {
  return collected();
}

void ModelRulesWatch::watch(QAbstractItemModel* model) {
  if (!model) return;
  // A destroyed model's pointer is null, so a new model at the same address still gets its check.
  for (const QPointer<QAbstractItemModel>& watched : _models)
    if (watched == model) return;
  _models.append(model);
  _checks.push_back(std::make_unique<ModelRulesCheck>(model));
}

QStringList ModelRulesWatch::reports() const {
  // The list is shared, so the first check reports for all.
  return _checks.empty() ? QStringList() : _checks.front()->reports();
}
