#pragma once

#include <QAbstractItemModelTester>
#include <QStringList>

#include <memory>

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
