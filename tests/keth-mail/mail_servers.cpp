// Real mail servers for one test: Dovecot (IMAP, IMAPS, LMTP) and Postfix (submission on
// implicit TLS and STARTTLS) on free loopback ports, with their own certificates and store.
#include "keth-mail/mail_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "keth-mail/child_process.h"

namespace keth::test {
namespace {

namespace fs = std::filesystem;

// Launch gives these addresses a line in the users file and a maildir. Their domain has to stay
// among virtual_mailbox_domains in PostfixMain, or Postfix would not hand their mail to Dovecot.
const char* const kAccounts[] = {"alpha@example.org", "bravo@example.org", "charlie@example.org"};

// Replaces an existing file, so a second launch attempt overwrites the configuration of the first.
// The stream closes on return, which puts the text in the file before a server is started to read
// it.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A file that does not exist gives an empty string. LaunchOnce relies on this when it gathers logs
// that a server may not have created yet.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Ports that were free a moment ago: each is bound at once so that no two are the same,
// then all are let go for the servers to take.
std::vector<int> FreePorts(int count) {
  std::vector<int> sockets, ports;
  for (int i = 0; i < count; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left zero, so bind lets the kernel pick a free one and getsockname reads back
    // which it was.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (fd >= 0) close(fd);
      // The list is then shorter than `count`; the caller has to compare sizes, as LaunchOnce
      // does.
      break;
    }
    sockets.push_back(fd);
    ports.push_back(ntohs(address.sin_port));
  }
  for (int fd : sockets) close(fd);
  return ports;
}

// True once a TCP connection to the loopback port is accepted. Nothing is sent or read, so this
// shows that something listens there, not that it speaks the right protocol.
bool Answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

bool Installed(const char* path) {
  return access(path, X_OK) == 0;
}

// Keeps the end of a log, where the reason for a failure usually stands; a shorter text comes back
// whole.
std::string Tail(const std::string& text, size_t size = 1500) {
  return text.size() <= size ? text : text.substr(text.size() - size);
}

// A short temporary folder: Unix socket paths inside it must stay under 108 bytes.
std::string MakeTemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR counts only below 40 bytes. With 39 bytes, the 17 of the pattern and the 16 of
  // "/run/auth-client" make 72, well inside the limit for a socket path.
  std::string pattern = (base && std::string(base).size() < 40 ? std::string(base) : "/tmp");
  pattern += "/keth-mail-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so `pattern` is the real path from here
  // on. It creates the folder with mode 0700, hence the chmod that follows.
  if (!mkdtemp(pattern.data())) return "";
  chmod(pattern.c_str(), 0755);  // the servers' own users pass through it
  return pattern;
}

// `args` must not be empty: its first element, the openssl subcommand, names the step in `whyNot`.
// That string is left alone on success.
bool Openssl(const std::vector<std::string>& args, std::string& whyNot) {
  std::vector<std::string> argv = {"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  if (RunProgram(argv, "", output) == 0) return true;
  whyNot = "openssl " + args[0] + " failed: " + Tail(output);
  return false;
}

// A certificate authority `name` (name.crt, name.key) in `dir`.
bool MakeAuthority(const fs::path& dir, const std::string& name, std::string& whyNot) {
  // -x509 makes the certificate self-signed, and -nodes leaves the key without a passphrase, so
  // that later signing runs without a prompt.
  return Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                  "-nodes", "-keyout", dir / (name + ".key"), "-out", dir / (name + ".crt"),
                  "-days", "3", "-subj", "/CN=Keth test " + name},
                 whyNot);
}

// server.crt and server.key for 127.0.0.1 and localhost, signed by the authority "ca".
bool MakeServerCertificate(const fs::path& dir, std::string& whyNot) {
  // The names go into an extension file because `openssl x509 -req` does not take extensions from
  // the request by default, and TLS clients match the host against subjectAltName.
  WriteFile(dir / "server.ext",
            "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
            "extendedKeyUsage=serverAuth\n");
  // First a key and a signing request, then the signature by the authority, whose files must exist
  // already. If the request fails, signing is skipped and `whyNot` keeps the first error.
  bool ok =
      Openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
               "-keyout", dir / "server.key", "-out", dir / "server.csr", "-subj", "/CN=localhost"},
              whyNot) &&
      Openssl({"x509", "-req", "-in", dir / "server.csr", "-CA", dir / "ca.crt", "-CAkey",
               dir / "ca.key", "-CAcreateserial", "-out", dir / "server.crt", "-days", "3",
               "-extfile", dir / "server.ext"},
              whyNot);
  chmod((dir / "server.key").c_str(), 0644);  // read by Postfix's smtpd as well
  return ok;
}

// The paths here must agree with other functions: run/lmtp and run/auth-client are the sockets
// PostfixMain names, mail/%u with ~/Maildir is the folder MakeMaildir creates, and rawlog/%u is
// where ImapSentTo reads. Both sockets have mode 0666 because Postfix connects to them under its
// own user.
std::string DovecotConfiguration(const fs::path& dir, int imap, int imaps, bool tls) {
  std::string d = dir.string();
  std::string text =
      "base_dir = " + d + "/run\nstate_dir = " + d + "/state\n" + "log_path = " + d +
      "/dovecot.log\ninstance_name = keth-" + dir.filename().string() +
      "\nprotocols = imap lmtp\nlisten = 127.0.0.1\n"
      "auth_mechanisms = plain login\nauth_failure_delay = 0\n"
      "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " +
      d + "/users\n}\nuserdb {\n  driver = static\n  args = uid=nobody gid=nogroup home=" + d +
      "/mail/%u\n}\nmail_location = maildir:~/Maildir\n" + "rawlog_dir = " + d + "/rawlog/%u\n" +
      "default_internal_user = dovecot\ndefault_login_user = dovenull\n" +
      "service lmtp {\n  unix_listener lmtp {\n    mode = 0666\n  }\n}\n" +
      "service auth {\n  unix_listener auth-client {\n    mode = 0666\n  }\n}\n";
  // Port 0 turns a Dovecot listener off, so without TLS there is no IMAPS listener, and `imaps`
  // goes unused.
  text += "service imap-login {\n  inet_listener imap {\n    address = 127.0.0.1\n    port = " +
          std::to_string(imap) + "\n  }\n  inet_listener imaps {\n    address = 127.0.0.1\n" +
          "    port = " + std::to_string(tls ? imaps : 0) + "\n    ssl = yes\n  }\n}\n";
  // Without TLS, plaintext logins must be allowed explicitly, or clients could be refused for want
  // of encryption.
  if (!tls) return text + "ssl = no\ndisable_plaintext_auth = no\n";
  // The "<" makes Dovecot read the value from the named file instead of taking the path itself as
  // the certificate or key.
  return text + "ssl = yes\nssl_cert = <" + d + "/server.crt\nssl_key = <" + d + "/server.key\n";
}

// mydestination is empty, so no domain is delivered locally; the virtual domains go to Dovecot
// over its LMTP socket instead. Logins are checked through Dovecot's auth socket, so both servers
// share one users file, and a client that has not logged in is refused. maillog_file_prefixes has
// to name the folder because Postfix rejects a log file outside the listed prefixes.
std::string PostfixMain(const fs::path& dir) {
  std::string d = dir.string();
  return "compatibility_level = 3.6\nqueue_directory = " + d + "/postfix-queue\n" +
         "data_directory = " + d + "/postfix-data\nmail_owner = postfix\n" +
         "setgid_group = postdrop\nmyhostname = localhost\nmydomain = localdomain\n" +
         "myorigin = localhost\nmydestination =\nlocal_recipient_maps =\n" +
         "inet_interfaces = 127.0.0.1\ninet_protocols = ipv4\n" + "maillog_file = " + d +
         "/postfix.log\nmaillog_file_prefixes = " + d + "\nsmtpd_tls_cert_file = " + d +
         "/server.crt\nsmtpd_tls_key_file = " + d + "/server.key\n" +
         "smtpd_sasl_type = dovecot\nsmtpd_sasl_path = " + d + "/run/auth-client\n" +
         "smtpd_sasl_auth_enable = yes\n" +
         "smtpd_relay_restrictions = permit_sasl_authenticated, reject\n" +
         "virtual_mailbox_domains = example.org, example.net\n" +
         "virtual_transport = lmtp:unix:" + d + "/run/lmtp\n" + "smtputf8_enable = no\nbiff = no\n";
}

// The submission listeners, then Postfix's own services, none of them in a chroot.
std::string PostfixMaster(int smtps, int submission, int plain) {
  // The -o options override main.cf for this one listener, which is how three listeners with
  // different TLS rules share one configuration. The third "n" style column, after the
  // unprivileged one, is the chroot switch.
  auto listener = [](int port, const std::string& options) {
    return "127.0.0.1:" + std::to_string(port) + " inet n - n - - smtpd " + options + "\n";
  };
  std::string text =
      listener(smtps, "-o smtpd_tls_wrappermode=yes -o smtpd_tls_security_level=encrypt") +
      listener(submission, "-o smtpd_tls_security_level=encrypt -o smtpd_tls_auth_only=yes") +
      listener(plain, "-o smtpd_tls_security_level=none");
  // The columns are service name, private, wake-up time and process limit. A "?" after the time
  // means that the service is woken only if it is in use.
  const char* services[][4] = {
      {"pickup", "n", "60", "1"},    {"cleanup", "n", "-", "0"},  {"qmgr", "n", "300", "1"},
      {"tlsmgr", "-", "1000?", "1"}, {"rewrite", "-", "-", "-"},  {"bounce", "-", "-", "0"},
      {"defer", "-", "-", "0"},      {"trace", "-", "-", "0"},    {"verify", "-", "-", "1"},
      {"flush", "n", "1000?", "0"},  {"proxymap", "-", "-", "-"}, {"smtp", "-", "-", "-"},
      {"showq", "n", "-", "-"},      {"error", "-", "-", "-"},    {"retry", "-", "-", "-"},
      {"discard", "-", "-", "-"},    {"lmtp", "-", "-", "-"},     {"anvil", "-", "-", "1"},
      {"scache", "-", "-", "1"}};
  for (auto& s : services) {
    // Four services run a program of another name: rewrite runs trivial-rewrite, defer and trace
    // run bounce, and retry runs error. The others run the program they are named after.
    std::string command = std::string(s[0]) == "rewrite" ? "trivial-rewrite"
                          : std::string(s[0]) == "defer" || std::string(s[0]) == "trace" ? "bounce"
                          : std::string(s[0]) == "retry"                                 ? "error"
                                                                                         : s[0];
    // The row for qmgr, for example, becomes "qmgr unix n - n 300 1 qmgr".
    text +=
        std::string(s[0]) + " unix " + s[1] + " - n " + s[2] + " " + s[3] + " " + command + "\n";
  }
  // Postfix needs this service for maillog_file: its daemons pass their log lines to postlogd,
  // which writes the file.
  return text + "postlog unix-dgram n - n - 1 postlogd\n";
}

// The queue folders as Postfix's own set-up makes them, so that it may skip its integrity
// checks at start-up (they cost seconds): the folders are new and right.
void MakePostfixQueue(const fs::path& queue) {
  const passwd* postfix = getpwnam("postfix");
  const group* postdrop = getgrnam("postdrop");
  // The pid folder keeps root as its owner, unlike the folders below, since the master process
  // writes its pid file there as root.
  fs::create_directories(queue / "pid");
  for (const char* name : {"active", "bounce", "corrupt", "defer", "deferred", "flush", "hold",
                           "incoming", "private", "saved", "trace", "maildrop", "public"}) {
    fs::path path = queue / name;
    fs::create_directories(path);
    // These two folders are shared with the postdrop group, which gets write and search rights on
    // maildrop and search rights on public. Should that group not exist, the postfix user's own
    // group is used.
    bool dropped = std::string(name) == "maildrop" || std::string(name) == "public";
    if (postfix)
      chown(path.c_str(), postfix->pw_uid,
            dropped && postdrop ? postdrop->gr_gid : postfix->pw_gid);
    chmod(path.c_str(), std::string(name) == "maildrop" ? 0730
                        : std::string(name) == "public" ? 0710
                                                        : 0700);
  }
  // The presence of this file is the signal, not its content. Postfix's start-up script removes it
  // when it starts, so it is written anew for each launch attempt.
  WriteFile(queue / "quick-start", "");
}

void ChownTree(const fs::path& path, uid_t uid, gid_t gid) {
  chown(path.c_str(), uid, gid);
  // A recursive iterator would throw on a path that is not a folder, so a plain file is finished
  // after its own chown.
  if (!fs::is_directory(path)) return;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    chown(entry.path().c_str(), uid, gid);
  }
}

// The account's maildir, made as Dovecot would, owned by the user its mail runs as.
fs::path MakeMaildir(const fs::path& dir, const std::string& user) {
  fs::path maildir = dir / "mail" / user / "Maildir";
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir / sub);
  fs::create_directories(dir / "rawlog" / user);
  const passwd* nobody = getpwnam("nobody");
  if (nobody) {
    // The test runs as root, so new folders belong to root at first. The whole tree is handed
    // over, including the parents that create_directories made on the way.
    ChownTree(dir / "mail", nobody->pw_uid, nobody->pw_gid);
    ChownTree(dir / "rawlog", nobody->pw_uid, nobody->pw_gid);
  }
  return maildir;
}

// Splits doveadm's tab output (a header line, then one line a message) into fields.
std::vector<std::vector<std::string>> TabRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the names of the fields
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    size_t start = 0;
    // The last field has no tab after it and is added after the loop, so an empty one still
    // counts: "5\t\t<a>\t" gives "5", "", "<a>" and "".
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace

// `failure` is set before the work it describes: the checks of the machine return with
// kUnavailable, and from Launch on it reads kFailed. It keeps that value on success too, so it
// means something only when the result is null.
std::unique_ptr<MailServers> MailServers::Start(const MailServerOptions& options,
                                                std::string& whyNot, StartFailure& failure) {
  failure = StartFailure::kUnavailable;
  if (geteuid() != 0) {
    whyNot = "Postfix and Dovecot run only as root";
    return nullptr;
  }
  for (const char* program :
       {"/usr/sbin/dovecot", "/usr/sbin/postfix", "/usr/bin/doveadm", "/usr/bin/openssl"}) {
    if (!Installed(program)) {
      whyNot = std::string(program) + " is not installed (scripts/install-deps.sh installs it)";
      return nullptr;
    }
  }
  if (!getpwnam("dovecot") || !getpwnam("dovenull") || !getpwnam("postfix") ||
      !getpwnam("nobody")) {
    whyNot = "the users dovecot, dovenull, postfix and nobody must exist";
    return nullptr;
  }
  failure = StartFailure::kFailed;
  std::unique_ptr<MailServers> servers(new MailServers);
  // On failure the unique_ptr destroys the half-started object, whose destructor ends what is
  // running and removes the folder.
  if (!servers->Launch(options, whyNot)) return nullptr;
  return servers;
}

// Certificates, accounts and maildirs do not depend on the ports, so they are made once; ports,
// configuration and processes are made anew in each attempt.
bool MailServers::Launch(const MailServerOptions& options, std::string& whyNot) {
  dir_ = MakeTemporaryFolder();
  if (dir_.empty()) return whyNot = "no temporary folder", false;
  fs::path dir(dir_);
  caFile_ = (dir / "ca.crt").string();
  otherCaFile_ = (dir / "other.crt").string();
  if (!MakeAuthority(dir, "ca", whyNot) || !MakeAuthority(dir, "other", whyNot) ||
      !MakeServerCertificate(dir, whyNot)) {
    return false;
  }
  std::string users;
  for (const char* user : kAccounts) {
    users += std::string(user) + ":{PLAIN}" + Password(user) + "::::\n";
    MakeMaildir(dir, user);
  }
  WriteFile(dir / "users", users);
  // Another test may take a port between our choice and the server's bind: try anew.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (LaunchOnce(options, whyNot)) return true;
    // One server may still run after the other has failed. Stop ends it and clears the pids, so
    // the next attempt starts from nothing; after the last attempt `whyNot` holds the latest
    // reason.
    Stop();
  }
  return false;
}

// Reads the port members, so LaunchOnce must set them first. It may run several times on the same
// folder.
void MailServers::WriteConfiguration(const MailServerOptions& options) const {
  fs::path dir(dir_);
  WriteFile(dir / "dovecot.conf",
            DovecotConfiguration(dir, imapPort_, imapsPort_, options.imapTls));
  fs::create_directories(dir / "postfix");
  fs::create_directories(dir / "postfix-data");
  MakePostfixQueue(dir / "postfix-queue");
  const passwd* postfix = getpwnam("postfix");
  // Postfix's daemons keep their state in this folder as the mail_owner user, so it cannot stay
  // root's.
  if (postfix) chown((dir / "postfix-data").c_str(), postfix->pw_uid, postfix->pw_gid);
  WriteFile(dir / "postfix" / "main.cf", PostfixMain(dir));
  WriteFile(dir / "postfix" / "master.cf",
            PostfixMaster(smtpsPort_, submissionPort_, plainSmtpPort_));
  // Postfix waits for a configuration file written in the last seconds to settle.
  for (const char* name : {"main.cf", "master.cf"}) {
    fs::last_write_time(dir / "postfix" / name,
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
}

bool MailServers::LaunchOnce(const MailServerOptions& options, std::string& whyNot) {
  std::vector<int> ports = FreePorts(5);
  if (ports.size() != 5) return whyNot = "no free loopback ports", false;
  imapPort_ = ports[0], imapsPort_ = ports[1], smtpsPort_ = ports[2];
  submissionPort_ = ports[3], plainSmtpPort_ = ports[4];
  WriteConfiguration(options);
  fs::path dir(dir_);
  // -F keeps Dovecot in the foreground, so the pid stored here stays that of the running server
  // and can be watched and signalled.
  dovecotPid_ =
      SpawnInGroup({"/usr/sbin/dovecot", "-F", "-c", dir / "dovecot.conf"}, dir / "dovecot.out");
  if (options.smtp) {
    postfixPid_ =
        SpawnInGroup({"/usr/sbin/postfix", "-c", dir / "postfix", "start-fg"}, dir / "postfix.out");
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    // Open ports are not enough: Postfix needs the LMTP socket to deliver and the auth socket to
    // check logins, so a test that sends mail at once would fail without them.
    bool imapUp = Answers(imapPort_) && (!options.imapTls || Answers(imapsPort_)) &&
                  fs::exists(dir / "run" / "lmtp") && fs::exists(dir / "run" / "auth-client");
    bool smtpUp = !options.smtp ||
                  (Answers(smtpsPort_) && Answers(submissionPort_) && Answers(plainSmtpPort_));
    if (imapUp && smtpUp) break;
    // A server that has ended, for instance because its port was taken, stops the wait at once
    // instead of after the full 20 seconds.
    bool dead = !ChildRunning(dovecotPid_) || (options.smtp && !ChildRunning(postfixPid_));
    if (dead || std::chrono::steady_clock::now() > until) {
      whyNot = std::string(dead ? "a server ended" : "the servers did not answer in 20 s") +
               "\nDovecot: " + Tail(ReadFile(dir / "dovecot.out") + ReadFile(dir / "dovecot.log")) +
               "\nPostfix: " + Tail(ReadFile(dir / "postfix.out") + ReadFile(dir / "postfix.log"));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (options.smtp) {
    // The master leads a process group of its own, so signals to the start-up script's group would
    // miss it. An empty or missing file gives 0 here, and Stop then falls back to postfixPid_.
    masterPid_ = std::atoi(ReadFile(dir / "postfix-queue" / "pid" / "master.pid").c_str());
  }
  // This comes last because the watchdog copies the three pids when it forks.
  StartWatchdog();
  return true;
}

}  // namespace keth::test

namespace keth::test {

// A child that only waits: should this test process end without stopping the servers (a
// crash, a time-out), the child reads the end of the pipe and ends them.
void MailServers::StartWatchdog() {
  int ends[2];
  // O_CLOEXEC keeps the write end out of programs started later. One that inherited it would hold
  // the pipe open after the test process died, and the child would never see its end. Without a
  // pipe the servers run unwatched.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  int groups[] = {dovecotPid_, masterPid_, postfixPid_};
  pid_t pid = fork();
  if (pid == 0) {
    // The child must also drop its own copy of the write end, or its read would wait for itself
    // forever.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != ends[0]) close(fd);
    }
    char byte = 0;
    ssize_t got;
    while ((got = read(ends[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    // One byte means that Stop is ending the servers in the normal way, so the child leaves them
    // alone. End of file means that the writer is gone.
    if (got <= 0) {
      for (int group : groups) {
        // The test for a positive number matters: with 0, kill would signal the child's own
        // process group, which includes the test.
        if (group > 0) kill(-group, SIGKILL);
      }
    }
    // _exit skips exit handlers and the flushing of buffers copied from the test process, which
    // would otherwise run or print twice.
    _exit(0);
  }
  close(ends[0]);
  if (pid < 0) return (void)close(ends[1]);
  watchdogPid_ = pid;
  watchdogPipe_ = ends[1];
}

// May be called repeatedly, after a failed attempt and again from the destructor: the pipe and
// pids are reset, so a second call finds nothing to do. The watchdog is dismissed first, so that
// it does not kill the groups while they are being ended here.
void MailServers::Stop() {
  if (watchdogPipe_ >= 0) {
    ssize_t ignored = write(watchdogPipe_, "x", 1);
    (void)ignored;
    close(watchdogPipe_);
    waitpid(watchdogPid_, nullptr, 0);
    watchdogPipe_ = -1;
  }
  if (postfixPid_ > 0) {
    EndGroup(masterPid_ > 0 ? masterPid_ : postfixPid_, postfixPid_, 3000);
    EndGroup(postfixPid_, 0, 0);
  }
  if (dovecotPid_ > 0) EndGroup(dovecotPid_, dovecotPid_, 3000);
  postfixPid_ = masterPid_ = dovecotPid_ = 0;
}

MailServers::~MailServers() {
  Stop();
  std::error_code ignored;
  // The servers are stopped before their folder goes. Setting KETH_KEEP_MAIL_SERVERS to any value
  // keeps the folder for inspection. The error_code form is used because an exception leaving a
  // destructor would end the program.
  if (!dir_.empty() && !std::getenv("KETH_KEEP_MAIL_SERVERS")) fs::remove_all(dir_, ignored);
}

// The exit status is dropped, so a failed command is not reported and callers work on whatever
// output there is.
std::string MailServers::Doveadm(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"/usr/bin/doveadm", "-c", dir_ + "/dovecot.conf"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  RunProgram(argv, "", output);
  return output;
}

std::vector<StoredMessage> MailServers::Messages(const std::string& user,
                                                 const std::string& mailbox) const {
  std::vector<StoredMessage> messages;
  for (const auto& row :
       TabRows(Doveadm({"-f", "tab", "fetch", "-u", user, "uid flags hdr.message-id hdr.subject",
                        "mailbox", mailbox}))) {
    if (row.size() < 4) continue;
    // \Recent belongs to a session, not to the message: it is left out.
    std::string flags = row[1];
    // "\Recent" is 7 characters long. From "\Seen \Recent" the erase leaves "\Seen ", and the loop
    // below trims the blank.
    if (size_t at = flags.find("\\Recent"); at != std::string::npos) flags.erase(at, 7);
    while (!flags.empty() && flags.back() == ' ') flags.pop_back();
    messages.push_back({static_cast<unsigned>(std::atoi(row[0].c_str())), flags, row[2], row[3]});
  }
  return messages;
}

std::string MailServers::Text(const std::string& user, const std::string& mailbox,
                              unsigned uid) const {
  std::string text = Doveadm(
      {"-f", "pager", "fetch", "-u", user, "text", "mailbox", mailbox, "uid", std::to_string(uid)});
  const std::string head = "text:\n";
  // The pager format puts the field name on a line before the text and a form feed with a newline
  // after it. Both are cut off, so that the result is the message alone.
  if (text.compare(0, head.size(), head) == 0) text.erase(0, head.size());
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\f\n") == 0) {
    text.erase(text.size() - 2);
  }
  return text;
}

std::vector<std::string> MailServers::Mailboxes(const std::string& user) const {
  std::vector<std::string> names;
  std::istringstream lines(Doveadm({"mailbox", "list", "-u", user}));
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

void MailServers::PlantText(const std::string& user, const std::string& text,
                            const std::string& flags) const {
  // The counter is shared by all server objects of the process, so planted file names do not
  // repeat within it.
  static int serial = 0;
  fs::path maildir = MakeMaildir(dir_, user);
  std::string name =
      "1700000000.M" + std::to_string(++serial) + "P" + std::to_string(getpid()) + ".planted";
  // Maildir keeps flags in the file name, and only in cur: "FS" gives a name ending in ":2,FS". A
  // message without flags goes to new, as a fresh delivery would.
  fs::path path = flags.empty() ? maildir / "new" / name : maildir / "cur" / (name + ":2," + flags);
  WriteFile(path, text);
  const passwd* nobody = getpwnam("nobody");
  // MakeMaildir changed the owner before this file existed, so the file needs its own chown.
  if (nobody) chown(path.c_str(), nobody->pw_uid, nobody->pw_gid);
}

void MailServers::Plant(const std::string& user, int count) const {
  for (int i = 0; i < count; ++i) {
    std::string id = std::to_string(i);
    // F comes before S because maildir flags stand in ASCII order. Message 0 gets "FS", 3 gets
    // "S", 5 gets "F", 15 gets "FS", and 1 gets none and so lands in new.
    std::string flags = std::string(i % 5 == 0 ? "F" : "") + (i % 3 == 0 ? "S" : "");
    PlantText(user,
              "From: someone" + id + "@example.net\r\nTo: " + user + "\r\nSubject: Planted " + id +
                  "\r\nMessage-ID: <planted-" + id +
                  "@example.org>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nplanted body " +
                  id + "\r\nX-Keth-Game: this line is body text, not a header\r\n",
              flags);
  }
}

void MailServers::CopyAll(const std::string& user, const std::string& from,
                          const std::string& to) const {
  // doveadm copy takes the destination first and then the search that selects the messages.
  Doveadm({"copy", "-u", user, to, "mailbox", from, "all"});
}

std::string MailServers::ImapLog() const {
  return ReadFile(fs::path(dir_) / "dovecot.log");
}

std::string MailServers::ImapSentTo(const std::string& user) const {
  std::string text;
  fs::path dir = fs::path(dir_) / "rawlog" / user;
  if (!fs::is_directory(dir)) return text;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Dovecot's raw logs come in pairs for a session, .in for what the client sent and .out for
    // what the server sent. The folder is read in no fixed order, so sessions may not appear in
    // order of time.
    if (entry.path().extension() == ".out") text += ReadFile(entry.path());
  }
  return text;
}

void MailServers::KillImap() {
  if (dovecotPid_ <= 0) return;
  // The negative pid signals the whole process group, so Dovecot's worker processes die with the
  // master. Postfix goes on running.
  kill(-dovecotPid_, SIGKILL);
  waitpid(dovecotPid_, nullptr, 0);
  // With the pid cleared, Stop, FreezeImap and ThawImap leave this server alone.
  dovecotPid_ = 0;
}

void MailServers::FreezeImap() {
  // The kernel still accepts connections to a stopped server's ports, so a client can connect but
  // gets no greeting or answer until ThawImap.
  if (dovecotPid_ > 0) kill(-dovecotPid_, SIGSTOP);
}

void MailServers::ThawImap() {
  if (dovecotPid_ > 0) kill(-dovecotPid_, SIGCONT);
}

}  // namespace keth::test
