#pragma once
// Joysticks as Morse keys, on SDL2's joystick subsystem (initialised on its own: no video, no
// audio).
//
// SDL updates a joystick's buttons only in SDL_JoystickUpdate, which takes SDL's joystick lock, and
// the decoder's timer callback must not lock. So each SdlJoystickKeys has a small poller thread of
// its own, from start() on, that updates SDL and reads buttons 1 and 2 (SDL's 0 and 1) every
// kPollMs into an atomic; readKey only loads that atomic (no contacts before start). The poll adds
// at most kPollMs to the key's latency. A joystick that cannot be opened or that goes away gives no
// contacts. With edge reports started, the poller reports each change of the buttons it sees.
//
// The survey lists the joysticks that answer, by their SDL device index, the id the entries of the
// JoyDev list carry (device_entry.h) and `GetJoyId` reads back.
//
// Thread contract: construction, start, destruction and surveyJoysticks on ordinary threads
// (practice or main); readKey on the timer thread, lock-free.

#include "engine/key_edge.h"
#include "engine/key_edge_reporter.h"
#include "engine/key_source.h"
#include "platform/device_survey.h"

#include <SDL_joystick.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavy {

// Holds SDL's joystick subsystem initialised (reference-counted by SDL), with joystick events off:
// nobody reads SDL's event queue, and the pollers update the joysticks themselves.
class SdlJoystickSubsystem {
public:
    SdlJoystickSubsystem();
    ~SdlJoystickSubsystem();
    SdlJoystickSubsystem(const SdlJoystickSubsystem&) = delete;
    SdlJoystickSubsystem& operator=(const SdlJoystickSubsystem&) = delete;
    bool started() const noexcept { return m_started; }

private:
    bool m_started;
};

// Every joystick id SDL offers now, in id order, with its name and whether it could be opened.
std::vector<JoystickFinding> surveyJoysticks();

// The id the chosen JoyDev entry carries; -1 when no joystick was found (joy_count 0, whatever the
// list shows) or no entry is chosen (a position outside the list).
int GetJoyId(int joy_count, const std::vector<std::string>& joy_dev_entries, int joy_dev) noexcept;

class SdlJoystickKeys final : public KeySource, private KeyEdgeSource {
public:
    static constexpr int kPollMs = 2;

    // Opens the joystick; nothing polls it until start().
    explicit SdlJoystickKeys(int joy_id);
    ~SdlJoystickKeys() override;
    SdlJoystickKeys(const SdlJoystickKeys&) = delete;
    SdlJoystickKeys& operator=(const SdlJoystickKeys&) = delete;

    // The joystick could be opened.
    bool opened() const noexcept { return m_joystick != nullptr; }
    // Once: starts the poller of an opened joystick (a joystick not opened stays without contacts).
    void start();

    int readKey() noexcept override { return m_contacts.load(std::memory_order_relaxed); }
    KeyEdgeSource* edgeSource() noexcept override { return this; }

private:
    void startEdges(KeyEdgeSink& lane, const Clock& clock) override { m_edges.start(lane, clock); }
    void stopEdges() noexcept override { m_edges.stop(); }
    int contactsNow() noexcept override { return readKey(); }
    void poll() noexcept;

    SdlJoystickSubsystem m_sdl;
    SDL_Joystick* m_joystick = nullptr;
    std::atomic<int> m_contacts{0};
    std::atomic<bool> m_stop{false};
    std::thread m_poller;
    KeyEdgeReporter m_edges;
};

} // namespace tavy
