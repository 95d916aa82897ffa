// Collecting waiting game messages from an IMAP server: the mail transport's batches of
// searches, reads and moves against the tests' own server on loopback (TLS), with 1,000
// and 10,000 messages waiting; the time, and how much the process grows while it reads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "keth-mail/fake_mail_server.h"
#include "transport/mail_transport.h"

namespace {

// The process's peak resident size so far, in kB (VmHWM).
long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// A game message of the size keth-mail's are (about 5 kB).
std::string Message(int i) {
  return "From: \"ALPHA\" <alpha@example.org>\r\nTo: \"BRAVO\" <bravo@example.org>\r\n"
         "Message-ID: <bench." +
         std::to_string(i) + "@example.org>\r\nX-Keth-Game: 07-03-26 14.05.33.12\r\n\r\n" +
         std::string(5000, 'x') + "\r\n";
}

void CollectWaiting(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  long grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string whyNot;
    std::unique_ptr<keth::test::FakeMailServer> server =
        keth::test::FakeMailServer::Start(keth::test::FakeProtocol::kImap, whyNot);
    if (!server) {
      state.SkipWithError(whyNot.c_str());
      return;
    }
    for (int i = 0; i < count; ++i) server->AddMessage(Message(i));
    keth::mail::MailSettings settings;
    settings.smtp = "smtps://127.0.0.1:1";
    settings.imap = server->url();
    settings.account = settings.sender = "bravo@example.org";
    settings.caFile = server->caFile();
    keth::mail::MailTransport transport(settings, [] { return std::string("password"); });
    const long before = PeakKilobytes();
    state.ResumeTiming();
    std::size_t taken = 0;
    transport.Collect(nullptr, [&](const keth::mail::Arrival& arrival) {
      ++taken;
      transport.Remove(arrival);
    });
    state.PauseTiming();
    grown = std::max(grown, PeakKilobytes() - before);
    if (taken != static_cast<std::size_t>(count) || server->InboxCount() != 0)
      state.SkipWithError("not every message was collected");
    state.ResumeTiming();
  }
  state.counters["messages/s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["peak growth kB"] = static_cast<double>(grown);
}
BENCHMARK(CollectWaiting)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
