# SPDX-License-Identifier: GPL-3.0-or-later
# The programs' install rules and the Debian package (`make package`). Included after every
# program's folder, so that it sees each program that this tree builds.

# bin/ beside share/: ExeDir finds the data as <exe>/../share/tavy/.
if(TARGET tavy)
  install(TARGETS tavy RUNTIME DESTINATION bin)
endif()
if(TARGET tavy-cli)
  install(TARGETS tavy-cli RUNTIME DESTINATION bin)
endif()
set(TAVY_MAINTAINER "TAVY-Pro developers <tavy-pro@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

# The package's own documents: its copyright and its changelog, compressed as Debian keeps it.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
                   COMMAND gzip -9nfk ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
                   VERBATIM)
add_custom_target(tavy_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION share/doc/tavy)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavy)
set(CPACK_PACKAGE_VENDOR TESSIL)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TAVY_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morse code (CW) trainer for radio amateurs")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TAVY_HOMEPAGE_URL})
# CPack puts the summary above it and indents it as a control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TAVY-Pro plays Latin and Japanese Wabun (kana) Morse at 5 to 500 characters
per minute for receive practice: ear training, random code groups, text typed
on the keyboard, and practice data files played in order or picked at random.
It decodes your keying for send practice, on the keyboard, a key wired to a
serial port, or joystick buttons, as a straight key or an iambic keyer.
Tones go to the sound device, a General MIDI synthesizer or the PC speaker.
The user interface is in Japanese.

tavy-cli runs the same engine without a window: it renders practice to audio
files and prints an exact event timeline.")
# The libraries the programs link are found by dpkg-shlibdeps. What no linker sees is named here:
# the Japanese fonts the windows ask for, the SoundFont of the built-in MIDI synthesizer, Qt's
# Japanese translations of its own dialogs, the SVG plugin that draws the icon, and the platform
# plugin of Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, timgm6mb-soundfont, qt6-translations-l10n, libqt6svg6, qt6-wayland")

include(CPack)
