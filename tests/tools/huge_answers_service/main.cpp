// The fake service with the demo data as a program of its own, every comment poll answered with as much
// as the client takes (64 MiB): millions of tiny comments of old, then a thousand new ones the poll has
// not brought before. The client's memory test starts it, so that the client's resident memory is the
// client's alone. Serves on a free port of 127.0.0.1 over TLS; writes the certificate authority of this
// run and, once serving, the port to the files named; prints the demo member's address and password as
// "member <email> <password>". Runs until interrupted.
#include "api/pb/issues.pb.h"
#include "demo_seed/demo_seed.h"
#include "di/shutdown.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_helpers.h"
#include "support/hostile_answers.h"
#include "support/service_program.h"

#include <QGuiApplication>
#include <QStringList>

#include <csignal>
#include <iostream>
#include <string>

namespace {

const std::string kPollPath = "/zenmor.IssuesService/PollIssueComments";
// What the client takes of one answer (its receive limit).
constexpr std::size_t kReceiveLimit = 64u << 20;
// The new comments of each answer, the newest the client keeps of a poll, and what they may take.
constexpr int kNewComments = 1000;
constexpr std::size_t kNewCommentBytes = 64u << 10;
// Room for the poll's own answer, the new comments and the lengths of the frame.
constexpr std::size_t kOldCommentBytes = kReceiveLimit - (1u << 20);

}  // namespace

int main(int argc, char** argv) {
  const sigset_t stopSignals = test::blockStopSignals({SIGINT, SIGTERM});

  const ServicesShutdown servicesShutdown;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 3) {
    std::cerr << "usage: huge_answers_service CA_FILE PORT_FILE\n";
    return 2;
  }
  try {
    test::FakeBackend backend;
    const test::DemoSeed seed = test::seedDemo(backend);
    test::fakeClockRealTime() = true;

    // The old comments are made once; each answer gets its own new ones after them.
    const google::protobuf::Descriptor* poll = zenmor::PollIssueCommentsResponse::descriptor();
    const auto old = std::make_shared<const std::string>(
        test::tinyRows(poll, 1 << 24, "old-", {"comments"}, kOldCommentBytes));
    backend.setResponseAppender(kPollPath, [old, poll](const test::FakeCall& call) {
      std::string answer = *old;
      answer += test::tinyRows(poll, kNewComments, "new" + std::to_string(call.order) + "-", {"comments"},
                               kNewCommentBytes);
      return answer;
    });

    if (!test::writeWholeFile(arguments[1], QByteArray::fromStdString(backend.caCertificatePem()))) {
      std::cerr << "huge_answers_service: cannot write " << arguments[1].toStdString() << "\n";
      return 1;
    }
    std::cout << "member " << seed.member.email << " " << seed.member.password << "\n" << std::flush;
    if (!test::writeWholeFile(arguments[2], QByteArray::number(backend.port()) + '\n')) {
      std::cerr << "huge_answers_service: cannot write " << arguments[2].toStdString() << "\n";
      return 1;
    }
    int received = 0;
    sigwait(&stopSignals, &received);
  } catch (const std::exception& error) {
    std::cerr << "huge_answers_service: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
