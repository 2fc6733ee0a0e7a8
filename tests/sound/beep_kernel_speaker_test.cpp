/*
 * Checks how a speaker is found among the listed input devices and how KernelSpeaker turns port
 * writes into tone events. The fixture builds a throwaway folder tree and hands its paths to the
 * search, so a device node is a plain file. The tone tests drive BEEPSOUND on top of a
 * KernelSpeaker, which emulates the timer and gate ports. Tests that read the node back first let
 * the speaker go out of scope, because closing it can add a final 0 tone.
 */
#include "platform/kernel_speaker.h"
#include "platform/speaker_survey.h"
#include "sound/beep_sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/input.h>
#include <string>
#include <vector>

namespace tavy {
namespace {

namespace fs = std::filesystem;

// A stand-in for /sys/class/input and /dev/input in a fresh temporary folder.
class SpeakerFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run at once out of each
        // other's folders.
        m_root = fs::temp_directory_path() /
                 ("tavy_speaker_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run with the same process id may have left its tree behind, and old nodes
        // would be found as devices.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "sys");
        fs::create_directories(m_root / "dev");
        m_paths.sys_class_input = (m_root / "sys").string();
        m_paths.dev_input = (m_root / "dev").string();
        // The console file is not created here, so a console exists just for the rows that make
        // one.
        m_paths.consoles = {(m_root / "console").string()};
    }
    void TearDown() override { fs::remove_all(m_root); }

    // An input device as the kernel lists it; its node is a plain file we can read back.
    std::string addInputDevice(const std::string& event, const std::string& name) {
        fs::create_directories(m_root / "sys" / event / "device");
        // The name ends in a newline, as in sysfs, so the search has to recognise "PC Speaker"
        // with it there.
        std::ofstream(m_root / "sys" / event / "device" / "name") << name << "\n";
        const fs::path node = m_root / "dev" / event;
        // The braces matter: std::ofstream(node); would be parsed as the declaration of a variable
        // called node, and no file would be made.
        std::ofstream{node};
        return node.string();
    }

    // The tones written to an input-device stand-in: the SND_TONE values in order.
    static std::vector<int> tonesWritten(const std::string& node) {
        std::ifstream in(node, std::ios::binary);
        std::vector<int> tones;
        input_event ev{};
        // A read that gets less than a whole record fails and ends the loop. Events of other types
        // or codes are skipped, so the result holds tone values alone, 0 meaning silence.
        while (in.read(reinterpret_cast<char*>(&ev), sizeof ev))
            if (ev.type == EV_SND && ev.code == SND_TONE) tones.push_back(ev.value);
        return tones;
    }

    fs::path m_root;
    SpeakerSearchPaths m_paths;
};

// What the kernel lists, and the device findSpeaker takes from it (none: an empty path).
TEST_F(SpeakerFolders, findSpeaker_takesTheListedSpeakerThatOpens) {
    // The lambdas capture the fixture by reference and run later, inside the loop, after the
    // folders have been made anew.
    const struct {
        const char* what;
        std::function<std::string()> layOut; // returns the node expected, "" for none
    } rows[] = {
        {"the PC speaker among other input devices",
         [&] {
             addInputDevice("event0", "AT Translated Set 2 keyboard");
             return addInputDevice("event4", "PC Speaker");
         }},
        {"the pcspkr's by-path link",
         [&] {
             // Nothing is listed under sys in this row, so the link in by-path has to be enough to
             // find the speaker.
             fs::create_directories(m_root / "dev" / "by-path");
             const fs::path link = m_root / "dev" / "by-path" / "platform-pcspkr-event-spkr";
             std::ofstream{link};
             return link.string();
         }},
        {"no speaker listed (a console that accepts writes proves none)",
         [&] {
             addInputDevice("event0", "AT Translated Set 2 keyboard");
             std::ofstream(m_root / "console");
             return std::string();
         }},
        {"a listed speaker whose node is not there, and a console that is no tty",
         [&] {
             // Written by hand because addInputDevice would create the node as well, and this row
             // needs a listed name without one.
             fs::create_directories(m_root / "sys" / "event2" / "device");
             std::ofstream(m_root / "sys" / "event2" / "device" / "name") << "PC Speaker\n";
             std::ofstream(m_root / "console");
             return std::string();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The whole table runs in one test, so the tree is rebuilt for each row. Otherwise event4
        // of the first row would still be there when a later row expects no speaker.
        TearDown();
        SetUp();
        const std::string node = row.layOut();
        const SpeakerDevice device = findSpeaker(m_paths);
        // An empty expected path stands for Kind::None, and the path is compared only when a
        // device is expected.
        EXPECT_EQ(device.kind,
                  node.empty() ? SpeakerDevice::Kind::None : SpeakerDevice::Kind::InputEvent);
        if (!node.empty()) {
            EXPECT_EQ(device.path, node);
        }
    }
}

TEST_F(SpeakerFolders, surveySpeaker_findsADosVSpeaker_onlyWhereOneCanBeDriven) {
    // The survey runs on the empty tree first. The device added below is then the one difference
    // between the two findings.
    const SpeakerFinding none = surveySpeaker(m_paths);
    EXPECT_FALSE(none.usable);
    EXPECT_EQ(none.machine_type, 0);

    addInputDevice("event1", "PC Speaker");
    const SpeakerFinding found = surveySpeaker(m_paths);
    EXPECT_TRUE(found.usable);
    EXPECT_EQ(found.machine_type, kBeepDosV);
}

TEST(SpeakerOsName, namesTheKernelsMajorAndMinorVersion) {
    // The release is cut after its second number, so 6.18.44 gives 6.18. The flag adds the
    // driver's name, and an empty release leaves plain "Linux".
    EXPECT_EQ(osName("6.1.0-18-amd64", true), "Linux 6.1 (pcspkr)");
    EXPECT_EQ(osName("6.18.44-fc-v1782", false), "Linux 6.18");
    EXPECT_EQ(osName("", false), "Linux");
}

TEST_F(SpeakerFolders, kernelSpeaker_soundsTheProgrammedTone_whileTheGateIsOn) {
    const std::string node = addInputDevice("event4", "PC Speaker");
    {
        KernelSpeaker speaker({SpeakerDevice::Kind::InputEvent, node});
        BEEPSOUND beep(kBeepDosV, speaker);
        beep.SetFreq(440); // divisor 2711: 1193180 / 2711 = 440.1 Hz
        // Loading the counter makes no sound by itself: the gate is still off, so the sounding
        // frequency is 0.
        EXPECT_EQ(speaker.soundingHz(), 0);
        beep.SpeakerOn();
        EXPECT_EQ(speaker.soundingHz(), 440);
        beep.SpeakerOn(); // no change, nothing written
        beep.SpeakerOff();
        beep.SpeakerOn();
        beep.SpeakerOff();
    }
    // The repeated SpeakerOn leaves no second 440, and closing a speaker that is already silent
    // adds no third 0.
    EXPECT_EQ(tonesWritten(node), (std::vector<int>{440, 0, 440, 0}));
}

TEST_F(SpeakerFolders, kernelSpeaker_emulatesThePc98TimerAndItsInvertedGate) {
    const std::string node = addInputDevice("event4", "PC Speaker");
    KernelSpeaker speaker({SpeakerDevice::Kind::InputEvent, node});
    BEEPSOUND beep(kBeepPc98, speaker);
    // Bit 3 set means silent on this machine, the reverse of DOS/V, where the two low bits of port
    // 0x61 are set to sound.
    EXPECT_EQ(speaker.inb(0x35) & 0x08, 0x08); // the gate starts off
    beep.SetFreq(330);                         // 2457600 / 7447 = 330.01 Hz
    beep.SpeakerOn();
    EXPECT_EQ(speaker.soundingHz(), 330);
    beep.SpeakerOff();
    EXPECT_EQ(speaker.soundingHz(), 0);
}

TEST_F(SpeakerFolders, kernelSpeaker_followsANewFrequency_whileSounding) {
    const std::string node = addInputDevice("event4", "PC Speaker");
    {
        KernelSpeaker speaker({SpeakerDevice::Kind::InputEvent, node});
        BEEPSOUND beep(kBeepDosV, speaker);
        beep.SetFreq(440);
        beep.SpeakerOn();
        // Silent from the control byte until the new count is loaded, as the timer is; the count
        // 1193180 / 880 = 1355 makes 880.57 Hz.
        beep.SetFreq(880);
        EXPECT_EQ(speaker.soundingHz(), 881);
    }
    // The first 0 comes from the control byte of the second SetFreq, and the last one from closing
    // the speaker with the gate still on.
    EXPECT_EQ(tonesWritten(node), (std::vector<int>{440, 0, 881, 0}));
}

TEST_F(SpeakerFolders, kernelSpeaker_silencesATone_leftOnWhenItIsClosed) {
    const std::string node = addInputDevice("event4", "PC Speaker");
    {
        KernelSpeaker speaker({SpeakerDevice::Kind::InputEvent, node});
        BEEPSOUND beep(kBeepDosV, speaker);
        beep.SetFreq(262);
        beep.SpeakerOn();
    }
    // SpeakerOff was not called, so the 0 is written as the speaker is destroyed. Without it the
    // kernel would go on sounding the tone after the program has let go of it.
    EXPECT_EQ(tonesWritten(node), (std::vector<int>{262, 0}));
}

TEST_F(SpeakerFolders, kernelSpeaker_withoutItsDevice_emulatesSilently) {
    // No file called "gone" is created, so there is no device to open. The port emulation must
    // work all the same, since BEEPSOUND reads the gate back through it.
    KernelSpeaker speaker({SpeakerDevice::Kind::InputEvent, (m_root / "gone").string()});
    BEEPSOUND beep(kBeepDosV, speaker);
    beep.SetFreq(440);
    beep.SpeakerOn();
    EXPECT_EQ(speaker.soundingHz(), 440);
    EXPECT_EQ(speaker.inb(0x61) & 0x03, 0x03);
    // Port 0x40 is neither the gate nor the counter that BEEPSOUND loads, and it reads as all
    // ones, like a bus with nothing on it.
    EXPECT_EQ(speaker.inb(0x40), 0xFF);
}

} // namespace
} // namespace tavy
