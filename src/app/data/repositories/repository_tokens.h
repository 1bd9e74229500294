#pragma once

#include <QString>

#include <memory>

class AuthTokenManager;
class WsTokenManager;

// The token getters of the repositories. They read the pairs held in memory and fail before anything
// is sent: a plain error (not ApiException) with the fixed message when the token is missing.

// The signed-in user's access token, else "Необходима авторизация".
QString requireUserAccessToken(const AuthTokenManager& tokens);
// The connected workspace's access token, else "Необходима авторизация рабочего пространства".
QString requireWorkspaceAccessToken(const WsTokenManager& tokens);
