#include "renderer_process.h"

#include <QByteArrayList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <thread>

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <linux/landlock.h>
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

// The rights and rules of later Landlock ABIs than the system's headers (Linux 6.1) name; the numbers
// are the kernel's, which never change.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif

namespace pdf_render {

namespace {

// The memory bound: the file its thread reads, opened before the confinement, and the pages it allows.
int statmFile = -1;
long boundPages = 0;

// What the confinement lets the renderer read: folders (their files and folders below) and files (a
// font or a configuration file named by a link whose target lies outside the folders).
QByteArrayList readableFolders;
QByteArrayList readableFiles;
// Whether fontconfig read its configuration: without it the engine finds no font to substitute.
bool fontSetupRead = false;

// Reads the resident size from /proc/self/statm, opened before the confinement, with system calls
// only and allocating nothing, so that a drawing holding the allocator's locks cannot stop it.
void watchMemory(int statm, long bound) {
  for (;;) {
    char text[128];
    const ssize_t got = ::pread(statm, text, sizeof text - 1, 0);
    if (got > 0) {
      text[got] = '\0';
      // The second field is the resident size in pages.
      const char* at = text;
      while (*at && *at != ' ') ++at;
      const long resident = std::strtol(at, nullptr, 10);
      if (resident > bound) ::_exit(kExitOverMemory);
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

// Each string of a fontconfig list, added to `to`; the list is freed.
void takeAll(FcStrList* list, QByteArrayList& to) {
  if (!list) return;
  while (const FcChar8* path = ::FcStrListNext(list)) to.append(reinterpret_cast<const char*>(path));
  ::FcStrListDone(list);
}

bool isLink(const char* path) {
  struct stat file {};
  return ::lstat(path, &file) == 0 && S_ISLNK(file.st_mode);
}

// Whether this thread is the process's only one: the path rules bind the thread that lays them and
// the threads it starts later, no thread running already.
bool onlyThread() {
  const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (status < 0) return false;
  char text[4096];
  const ssize_t got = ::read(status, text, sizeof text - 1);
  ::close(status);
  if (got <= 0) return false;
  text[got] = '\0';
  const char* threads = std::strstr(text, "\nThreads:");
  return threads && std::strtol(threads + 9, nullptr, 10) == 1;
}

long landlock(long call, const void* attributes, size_t size, unsigned flags) {
  return ::syscall(call, attributes, size, flags);
}

// Lays the path rules: the font folders and fontconfig's files readable, nothing else of the file
// system reachable by path, and no TCP port where the kernel's rules reach ports. False when the
// kernel has no Landlock (before Linux 5.13, or turned off) or refuses the rules.
bool restrictPaths() {
  const long abi = landlock(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return false;
  // Every right the kernel can refuse is handled, and so refused where no rule grants it.
  __u64 handledFs = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                    LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR |
                    LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                    LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (abi >= 2) handledFs |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) handledFs |= LANDLOCK_ACCESS_FS_TRUNCATE;
  if (abi >= 5) handledFs |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
  // The ruleset's attributes as ABI 4 and later read them (the network's rights after the file
  // system's); an earlier kernel is given the first field alone.
  struct {
    __u64 handledAccessFs;
    __u64 handledAccessNet;
  } attributes{handledFs, LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP};
  const size_t size = abi >= 4 ? sizeof attributes : sizeof attributes.handledAccessFs;
  const int ruleset = int(landlock(SYS_landlock_create_ruleset, &attributes, size, 0));
  if (ruleset < 0) return false;
  const auto allow = [ruleset](const QByteArray& path, __u64 access) {
    // Opened for its place only, the link it may be followed: the rule binds what the path names.
    const int file = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (file < 0) return;
    struct stat named {};
    if (::fstat(file, &named) == 0 && (S_ISDIR(named.st_mode) || S_ISREG(named.st_mode))) {
      const landlock_path_beneath_attr rule{
          S_ISDIR(named.st_mode) ? access : (access & LANDLOCK_ACCESS_FS_READ_FILE), file};
      ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    }
    ::close(file);
  };
  for (const QByteArray& folder : std::as_const(readableFolders))
    allow(folder, LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR);
  for (const QByteArray& file : std::as_const(readableFiles)) allow(file, LANDLOCK_ACCESS_FS_READ_FILE);
  const bool laid = ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  ::close(ruleset);
  return laid;
}

}  // namespace

void beginRenderer(long memoryMiB) {
  closeOtherDescriptors();
  // Ends with the program, whatever it is drawing when the program goes (a program gone before this
  // line closed its end of the socket, which ends the process at its first read).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::signal(SIGPIPE, SIG_IGN);
  // The time zone, read once now: the C library reads its file at the first local time it is asked
  // for, which the confinement would refuse.
  ::tzset();
  statmFile = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statmFile < 0) ::_exit(kExitOverMemory);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  boundPages = (memoryMiB > 0 ? memoryMiB : kDefaultMemoryMiB) * 1024 * 1024 / pageSize;
}

void readFontSetup(const QByteArray& home) {
  // The renderer's environment is empty: fontconfig finds the user's fonts, configuration and caches
  // by the home folder, given for that while it reads them and taken away after.
  if (!home.isEmpty()) ::setenv("HOME", home.constData(), 1);
  fontSetupRead = ::FcInit();
  ::unsetenv("HOME");
  if (!fontSetupRead) return;
  FcConfig* config = ::FcConfigGetCurrent();
  // 1. The font folders (with the folders below them, which fontconfig lists too) and the caches.
  takeAll(::FcConfigGetFontDirs(config), readableFolders);
  takeAll(::FcConfigGetCacheDirs(config), readableFolders);
  // 2. The configuration: its folders, and each file it read (a link in conf.d names a file of
  //    /usr/share/fontconfig).
  takeAll(::FcConfigGetConfigDirs(config), readableFolders);
  takeAll(::FcConfigGetConfigFiles(config), readableFiles);
  // 3. A font file that is a link into another folder (a TeX distribution's fonts, linked into the
  //    font folders) is readable where it lies.
  if (const FcFontSet* fonts = ::FcConfigGetFonts(config, FcSetSystem)) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* file = nullptr;
      if (::FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
          isLink(reinterpret_cast<const char*>(file)))
        readableFiles.append(reinterpret_cast<const char*>(file));
    }
  }
  // 4. The engine's encoding data (poppler-data: the character maps of CJK fonts), where installed.
  readableFolders.append(QByteArrayLiteral("/usr/share/poppler"));
  // 5. One look-up as the engine makes them: fontconfig reads the program's name from /proc the first
  //    time it substitutes (which the confinement would refuse), and the caches' pages the look-up
  //    touches are in memory before the first page needs them.
  if (FcPattern* pattern = ::FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"))) {
    ::FcConfigSubstitute(config, pattern, FcMatchPattern);
    ::FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* sorted = ::FcFontSort(config, pattern, FcFalse, nullptr, &result))
      ::FcFontSetDestroy(sorted);
    ::FcPatternDestroy(pattern);
  }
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

Confinement confineRenderer(bool withPathRules) {
  Confinement confinement;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return confinement;
  // 1. The path rules, laid while this is the only thread, so that the memory bound's thread started
  //    next is under them too. Without them the filter lets no file be opened at all.
  confinement.fontsReadable = withPathRules && fontSetupRead && onlyThread() && restrictPaths();
  std::thread(watchMemory, statmFile, boundPages).detach();
  // 2. The system-call filter, on every thread.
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
      // A file's size (the document's and the pixels' as they come, a font's), read by the C library's
      // fstat, which is newfstatat of an empty path.
      {SCMP_SYS(newfstatat), {intArgumentIs(3, AT_EMPTY_PATH)}},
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
  if (!filter) return confinement;
  // The memory bound's thread runs already: the filter is laid on every thread of the process at once.
  bool built = ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
  // A call of another ABI (int 0x80, x32) is one this filter does not read: it ends the whole process,
  // not the thread that made it.
  built = built && ::seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0;
  for (const Rule& rule : rules) {
    if (!built) break;
    built = ::seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, rule.call, unsigned(rule.where.size()),
                                     rule.where.begin()) == 0;
  }
  // The fonts, opened by path where the path rules let them be read: an open for reading only, never
  // one that could write, create, cut or append, nor one that names a file without opening it.
  constexpr scmp_datum_t kWritingFlags =
      O_WRONLY | O_RDWR | O_CREAT | O_EXCL | O_TRUNC | O_APPEND | (O_TMPFILE & ~O_DIRECTORY) | O_PATH;
  if (confinement.fontsReadable) {
    built = built && ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1,
                                        argumentMasked(2, kWritingFlags, 0)) == 0;
  }
  // The C library starts threads through clone3 first, whose flags a filter cannot read: told it is
  // not there, it takes clone, whose flags the rule above reads.
  built = built && ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
  built = built && ::seccomp_load(filter) == 0;
  ::seccomp_release(filter);
  if (!built) std::fputs("zenmor-renderer: the system-call filter could not be laid\n", stderr);
  confinement.laid = built;
  return confinement;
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
