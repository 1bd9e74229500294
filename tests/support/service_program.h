#pragma once

// What the fake service does as a program of its own (fake_server, huge_answers_service) around serving:
// the signals that stop it, and the files through which whoever started it learns its port and its
// certificate authority.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <pthread.h>
#include <csignal>
#include <initializer_list>

namespace test {

// Blocks `stops` and answers their set, for sigwait to take them: done before gRPC starts its threads,
// one of which would otherwise be interrupted.
inline sigset_t blockStopSignals(std::initializer_list<int> stops) {
  sigset_t set;
  sigemptyset(&set);
  for (const int stop : stops) sigaddset(&set, stop);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

// Writes the file whole or not at all: a reader never sees half of it.
inline bool writeWholeFile(const QString& path, const QByteArray& data) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

}  // namespace test
