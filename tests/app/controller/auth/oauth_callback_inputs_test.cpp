// The inputs the callback page completes from besides the query: parameters handed with the route and
// the route arguments of the mobile VK and native Yandex sign-ins.

#include <gtest/gtest.h>

#include "api/pb/auth.pb.h"
#include "controller/auth/oauth_callback_controller.h"
#include "fake_backend/fake_backend.h"
#include "helpers/oauth/oauth_urls.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"

namespace {

// The fields expected in the completion request. For a native Yandex token the token travels as
// the code, and the state, device id and redirect address are empty.
struct Sent {
  const char* code;
  const char* state;
  const char* deviceId;
  QString redirectUri;
};

TEST(OAuthCallbackInputsTest, EachInputOfTheCallbackCompletesWithWhatItCarries) {
  test::FakeBackend backend;
  test::SessionHarness session{backend};
  // The values test the trimming: " vc " must arrive as "vc" and the blank device id as an empty
  // one, while the space inside the redirect address has to survive.
  const QVariantMap vk{{u"vk_android_code"_qs, u" vc "_qs},
                       {u"vk_android_state"_qs, u"vs"_qs},
                       {u"vk_android_redirect_uri"_qs, u"vk51:// auth"_qs},
                       {u"vk_android_device_id"_qs, u"  "_qs}};
  // Each variant changes one key of the full VK map, so a different outcome can be traced to that
  // key.
  QVariantMap vkWithDevice = vk;
  vkWithDevice.insert(u"vk_android_device_id"_qs, u" dev "_qs);
  // A state of blanks counts as missing. The VK arguments are then passed over as a whole: the
  // code "vc" isn't mixed with the state of the query.
  QVariantMap vkWithoutState = vk;
  vkWithoutState.insert(u"vk_android_state"_qs, u" "_qs);
  // The inputs are listed as the query, the handed parameters and the route arguments. The
  // provider is that of the page, and it is also what the request must name, even when VK
  // arguments arrive on the Yandex page.
  struct Case {
    const char* name;
    QString provider;
    OAuthCallbackInputs inputs;
    std::optional<QString> pendingNativeToken;
    std::optional<Sent> sent;  // nothing: the error view, no call
  } cases[] = {
      {"mobile VK, blank device id",
       u"vk"_qs,
       {{}, {}, vk},
       std::nullopt,
       Sent{"vc", "vs", "", u"vk51:// auth"_qs}},
      {"mobile VK on the Yandex page, with device id",
       u"yandex"_qs,
       {{}, {}, vkWithDevice},
       std::nullopt,
       Sent{"vc", "vs", "dev", u"vk51:// auth"_qs}},
      {"mobile VK without a state falls back to the query",
       u"vk"_qs,
       {{{u"code"_qs, u"q"_qs}, {u"state"_qs, u"qs"_qs}}, {}, vkWithoutState},
       std::nullopt,
       Sent{"q", "qs", "", oauthRedirectUri(u"vk"_qs)}},
      {"native Yandex token argument",
       u"yandex"_qs,
       {{}, {}, QVariantMap{{u"yandex_access_token"_qs, u" tok "_qs}}},
       std::nullopt,
       Sent{"tok", "", "", {}}},
      {"pending native Yandex token wins over the argument",
       u"yandex"_qs,
       {{}, {}, QVariantMap{{u"yandex_access_token"_qs, u"arg"_qs}}},
       u"slot"_qs,
       Sent{"slot", "", "", {}}},
      {"a Yandex token means nothing on the VK page",
       u"vk"_qs,
       {{}, {}, QVariantMap{{u"yandex_access_token"_qs, u"tok"_qs}}},
       std::nullopt,
       std::nullopt},
      {"handed parameters fill what the query leaves empty",
       u"vk"_qs,
       {{{u"code"_qs, u""_qs}},
        {{u"code"_qs, u"h"_qs}, {u"state"_qs, u"hs"_qs}, {u"device_id"_qs, u""_qs}},
        {}},
       std::nullopt,
       Sent{"h", "hs", "", oauthRedirectUri(u"vk"_qs)}},
      {"the query wins over handed parameters",
       u"yandex"_qs,
       {{{u"code"_qs, u"q"_qs}, {u"state"_qs, u"qs"_qs}}, {{u"code"_qs, u"h"_qs}}, {}},
       std::nullopt,
       Sent{"q", "qs", "", oauthRedirectUri(u"yandex"_qs)}},
      {"route arguments that are not a map",
       u"vk"_qs,
       {{}, {}, QVariant(u"vk_android_code"_qs)},
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back end and session are shared by the cases, so the calls are cleared to let the count
    // below stand for one case.
    backend.clearCalls();
    // The pending token belongs to the class, not to a controller, so it has to be set before the
    // controller starts. Setting nothing also empties the slot for cases without a token. With
    // "slot" pending and "arg" in the route, "slot" is sent.
    OAuthCallbackController::setPendingNativeAccessToken(c.pendingNativeToken);
    OAuthCallbackController controller(c.provider, c.inputs);
    // The test calls this by hand, as no page opens the controller here; it starts the completion,
    // and the inputs must be in place by then.
    controller.onInit();
    ASSERT_TRUE(test::waitUntil([&] { return !controller.isBusy(); }));
    // The service answered without tokens: every completion ends in the error view.
    EXPECT_TRUE(controller.errorMessage().has_value());
    // A pending token is taken once.
    EXPECT_EQ(OAuthCallbackController::takePendingNativeAccessToken(), std::nullopt);
    // Stops the test on a wrong count, because the code below dereferences the recorded call.
    // Cases that expect no request end here, after showing that an error view came up without one.
    ASSERT_EQ(backend.callCount(rpc::kAuthOAuthComplete), c.sent ? 1 : 0);
    if (!c.sent) continue;
    const auto request = backend.lastCall(rpc::kAuthOAuthComplete)->requestAs<zenmor::OAuthCompleteRequest>();
    EXPECT_EQ(QString::fromStdString(request.provider()), c.provider);
    EXPECT_EQ(request.code(), c.sent->code);
    EXPECT_EQ(request.state(), c.sent->state);
    EXPECT_EQ(request.device_id(), c.sent->deviceId);
    // The VK arguments bring their own redirect address, codes from the query or the handed
    // parameters use the provider's standard one, and a native token sends none.
    EXPECT_EQ(QString::fromStdString(request.redirect_uri()), c.sent->redirectUri);
  }
}

}  // namespace
