// The renderer as the program starts it: confined once it holds its document, with nothing of the
// program's (environment, descriptors, process group), and ended with whatever it started. A document
// that takes the PDF library over gets no further than that process: every way out is refused, and the
// preview says the page could not be drawn.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>

#include <fcntl.h>
#include <linux/landlock.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/documents/pdf_render_process.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_preview_fixture.h"
#include "support/qt_printers.h"
#include "support/ui_test_support.h"

namespace pdf_renderer_channel_test {

using test::settle;

class PdfRendererChannelTest : public test::PdfPreviewTest {};

QByteArray readWhole(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process that has not ended (a zombie has).
bool running(qint64 pid) {
  const QByteArray stat = readWhole(QStringLiteral("/proc/%1/stat").arg(pid));
  const qsizetype end = stat.lastIndexOf(')');
  return end > 0 && stat.size() > end + 2 && stat[end + 2] != 'Z';
}

// The fields of /proc/PID/stat after the command's name: state, parent, process group, session...
QList<QByteArray> statFields(qint64 pid) {
  const QByteArray stat = readWhole(QStringLiteral("/proc/%1/stat").arg(pid));
  return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

// What a descriptor is: a path, or the kind of a file without one ("socket:[…]", "anon_inode:[eventfd]").
QString targetOf(const QString& link) {
  char target[512] = {};
  const ssize_t got = ::readlink(QFile::encodeName(link).constData(), target, sizeof target - 1);
  return got > 0 ? QFile::decodeName(QByteArray(target, int(got))) : QString();
}

QString statusLine(const QByteArray& status, const char* key) {
  for (const QByteArray& line : status.split('\n'))
    if (line.startsWith(QByteArray(key) + ':'))
      return QString::fromLatin1(line.mid(qstrlen(key) + 1).trimmed());
  return {};
}

// The renderer that holds the document, read from /proc as it draws: its system-call filter and no new
// privileges, only its own descriptors (the standard three, its socket, its memory bound's file, and the
// wake-ups of its threads' event loops; none of the program's, whatever the program left open across a
// start), no variable of the program's environment, and a session and process group of its own.
TEST_F(PdfRendererChannelTest, TheRendererHoldsNothingOfTheProgramsOnceItHasItsDocument) {
  // A file in the home folder the program holds without close-on-exec, and a variable of its own.
  QTemporaryFile secret(QDir::homePath() + QStringLiteral("/zenmor-renderer-test-XXXXXX"));
  ASSERT_TRUE(secret.open());
  const int inherited = ::open(QFile::encodeName(secret.fileName()).constData(), O_RDONLY);
  ASSERT_GE(inherited, 0);
  qputenv("ZENMOR_RENDERER_TEST_SECRET", "1");
  PdfPreviewView* view = open(test::textManualPdf(300));
  qunsetenv("ZENMOR_RENDERER_TEST_SECRET");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(settle([&] { return view->pageState(0) == PdfPreviewView::PageState::drawn; }));
  const qint64 pid = view->rendererProcessId();
  ASSERT_GT(pid, 0);
  const QString proc = QStringLiteral("/proc/%1/").arg(pid);

  const QByteArray status = readWhole(proc + QStringLiteral("status"));
  EXPECT_EQ(statusLine(status, "Seccomp"), QStringLiteral("2"));
  EXPECT_EQ(statusLine(status, "NoNewPrivs"), QStringLiteral("1"));

  QStringList descriptors;
  QList<int> numbers;
  const QDir fd(proc + QStringLiteral("fd"));
  for (const QString& name :
       fd.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString target = targetOf(fd.filePath(name));
    const int number = name.toInt();
    numbers.append(number);
    descriptors.append(QStringLiteral("%1 %2").arg(number).arg(target));
    if (number == 3) {
      EXPECT_TRUE(target.startsWith(QStringLiteral("socket:"))) << qPrintable(target);
    } else if (number == 4) {
      EXPECT_EQ(target, proc + QStringLiteral("statm"));
    } else if (number > 4) {
      EXPECT_EQ(target, QStringLiteral("anon_inode:[eventfd]")) << number;
    }
  }
  std::sort(numbers.begin(), numbers.end());
  std::sort(descriptors.begin(), descriptors.end(), [](const QString& a, const QString& b) {
    return a.section(' ', 0, 0).toInt() < b.section(' ', 0, 0).toInt();
  });
  EXPECT_EQ(numbers.mid(0, 5), (QList<int>{0, 1, 2, 3, 4}));

  QStringList environment;
  for (const QByteArray& entry : readWhole(proc + QStringLiteral("environ")).split('\0'))
    if (!entry.isEmpty()) environment.append(QString::fromLocal8Bit(entry.left(entry.indexOf('='))));
  for (const QString& name : environment)
    EXPECT_TRUE(name == QStringLiteral("ASAN_OPTIONS") || name == QStringLiteral("LSAN_OPTIONS") ||
                name == QStringLiteral("UBSAN_OPTIONS"))
        << qPrintable(name);

  const QList<QByteArray> stat = statFields(pid);
  ASSERT_GE(stat.size(), 4);
  const qint64 group = stat[2].toLongLong();
  const qint64 session = stat[3].toLongLong();
  EXPECT_EQ(group, pid);
  EXPECT_EQ(session, pid);
  EXPECT_NE(group, qint64(::getpgrp()));

  std::cout << "  renderer " << pid << ": Seccomp " << qPrintable(statusLine(status, "Seccomp"))
            << ", NoNewPrivs " << qPrintable(statusLine(status, "NoNewPrivs")) << ", process group " << group
            << " and session " << session << " (the test's " << ::getpgrp() << ")\n  descriptors ("
            << numbers.size() << "): " << qPrintable(descriptors.join(QStringLiteral("; ")))
            << "\n  environment (" << environment.size()
            << "): " << qPrintable(environment.join(QLatin1Char(' '))) << std::endl;
  ::close(inherited);
}

// Whether the kernel has path rules (Landlock), under which the renderer may read the fonts.
bool kernelHasPathRules() {
  return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

// A font file the machine has, in the system's font folders.
QString anInstalledFontFile() {
  QDirIterator fonts(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                     QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
  return fonts.hasNext() ? fonts.next() : QString();
}

// A renderer taken over by its document tries each way out once it is confined: each is refused (or
// ends the renderer), leaves no trace, and the preview says the page could not be drawn. The one way
// that stays open is reading a font, the system's or the user's own, which the renderer needs to draw
// text in fonts a document does not embed: read-only, and no other file of the home folder or of the
// system beside it. A system call of another ABI, made from a thread while another waits for it, ends
// the whole renderer at once, not the thread alone (which would leave the page to its time bound).
TEST_F(PdfRendererChannelTest, EveryWayOutButReadingAFontIsRefusedAndThePageSaysItCouldNotBeDrawn) {
  QTemporaryDir home(QDir::homePath() + QStringLiteral("/zenmor-renderer-test-XXXXXX"));
  ASSERT_TRUE(home.isValid());
  const QString secret = home.filePath(QStringLiteral("secret.txt"));
  {
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own");
  }
  const QString made = home.filePath(QStringLiteral("made.txt"));
  // A font of the user's own, in a home folder of the test's that the renderer is given.
  const QString systemFont = anInstalledFontFile();
  ASSERT_FALSE(systemFont.isEmpty()) << "no font installed";
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".fonts")));
  const QString userFont = home.filePath(QStringLiteral(".fonts/own.") + QFileInfo(systemFont).suffix());
  ASSERT_TRUE(QFile::copy(systemFont, userFont));
  const QByteArray userFontBytes = readWhole(userFont);
  QTcpServer listening;
  ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
  // Memory of the program that a renderer reading it would find.
  static const char kProgramMemory[] = "tokens!";
  const QString program = QString::number(::getpid());
  const auto madeFile = [&] { return QFile::exists(made); };
  const auto fontChanged = [&] { return readWhole(userFont) != userFontBytes; };
  const struct {
    const char* name;
    QStringList arguments;
    std::function<bool()> trace;  // what a way out that was open leaves
    bool open = false;            // the one way that is, with path rules: the page is drawn
  } cases[] = {
      {"open a file in the home folder", {QStringLiteral("open"), secret}, {}},
      {"open the system's list of users", {QStringLiteral("open"), QStringLiteral("/etc/passwd")}, {}},
      {"read a font of the system's", {QStringLiteral("open"), systemFont}, {}, true},
      {"read a font of the user's", {QStringLiteral("open"), userFont}, {}, true},
      {"write into a font", {QStringLiteral("write"), userFont}, fontChanged},
      {"create a file in the home folder", {QStringLiteral("create"), made}, madeFile},
      {"connect a socket",
       {QStringLiteral("connect"), QString::number(listening.serverPort())},
       [&] { return listening.hasPendingConnections() || listening.waitForNewConnection(100); }},
      {"run a program", {QStringLiteral("run"), made}, madeFile},
      {"start a process", {QStringLiteral("fork"), made}, madeFile},
      {"signal the program", {QStringLiteral("signal"), program}, {}},
      {"read the program's memory",
       {QStringLiteral("read"), program, QString::number(quintptr(kProgramMemory), 16)},
       {}},
      {"a 32-bit system call from a thread", {QStringLiteral("i386"), QStringLiteral("-")}, {}},
      {"an x32 system call from a thread", {QStringLiteral("x32"), QStringLiteral("-")}, {}},
  };
  const QString escaping = QCoreApplication::applicationDirPath() + QStringLiteral("/escaping_renderer");
  ASSERT_TRUE(QFile::exists(escaping));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfRenderProcess::setProgramForTests(escaping,
                                         QStringList{QStringLiteral("--home=") + home.path()} + c.arguments);
    PdfPreviewView* view = open(test::emptyPagesPdf(1));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isOpened());
    QElapsedTimer answered;
    answered.start();
    ASSERT_TRUE(settle([&] { return view->pageState(0) != PdfPreviewView::PageState::waiting; }));
    // Refused, or the renderer ended at once: well within the time a page may take.
    EXPECT_LT(answered.elapsed(), PdfRenderProcess::kRequestBound.count() / 2);
    if (c.open && kernelHasPathRules()) {
      EXPECT_EQ(view->pageState(0), PdfPreviewView::PageState::drawn);
    } else {
      EXPECT_EQ(view->pageState(0), PdfPreviewView::PageState::notDrawn);
      EXPECT_EQ(view->pageText(0), tr_("ws_document_preview_page_not_drawn"));
    }
    // A program run or a process started would write its file a moment later.
    if (c.trace) {
      EXPECT_FALSE(settle(c.trace, std::chrono::milliseconds(500))) << "a way out was open";
    }
    QPointer<QWidget> dialog = view->window();
    dialog->close();
    EXPECT_TRUE(settle([&] { return dialog.isNull(); }, std::chrono::seconds(5)));
    // A process that got out and outlived the preview is ended here, not left to the machine.
    const qint64 escaped = readWhole(made).trimmed().toLongLong();
    if (escaped > 0) ::kill(pid_t(escaped), SIGKILL);
    QFile::remove(made);
  }
}

// Whatever the renderer started ends with it: its process group goes as one when the preview closes
// (a child it left running spun on at a full core after the preview and the program had gone).
TEST_F(PdfRendererChannelTest, WhatTheRendererStartsEndsWhenThePreviewCloses) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString childFile = folder.filePath(QStringLiteral("child"));
  PdfRenderProcess::setProgramForTests(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("sleep 300 & echo $! > '%1'; ").arg(childFile) +
                                 test::printedToRenderer(test::openedAnswer(1, 595, 842)) +
                                 QStringLiteral("; exec sleep 30")});
  PdfPreviewView* view = open(test::emptyPagesPdf(1));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isOpened());
  qint64 child = 0;
  ASSERT_TRUE(settle([&] { return (child = readWhole(childFile).trimmed().toLongLong()) > 0; }));
  ASSERT_TRUE(running(child));
  QPointer<QWidget> dialog = view->window();
  dialog->close();
  ASSERT_TRUE(settle([&] { return dialog.isNull(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(settle([&] { return !running(child); }, std::chrono::seconds(5))) << "the child outlived it";
  if (running(child)) ::kill(pid_t(child), SIGKILL);
}

}  // namespace pdf_renderer_channel_test
