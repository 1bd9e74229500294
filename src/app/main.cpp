#include "main.h"

#include <QLabel>
#include <QMainWindow>

QCoro::Task<> appMain(QStringList arguments, QMainWindow* window) {
  Q_UNUSED(arguments);
  window->setWindowTitle(QStringLiteral("Зенмор"));
  auto* label = new QLabel(QStringLiteral("Зенмор"), window);
  label->setAlignment(Qt::AlignCenter);
  window->setCentralWidget(label);
  co_return;
}
