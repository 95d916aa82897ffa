// A session bus of the test's own (a dbus-daemon on a socket in a temporary folder) and a
// notification service on it that keeps every notice it is asked to show and answers as a
// desktop would: with an action chosen, or with the notice closed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;
struct DBusMessage;

namespace keth::test {

class TestSessionBus {
 public:
  // Starts dbus-daemon; address() is empty and why() says why when it did not start.
  TestSessionBus();
  ~TestSessionBus();
  TestSessionBus(const TestSessionBus&) = delete;
  TestSessionBus& operator=(const TestSessionBus&) = delete;

  const std::string& address() const { return address_; }
  const std::string& why() const { return why_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_, address_, why_;
  int pid_ = 0;
};

// One Notify call as the service received it.
struct ShownNotice {
  std::uint32_t id = 0;
  std::string appName, icon, summary, body;
  std::vector<std::string> actions;  // key, label, key, label, ...
  std::string desktopEntry;          // the "desktop-entry" hint
  int expires = -2;
};

class FakeNotificationService {
 public:
  // Owns org.freedesktop.Notifications on the bus at `address`; ok() tells whether it
  // could.
  explicit FakeNotificationService(const std::string& address);
  ~FakeNotificationService();
  FakeNotificationService(const FakeNotificationService&) = delete;
  FakeNotificationService& operator=(const FakeNotificationService&) = delete;

  bool ok() const { return ok_; }
  // Waits until `count` notices have been shown (at most `seconds`); the notices so far.
  std::vector<ShownNotice> WaitForNotices(std::size_t count, int seconds);
  // The ids CloseNotification was called for.
  std::vector<std::uint32_t> Withdrawn();
  // Answers as the desktop does when the player chooses an action or closes a notice.
  void ChooseAction(std::uint32_t id, const std::string& key);
  void Dismiss(std::uint32_t id);

 private:
  void Loop();
  void Handle(DBusMessage* message);
  void SendQueued();

  DBusConnection* connection_ = nullptr;
  bool ok_ = false;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ShownNotice> notices_;
  std::vector<std::uint32_t> withdrawn_;
  std::deque<std::pair<std::uint32_t, std::string>> answers_;  // "" key: closed
  std::thread thread_;
};

}  // namespace keth::test
