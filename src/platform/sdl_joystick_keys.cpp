/*
 * Reads joystick buttons as Morse contacts. A poller thread updates SDL, packs the two buttons
 * into a bit mask, stores it in an atomic for readers and passes changes to the edge reporter. The
 * survey instead opens each joystick briefly and keeps no handle, only what it learned.
 */
#include "platform/sdl_joystick_keys.h"

#include "platform/device_entry.h"

#include <SDL.h>

#include <cassert>
#include <chrono>

namespace tavy {

SdlJoystickSubsystem::SdlJoystickSubsystem()
    : m_started(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    if (m_started) SDL_JoystickEventState(SDL_IGNORE);
}

SdlJoystickSubsystem::~SdlJoystickSubsystem() {
    // Balances only an init that succeeded, because SDL counts the users of a subsystem.
    if (m_started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

std::vector<JoystickFinding> surveyJoysticks() {
    SdlJoystickSubsystem sdl;
    std::vector<JoystickFinding> found;
    if (!sdl.started()) return found;
    SDL_JoystickUpdate(); // take in joysticks plugged in since the last look
    // The count is asked again at every step: a joystick may go while the survey runs.
    for (int id = 0; id < SDL_NumJoysticks(); ++id) {
        JoystickFinding finding;
        finding.id = id;
        if (const char* name = SDL_JoystickNameForIndex(id)) finding.name = name;
        if (SDL_Joystick* joystick = SDL_JoystickOpen(id)) {
            finding.answered = true;
            SDL_JoystickClose(joystick);
        }
        found.push_back(std::move(finding));
    }
    return found;
}

int GetJoyId(int joy_count, const std::vector<std::string>& joy_dev_entries, int joy_dev) noexcept {
    if (joy_count == 0) return -1;
    if (joy_dev < 0 || static_cast<std::size_t>(joy_dev) >= joy_dev_entries.size()) return -1;
    return deviceNumberOfEntry(joy_dev_entries[static_cast<std::size_t>(joy_dev)]);
}

SdlJoystickKeys::SdlJoystickKeys(int joy_id) {
    if (!m_sdl.started() || joy_id < 0) return;
    SDL_JoystickUpdate();
    m_joystick = SDL_JoystickOpen(joy_id);
}

void SdlJoystickKeys::start() {
    assert(!m_poller.joinable());
    if (m_joystick != nullptr) m_poller = std::thread([this] { poll(); });
}

SdlJoystickKeys::~SdlJoystickKeys() {
    // The poller must be joined before the joystick is closed, since poll() uses the handle until
    // it returns. m_sdl is declared first, so the subsystem is released last.
    m_stop.store(true, std::memory_order_relaxed);
    if (m_poller.joinable()) m_poller.join();
    if (m_joystick != nullptr) SDL_JoystickClose(m_joystick);
}

void SdlJoystickKeys::poll() noexcept {
    while (!m_stop.load(std::memory_order_relaxed)) {
        SDL_JoystickUpdate();
        int contacts = 0;
        // A detached joystick reads as no contacts, so a button held while unplugging counts as
        // released.
        if (SDL_JoystickGetAttached(m_joystick)) {
            if (SDL_JoystickGetButton(m_joystick, 0) != 0) contacts |= KEY_DOT;
            if (SDL_JoystickGetButton(m_joystick, 1) != 0) contacts |= KEY_DASH;
        }
        // The exchange stores the new mask and returns the old one, so a held button is reported
        // once and not at every poll.
        if (m_contacts.exchange(contacts, std::memory_order_relaxed) != contacts)
            m_edges.report(contacts);
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

} // namespace tavy
