/*
 * Checks how ALSA port type bits and names are sorted into device kinds, how the device list is
 * laid out, and how a port index past the end behaves. The kinds come from a fixed table, while
 * the other two tests ask the machine's real ALSA ports. They compare against listPorts() rather
 * than a fixed count, so they also hold where there are no ports.
 */
#include "sound/midi_devices.h"

#include "platform/alsa_midi_port.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <vector>

namespace tavy {
namespace {

using Kind = MidiDeviceKind;

TEST(AlsaPortKind, isASynthOnlyWhenThePortTypeSaysSo) {
    struct Case {
        unsigned type;
        const char* name;
        Kind kind;
    };
    // The application bit stands in an external row and in the software synthesizer's, the
    // hardware bit in an external row and in the kernel ones, so neither decides alone.
    const Case cases[] = {
        // Midi Through, a USB MIDI interface, an application's input: external ports.
        {SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE, "Midi Through Port-0",
         Kind::ExternalPort},
        {SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT,
         "UM-ONE MIDI 1", Kind::ExternalPort},
        {SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION, "Sequencer In",
         Kind::ExternalPort},
        // A software synthesizer running as a client (FluidSynth, TiMidity).
        {SND_SEQ_PORT_TYPE_MIDI_GM | SND_SEQ_PORT_TYPE_SYNTHESIZER | SND_SEQ_PORT_TYPE_APPLICATION,
         "Synth input port", Kind::SoftwareSynth},
        // The kernel's synthesizers: FM by name, wavetable otherwise.
        {SND_SEQ_PORT_TYPE_MIDI_GM | SND_SEQ_PORT_TYPE_DIRECT_SAMPLE | SND_SEQ_PORT_TYPE_HARDWARE |
             SND_SEQ_PORT_TYPE_SYNTHESIZER,
         "OPL3 FM Port", Kind::FmSynth},
        {SND_SEQ_PORT_TYPE_MIDI_GM | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_HARDWARE,
         "Emu8000 Port 0", Kind::OtherSynth},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlsaMidiPort::kindOf(c.type, c.name), c.kind) << c.name;
}

TEST(MidiDeviceList, startsWithTheBuiltinSoftwareSynth_thenTheAlsaPorts) {
    const std::vector<MidiDeviceFinding> devices = listMidiDevices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices[0].kind, Kind::SoftwareSynth);
    EXPECT_EQ(devices[0].name, builtinMidiDevice().name);
    // The ports are listed again here, so one that came or went since the first listing fails the
    // comparison.
    EXPECT_EQ(devices.size(), 1 + AlsaMidiPort::listPorts().size());
}

TEST(AlsaMidiPort, portBeyondTheList_doesNotOpen_andTakesMessagesSilently) {
    AlsaMidiPort port;
    // Indices run from 0 to size - 1, so the size itself is the first one out of range.
    EXPECT_FALSE(port.open(static_cast<int>(AlsaMidiPort::listPorts().size())));
    port.shortMsg(0x644090, 0);
    port.reset(0);
    port.close();
}

} // namespace
} // namespace tavy
