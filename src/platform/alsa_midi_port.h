#pragma once
// The ALSA sequencer's writable ports as MIDI output devices. AlsaMidiPort sends each short message
// straight to the port it is connected to, with no queue: the timer thread's call is the note's
// time.
//
// Threads: open and close on the practice thread; shortMsg on the practice thread before the timer
// starts and on the timer thread after (never both at once, which is all the sequencer handle
// needs).

#include "platform/device_survey.h"
#include "platform/midi_out.h"

#include <string_view>
#include <vector>

struct _snd_seq;
struct snd_midi_event;

namespace tavy {

// A writable port and where it is.
struct AlsaPortInfo {
    MidiDeviceFinding info;
    int client = 0;
    int port = 0;
};

class AlsaMidiPort : public MidiOut {
public:
    AlsaMidiPort() = default;
    ~AlsaMidiPort() override;

    AlsaMidiPort(const AlsaMidiPort&) = delete;
    AlsaMidiPort& operator=(const AlsaMidiPort&) = delete;

    // The sequencer's writable ports in client and port order, our own client and the system's
    // excepted; empty when the sequencer cannot be opened.
    static std::vector<AlsaPortInfo> listPorts();

    // The device kind of a port with the sequencer's port type bits: a synthesizer only when the
    // type says so (software when it is software or an application), everything else external.
    // An FM synthesizer says so in its name (the kernel's OPL drivers).
    static MidiDeviceKind kindOf(unsigned port_type, std::string_view port_name);

    // Opens the sequencer and connects to the `port_index`-th entry of listPorts().
    bool open(int port_index) override;
    // A port that has gone away takes the messages silently.
    void shortMsg(std::uint32_t msg, TimeNs t) noexcept override;
    void close() noexcept override;

private:
    _snd_seq* m_seq = nullptr;
    snd_midi_event* m_encoder = nullptr;
    int m_own_port = -1;
};

} // namespace tavy
