#pragma once

#include "pusher_signature.h"

namespace kds::backoffice {

class AuthStore;
class RouteTable;

// "broadcasting/auth", GET or POST: signs a private channel for a socket. "socket_id"
// and "channel_name" come in a form or JSON body or in the query (the body wins); the
// access token comes as the bearer token. The answer carries the signature twice: as
// "auth" at the top, as socket clients read it, and as "result" {"auth"} inside the
// success envelope that the display reads from every endpoint.
//
// 401 (error envelope) without an access token the store accepts, 400 without a socket
// id of the socket's form or without a channel, 403 for a channel that is not private.
void addBroadcastAuthRoutes(RouteTable& routes, const AuthStore& store, const SocketAppCredentials& app);

}  // namespace kds::backoffice
