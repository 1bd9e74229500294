// The fake service as a program, for trying the client by hand: serves the demo data on a loopback port
// over TLS, writes the certificate authority it made for this run to a file, prints the demo accounts
// and tells how to point a development build at it. Runs until interrupted. `scripts/run --demo`
// starts it with --port 0 and --port-file to learn the port the system chose.
#include "demo_seed/demo_seed.h"
#include "di/shutdown.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_profile.h"
#include "support/service_program.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <optional>

int main(int argc, char** argv) {
  // Interrupts are taken by sigwait below; block them before gRPC starts its threads.
  const sigset_t stopSignals = test::blockStopSignals({SIGINT, SIGTERM, SIGHUP});

  // The server goes before gRPC ends, which waits for gRPC's threads before the process exits.
  const ServicesShutdown servicesShutdown;
  // The demo data draws its pictures (fonts need a GUI application). The service shows no window, so
  // it needs no display either: offscreen unless told otherwise, which also serves a machine without one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Serves a fake Zenmor service on 127.0.0.1 over TLS."));
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"),
                                      QStringLiteral("Port on 127.0.0.1, 0 for a free one (default 50443)."),
                                      QStringLiteral("port"), QStringLiteral("50443"));
  const QCommandLineOption caOption(
      QStringLiteral("ca-file"),
      QStringLiteral("Where to write the CA certificate (default: a private temporary directory removed "
                     "when the service stops)."),
      QStringLiteral("file"));
  const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                          QStringLiteral("Once serving, write the port to this file."),
                                          QStringLiteral("file"));
  const QCommandLineOption briefOption(
      QStringLiteral("brief"),
      QStringLiteral("Print only where the service is and the demo accounts, not how to start a client."));
  parser.addOptions({portOption, caOption, portFileOption, briefOption});
  parser.process(app);

  bool portOk = false;
  const int port = parser.value(portOption).toInt(&portOk);
  if (!portOk || port < 0 || port > 65535) {
    std::cerr << "fake_server: not a port: " << parser.value(portOption).toStdString() << "\n";
    return 2;
  }

  try {
    test::FakeBackend backend({.port = port});
    const test::DemoSeed seed = test::seedDemo(backend);
    // What the user makes from now on is dated now, after the demo's own history.
    test::fakeClockRealTime() = true;

    // The authority is made anew for this run; by default it lives in a directory only this user can
    // read, gone when the service stops.
    std::optional<QTemporaryDir> caDir;
    QString caPath = parser.value(caOption);
    if (caPath.isEmpty()) {
      caDir.emplace(QDir::temp().filePath(QStringLiteral("zenmor-fake-XXXXXX")));
      if (!caDir->isValid()) {
        std::cerr << "fake_server: cannot make a temporary directory: " << caDir->errorString().toStdString()
                  << "\n";
        return 1;
      }
      caPath = caDir->filePath(QStringLiteral("ca.pem"));
    }
    caPath = QFileInfo(caPath).absoluteFilePath();
    if (!test::writeWholeFile(caPath, QByteArray::fromStdString(backend.caCertificatePem()))) {
      std::cerr << "fake_server: cannot write " << caPath.toStdString() << "\n";
      return 1;
    }

    std::cout << "Fake Zenmor service on 127.0.0.1:" << backend.port()
              << " (TLS; the certificate names localhost and 127.0.0.1)\n"
              << "CA certificate of this run: " << caPath.toStdString() << "\n\n"
              << "Demo accounts:\n";
    for (const test::DemoAccount& account : seed.accounts()) {
      std::cout << "  " << std::left << std::setw(22) << account.email << "password " << std::setw(16)
                << account.password << account.role << "\n";
    }
    std::cout << "The member works in the workspace \"" << seed.workspaceName << "\".\n"
              << "The codes that confirm an e-mail address (after a sign-up) are printed here.\n";
    // The demo mails nothing: the code the service would mail is printed as it is issued. It is a code
    // of this run's own, not the fake's usual one, which the code field shows as its hint.
    auto& profile = backend.state().area<test::FakeProfile>();
    profile.setNextVerificationCode(std::to_string(QRandomGenerator::global()->bounded(100000, 1000000)));
    profile.setCodeListener([](const std::string& email, const std::string& code) {
      std::cout << "Verification code for " << email << ": " << code << "\n" << std::flush;
    });
    if (!parser.isSet(briefOption)) {
      std::cout
          << "\nStart a development build (-DZENMOR_DEVELOPMENT_BUILD=ON, as build-demo/ is) against it:\n"
          << "  ZENMOR_DEV_SERVICE_HOST=localhost ZENMOR_DEV_SERVICE_PORT=" << backend.port()
          << " ZENMOR_DEV_EXTRA_ROOT_CA=" << caPath.toStdString() << " build-demo/bin/zenmor\n"
          << "Ctrl+C stops the service.\n";
    }
    std::cout << std::flush;

    const QString portFile = parser.value(portFileOption);
    if (!portFile.isEmpty() && !test::writeWholeFile(portFile, QByteArray::number(backend.port()) + '\n')) {
      std::cerr << "fake_server: cannot write " << portFile.toStdString() << "\n";
      return 1;
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cout << "Stopping the fake service.\n" << std::flush;
  } catch (const std::exception& error) {
    std::cerr << "fake_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
