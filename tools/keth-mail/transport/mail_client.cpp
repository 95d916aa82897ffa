// The e-mail client of keth-mail: SMTP submission and the few IMAP operations the mail
// transport needs, all through libcurl, always over TLS with verified certificates.
#include "transport/mail_client.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "transport/curl_session.h"
#include "transport/mail_text_lines.h"
#include "transport/transport.h"

namespace keth::mail {
namespace {

// Parts of a URL as libcurl reads it; empty where the URL has none.
struct UrlParts {
  std::string scheme, user, password, host, port, path, query;
  // Tells a URL that libcurl refused from one that merely lacks some of its parts.
  bool parsed = false;
};

UrlParts Parse(const std::string& url) {
  UrlParts parts;
  CURLU* handle = curl_url();
  if (!handle) return parts;
  // With no flags set, libcurl does not guess a missing scheme: such text is refused and `parsed`
  // stays false.
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    parts.parsed = true;
    auto get = [&](CURLUPart part, std::string& into) {
      char* value = nullptr;
      // A part the URL lacks comes back as an error code, which leaves the string empty. The text
      // belongs to libcurl and is copied before it is freed.
      if (curl_url_get(handle, part, &value, 0) == CURLUE_OK && value) into = value;
      curl_free(value);
    };
    get(CURLUPART_SCHEME, parts.scheme);
    get(CURLUPART_USER, parts.user);
    get(CURLUPART_PASSWORD, parts.password);
    get(CURLUPART_HOST, parts.host);
    get(CURLUPART_PORT, parts.port);
    get(CURLUPART_PATH, parts.path);
    get(CURLUPART_QUERY, parts.query);
  }
  curl_url_cleanup(handle);
  return parts;
}

// The message with every line ended by CRLF, as SMTP carries it.
std::string WithCrlf(const std::string& message) {
  std::string out;
  // Only an estimate, room for one added "\r" in every 40 characters; the string still grows when
  // the lines are shorter.
  out.reserve(message.size() + message.size() / 40 + 2);
  for (size_t i = 0; i < message.size(); ++i) {
    // A "\n" that already follows "\r" is left alone, so no line end is doubled: "a\nb\r\n"
    // becomes "a\r\nb\r\n".
    if (message[i] == '\n' && (i == 0 || message[i - 1] != '\r')) out += '\r';
    out += message[i];
  }
  // The last line gets an end if it has none; empty text stays empty.
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out;
}

// Shared by Submit and ReadUpload: libcurl draws the text through the callback, and afterwards
// `sent` shows Submit how much of it was handed over.
struct Upload {
  std::string text;
  size_t sent = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* data) {
  auto* upload = static_cast<Upload*>(data);
  // Never more than what is left, so the copy stays inside the text. Ten bytes read through a
  // buffer of four go out as 4, 4 and 2; the next call returns 0, which tells libcurl that the
  // upload is complete.
  size_t n = std::min(size * count, upload->text.size() - upload->sent);
  std::memcpy(buffer, upload->text.data() + upload->sent, n);
  upload->sent += n;
  return n;
}

// An IMAP quoted string; the names it is used for hold no control characters.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // A quote or backslash inside the name would otherwise end the string early or change the
    // character after it: a"b is written as "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Escaped(const std::string& text) {
  // Percent-encodes "/" too, so a folder "A/B" stays one piece of the URL, "A%2FB". The result is
  // libcurl's to free; if there is none, the text is empty.
  char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
  std::string out = escaped ? escaped : "";
  curl_free(escaped);
  return out;
}

// The number after `key` in `line` ("UID 12"), or 0.
unsigned long NumberAfter(const std::string& line, const std::string& key) {
  // The space belongs to the search, so "UID" does not match inside "UIDVALIDITY 7". A result of 0
  // means missing, which suits UIDs and UIDVALIDITY, as neither may be 0 in IMAP.
  size_t at = line.find(key + " ");
  if (at == std::string::npos) return 0;
  return std::strtoul(line.c_str() + at + key.size() + 1, nullptr, 10);
}

// The UIDs as an IMAP set, runs written "first:last" ("3:7,9").
std::string UidList(std::vector<unsigned> uids) {
  // Works on its own copy, so the caller's order is untouched. Runs can only be found in ascending
  // order.
  std::sort(uids.begin(), uids.end());
  std::string list;
  for (std::size_t i = 0; i < uids.size();) {
    // j moves on while the next UID is a neighbour or a duplicate. For 3,4,5,6,7,9 the first run
    // goes from 3 to 7 and the second is 9 alone, which gives "3:7,9".
    std::size_t j = i;
    while (j + 1 < uids.size() && uids[j + 1] <= uids[j] + 1) ++j;
    list += (list.empty() ? "" : ",") + std::to_string(uids[i]);
    if (j > i) list += ":" + std::to_string(uids[j]);
    i = j + 1;
  }
  return list;
}

// The UIDs cut into batches of at most `size`.
std::vector<std::vector<unsigned>> Batches(const std::vector<unsigned>& uids, std::size_t size) {
  std::vector<std::vector<unsigned>> batches;
  // The last batch takes what is left: 250 UIDs with a size of 100 give 100, 100 and 50. No UIDs
  // give no batches, so the callers then send no request. `size` must not be 0, or the loop would
  // not advance.
  for (std::size_t at = 0; at < uids.size(); at += size)
    batches.emplace_back(uids.begin() + static_cast<long>(at),
                         uids.begin() + static_cast<long>(std::min(uids.size(), at + size)));
  return batches;
}

// A failure that leaves open whether the server took what it had been handed: no answer,
// or a connection that broke, while the server's confirmation was awaited.
bool Unconfirmed(CURLcode code) {
  // These codes alone do not show that the message went out; Submit also checks that all of it had
  // been handed over.
  return code == CURLE_OPERATION_TIMEDOUT || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
         code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE ||
         code == CURLE_ABORTED_BY_CALLBACK;
}

}  // namespace

std::string ServerUrlProblem(const std::string& url, const std::string& service) {
  UrlParts parts = Parse(url);
  std::string example = service == "smtp" ? "smtps://mail.example.org:465 or "
                                            "smtp://mail.example.org:587"
                                          : "imaps://mail.example.org:993 or "
                                            "imap://mail.example.org:143";
  // The parse is judged first, since the checks below would read the empty parts of a refused URL
  // as if they were simply not given.
  if (!parts.parsed || parts.host.empty())
    return "\"" + url + "\" is not a server address like " + example;
  if (parts.scheme != service && parts.scheme != service + "s") {
    return "\"" + url + "\" must start with " + service + ":// or " + service + "s://";
  }
  // This message leaves the URL out, because the URL may hold a password.
  if (!parts.user.empty() || !parts.password.empty()) {
    return "the server address must not hold an account or password; the account has its own "
           "setting and the password never goes into the settings file";
  }
  // The path "/" is let through because libcurl reports it even for a URL that ends after the
  // port. FolderUrl adds the folder to this address itself, so it must not already have a path.
  if ((!parts.path.empty() && parts.path != "/") || !parts.query.empty()) {
    return "\"" + url + "\" must name only the server and port, like " + example;
  }
  return "";
}

std::string FolderNameProblem(const std::string& name) {
  if (name.empty()) return "the folder name is empty";
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // Control characters are out because Quoted does not escape them, and a line end would cut an
    // IMAP command in two. "*" and "%" are out because the LIST in HasFolder would take them as
    // patterns. A space is allowed.
    if (u < 32 || u >= 127 || c == '*' || c == '%' || c == '&') {
      return "the folder name \"" + name +
             "\" may hold only printable ASCII characters other than * % &";
    }
  }
  return "";
}

SmtpClient::SmtpClient(const ServerAccount& server, PasswordFunction password)
    : session_(std::make_unique<CurlSession>(server, "smtp,smtps", std::move(password))) {}

SmtpClient::~SmtpClient() = default;

void SmtpClient::Submit(const std::string& from, const std::string& to,
                        const std::string& message) {
  CURL* curl = session_->Prepare(session_->server().url);
  // libcurl is given only the addresses of `upload` and of the recipient list, so both must live
  // until Perform has returned.
  Upload upload{WithCrlf(message)};
  std::string sender = "<" + from + ">";
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> recipients(
      curl_slist_append(nullptr, ("<" + to + ">").c_str()), curl_slist_free_all);
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  // The size of the CRLF text, not of `message`: this is what ReadUpload delivers.
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.text.size()));
  try {
    session_->Perform("cannot send the message to " + to);
  } catch (const TransportError& failure) {
    // The outcome is in doubt only when the whole text was handed over and the answer then failed
    // to come. A timeout after 600 of 1000 bytes is a plain failure and goes on unchanged; the
    // same timeout after all 1000 becomes UnsureDelivery.
    if (upload.sent < upload.text.size() || !Unconfirmed(session_->lastCode())) throw;
    throw UnsureDelivery(std::string(failure.what()) +
                         " (after the whole message was handed over)");
  }
}

ImapClient::ImapClient(const ServerAccount& server, PasswordFunction password)
    : session_(std::make_unique<CurlSession>(server, "imap,imaps", std::move(password))) {}

ImapClient::~ImapClient() = default;

std::string ImapClient::FolderUrl(const std::string& folder) const {
  std::string base = session_->server().url;
  // Keeps a server address written with a final "/" from giving a double slash. An empty folder
  // yields the bare server, for commands that need no folder opened.
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + Escaped(folder);
}

FolderStatus ImapClient::Status(const std::string& folder, const std::string& purpose) {
  const std::string doing = purpose.empty() ? "cannot open the folder " + folder : purpose;
  CURL* curl = session_->Prepare(FolderUrl(folder));
  // The command does nothing by itself; the folder in the URL makes libcurl select it first, so a
  // folder that cannot be opened fails here.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
  session_->Perform(doing);
  // STATUS names its folder in the command, so the URL is the bare server.
  curl = session_->Prepare(FolderUrl(""));
  std::string command = "STATUS " + Quoted(folder) + " (MESSAGES UIDVALIDITY)";
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
  for (const std::string& line : MailTextLines(session_->Perform(doing))) {
    // A line without a UIDVALIDITY is passed over like any other, and if no line has one the call
    // fails: without that value MoveAll could not tell whether its UIDs still hold.
    if (line.rfind("* STATUS", 0) == 0 && NumberAfter(line, "UIDVALIDITY")) {
      return {NumberAfter(line, "MESSAGES"), std::to_string(NumberAfter(line, "UIDVALIDITY"))};
    }
  }
  throw TransportError(session_->server().url + ": the folder " + folder +
                       " has no UIDVALIDITY in the server's answer");
}

std::vector<unsigned> ImapClient::SearchHeader(const std::string& folder, const std::string& field,
                                               unsigned long messages) {
  std::vector<unsigned> uids;
  for (unsigned long first = 1; first <= messages; first += kSearchWindow) {
    // The windows count messages by their place in the folder, from 1: with 1200 messages they are
    // 1:500, 501:1000 and 1001:1200. An empty folder gets no request.
    const unsigned long last = std::min(messages, first + kSearchWindow - 1);
    CURL* curl = session_->Prepare(FolderUrl(folder));
    std::string command = "UID SEARCH " + std::to_string(first) + ":" + std::to_string(last) +
                          " HEADER " + field + " \"\"";
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
    for (const std::string& line :
         MailTextLines(session_->Perform("cannot search the folder " + folder))) {
      if (line.rfind("* SEARCH", 0) != 0) continue;
      // "* SEARCH" is 8 characters long and the UIDs follow it; an answer without hits has nothing
      // after it and adds none.
      std::istringstream numbers(line.substr(8));
      for (unsigned long uid; numbers >> uid;) uids.push_back(static_cast<unsigned>(uid));
    }
  }
  // Ascending order without duplicates matters beyond this method: Summaries does a binary search
  // in batches cut from such a list.
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  return uids;
}

std::vector<MessageSummary> ImapClient::Summaries(const std::string& folder,
                                                  const std::vector<unsigned>& uids) {
  std::vector<MessageSummary> summaries;
  // Expects `uids` in ascending order, as SearchHeader returns them, because each batch is
  // searched by halves below.
  for (const std::vector<unsigned>& batch : Batches(uids, kBatch)) {
    CURL* curl = session_->Prepare(FolderUrl(folder));
    std::string command = "UID FETCH " + UidList(batch) + " (UID FLAGS RFC822.SIZE)";
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
    for (const std::string& line :
         MailTextLines(session_->Perform("cannot look at the messages of " + folder))) {
      // One line describes one message: "* 5 FETCH (UID 34 FLAGS (\Seen) RFC822.SIZE 2048)" gives
      // UID 34, seen, 2048 bytes.
      if (line.rfind("* ", 0) != 0 || line.find(" FETCH ") == std::string::npos) continue;
      MessageSummary summary;
      summary.uid = static_cast<unsigned>(NumberAfter(line, "UID"));
      summary.size = NumberAfter(line, "RFC822.SIZE");
      summary.seen = line.find("\\Seen") != std::string::npos;
      // A server may also report flag changes nobody asked for. Such lines have no UID or one
      // outside the batch, and are dropped. A UID the server does not answer for is simply absent
      // from the result.
      if (summary.uid && std::binary_search(batch.begin(), batch.end(), summary.uid))
        summaries.push_back(summary);
    }
  }
  std::sort(summaries.begin(), summaries.end(),
            [](const MessageSummary& a, const MessageSummary& b) { return a.uid < b.uid; });
  return summaries;
}

std::string ImapClient::FetchBody(const std::string& folder, unsigned uid, unsigned long limit) {
  session_->Prepare(FolderUrl(folder) + "/;UID=" + std::to_string(uid));
  session_->LimitWritten(limit);
  return session_->Perform("cannot read message " + std::to_string(uid) + " of " + folder);
}

void ImapClient::MarkUnseen(const std::string& folder, const std::vector<unsigned>& uids) {
  for (const std::vector<unsigned>& batch : Batches(uids, kBatch)) {
    CURL* curl = session_->Prepare(FolderUrl(folder));
    // SILENT asks the server not to send the changed flags back, as nothing here reads them.
    std::string command = "UID STORE " + UidList(batch) + " -FLAGS.SILENT (\\Seen)";
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
    session_->Perform("cannot keep the messages of " + folder + " unread");
  }
}

std::string ImapClient::Fetch(const std::string& folder, unsigned uid, bool wasSeen,
                              unsigned long limit) {
  std::string text = FetchBody(folder, uid, limit);
  // libcurl reads with BODY[], which marks the message as seen: the mark is taken back
  // so that the user's mail program still shows it as new.
  if (!wasSeen) MarkUnseen(folder, {uid});
  return text;
}

bool ImapClient::HasFolder(const std::string& folder) {
  // LIST needs no folder opened, so a missing one is no failure here. The name holds no wildcards,
  // so a "* LIST" line can only speak of this folder.
  CURL* curl = session_->Prepare(FolderUrl(""));
  std::string command = "LIST \"\" " + Quoted(folder);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
  for (const std::string& line : MailTextLines(session_->Perform("cannot list the folders"))) {
    if (line.rfind("* LIST", 0) == 0) return true;
  }
  return false;
}

void ImapClient::CreateFolder(const std::string& folder) {
  CURL* curl = session_->Prepare(FolderUrl(""));
  // The name stands in the command and not in the URL, since libcurl would try to select the
  // folder before it exists.
  std::string command = "CREATE " + Quoted(folder);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
  session_->Perform("cannot create the folder " + folder);
}

bool ImapClient::PastHalfTime() const {
  return session_->PastHalfTime();
}

long ImapClient::BudgetSeconds() const {
  return session_->BudgetSeconds();
}

void ImapClient::Move(const std::string& folder, const std::string& uidValidity, unsigned uid,
                      const std::string& target) {
  MoveAll(folder, uidValidity, {uid}, target);
}

void ImapClient::MoveAll(const std::string& folder, const std::string& uidValidity,
                         const std::vector<unsigned>& uids, const std::string& target) {
  for (const std::vector<unsigned>& batch : Batches(uids, kBatch)) {
    // With the UIDVALIDITY in the URL, libcurl compares it with the folder's own before it sends
    // the command. Each batch is a request of its own, so earlier batches stay moved when a later
    // one fails.
    CURL* curl = session_->Prepare(FolderUrl(folder) + ";UIDVALIDITY=" + uidValidity);
    const std::string set = UidList(batch);
    // MOVE is an extension of IMAP that the server has to offer.
    std::string command = "UID MOVE " + set + " " + Quoted(target);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
    std::string written;
    // REMOTE_FILE_NOT_FOUND: the folder's UIDVALIDITY changed, so the UIDs name nothing
    // for certain; the messages will be found again and moved by a later check.
    session_->PerformTolerating("cannot move message" +
                                    std::string(batch.size() == 1 ? " " : "s ") + set + " of " +
                                    folder + " into " + target,
                                CURLE_REMOTE_FILE_NOT_FOUND, written);
  }
}

}  // namespace keth::mail
