#include "renderer_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "pdf_render_protocol.h"

namespace pdf_render {

namespace {

// Reads the resident size from /proc/self/statm, opened before the confinement, with system calls
// only and allocating nothing, so that a drawing holding the allocator's locks cannot stop it.
void watchMemory(int statm, long boundPages) {
  for (;;) {
    char text[128];
    const ssize_t got = ::pread(statm, text, sizeof text - 1, 0);
    if (got > 0) {
      text[got] = '\0';
      // The second field is the resident size in pages.
      const char* at = text;
      while (*at && *at != ' ') ++at;
      const long resident = std::strtol(at, nullptr, 10);
      if (resident > boundPages) ::_exit(kExitOverMemory);
    }
    ::usleep(10'000);
  }
}

// Every descriptor past the socket: the program's, whatever it left without close-on-exec.
void closeOtherDescriptors() {
  if (::close_range(kSocketFile + 1, ~0U, 0) == 0) return;
  // A kernel before 5.9: one by one, as far as the process may open them.
  const long most = ::sysconf(_SC_OPEN_MAX);
  for (long file = kSocketFile + 1; file < (most > 0 ? most : 65536); ++file) ::close(int(file));
}

// One rule of the filter: the call allowed where its arguments compare as given.
struct Rule {
  int call;
  std::initializer_list<scmp_arg_cmp> where = {};
};

// An argument of type int: the filter sees the whole register, whose upper half the caller need not
// have cleared.
scmp_arg_cmp intArgumentIs(unsigned argument, scmp_datum_t value) {
  return scmp_arg_cmp{argument, SCMP_CMP_MASKED_EQ, 0xffffffffu, value};
}

scmp_arg_cmp argumentMasked(unsigned argument, scmp_datum_t mask, scmp_datum_t value) {
  return scmp_arg_cmp{argument, SCMP_CMP_MASKED_EQ, mask, value};
}

}  // namespace

void beginRenderer(long memoryMiB) {
  closeOtherDescriptors();
  // Ends with the program, whatever it is drawing when the program goes (a program gone before this
  // line closed its end of the socket, which ends the process at its first read).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::signal(SIGPIPE, SIG_IGN);
  const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm < 0) ::_exit(kExitOverMemory);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  const long bound = (memoryMiB > 0 ? memoryMiB : kDefaultMemoryMiB) * 1024 * 1024 / pageSize;
  std::thread(watchMemory, statm, bound).detach();
}

bool receiveDocument(Mapped& mapped) {
  char text[16];
  iovec part{text, sizeof text};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))];
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t got = -1;
  do {
    got = ::recvmsg(kSocketFile, &header, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  const cmsghdr* files = CMSG_FIRSTHDR(&header);
  if (got != kDocumentMessageBytes || text[0] != kDocument || !files || files->cmsg_level != SOL_SOCKET ||
      files->cmsg_type != SCM_RIGHTS || files->cmsg_len != CMSG_LEN(2 * sizeof(int)))
    return false;
  int document = -1;
  int pixels = -1;
  std::memcpy(&document, CMSG_DATA(files), sizeof(int));
  std::memcpy(&pixels, CMSG_DATA(files) + sizeof(int), sizeof(int));
  const quint32 length = numberAt(text + 1);
  struct stat documentFile {};
  struct stat pixelsFile {};
  if (length == 0 || length > kMaxDocumentBytes || ::fstat(document, &documentFile) != 0 ||
      documentFile.st_size != off_t(length) || ::fstat(pixels, &pixelsFile) != 0 ||
      pixelsFile.st_size != off_t(kPixelBytes))
    return false;
  void* documentMemory = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, document, 0);
  void* pixelMemory = ::mmap(nullptr, size_t(kPixelBytes), PROT_READ | PROT_WRITE, MAP_SHARED, pixels, 0);
  ::close(document);
  ::close(pixels);
  if (documentMemory == MAP_FAILED || pixelMemory == MAP_FAILED) return false;
  mapped.document = static_cast<const char*>(documentMemory);
  mapped.documentBytes = qsizetype(length);
  mapped.pixels = static_cast<uchar*>(pixelMemory);
  return true;
}

bool confineRenderer() {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  // What the renderer, Qt's runtime, the PDF library and the C library call once the document is here,
  // each with its reason where the call could reach past the process. Everything else is refused.
  const scmp_datum_t self = scmp_datum_t(::getpid());
  // A thread of its own, never a process, and never in namespaces of its own.
  const scmp_datum_t threadFlags = CLONE_THREAD | CLONE_NEWNS | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET |
                                   CLONE_NEWIPC | CLONE_NEWUTS | CLONE_NEWCGROUP;
  const Rule rules[] = {
      // Memory.
      {SCMP_SYS(brk)},
      {SCMP_SYS(mmap)},
      {SCMP_SYS(munmap)},
      {SCMP_SYS(mremap)},
      {SCMP_SYS(mprotect)},
      {SCMP_SYS(madvise)},
      // The descriptors it holds: the socket, the memory bound's file, its threads' wake-ups.
      {SCMP_SYS(read)},
      {SCMP_SYS(readv)},
      {SCMP_SYS(pread64)},
      {SCMP_SYS(write)},
      {SCMP_SYS(writev)},
      {SCMP_SYS(lseek)},
      {SCMP_SYS(close)},
      {SCMP_SYS(recvfrom)},
      {SCMP_SYS(recvmsg)},
      {SCMP_SYS(sendto)},
      {SCMP_SYS(sendmsg)},
      {SCMP_SYS(poll)},
      {SCMP_SYS(ppoll)},
      {SCMP_SYS(eventfd2)},
      // Threads and their waits; a thread started joins this filter.
      {SCMP_SYS(clone), {argumentMasked(0, threadFlags, CLONE_THREAD)}},
      {SCMP_SYS(set_robust_list)},
      {SCMP_SYS(rseq)},
      {SCMP_SYS(futex)},
      {SCMP_SYS(sched_yield)},
      {SCMP_SYS(sched_getaffinity)},
      {SCMP_SYS(gettid)},
      {SCMP_SYS(getpid)},
      {SCMP_SYS(prctl), {intArgumentIs(0, PR_SET_NAME)}},
      {SCMP_SYS(exit)},
      {SCMP_SYS(exit_group)},
      // Time.
      {SCMP_SYS(clock_gettime)},
      {SCMP_SYS(clock_getres)},
      {SCMP_SYS(gettimeofday)},
      {SCMP_SYS(nanosleep)},
      {SCMP_SYS(clock_nanosleep)},
      // Signals, sent to itself only (an abort raises its signal).
      {SCMP_SYS(rt_sigaction)},
      {SCMP_SYS(rt_sigprocmask)},
      {SCMP_SYS(rt_sigreturn)},
      {SCMP_SYS(sigaltstack)},
      {SCMP_SYS(restart_syscall)},
      {SCMP_SYS(tgkill), {intArgumentIs(0, self)}},
      {SCMP_SYS(kill), {intArgumentIs(0, self)}},
      // What the machine has, read by the allocator and the thread pool.
      {SCMP_SYS(sysinfo)},
      {SCMP_SYS(getrandom)},
#ifdef ZENMOR_RENDERER_SANITIZED
      // The sanitizers' runtime tells readable memory by writing it into a pipe of its own.
      {SCMP_SYS(pipe2)},
#endif
  };
  scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (!filter) return false;
  // The memory bound's thread runs already: the filter is laid on every thread of the process at once.
  bool built = ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
  for (const Rule& rule : rules) {
    if (!built) break;
    built = ::seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, rule.call, unsigned(rule.where.size()),
                                     rule.where.begin()) == 0;
  }
  // The C library starts threads through clone3 first, whose flags a filter cannot read: told it is
  // not there, it takes clone, whose flags the rule above reads.
  built = built && ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
  built = built && ::seccomp_load(filter) == 0;
  ::seccomp_release(filter);
  if (!built) std::fputs("zenmor-renderer: the system-call filter could not be laid\n", stderr);
  return built;
}

QByteArray nextRequest() {
  QByteArray request(kMaxMessageBytes + 1, Qt::Uninitialized);
  for (;;) {
    const ssize_t got = ::recv(kSocketFile, request.data(), size_t(request.size()), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || got > kMaxMessageBytes) return {};
    request.truncate(got);
    return request;
  }
}

bool send(const QByteArray& answer) {
  for (;;) {
    const ssize_t put = ::send(kSocketFile, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    return put == answer.size();
  }
}

void endRenderer(int code) {
  ::_exit(code);
}

}  // namespace pdf_render
