// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pm::router {
class AppRouter;
}

namespace pm::root {

/// The API client's notices to the connection banner and the security notice, and the banner's
/// probe; the address override's new clients reach the media proxy. Before the first request.
void wireConnectionNotices();
/// The API client's ties to the session: server notes, the relogin after an expired token, the
/// key requests are sealed with, and the checked keys forgotten with the server's state.
void wireSession();
/// The chat store takes in what message sync brings; the router knows a message passed to "/forward".
void wireChatData();
/// A second copy's hand-over brings the window to the front.
void wireShowWindow();
/// The notifications meet the router and the window: taps open routes, the window's focus decides
/// between a toast and a system notification. Starts the notification facility and the host
/// bridge, and opens the route a notification launched the program with.
void wireNotifications(router::AppRouter &router);

} // namespace pm::root
