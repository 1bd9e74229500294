/*
 * Completes an OAuth sign-in from whatever opened the callback page. The input is reduced to one
 * Completion, tried in a fixed order: mobile VK arguments, a native Yandex token, then the
 * redirect's parameters. That Completion goes through _complete, which ends in the landing page,
 * an error text or the legal step. In the legal step the service's pending id is kept, and
 * submitLegal runs _complete a second time with that id and the acceptance instead of a code. The
 * busy flag starts set and is cleared when the page has an error or the legal step to show.
 */
#include "controller/auth/oauth_callback_controller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "controller/auth/auth_form_support.h"
#include "core/dev_log.h"
#include "core/legal_bundle_cache.h"
#include "data/api_client.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/auth_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/oauth/oauth_urls.h"
#include "helpers/services/messages/app_message_resolver.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/post_auth_navigator.h"
#include "helpers/utils/json_text.h"

namespace {
const QString kFailedKey = QStringLiteral("auth.oauth.failed");

// One slot for the whole process, created on first use, so a token can be left here before the
// controller that takes it exists.
std::optional<QString>& nativeAccessTokenSlot() {
  static std::optional<QString> slot;
  return slot;
}

// The trimmed text of a route argument; nothing when it is not a text or is blank.
std::optional<QString> trimmedText(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  // Only a real string counts: a number such as 42 is refused here, although QVariant could
  // convert it to text.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<QString> nonEmptyText(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

OAuthCallbackController::OAuthCallbackController(QString provider, OAuthCallbackInputs inputs,
                                                 QObject* parent)
    : MyController(parent), _provider(std::move(provider)), _inputs(std::move(inputs)) {}

void OAuthCallbackController::setPendingNativeAccessToken(std::optional<QString> token) {
  nativeAccessTokenSlot() = std::move(token);
}

std::optional<QString> OAuthCallbackController::takePendingNativeAccessToken() {
  // The exchange reads and empties the slot in one step, so a second take finds nothing and a
  // token is used for one completion at most.
  return std::exchange(nativeAccessTokenSlot(), std::nullopt);
}

void OAuthCallbackController::onInit() {
  launch(_completeFromCallback());
}

QCoro::Task<> OAuthCallbackController::_completeFromCallback() {
  // 1. The mobile VK sign-in hands its code with the route's arguments.
  if (const std::optional<VkAndroidCallback> vk = _vkAndroidCallback()) {
    Completion completion;
    completion.code = vk->code;
    completion.state = vk->state;
    completion.redirectUri = vk->redirectUri;
    completion.deviceId = vk->deviceId;
    auto task = _complete(std::move(completion));
    co_await std::move(task);
    co_return;
  }
  // 2. The native Yandex sign-in hands an access token in place of a code.
  if (const std::optional<QString> token = _nativeAccessToken()) {
    Completion completion;
    completion.code = *token;
    // The state is present but empty. _complete treats that like a missing one and drops the
    // redirect address, so a native token is sent without it.
    completion.state = QString();
    auto task = _complete(std::move(completion));
    co_await std::move(task);
    co_return;
  }
  // 3. The provider's redirect: its query, as the host window caught it.
  const QMap<QString, QString> params = _callbackParams();
  const QString error = params.value(QStringLiteral("error")).trimmed();
  const QString code = params.value(QStringLiteral("code")).trimmed();
  const QString state = params.value(QStringLiteral("state")).trimmed();
  const QString deviceId = params.value(QStringLiteral("device_id")).trimmed();
  // A refusal by the provider wins over any code that came with it.
  if (!error.isEmpty() || code.isEmpty() || state.isEmpty()) {
    _setError();
    co_return;
  }
  // The redirect address is left unset here; as the state is not empty, _complete fills it in from
  // the provider. The device id is optional, and a blank one becomes absent instead of being sent
  // as empty text.
  Completion completion;
  completion.code = code;
  completion.state = state;
  completion.deviceId = nonEmptyText(deviceId);
  auto task = _complete(std::move(completion));
  co_await std::move(task);
}

// Merges three sources, the earlier one winning: the route's query, the handed parameters, then
// the fields of a JSON "payload" parameter. With an empty "code" in the query, "abc" handed over
// and "xyz" in the payload, the result is "abc".
QMap<QString, QString> OAuthCallbackController::_callbackParams() const {
  QMap<QString, QString> params = _inputs.query;
  const auto fillMissing = [&params](const QString& key, const QString& value) {
    // value() gives an empty string for an absent key, so a key that is missing and one that is
    // present but empty are both filled.
    if (params.value(key).isEmpty()) params.insert(key, value);
  };
  for (auto it = _inputs.handedParameters.cbegin(); it != _inputs.handedParameters.cend(); ++it) {
    if (!it.value().isEmpty()) fillMissing(it.key(), it.value());
  }
  // Read after the handed parameters are merged, because the payload itself may have come with
  // them. Text that does not parse to a JSON object adds nothing.
  const QString payload = params.value(QStringLiteral("payload"));
  if (!payload.isEmpty()) {
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8());
    if (document.isObject()) {
      const QJsonObject object = document.object();
      for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isNull() || it.value().isUndefined()) continue;
        fillMissing(it.key(), jsonValueText(it.value()));
      }
    }
  }
  return params;
}

std::optional<OAuthCallbackController::VkAndroidCallback> OAuthCallbackController::_vkAndroidCallback()
    const {
  if (_inputs.arguments.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap arguments = _inputs.arguments.toMap();
  const std::optional<QString> code = trimmedText(arguments, QStringLiteral("vk_android_code"));
  const std::optional<QString> state = trimmedText(arguments, QStringLiteral("vk_android_state"));
  const std::optional<QString> redirectUri =
      trimmedText(arguments, QStringLiteral("vk_android_redirect_uri"));
  // All three are needed; if one is missing or blank the caller falls through to the next kind of
  // input. The device id may be absent.
  if (!code || !state || !redirectUri) return std::nullopt;
  return VkAndroidCallback{*code, *state, *redirectUri,
                           trimmedText(arguments, QStringLiteral("vk_android_device_id"))};
}

std::optional<QString> OAuthCallbackController::_nativeAccessToken() const {
  // The provider is tested before the slot is touched, so a callback page for another provider
  // leaves a waiting Yandex token in place.
  if (normalizeOAuthProvider(_provider) != u"yandex") return std::nullopt;
  // Although the method is const, it empties the shared slot: a second call sees only the route's
  // arguments. An empty pending token falls through to them as well.
  if (std::optional<QString> pending = takePendingNativeAccessToken(); pending && !pending->isEmpty()) {
    return pending;
  }
  if (_inputs.arguments.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return trimmedText(_inputs.arguments.toMap(), QStringLiteral("yandex_access_token"));
}

void OAuthCallbackController::_repaintBusy() {
  // Once the legal step is showing, only its button is repainted; before that the whole page is.
  update({_needsLegal ? QStringLiteral("submit-btn") : QStringLiteral("page")});
}

QCoro::Task<> OAuthCallbackController::_complete(Completion completion) {
  _busy = true;
  _errorMessage.reset();
  _repaintBusy();
  // The redirect address goes with a state only: a legal completion carries neither.
  if (!completion.state || completion.state->isEmpty()) {
    completion.redirectUri.reset();
  } else if (!completion.redirectUri) {
    completion.redirectUri = oauthRedirectUri(_provider);
  }

  // Stays false on one path that does not throw: the service gave tokens but loginWithTokens
  // answered with field errors. The code after the try block then reports the failure.
  bool settled = false;
  try {
    setupLocator();
    auto request = getIt().get<AuthUseCases>()->oauthComplete(
        completion.code, completion.deviceId, completion.legal, completion.pendingId, _provider,
        completion.redirectUri, completion.state);
    const OAuthCompleteResult result = co_await guard(std::move(request));
    if (result.needsLegal) {
      _pendingId = result.pendingId;
      // Set together with the pending id before the wait for the documents. The busy flag falls
      // only after that wait, so submitLegal cannot start while the bundle is still being fetched.
      _needsLegal = true;
      auto bundle = _ensureLegalBundle();
      co_await std::move(bundle);
      _busy = false;
      update({QStringLiteral("page")});
      settled = true;
    } else if (!result.hasTokens()) {
      _setError();
      settled = true;
    } else {
      auto signIn = AuthService::instance().loginWithTokens(result.accessToken, result.refreshToken);
      const std::optional<AuthService::FieldErrors> answer = co_await guard(std::move(signIn));
      // No answer means the tokens were accepted. The busy flag is left set on this path, since
      // the landing page takes over.
      if (!answer) {
        auto landing = PostAuthNavigator::instance().openLanding();
        co_await guard(std::move(landing));
        settled = true;
      }
    }
  } catch (const ControllerClosed&) {
    // Passed on untouched, otherwise the catch-all below would turn the closing of the controller
    // into an error message on its page.
    throw;
  } catch (...) {
    _setError(std::current_exception());
    co_return;
  }
  if (settled) co_return;
  // Signing in with the pair was refused (AuthService has cleared the pair it stored).
  _setError();
}

// Ends an attempt: with an exception the text is resolved from it, without one the general failure
// text is used. It clears the busy flag too, so a failing path needs no other clean-up.
void OAuthCallbackController::_setError(std::exception_ptr error) {
  _errorMessage = error ? AppMessageResolver::instance().resolveError(error, kFailedKey).text
                        : localizedFallback(kFailedKey);
  _busy = false;
  _repaintBusy();
}

QCoro::Task<> OAuthCallbackController::_ensureLegalBundle() {
  auto fetched = LegalBundleCache::instance().whenFetched();
  co_await guard(std::move(fetched));
  // A fetch already under way is awaited first, and a new request is made only if it left no
  // bundle in the cache.
  if (LegalBundleCache::instance().bundle()) co_return;
  try {
    const std::shared_ptr<ApiClient> client = getIt().get<ApiClient>(kBaseClient);
    auto fetch = client->getCurrentLegalBundle();
    LegalBundle bundle = co_await guard(std::move(fetch));
    LegalBundleCache::instance().setCached(std::move(bundle));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    // The legal step shows all the same; continuing then says that the documents are missing.
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                          QStringLiteral("auth.legal.bundle_unavailable"));
  }
}

void OAuthCallbackController::toggleLegal(bool value) {
  _accepted = value;
  update({QStringLiteral("form"), QStringLiteral("submit-btn")});
}

QCoro::Task<> OAuthCallbackController::submitLegal() {
  // With the tick set, a call while busy or without a pending id does nothing. Without the tick,
  // the notice below is shown in either case.
  if (!_busy && _accepted && !_pendingId.isEmpty()) {
    std::optional<LegalAcceptance> acceptance =
        LegalBundleCache::instance().buildAcceptance(oauthRedirectUri(_provider));
    if (!acceptance) {
      AppTooltipNotifier::instance().showEvent(QStringLiteral("auth.legal.bundle_unavailable"));
      co_return;
    }
    // Code and state stay absent: the pending id stands for the sign-in already begun, and without
    // a state _complete sends no redirect address.
    Completion completion;
    completion.pendingId = _pendingId;
    completion.legal = std::move(acceptance);
    auto task = _complete(std::move(completion));
    co_await std::move(task);
  } else if (!_accepted) {
    AppTooltipNotifier::instance().showEvent(QStringLiteral("auth.legal.required"));
  }
}

void OAuthCallbackController::goToLogin() {
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/auth/login"));
}
