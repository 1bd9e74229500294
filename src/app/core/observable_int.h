#pragma once

#include <QObject>

// An integer that views watch: every change of its value emits changed().
class ObservableInt : public QObject {
  Q_OBJECT
 public:
  explicit ObservableInt(int value = 0, QObject* parent = nullptr) : QObject(parent), _value(value) {}

  int value() const { return _value; }
  void set(int value) {
    if (value == _value) return;
    _value = value;
    emit changed(_value);
  }
  void increment() { set(_value + 1); }

 signals:
  void changed(int value);

 private:
  int _value;
};
