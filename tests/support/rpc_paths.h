/*
 * Gives the full gRPC paths by which tests pick out single methods of the fake service. Each value
 * has the form /package.Service/Method, and its constant joins the service, without the Service
 * ending, to the method: Login of zenmor.AuthService becomes kAuthLogin. The strings are inline
 * constants, so the source files that include them share one object for each path. A path has to
 * match the called method letter for letter, and a misspelt one still compiles.
 */
#pragma once

#include <string>

// The paths of the service methods that tests count or stop on the fake service.
namespace rpc {
inline const std::string kAuthLogin = "/zenmor.AuthService/Login";
// This text is also the beginning of the LogoutWs path below it, so paths have to be compared
// whole: a search by prefix for Logout would take in both methods.
inline const std::string kAuthLogout = "/zenmor.AuthService/Logout";
inline const std::string kAuthLogoutWs = "/zenmor.AuthService/LogoutWs";
inline const std::string kAuthOAuthComplete = "/zenmor.AuthService/OAuthComplete";
inline const std::string kAuthOAuthStart = "/zenmor.AuthService/OAuthStart";
inline const std::string kAuthRefreshToken = "/zenmor.AuthService/RefreshToken";
inline const std::string kAuthRegister = "/zenmor.AuthService/Register";
inline const std::string kAuthRequestPasswordReset = "/zenmor.AuthService/RequestPasswordReset";
inline const std::string kAuthResendVerificationEmail = "/zenmor.AuthService/ResendVerificationEmail";
inline const std::string kAuthValidAccessToken = "/zenmor.AuthService/ValidAccessToken";
inline const std::string kAuthVerifyEmail = "/zenmor.AuthService/VerifyEmail";
// Here Check belongs to the method and Billing is the service; in kCheckHealth further down, Check
// is the service itself.
inline const std::string kBillingCheckYooKassaPayment = "/zenmor.BillingService/CheckYooKassaPayment";
inline const std::string kBillingCreatePlan = "/zenmor.BillingService/CreatePlan";
inline const std::string kBillingCreateYooKassaPayment = "/zenmor.BillingService/CreateYooKassaPayment";
inline const std::string kBillingGetBalance = "/zenmor.BillingService/GetBalance";
inline const std::string kBillingListPlans = "/zenmor.BillingService/ListPlans";
inline const std::string kBillingTopUp = "/zenmor.BillingService/TopUp";
inline const std::string kCheckHealth = "/zenmor.CheckService/Health";
// The two permission calls belong to one service and differ by the Ws inside the method name.
// Elsewhere, as in kWsUnitsList, Ws begins the service name instead.
inline const std::string kInfoGetAclInfo = "/zenmor.InfoService/GetAclInfo";
inline const std::string kInfoGetAclWsInfo = "/zenmor.InfoService/GetAclWsInfo";
// Another path that begins a longer one: CreateIssueCommentsBatch starts with the same text but is
// a method of its own.
inline const std::string kIssuesCreateIssue = "/zenmor.IssuesService/CreateIssue";
inline const std::string kIssuesCreateIssueCommentsBatch = "/zenmor.IssuesService/CreateIssueCommentsBatch";
inline const std::string kIssuesDeleteIssueResolutionsBatch =
    "/zenmor.IssuesService/DeleteIssueResolutionsBatch";
inline const std::string kIssuesDeleteIssuesBatch = "/zenmor.IssuesService/DeleteIssuesBatch";
// ListIssues and ListMyIssues are separate paths, so a count kept for one does not include calls
// of the other.
inline const std::string kIssuesListIssues = "/zenmor.IssuesService/ListIssues";
inline const std::string kIssuesListMyIssues = "/zenmor.IssuesService/ListMyIssues";
inline const std::string kIssuesResolveIssuesBatch = "/zenmor.IssuesService/ResolveIssuesBatch";
inline const std::string kLegalGetCurrentBundle = "/zenmor.LegalService/GetCurrentBundle";
// Admin is part of the method name and not of the service, so this shares its service with
// ListNotifications below but not its path.
inline const std::string kNotificationsAdminListNotifications =
    "/zenmor.NotificationsService/AdminListNotifications";
inline const std::string kNotificationsAdminPurgeRecipientsBatch =
    "/zenmor.NotificationsService/AdminPurgeRecipientsBatch";
inline const std::string kNotificationsCancelBroadcastsBatch =
    "/zenmor.NotificationsService/CancelBroadcastsBatch";
inline const std::string kNotificationsDeleteBroadcastTemplatesBatch =
    "/zenmor.NotificationsService/DeleteBroadcastTemplatesBatch";
inline const std::string kNotificationsDeleteBroadcastsBatch =
    "/zenmor.NotificationsService/DeleteBroadcastsBatch";
inline const std::string kNotificationsGetBroadcastReport = "/zenmor.NotificationsService/GetBroadcastReport";
inline const std::string kNotificationsGetBroadcastTemplate =
    "/zenmor.NotificationsService/GetBroadcastTemplate";
inline const std::string kNotificationsGetUnreadCount = "/zenmor.NotificationsService/GetUnreadCount";
inline const std::string kNotificationsListBroadcastRecipients =
    "/zenmor.NotificationsService/ListBroadcastRecipients";
inline const std::string kNotificationsListBroadcastTemplates =
    "/zenmor.NotificationsService/ListBroadcastTemplates";
// The plural s sets this apart from the recipients and templates lists above, which share the text
// up to ListBroadcast.
inline const std::string kNotificationsListBroadcasts = "/zenmor.NotificationsService/ListBroadcasts";
inline const std::string kNotificationsListNotifications = "/zenmor.NotificationsService/ListNotifications";
inline const std::string kNotificationsPurgeBroadcastRecipientsBatch =
    "/zenmor.NotificationsService/PurgeBroadcastRecipientsBatch";
inline const std::string kOrgsFetchUpdateBatch = "/zenmor.OrgsService/FetchUpdateBatch";
// Get and List are method names that several services use, so the method alone does not identify a
// call. The service part tells this path from kWsOrgsGet.
inline const std::string kOrgsGet = "/zenmor.OrgsService/Get";
inline const std::string kOrgsList = "/zenmor.OrgsService/List";
inline const std::string kOrgsSearch = "/zenmor.OrgsService/Search";
inline const std::string kRootCreateUser = "/zenmor.RootService/CreateUser";
inline const std::string kRootDeleteUser = "/zenmor.RootService/DeleteUser";
// This method ends in Array where the other services' bulk deletions end in Batch, so the path
// cannot be formed by analogy with those. DeleteUser is again its beginning.
inline const std::string kRootDeleteUsersArray = "/zenmor.RootService/DeleteUsersArray";
// Spelt Ids here, but IDs in ListAllIDs and ListJournalIDs. Paths are case-sensitive, so each
// keeps the spelling of its own service.
inline const std::string kRootListUserIds = "/zenmor.RootService/ListUserIds";
inline const std::string kRootListUsers = "/zenmor.RootService/ListUsers";
inline const std::string kUnitsList = "/zenmor.UnitsService/List";
inline const std::string kUserChangePassword = "/zenmor.UserService/ChangePassword";
inline const std::string kUserDownloadAvatar = "/zenmor.UserService/DownloadAvatar";
inline const std::string kUserGetCurrentUser = "/zenmor.UserService/GetCurrentUser";
inline const std::string kUserUpdateName = "/zenmor.UserService/UpdateName";
inline const std::string kWorkspaceAddMemberByEmail = "/zenmor.WorkspaceService/AddMemberByEmail";
// Connect and CreateAndConnect are distinct methods: a test that stops or counts this path leaves
// workspaces entered through CreateAndConnect untouched.
inline const std::string kWorkspaceConnect = "/zenmor.WorkspaceService/Connect";
inline const std::string kWorkspaceCreateAndConnect = "/zenmor.WorkspaceService/CreateAndConnect";
inline const std::string kWorkspaceDisconnect = "/zenmor.WorkspaceService/Disconnect";
inline const std::string kWorkspaceListAllIDs = "/zenmor.WorkspaceService/ListAllIDs";
inline const std::string kWorkspaceListMembers = "/zenmor.WorkspaceService/ListMembers";
inline const std::string kWorkspaceListPaginated = "/zenmor.WorkspaceService/ListPaginated";
inline const std::string kWsOrgsGet = "/zenmor.WsOrgsService/Get";
inline const std::string kWsProductsCreateCSV = "/zenmor.WsProductsService/CreateCSV";
inline const std::string kWsProductsListAnalogs = "/zenmor.WsProductsService/ListAnalogs";
inline const std::string kWsStocksDeleteJournalBatch = "/zenmor.WsStocksService/DeleteJournalBatch";
inline const std::string kWsStocksListJournalFull = "/zenmor.WsStocksService/ListJournalFull";
inline const std::string kWsStocksListJournalIDs = "/zenmor.WsStocksService/ListJournalIDs";
inline const std::string kWsStocksMoveProduct = "/zenmor.WsStocksService/MoveProduct";
inline const std::string kWsStocksStornoJournalEntry = "/zenmor.WsStocksService/StornoJournalEntry";
// Has the same method name as kWorkspaceListPaginated; just the service differs.
inline const std::string kWsSupplyPlansListPaginated = "/zenmor.WsSupplyPlansService/ListPaginated";
inline const std::string kWsUnitsList = "/zenmor.WsUnitsService/List";
}  // namespace rpc
