#pragma once

#include <QAbstractItemModelTester>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

// Puts a model under Qt's QAbstractItemModelTester for as long as it lives and collects what the tester
// finds wrong (its "qt.modeltest" warnings); `reports()` is empty while the model keeps the rules of
// QAbstractItemModel through every change.
class ModelRulesCheck {
 public:
  explicit ModelRulesCheck(QAbstractItemModel* model);
  ~ModelRulesCheck();
  ModelRulesCheck(const ModelRulesCheck&) = delete;
  ModelRulesCheck& operator=(const ModelRulesCheck&) = delete;

  QStringList reports() const;

 private:
  std::unique_ptr<QAbstractItemModelTester> _tester;
};

// Puts every model it is shown under the check once, from then on for as long as the watch lives: for
// tests that reach a view's model again and again through the dialog or screen that holds it, where
// a dialog opened anew brings a model of its own.
class ModelRulesWatch {
 public:
  void watch(QAbstractItemModel* model);
  QStringList reports() const;

 private:
  QList<QPointer<QAbstractItemModel>> _models;
  std::vector<std::unique_ptr<ModelRulesCheck>> _checks;
};
