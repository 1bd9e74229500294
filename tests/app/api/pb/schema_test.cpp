// The compiled schema as the program sees it: the generated descriptor pool against the inventory of
// files, services, methods and messages, and against the checked-in list of method paths.

#include "api/pb/schema_files.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor_database.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace pb = google::protobuf;

// One row per .proto file. `file` is the bare stem that fileName() completes, and `messages`
// counts top-level messages only, as message_type_count() leaves nested ones out.
struct FileInventory {
  std::string file;
  std::string service;  // empty: the file declares none
  int methods;
  int messages;
};

// Files, services, and method and message counts of the service's schema.
const FileInventory kInventory[] = {
    {"auth", "AuthService", 11, 17},
    {"billing", "BillingService", 20, 30},
    {"check", "CheckService", 1, 2},
    {"common", "", 0, 6},
    {"documents", "DocumentsService", 7, 11},
    {"info", "InfoService", 2, 4},
    {"issues", "IssuesService", 17, 27},
    {"legal", "LegalService", 1, 3},
    {"notifications", "NotificationsService", 23, 40},
    {"orgs", "OrgsService", 27, 40},
    {"root", "RootService", 14, 12},
    {"talvex", "TalvexService", 6, 10},
    {"units", "UnitsService", 8, 16},
    {"user", "UserService", 7, 9},
    {"workspaces", "WorkspaceService", 22, 30},
    {"ws_orgs", "WsOrgsService", 22, 32},
    {"ws_products", "WsProductsService", 15, 23},
    {"ws_reports", "WsReportsService", 19, 47},
    {"ws_stocks", "WsStocksService", 22, 35},
    {"ws_supply_plans", "WsSupplyPlansService", 8, 14},
    {"ws_units", "WsUnitsService", 8, 13},
};

// Builds the name under which the pool registers a file: "ws_orgs" gives "api/pb/ws_orgs.proto".
std::string fileName(const std::string& stem) {
  return "api/pb/" + stem + ".proto";
}

// Every file of package zenmor that the generated pool knows.
std::vector<const pb::FileDescriptor*> zenmorFiles() {
  protocolSchemaFiles();  // keeps every schema file linked in
  std::vector<std::string> names;
  // The database lists the files whose generated code is linked into this program; the pool builds
  // a descriptor only when asked for one by name.
  pb::DescriptorPool::internal_generated_database()->FindAllFileNames(&names);
  std::vector<const pb::FileDescriptor*> files;
  for (const std::string& name : names) {
    const pb::FileDescriptor* file = pb::DescriptorPool::generated_pool()->FindFileByName(name);
    // The list also holds files of other packages, such as those of protobuf itself. The
    // comparison is exact, so a nested package like zenmor.x would be left out as well.
    if (file && file->package() == "zenmor") files.push_back(file);
  }
  // Sorting by name makes the result independent of the order in which the files were registered.
  std::sort(files.begin(), files.end(),
            [](const pb::FileDescriptor* a, const pb::FileDescriptor* b) { return a->name() < b->name(); });
  return files;
}

// Puts each item on a line of its own, starting with the line break, so the text can follow a
// heading directly; an empty list reads " none".
std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += "\n  " + item;
  return text.empty() ? " none" : text;
}

// Names in `want` but not in `have`, keeping the order of `want`.
std::vector<std::string> missingFrom(const std::vector<std::string>& want,
                                     const std::vector<std::string>& have) {
  // Only presence counts. Two empty results, one for each direction, prove equal sets but not
  // equal order or equal numbers of repeats.
  const std::set<std::string> present(have.begin(), have.end());
  std::vector<std::string> missing;
  for (const std::string& item : want) {
    if (!present.count(item)) missing.push_back(item);
  }
  return missing;
}

TEST(SchemaTest, FilesServicesAndMessageCountsMatchTheInventory) {
  const std::vector<const pb::FileDescriptor*> files = zenmorFiles();

  std::vector<std::string> wantFiles, haveFiles, wantServices, haveServices;
  for (const FileInventory& entry : kInventory) {
    wantFiles.push_back(fileName(entry.file));
    if (!entry.service.empty()) wantServices.push_back("zenmor." + entry.service);
  }
  std::map<std::string, const pb::FileDescriptor*> byName;
  int services = 0, methods = 0, messages = 0;
  std::vector<std::string> streaming;
  for (const pb::FileDescriptor* file : files) {
    haveFiles.push_back(file->name());
    // Kept for the table below, which looks files up by inventory name.
    byName[file->name()] = file;
    messages += file->message_type_count();
    for (int s = 0; s < file->service_count(); ++s) {
      const pb::ServiceDescriptor* service = file->service(s);
      haveServices.push_back(service->full_name());
      ++services;
      for (int m = 0; m < service->method_count(); ++m) {
        const pb::MethodDescriptor* method = service->method(m);
        ++methods;
        if (method->client_streaming() || method->server_streaming())
          streaming.push_back(method->full_name());
      }
    }
  }

  // Checked in both directions, so a file added to the schema without an inventory row fails as
  // surely as one that disappeared.
  EXPECT_TRUE(missingFrom(wantFiles, haveFiles).empty() && missingFrom(haveFiles, wantFiles).empty())
      << "missing files:" << joined(missingFrom(wantFiles, haveFiles))
      << "\nextra files:" << joined(missingFrom(haveFiles, wantFiles));
  EXPECT_TRUE(missingFrom(wantServices, haveServices).empty() &&
              missingFrom(haveServices, wantServices).empty())
      << "missing services:" << joined(missingFrom(wantServices, haveServices))
      << "\nextra services:" << joined(missingFrom(haveServices, wantServices));
  EXPECT_TRUE(streaming.empty()) << "streaming methods:" << joined(streaming);

  // One line per file whose counts differ: file, expected service/methods/messages, actual ones.
  std::ostringstream table;
  // Walks the inventory rather than the pool, so files without a row show up only in the check
  // above and in the totals.
  for (const FileInventory& entry : kInventory) {
    const auto found = byName.find(fileName(entry.file));
    if (found == byName.end()) continue;  // reported above
    const pb::FileDescriptor* file = found->second;
    // A file with no service gives an empty name, which matches an inventory row with none. A file
    // with two gives "(2)", which equals no row's service, so it lands in the table.
    const std::string service = file->service_count() == 1 ? file->service(0)->name()
                                : file->service_count() == 0
                                    ? std::string()
                                    : "(" + std::to_string(file->service_count()) + ")";
    // Methods are compared per file only when there is a single service; the total `methods`
    // includes those of files with several.
    const int fileMethods = file->service_count() == 1 ? file->service(0)->method_count() : 0;
    if (service != entry.service || fileMethods != entry.methods ||
        file->message_type_count() != entry.messages) {
      table << "\n  " << entry.file << ": expected " << (entry.service.empty() ? "-" : entry.service) << " "
            << entry.methods << " methods " << entry.messages << " messages; found "
            << (service.empty() ? "-" : service) << " " << fileMethods << " methods "
            << file->message_type_count() << " messages";
    }
  }
  EXPECT_TRUE(table.str().empty()) << "files whose counts differ:" << table.str();

  // These totals are the sums of the kInventory columns, so changing a row there means changing
  // them here too. The method total must also equal the number of paths asserted in the next test.
  EXPECT_EQ(files.size(), 21u);
  EXPECT_EQ(services, 20);
  EXPECT_EQ(methods, 260);
  EXPECT_EQ(messages, 421);
}

// The checked-in method list, in file order.
std::vector<std::string> listedPaths() {
  // The path leads into the source tree, which must be present when the test runs. A file that
  // cannot be opened yields an empty list, and the caller's size check catches it.
  std::ifstream in(QT_TESTCASE_SOURCEDIR "/app/api/pb/method_paths.txt");
  std::vector<std::string> paths;
  for (std::string line; std::getline(in, line);) {
    // Goes before the blank-line check, so that a blank line ending in CRLF counts as blank and no
    // path keeps a stray '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    paths.push_back(line);
  }
  return paths;
}

TEST(SchemaTest, MethodPathsMatchTheCheckedInListInDeclarationOrder) {
  const std::vector<std::string> listed = listedPaths();
  // Stops here, as an empty or short list would otherwise fill the report with extra methods.
  ASSERT_EQ(listed.size(), 260u) << "method_paths.txt not found or incomplete";

  std::vector<std::string> inPool;
  std::map<std::string, std::vector<std::string>> poolOrder, listedOrder;  // service → methods
  for (const pb::FileDescriptor* file : zenmorFiles()) {
    for (int s = 0; s < file->service_count(); ++s) {
      const pb::ServiceDescriptor* service = file->service(s);
      for (int m = 0; m < service->method_count(); ++m) {
        // Same form as the lines of the list: slash, full service name, slash, method name.
        inPool.push_back("/" + service->full_name() + "/" + service->method(m)->name());
        poolOrder[service->full_name()].push_back(service->method(m)->name());
      }
    }
  }
  for (const std::string& path : listed) {
    // For "/zenmor.OrgsService/Delete" the last slash is at 19: the 18 characters from 1 are the
    // service, and what starts at 20 is the method. Each listed line needs both slashes.
    const std::size_t slash = path.rfind('/');
    listedOrder[path.substr(1, slash - 1)].push_back(path.substr(slash + 1));
  }

  const std::vector<std::string> missing = missingFrom(listed, inPool);
  const std::vector<std::string> extra = missingFrom(inPool, listed);
  EXPECT_TRUE(missing.empty() && extra.empty())
      << "missing methods:" << joined(missing) << "\nextra methods:" << joined(extra);
  // missingFrom() works on sets and would not notice a path that occurs twice in the pool.
  EXPECT_EQ(std::set<std::string>(inPool.begin(), inPool.end()).size(), inPool.size()) << "duplicate paths";

  // Order is compared only once both sides hold the same methods; otherwise each missing or extra
  // one would be reported again as a wrong order.
  if (missing.empty() && extra.empty()) {
    // Compares within each service, so the order of the services themselves in the list does not
    // matter. The sets are equal here, so poolOrder has an entry for every service looked up.
    for (const auto& [service, methods] : listedOrder) {
      EXPECT_EQ(poolOrder[service], methods) << service << " declares its methods in another order";
    }
  }
}

}  // namespace
