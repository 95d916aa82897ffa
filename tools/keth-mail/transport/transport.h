// The ways game messages travel between stations: every transport (a shared folder, e-mail)
// delivers one message to an address and collects the messages waiting for this station.
#pragma once

#include <time.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace keth::mail {

// A transport that cannot do what was asked: the message says what went wrong in words a
// user can act on (the folder, the server and its answer), never a password.
struct TransportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A delivery that failed after the whole message had been handed over (the server fell
// silent or the connection broke before it confirmed): the message may have arrived.
struct UnsureDelivery : TransportError {
  using TransportError::TransportError;
};

// One message found on a transport and not yet removed from it.
struct Arrival {
  std::string handle;  // the transport's own name for it: a file name, an IMAP UID
  std::string text;    // the whole Internet message as it arrived, lines ended by "\n"
};

// A line of progress for the user ("Checking bravo@example.org (3 new messages)").
using Progress = std::function<void(const std::string&)>;

// Takes one arrival as it is read (files it, then calls Remove for it).
using ArrivalSink = std::function<void(const Arrival&)>;

class Transport {
 public:
  virtual ~Transport() = default;

  // Delivers `message`, a whole Internet message with lines ended by "\n" (headers, blank
  // line, body), to `address`. Returns only once the message is safely handed over; throws
  // TransportError when it is not, and then nothing has been delivered, or UnsureDelivery
  // when the message may have arrived all the same.
  virtual void Send(const std::string& address, const std::string& message) = 0;

  // Hands the candidate game messages waiting for this station to `take`, oldest first,
  // a few at a time, so that any number of them costs little memory; what `take` removes
  // is taken off before the next few are read. Nothing else is removed or marked;
  // messages that are plainly not game messages are never read or touched.
  virtual void Collect(const Progress& progress, const ArrivalSink& take) = 0;

  // All of them at once, none removed.
  std::vector<Arrival> Collect(const Progress& progress) {
    std::vector<Arrival> arrivals;
    Collect(progress, [&](const Arrival& arrival) { arrivals.push_back(arrival); });
    return arrivals;
  }

  // Called once `arrival` is safely in the archive: takes it off the transport (removes the
  // file, moves the mail into the handled folder). Taking it off twice is harmless.
  virtual void Remove(const Arrival& arrival) = 0;

  // Removes what killed runs of this station left on the transport (files half written)
  // that is older than `before`; the station's lock is held, so no run of it writes them.
  virtual void RemoveLeftovers(const timespec& /*before*/) {}
};

// Every travelling message carries this header naming its game, so that a transport can
// find game messages among other mail without reading their bodies.
inline constexpr const char* kGameHeader = "X-Keth-Game";

}  // namespace keth::mail
