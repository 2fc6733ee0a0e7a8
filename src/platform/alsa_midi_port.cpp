/*
 * Lists the ALSA sequencer's writable ports and plays short MIDI messages to one of them. Listing
 * and opening run the same enumeration, so an index taken from one listing picks the same port in
 * open only while the set of ports stays unchanged. open builds the sequencer handle, a source
 * port, a subscription and an encoder; shortMsg then packs bytes into an event and sends it to the
 * subscriber, and close releases everything, also after an open that failed halfway.
 */
#include "platform/alsa_midi_port.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace tavy {

namespace {

constexpr char kClientName[] = "TAVY-Pro";
constexpr char kPortName[] = "Morse tone";

constexpr unsigned kSynthTypes = SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_DIRECT_SAMPLE |
                                 SND_SEQ_PORT_TYPE_SAMPLE | SND_SEQ_PORT_TYPE_SYNTHESIZER;
constexpr unsigned kSoftwareTypes = SND_SEQ_PORT_TYPE_SOFTWARE | SND_SEQ_PORT_TYPE_APPLICATION;
// Both bits are required, because open reaches the port through a subscription and not by
// addressing it directly.
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// alsa-lib writes its complaints to standard error; a sequencer or port that cannot be opened is
// reported to the user by MIDISOUND instead.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

int openSequencer(snd_seq_t** seq) {
    // The error handler is shared by the whole process, so it is installed once, before the first
    // open can print anything.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsaErrors); });
    return snd_seq_open(seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
}

// The ports of every client but the system's and `own_client`.
std::vector<AlsaPortInfo> writablePorts(snd_seq_t* seq, int own_client) {
    std::vector<AlsaPortInfo> ports;
    snd_seq_client_info_t* client_info;
    snd_seq_port_info_t* port_info;
    snd_seq_client_info_alloca(&client_info);
    snd_seq_port_info_alloca(&port_info);
    // Client -1 starts the walk before the first client; each query moves on to the next one and
    // turns negative at the end.
    snd_seq_client_info_set_client(client_info, -1);
    while (snd_seq_query_next_client(seq, client_info) >= 0) {
        const int client = snd_seq_client_info_get_client(client_info);
        if (client == SND_SEQ_CLIENT_SYSTEM || client == own_client) continue;
        snd_seq_port_info_set_client(port_info, client);
        // Restarts the port walk for this client; port_info would otherwise still hold the
        // previous client's last port.
        snd_seq_port_info_set_port(port_info, -1);
        while (snd_seq_query_next_port(seq, port_info) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port_info);
            if ((caps & kWritable) != kWritable || (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                continue;
            const std::string name = snd_seq_port_info_get_name(port_info);
            ports.push_back(
                {{name, AlsaMidiPort::kindOf(snd_seq_port_info_get_type(port_info), name)},
                 client,
                 snd_seq_port_info_get_port(port_info)});
        }
    }
    return ports;
}

// The number of bytes of a channel message with this status; 0 for anything else.
int shortMsgLength(std::uint8_t status) {
    // The low four bits are the channel: 0x93 masks to 0x90 and gives 3. Data bytes below 0x80 and
    // system messages from 0xF0 give 0, which shortMsg drops.
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0: return 3;
    case 0xC0:
    case 0xD0: return 2;
    default: return 0;
    }
}

} // namespace

AlsaMidiPort::~AlsaMidiPort() {
    close();
}

std::vector<AlsaPortInfo> AlsaMidiPort::listPorts() {
    snd_seq_t* seq = nullptr;
    if (openSequencer(&seq) < 0) return {};
    std::vector<AlsaPortInfo> ports = writablePorts(seq, snd_seq_client_id(seq));
    snd_seq_close(seq);
    return ports;
}

MidiDeviceKind AlsaMidiPort::kindOf(unsigned port_type, std::string_view port_name) {
    // The order decides: a port with both synthesizer and software bits is a SoftwareSynth even
    // when its name contains "OPL", since the name is read last.
    if ((port_type & kSynthTypes) == 0) return MidiDeviceKind::ExternalPort;
    if ((port_type & kSoftwareTypes) != 0) return MidiDeviceKind::SoftwareSynth;
    if (port_name.find("OPL") != std::string_view::npos ||
        port_name.find("FM") != std::string_view::npos)
        return MidiDeviceKind::FmSynth;
    return MidiDeviceKind::OtherSynth;
}

bool AlsaMidiPort::open(int port_index) {
    close();
    if (openSequencer(&m_seq) < 0) {
        m_seq = nullptr;
        return false;
    }
    const std::vector<AlsaPortInfo> ports = writablePorts(m_seq, snd_seq_client_id(m_seq));
    snd_seq_set_client_name(m_seq, kClientName);
    m_own_port = snd_seq_create_simple_port(
        m_seq, kPortName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // The chain stops at the first failure, so `ports` is indexed only after the range check, and
    // the encoder is allocated only once the connection stands.
    const bool connected = port_index >= 0 && port_index < static_cast<int>(ports.size()) &&
                           m_own_port >= 0 &&
                           snd_seq_connect_to(m_seq, m_own_port, ports[port_index].client,
                                              ports[port_index].port) >= 0 &&
                           snd_midi_event_new(16, &m_encoder) >= 0;
    if (!connected) {
        close();
        return false;
    }
    // Every message carries its own status byte.
    snd_midi_event_no_status(m_encoder, 1);
    return true;
}

void AlsaMidiPort::shortMsg(std::uint32_t msg, TimeNs) noexcept {
    if (m_seq == nullptr) return;
    // The status is the lowest byte: 0x643C90 unpacks to 0x90, 0x3C, 0x64.
    const unsigned char bytes[3] = {static_cast<unsigned char>(msg),
                                    static_cast<unsigned char>(msg >> 8),
                                    static_cast<unsigned char>(msg >> 16)};
    const int length = shortMsgLength(bytes[0]);
    if (length == 0) return;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // Drops any partial message left in the encoder, so that a rejected message cannot run into
    // this one.
    snd_midi_event_reset_encode(m_encoder);
    if (snd_midi_event_encode(m_encoder, bytes, length, &ev) != length ||
        ev.type == SND_SEQ_EVENT_NONE)
        return;
    snd_seq_ev_set_source(&ev, m_own_port);
    // The event goes to whatever subscribes to our port, which is the connection made in open, and
    // bypasses the queues.
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    // A port that has gone away leaves no subscriber: the event goes nowhere, and the error is of
    // no use on the timer thread.
    snd_seq_event_output_direct(m_seq, &ev);
}

void AlsaMidiPort::close() noexcept {
    // Each member may still be unset after a partial open, and resetting them lets close run again
    // from open or the destructor.
    if (m_encoder != nullptr) snd_midi_event_free(m_encoder);
    m_encoder = nullptr;
    if (m_seq != nullptr) snd_seq_close(m_seq);
    m_seq = nullptr;
    m_own_port = -1;
}

} // namespace tavy
