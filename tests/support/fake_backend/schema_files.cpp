/*
 * Gathers the descriptor of each schema file by asking one message type generated from it for its
 * file. The entries follow the order of the includes above, one message per header, so a new
 * schema needs both an include and an entry here.
 */
#include "fake_backend/schema_files.h"

#include "api/pb/auth.pb.h"
#include "api/pb/billing.pb.h"
#include "api/pb/check.pb.h"
#include "api/pb/common.pb.h"
#include "api/pb/documents.pb.h"
#include "api/pb/info.pb.h"
#include "api/pb/issues.pb.h"
#include "api/pb/legal.pb.h"
#include "api/pb/notifications.pb.h"
#include "api/pb/orgs.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/talvex.pb.h"
#include "api/pb/units.pb.h"
#include "api/pb/user.pb.h"
#include "api/pb/workspaces.pb.h"
#include "api/pb/ws_orgs.pb.h"
#include "api/pb/ws_products.pb.h"
#include "api/pb/ws_reports.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "api/pb/ws_supply_plans.pb.h"
#include "api/pb/ws_units.pb.h"

namespace test {

// The list is built on the first call, and later calls return the same vector, so the reference
// may be kept.
const std::vector<const google::protobuf::FileDescriptor*>& schemaFiles() {
  // Which message stands for a file does not matter, since every message of one file gives the
  // same descriptor. The descriptors belong to protobuf's generated pool, hence plain pointers
  // that nobody here deletes.
  static const std::vector<const google::protobuf::FileDescriptor*> files = {
      zenmor::LoginRequest::descriptor()->file(),
      zenmor::BillingPlan::descriptor()->file(),
      zenmor::HealthRequest::descriptor()->file(),
      zenmor::User::descriptor()->file(),
      zenmor::DocumentMessage::descriptor()->file(),
      zenmor::GetAclInfoRequest::descriptor()->file(),
      zenmor::Issue::descriptor()->file(),
      zenmor::GetCurrentBundleRequest::descriptor()->file(),
      zenmor::Notification::descriptor()->file(),
      zenmor::Org::descriptor()->file(),
      zenmor::CreateUserRequest::descriptor()->file(),
      zenmor::TalvexConvertRequest::descriptor()->file(),
      zenmor::UnitItem::descriptor()->file(),
      zenmor::GetCurrentUserRequest::descriptor()->file(),
      zenmor::Workspace::descriptor()->file(),
      zenmor::WsOrg::descriptor()->file(),
      zenmor::WsProduct::descriptor()->file(),
      zenmor::DateRange::descriptor()->file(),
      zenmor::StockMessage::descriptor()->file(),
      zenmor::SupplyPlanFullMessage::descriptor()->file(),
      zenmor::WsUnit::descriptor()->file(),
  };
  return files;
}

}  // namespace test
