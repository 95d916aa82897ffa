// The test's session bus and notification service: dbus-daemon with a small configuration
// of its own, and a libdbus connection that owns the Notifications name, served by a
// thread of its own.
#include "keth-mail/session_bus.h"

#include <dbus/dbus.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "keth-mail/child_process.h"

namespace keth::test {

namespace fs = std::filesystem;

namespace {

// Starts a private bus daemon on a socket in a fresh folder, then serves notifications from one
// loop thread. Once that thread runs, it alone uses the connection until the destructor has joined
// it; callers share only the containers and the stop flag, under mutex_. A Notify call goes from
// Loop through Handle and ReadNotify into notices_, where WaitForNotices finds it. An answer goes
// the other way, from ChooseAction or Dismiss through answers_ to SendQueued.
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// The open policy lets a client own the service's name and others call it. The socket path goes
// into the XML unescaped, so it must hold no markup characters.
std::string BusConfiguration(const std::string& socket) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" +
         socket +
         "</listen>\n  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
}

// Returns the string at the iterator and steps past the argument. An argument of another type
// gives "" but is still stepped over, so the reads after it stay aligned.
std::string StringOf(DBusMessageIter& iter) {
  const char* text = "";
  if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_STRING)
    dbus_message_iter_get_basic(&iter, &text);
  dbus_message_iter_next(&iter);
  return text;
}

// The hints dictionary: only the string "desktop-entry" is kept.
std::string DesktopEntryOf(DBusMessageIter& iter) {
  std::string entry;
  DBusMessageIter dict;
  dbus_message_iter_recurse(&iter, &dict);
  while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
    DBusMessageIter pair, variant;
    dbus_message_iter_recurse(&dict, &pair);
    // Reading the key also moves pair on to the value, the variant that the next recurse enters.
    const std::string key = StringOf(pair);
    dbus_message_iter_recurse(&pair, &variant);
    if (key == "desktop-entry") entry = StringOf(variant);
    dbus_message_iter_next(&dict);
  }
  dbus_message_iter_next(&iter);
  return entry;
}

// Reads the arguments strictly in Notify's order. Recursing into the actions or hints does not
// move the outer iterator, so each container needs its own step afterwards, or the later fields
// would shift.
ShownNotice ReadNotify(DBusMessage* message, std::uint32_t id) {
  ShownNotice notice;
  notice.id = id;
  DBusMessageIter iter;
  dbus_message_iter_init(message, &iter);
  notice.appName = StringOf(iter);
  dbus_message_iter_next(&iter);  // replaces_id
  notice.icon = StringOf(iter);
  notice.summary = StringOf(iter);
  notice.body = StringOf(iter);
  DBusMessageIter actions;
  dbus_message_iter_recurse(&iter, &actions);
  while (dbus_message_iter_get_arg_type(&actions) == DBUS_TYPE_STRING)
    notice.actions.push_back(StringOf(actions));
  dbus_message_iter_next(&iter);
  notice.desktopEntry = DesktopEntryOf(iter);
  // -2 remains when no int32 is found; it differs from -1 (the server's default) and 0 (never
  // expires), which a caller may really send.
  dbus_int32_t expires = -2;
  if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_INT32)
    dbus_message_iter_get_basic(&iter, &expires);
  notice.expires = expires;
  return notice;
}

// value is the address of the value, as libdbus expects, and must match type. The connection keeps
// its own reference to a queued message, so the local one is dropped here.
void Reply(DBusConnection* connection, DBusMessage* call, int type, const void* value) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  dbus_message_append_args(reply, type, value, DBUS_TYPE_INVALID);
  dbus_connection_send(connection, reply, nullptr);
  dbus_message_unref(reply);
}

}  // namespace

TestSessionBus::TestSessionBus() {
  std::string pattern = "/tmp/keth-bus-XXXXXX";
  // mkdtemp writes the real name into pattern. folder_ is set only after it succeeds, so the
  // destructor removes nothing otherwise.
  if (mkdtemp(pattern.data()) == nullptr) {
    why_ = "no temporary folder";
    return;
  }
  folder_ = pattern;
  if (access("/usr/bin/dbus-daemon", X_OK) != 0) {
    why_ = "/usr/bin/dbus-daemon is not installed (scripts/install-deps.sh installs it)";
    return;
  }
  const std::string socket = folder_ + "/bus";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(folder_ + "/bus.conf") << BusConfiguration(socket);
  pid_ =
      SpawnInGroup({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + folder_ + "/bus.conf"},
                   folder_ + "/bus.log");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  struct stat info {};
  // The socket file appearing is the sign of a started daemon. It is looked for every 10 ms for up
  // to 20 seconds, and a daemon that exits ends the wait early.
  while (::stat(socket.c_str(), &info) != 0) {
    if (!ChildRunning(pid_) || std::chrono::steady_clock::now() > until) {
      why_ = "dbus-daemon did not start (see " + folder_ + "/bus.log)";
      return;
    }
    usleep(10000);
  }
  address_ = "unix:path=" + socket;
}

TestSessionBus::~TestSessionBus() {
  // The daemon goes first, because its socket, configuration and log lie in the folder removed
  // next.
  if (pid_ > 0) EndGroup(pid_, pid_, 2000);
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

FakeNotificationService::FakeNotificationService(const std::string& address) {
  DBusError error;
  dbus_error_init(&error);
  connection_ = dbus_connection_open_private(address.c_str(), &error);
  // Registration must come before the name request. Without queueing, a name already owned fails
  // at once and leaves ok_ false with no thread started.
  if (connection_ != nullptr && dbus_bus_register(connection_, &error) &&
      dbus_bus_request_name(connection_, kName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
          DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    ok_ = true;
    thread_ = std::thread([this] { Loop(); });
  }
  dbus_error_free(&error);
}

FakeNotificationService::~FakeNotificationService() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // The thread must be gone before the connection is closed under it; it sees stopping_ at its
  // next round, after a read wait of at most 20 ms.
  if (thread_.joinable()) thread_.join();
  if (connection_ != nullptr) {
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
}

void FakeNotificationService::Loop() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    SendQueued();
    dbus_connection_read_write(connection_, 20);
    while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
      Handle(message);
      dbus_message_unref(message);
    }
  }
}

void FakeNotificationService::Handle(DBusMessage* message) {
  if (dbus_message_is_method_call(message, kName, "Notify")) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Notices are never removed, so ids run 1, 2, 3 without repeats and 0 is never given.
    const dbus_uint32_t id = static_cast<dbus_uint32_t>(notices_.size() + 1);
    notices_.push_back(ReadNotify(message, id));
    Reply(connection_, message, DBUS_TYPE_UINT32, &id);
    changed_.notify_all();
  } else if (dbus_message_is_method_call(message, kName, "CloseNotification")) {
    dbus_uint32_t id = 0;
    dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    std::lock_guard<std::mutex> lock(mutex_);
    withdrawn_.push_back(id);
    changed_.notify_all();
  } else if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
    // An error reply spares the caller a wait for its timeout; signals and other messages are
    // dropped.
    DBusMessage* error =
        dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "not served by the test");
    dbus_connection_send(connection_, error, nullptr);
    dbus_message_unref(error);
  }
}

// The answers asked for, as the signals a notification service broadcasts.
void FakeNotificationService::SendQueued() {
  std::deque<std::pair<std::uint32_t, std::string>> answers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping empties the queue under the lock, so the sending below does not hold up callers.
    answers.swap(answers_);
  }
  for (const auto& [id, key] : answers) {
    const dbus_uint32_t value = id;
    // For id 3, an empty key sends NotificationClosed(3, 2), where 2 means dismissed by the user;
    // the key "default" sends ActionInvoked(3, "default").
    DBusMessage* signal =
        dbus_message_new_signal(kPath, kName, key.empty() ? "NotificationClosed" : "ActionInvoked");
    if (key.empty()) {
      const dbus_uint32_t dismissed = 2;
      dbus_message_append_args(signal, DBUS_TYPE_UINT32, &value, DBUS_TYPE_UINT32, &dismissed,
                               DBUS_TYPE_INVALID);
    } else {
      const char* text = key.c_str();
      dbus_message_append_args(signal, DBUS_TYPE_UINT32, &value, DBUS_TYPE_STRING, &text,
                               DBUS_TYPE_INVALID);
    }
    dbus_connection_send(connection_, signal, nullptr);
    dbus_message_unref(signal);
  }
  if (!answers.empty()) dbus_connection_flush(connection_);
}

std::vector<ShownNotice> FakeNotificationService::WaitForNotices(std::size_t count, int seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait releases the mutex so that Handle can add notices. On a timeout the list is shorter
  // than count, so callers must check its size.
  changed_.wait_for(lock, std::chrono::seconds(seconds), [&] { return notices_.size() >= count; });
  return notices_;
}

std::vector<std::uint32_t> FakeNotificationService::Withdrawn() {
  std::lock_guard<std::mutex> lock(mutex_);
  return withdrawn_;
}

void FakeNotificationService::ChooseAction(std::uint32_t id, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.emplace_back(id, key);
}

void FakeNotificationService::Dismiss(std::uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.emplace_back(id, "");
}

}  // namespace keth::test
