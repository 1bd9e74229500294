// The fake service as a program, for trying the client by hand: serves a seeded account and workspace
// on a loopback port over TLS, writes the certificate authority it made for this run to a file, and
// tells how to point a development build at it. Runs until interrupted.
#include "fake_backend/fake_backend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
  // Interrupts are taken by sigwait below; block them before gRPC starts its threads.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Serves a fake Zenmor service on 127.0.0.1 over TLS."));
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"),
                                      QStringLiteral("Port on 127.0.0.1 (default 50443)."),
                                      QStringLiteral("port"), QStringLiteral("50443"));
  const QCommandLineOption caOption(
      QStringLiteral("ca-file"),
      QStringLiteral("Where to write the CA certificate (default zenmor-fake-ca.pem)."),
      QStringLiteral("file"), QStringLiteral("zenmor-fake-ca.pem"));
  const QCommandLineOption emailOption(QStringLiteral("email"),
                                       QStringLiteral("E-mail of the seeded account."),
                                       QStringLiteral("email"), QStringLiteral("demo@zenmor.test"));
  const QCommandLineOption passwordOption(QStringLiteral("password"),
                                          QStringLiteral("Password of the seeded account."),
                                          QStringLiteral("password"), QStringLiteral("demo-password"));
  parser.addOptions({portOption, caOption, emailOption, passwordOption});
  parser.process(app);

  bool portOk = false;
  const int port = parser.value(portOption).toInt(&portOk);
  if (!portOk || port < 0 || port > 65535) {
    std::cerr << "fake_server: not a port: " << parser.value(portOption).toStdString() << "\n";
    return 2;
  }

  try {
    test::FakeBackend backend({.port = port});
    const std::string email = parser.value(emailOption).toStdString();
    const std::string password = parser.value(passwordOption).toStdString();
    // The user role bit (3), so that the client lands on the workspace list.
    const std::string userId = backend.state().addAccount(
        {.email = email, .password = password, .name = "Анна Демо", .acl = 1 << 3});
    backend.state().addWorkspace({.name = "Демо-склад", .memberIds = {userId}});

    QFile caFile(parser.value(caOption));
    if (!caFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        caFile.write(QByteArray::fromStdString(backend.caCertificatePem())) < 0) {
      std::cerr << "fake_server: cannot write " << caFile.fileName().toStdString() << "\n";
      return 1;
    }
    caFile.close();
    const std::string caPath = QFileInfo(caFile).absoluteFilePath().toStdString();

    std::cout
        << "Fake Zenmor service on 127.0.0.1:" << backend.port()
        << " (TLS; the certificate names localhost and 127.0.0.1)\n"
        << "CA certificate of this run: " << caPath << "\n"
        << "Account: " << email << " / " << password << ", member of the workspace \"Демо-склад\"\n\n"
        << "Point a development build at it:\n"
        << "  cmake -B build -DZENMOR_SERVICE_HOST=localhost -DZENMOR_SERVICE_PORT=" << backend.port()
        << " -DZENMOR_DEV_EXTRA_ROOT_CA=" << caPath << " && ./scripts/build\n"
        << "The settings stay in the build's cache until set back. The certificate is made anew on every\n"
        << "start of this program; the client reads the file when it starts.\n"
        << "Ctrl+C stops the service.\n"
        << std::flush;

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cout << "Stopping.\n";
  } catch (const std::exception& error) {
    std::cerr << "fake_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
