// Desktop notifications through the freedesktop Notifications interface on the session
// D-Bus (libdbus): showing a notice with actions, and the answers the desktop sends back.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct DBusConnection;

namespace keth::mail {

// No session bus, no notification service, or a bus that does not answer in time; the
// message says which, in words a user can act on.
struct DesktopError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One notification as keth-mail shows it.
struct Notice {
  std::string summary;  // "BRAVO moved: your turn against BRAVO"
  std::string body;     // plain text; what markup a server reads is escaped
  // Pairs of action key and label ("play", "Play"); "default" is the click on the notice.
  std::vector<std::pair<std::string, std::string>> actions;
};

// What the desktop said of a notice shown.
struct NoticeAnswer {
  enum class Kind { Action, Closed };
  Kind kind = Kind::Closed;
  std::uint32_t id = 0;
  std::string action;  // the key of the action chosen
};

// How long keth-mail waits for the bus or the notification service to answer a call.
inline constexpr int kBusCallMilliseconds = 10000;

class NotificationBus {
 public:
  // Connects to the session bus at `address` (a D-Bus address; see SessionBusAddress).
  // Throws DesktopError.
  explicit NotificationBus(const std::string& address);
  ~NotificationBus();
  NotificationBus(const NotificationBus&) = delete;
  NotificationBus& operator=(const NotificationBus&) = delete;

  // Shows the notice; returns the id the service gave it. Throws DesktopError.
  std::uint32_t Show(const Notice& notice);
  // Takes a notice off the screen; a notice already gone is no fault.
  void Withdraw(std::uint32_t id);

  // The descriptor to wait on for the desktop's answers.
  int Descriptor() const;
  // The answers that have come in (without waiting). Throws DesktopError when the bus
  // went away.
  std::vector<NoticeAnswer> Answers();

 private:
  DBusConnection* connection_ = nullptr;
};

// The session bus of the user's desktop: DBUS_SESSION_BUS_ADDRESS, else the socket
// $XDG_RUNTIME_DIR/bus when there is one. Throws DesktopError when there is neither (no
// bus is ever started for keth-mail).
std::string SessionBusAddress();

// The text with "&", "<" and ">" written as entities, for a body a server may read as
// markup.
std::string BodyText(const std::string& text);

}  // namespace keth::mail
