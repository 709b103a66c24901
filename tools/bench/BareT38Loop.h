// BareT38Loop: spandsp's T.38 fax terminals alone, the T.38 benchmarks' baseline. A bare sending
// t38_terminal (offering what the system's terminals offer) sends the document to a receiver
// joined to it in memory, each 20 ms tick delivering what the other end sent in the tick before;
// only the receiver's calls are timed, on the thread's processor clock, so that one end is set
// against one end. RunBareT38Receiver is the whole baseline: a second bare t38_terminal receives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct T38Packet
{
    std::vector<std::uint8_t> bytes;
    std::uint16_t sequence;
};

// One direction of the joined ends: packets sent in a tick are heard in the next.
struct T38Wire
{
    std::vector<T38Packet> sent, due;
    std::uint16_t next = 0;
    void tick();
};

struct T38ReceiverRun
{
    double receiverSeconds = 0;
    double lineSeconds = 0;
};

// Each tick the far end's side of the wire (`carry`: what the sender sent, as the receiver takes
// it; `after`: what the receiver sent, as the sender takes it) is done apart, and only the
// receiver's own calls are timed: `receive`, then `tick`, which says whether the receiver is
// done. Nothing when the fax did not go through.
struct T38Receiver
{
    T38Wire& toSender;
    std::function<void(const std::vector<T38Packet>&)> carry;
    std::function<void()> receive;
    std::function<bool()> tick;
    std::function<void()> after;
};
std::optional<T38ReceiverRun> RunAgainstBareT38Sender(const std::string& document,
                                                      const T38Receiver& receiver);

// spandsp's bare receiving t38_terminal against the bare sender, into `into`.
std::optional<T38ReceiverRun> RunBareT38Receiver(const std::string& document,
                                                 const std::string& into);
