// The Notifications calls and signals over a private libdbus connection: Notify and
// CloseNotification out, ActionInvoked and NotificationClosed in; every call bounded.
#include "desktop/notification_bus.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>

namespace keth::mail {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "keth-mail";

// A DBusError freed when it goes out of scope.
class BusError {
 public:
  BusError() { dbus_error_init(&error_); }
  ~BusError() { dbus_error_free(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  DBusError* get() { return &error_; }
  bool set() const { return dbus_error_is_set(&error_) != 0; }
  std::string name() const { return error_.name ? error_.name : ""; }
  std::string text() const { return error_.message ? error_.message : ""; }

 private:
  // Initialised before any libdbus call sees it; the destructor releases the name and message that
  // a failed call leaves in it.
  DBusError error_;
};

// unique_ptr does not call its deleter for null, so a failed allocation or a missing reply never
// reaches the unref.
struct MessageFree {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageFree>;

// For a string libdbus wants the address of the char pointer, not the pointer itself, and copies
// the text into the message; the text has to be valid UTF-8.
void AppendString(DBusMessageIter& iter, const std::string& text) {
  const char* value = text.c_str();
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

// The actions travel as one flat list of strings, key and label in turn: two actions make four
// strings, such as default, Play, play, Play.
void AppendActions(DBusMessageIter& iter, const Notice& notice) {
  DBusMessageIter array;
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "s", &array);
  for (const auto& [key, label] : notice.actions) {
    AppendString(array, key);
    AppendString(array, label);
  }
  dbus_message_iter_close_container(&iter, &array);
}

// The hints: the game's desktop entry, so the desktop shows its name and icon.
void AppendHints(DBusMessageIter& iter) {
  DBusMessageIter dict, entry, variant;
  // A dictionary is an array of entries, each a string key with a variant value. Every container
  // must be closed before its parent is used again, hence the closing in reverse order.
  dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
  dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  AppendString(entry, "desktop-entry");
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
  AppendString(variant, KETH_DESKTOP_ENTRY);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&dict, &entry);
  dbus_message_iter_close_container(&iter, &dict);
}

// Tells a missing service and a timeout apart by the error's name, since its text is free wording;
// anything else is passed on with the service's own text.
std::string CallFailure(const BusError& error) {
  if (error.name() == DBUS_ERROR_SERVICE_UNKNOWN || error.name() == DBUS_ERROR_NAME_HAS_NO_OWNER)
    return "no notification service runs on the session bus (nothing answers as " +
           std::string(kService) + "); is a desktop running?";
  if (error.name() == DBUS_ERROR_NO_REPLY || error.name() == DBUS_ERROR_TIMEOUT)
    return "the desktop's notification service did not answer within " +
           std::to_string(kBusCallMilliseconds / 1000) + " seconds";
  return "the desktop's notification service refused the notification: " + error.text();
}

}  // namespace

std::string SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A set address wins over the socket below; an empty one counts as not set.
  if (address != nullptr && *address != '\0') return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  // The path must exist and be a socket, so a plain file named bus does not count.
  if (runtime != nullptr && *runtime != '\0' &&
      ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
    return "unix:path=" + std::string(runtime) + "/bus";
  throw DesktopError(
      "no desktop session bus: DBUS_SESSION_BUS_ADDRESS is not set and there is no "
      "$XDG_RUNTIME_DIR/bus; notifications need a desktop session (for a systemd user "
      "service, run: systemctl --user import-environment DBUS_SESSION_BUS_ADDRESS DISPLAY)");
}

// Notice bodies may carry simple markup, so the three special characters are replaced. Each input
// character is looked at once, so the ampersand of an inserted entity is not escaped again: "A &
// B" becomes "A &amp; B".
std::string BodyText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

NotificationBus::NotificationBus(const std::string& address) {
  BusError error;
  // A private connection is shared with no other user of libdbus in the process, so its owner has
  // to close it before dropping the last reference.
  connection_ = dbus_connection_open_private(address.c_str(), error.get());
  if (connection_ == nullptr)
    throw DesktopError("the desktop session bus " + address +
                       " cannot be reached: " + error.text());
  // Losing the bus must not make libdbus end the process; Answers reports it as a DesktopError
  // instead.
  dbus_connection_set_exit_on_disconnect(connection_, FALSE);
  // A connection opened by address has to register with the bus before it may send anything else.
  if (!dbus_bus_register(connection_, error.get())) {
    // The destructor does not run when the constructor throws, so the connection is released here.
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
    connection_ = nullptr;
    throw DesktopError("the desktop session bus " + address + " does not answer: " + error.text());
  }
  const std::string rule = "type='signal',interface='" + std::string(kInterface) + "'";
  // Without an error argument the call does not wait for the bus to confirm the rule. The rule
  // names no sender or id, so signals about other programs' notices can arrive too and the caller
  // must sort them out by id.
  dbus_bus_add_match(connection_, rule.c_str(), nullptr);
}

NotificationBus::~NotificationBus() {
  if (connection_ == nullptr) return;
  dbus_connection_close(connection_);
  dbus_connection_unref(connection_);
}

// The arguments must be appended in exactly the order of the Notify signature: application,
// replaced id, icon, summary, body, actions, hints, expiry.
std::uint32_t NotificationBus::Show(const Notice& notice) {
  Message call(dbus_message_new_method_call(kService, kPath, kInterface, "Notify"));
  if (!call) throw DesktopError("out of memory for a desktop notification");
  DBusMessageIter iter;
  dbus_message_iter_init_append(call.get(), &iter);
  AppendString(iter, kAppName);
  // An id of 0 replaces nothing, so each call makes a new notice.
  const dbus_uint32_t replaces = 0;
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &replaces);
  AppendString(iter, KETH_DESKTOP_ENTRY);  // the icon, named as the desktop entry is
  AppendString(iter, notice.summary);
  AppendString(iter, BodyText(notice.body));
  AppendActions(iter, notice);
  AppendHints(iter);
  // In the Notifications specification 0 means that the notice never expires, while -1 would leave
  // the time to the desktop.
  const dbus_int32_t expires = 0;  // a move waits until the player has seen it
  dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &expires);
  BusError error;
  // Blocks until the reply or the time limit. Signals that arrive meanwhile stay in the
  // connection's queue, where Answers finds them later.
  Message reply(dbus_connection_send_with_reply_and_block(connection_, call.get(),
                                                          kBusCallMilliseconds, error.get()));
  if (!reply) throw DesktopError(CallFailure(error));
  dbus_uint32_t id = 0;
  if (!dbus_message_get_args(reply.get(), error.get(), DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
    throw DesktopError("the desktop's notification service answered with no notification id");
  return id;
}

// Sent without waiting for a reply, so a notice that is already gone causes no error here.
void NotificationBus::Withdraw(std::uint32_t id) {
  Message call(dbus_message_new_method_call(kService, kPath, kInterface, "CloseNotification"));
  if (!call) return;
  const dbus_uint32_t value = id;
  dbus_message_append_args(call.get(), DBUS_TYPE_UINT32, &value, DBUS_TYPE_INVALID);
  dbus_message_set_no_reply(call.get(), TRUE);
  dbus_connection_send(connection_, call.get(), nullptr);
  // Sending only queues the message; the flush writes it out now rather than at the next use of
  // the connection.
  dbus_connection_flush(connection_);
}

int NotificationBus::Descriptor() const {
  // Stays -1 when libdbus has no descriptor to give, an entry that poll ignores.
  int fd = -1;
  dbus_connection_get_unix_fd(connection_, &fd);
  return fd;
}

// Call this before polling the descriptor: signals already queued during Show no longer make it
// readable, so a poll alone could sleep past them.
std::vector<NoticeAnswer> NotificationBus::Answers() {
  // The timeout of 0 takes in what has arrived without waiting.
  if (!dbus_connection_read_write(connection_, 0))
    throw DesktopError("the desktop session bus went away");
  std::vector<NoticeAnswer> answers;
  // Popping hands over the reference, which Message drops after each round; a null pointer means
  // the queue is empty and ends the loop.
  while (Message message{dbus_connection_pop_message(connection_)}) {
    DBusMessage* m = message.get();
    dbus_uint32_t id = 0;
    BusError error;
    if (dbus_message_is_signal(m, kInterface, "ActionInvoked")) {
      const char* key = nullptr;
      // A signal whose arguments have other types is skipped.
      if (dbus_message_get_args(m, error.get(), DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &key,
                                DBUS_TYPE_INVALID))
        answers.push_back({NoticeAnswer::Kind::Action, id, key});
    } else if (dbus_message_is_signal(m, kInterface, "NotificationClosed")) {
      // Read only because the argument types must match; expiry, dismissal and withdrawal all
      // become the same Closed answer.
      dbus_uint32_t reason = 0;
      if (dbus_message_get_args(m, error.get(), DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason,
                                DBUS_TYPE_INVALID))
        answers.push_back({NoticeAnswer::Kind::Closed, id, ""});
    } else if (dbus_message_is_signal(m, DBUS_INTERFACE_LOCAL, "Disconnected")) {
      // libdbus itself queues this local signal when the connection drops. Answers collected
      // earlier in this call are lost with the throw.
      throw DesktopError("the desktop session bus went away");
    }
  }
  return answers;
}

}  // namespace keth::mail
