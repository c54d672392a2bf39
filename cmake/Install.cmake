# How the game and the server install (`cmake --install`, any prefix) and the Debian packages made from that
# (`cpack`, or packaging/build-deb.sh). Two components, each one package:
#   game    bin/vantle-puzzle, its resources in share/vantle-puzzle/ (the program finds them as
#           ../share/vantle-puzzle from its own folder, so a moved prefix works), the desktop entry, the icon,
#           the AppStream metadata with its screenshots, vantle-puzzle(6)
#   server  sbin/vantle-server, its remote configuration in share/, its first-start setup in libexec/, the
#           systemd unit and its system user, the sample configuration under share/doc, vantle-server(8)
include(GNUInstallDirs)

set(VANTLE_APP_ID org.vantle.puzzle)
set(_packaging "${PROJECT_SOURCE_DIR}/packaging")
set(_made "${PROJECT_BINARY_DIR}/packaging")
get_property(_res GLOBAL PROPERTY VANTLE_RES_DIR)
# AppStream screenshots must be web addresses: the folder where the publisher puts packaging/screenshots/. The
# same pictures are installed in share/vantle-puzzle/screenshots/ for looking at offline.
set(VANTLE_SCREENSHOT_URL "https://vantle-puzzle.example/screenshots" CACHE STRING
    "Web folder holding the AppStream screenshots (the files of packaging/screenshots/)")

# ---- the game -----------------------------------------------------------------------------------------------
# The installed programs carry no symbols (the build folder's keep theirs, for debugging).
install(CODE "set(CMAKE_INSTALL_DO_STRIP ON)" COMPONENT game)
install(CODE "set(CMAKE_INSTALL_DO_STRIP ON)" COMPONENT server)
install(TARGETS vantle-puzzle RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT game)
install(DIRECTORY "${_res}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/vantle-puzzle" COMPONENT game)
install(DIRECTORY "${_packaging}/screenshots/" DESTINATION "${CMAKE_INSTALL_DATADIR}/vantle-puzzle/screenshots"
        COMPONENT game FILES_MATCHING PATTERN "*.png")
install(FILES "${_packaging}/${VANTLE_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
        COMPONENT game)
configure_file("${_packaging}/${VANTLE_APP_ID}.metainfo.xml.in" "${_made}/${VANTLE_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${_made}/${VANTLE_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
        COMPONENT game)
install(FILES "${_made}/vantle-puzzle.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)

# The icon: the game's 11 brick, drawn by the art tool from the brick's own template at each size, and the
# filled-in template itself as the scalable one.
set(_icon_manifest "${_packaging}/icon/manifest.json")
set(_icon_sizes 48 64 128 256 512)
set(_icons "")
set(_picture 0)
foreach(_size IN LISTS _icon_sizes)
  set(_png "${_made}/icons/${_size}x${_size}/${VANTLE_APP_ID}.png")
  set(_svg "")
  set(_svg_args "")
  if(_size EQUAL 512)
    set(_svg "${_made}/icons/scalable/${VANTLE_APP_ID}.svg")
    set(_svg_args --svg-out "${_svg}")
  endif()
  add_custom_command(OUTPUT "${_png}" ${_svg}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_made}/icons/${_size}x${_size}" "${_made}/icons/scalable"
    COMMAND ${CMAKE_COMMAND} -E env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/art/lsan.supp:print_suppressions=0"
            $<TARGET_FILE:vantle_art> --manifest "${_icon_manifest}" --picture ${_picture} --row 0 --out "${_png}"
            ${_svg_args}
    DEPENDS vantle_art "${_icon_manifest}" "${PROJECT_SOURCE_DIR}/assets/art/bricks/brick.svg"
    COMMENT "Drawing the ${_size} px icon"
    VERBATIM)
  list(APPEND _icons "${_png}")
  install(FILES "${_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps" COMPONENT game)
  math(EXPR _picture "${_picture} + 1")
endforeach()
add_custom_target(vantle_icons ALL DEPENDS ${_icons})
install(FILES "${_made}/icons/scalable/${VANTLE_APP_ID}.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        COMPONENT game)

# ---- the server ---------------------------------------------------------------------------------------------
set(VANTLE_SERVER_USER vantle-server)
set(VANTLE_SERVER_CONFIG_DIR "${CMAKE_INSTALL_FULL_SYSCONFDIR}/vantle-server")
set(VANTLE_SERVER_STATE_DIR "/var/lib/vantle-server")  # systemd's StateDirectory=, whatever the prefix
set(VANTLE_SERVER_DATA_DIR "${CMAKE_INSTALL_FULL_DATADIR}/vantle-server")
set(VANTLE_SERVER_LIBEXEC_DIR "${CMAKE_INSTALL_FULL_LIBEXECDIR}/vantle-server")
set(VANTLE_SERVER_SETUP "${VANTLE_SERVER_LIBEXEC_DIR}/vantle-server-setup")
set(VANTLE_SERVER_BINARY "${CMAKE_INSTALL_FULL_SBINDIR}/vantle-server")
install(TARGETS vantle-server RUNTIME DESTINATION "${CMAKE_INSTALL_SBINDIR}" COMPONENT server)
install(FILES "${PROJECT_SOURCE_DIR}/server/android_config.json"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/vantle-server" COMPONENT server)
install(PROGRAMS "${PROJECT_SOURCE_DIR}/server/make-dev-certs.sh"
        DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/vantle-server" COMPONENT server)
configure_file("${_packaging}/server/vantle-server-setup.in" "${_made}/vantle-server-setup" @ONLY)
install(PROGRAMS "${_made}/vantle-server-setup" DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/vantle-server"
        COMPONENT server)
configure_file("${_packaging}/systemd/vantle-server.service.in" "${_made}/vantle-server.service" @ONLY)
install(FILES "${_made}/vantle-server.service" DESTINATION "lib/systemd/system" COMPONENT server)
install(FILES "${_packaging}/systemd/vantle-server.sysusers" DESTINATION "lib/sysusers.d"
        RENAME vantle-server.conf COMPONENT server)
install(FILES "${PROJECT_SOURCE_DIR}/server/vantle-server.sample.json"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/vantle-server" COMPONENT server)
install(FILES "${_made}/vantle-server.8.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man8" COMPONENT server)

# ---- the manual pages and the documentation every package carries (the copyright, the changelog), compressed
# as Debian keeps them (gzip -n: no time stamp, so the same sources make the same files) ----------------------
set(_compressed "")
foreach(_source IN ITEMS man/vantle-puzzle.6 man/vantle-server.8 debian/changelog)
  get_filename_component(_name "${_source}" NAME)
  if(_name STREQUAL "changelog")
    set(_name changelog.Debian)
  endif()
  add_custom_command(OUTPUT "${_made}/${_name}.gz"
    COMMAND gzip -9nc "${_packaging}/${_source}" > "${_made}/${_name}.gz"
    DEPENDS "${_packaging}/${_source}"
    COMMENT "Compressing ${_name}")
  list(APPEND _compressed "${_made}/${_name}.gz")
endforeach()
add_custom_target(vantle_compressed_docs ALL DEPENDS ${_compressed})
foreach(_component IN ITEMS game server)
  set(_package vantle-puzzle)
  if(_component STREQUAL "server")
    set(_package vantle-server)
  endif()
  install(FILES "${_packaging}/debian/copyright" "${_made}/changelog.Debian.gz"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${_package}" COMPONENT ${_component})
endforeach()

# ---- Debian packages ------------------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantle-puzzle)
set(CPACK_PACKAGE_VENDOR "The Vantle Puzzle developers")
set(CPACK_PACKAGE_CONTACT "Vantle Puzzle developers <developers@vantle-puzzle.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from what the programs link (dpkg-shlibdeps); the rest is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME vantle-puzzle)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The texts are drawn with system fonts found through fontconfig: a Latin face and a Chinese one.
# libcurl is loaded at run time (the first backend request), so dpkg-shlibdeps does not see it.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-wqy-microhei, libcurl4")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "vantle-server")
# A summary line, then the long description (cpack indents its lines).
set(CPACK_COMPONENT_GAME_DESCRIPTION "casual number puzzle: merge equal bricks and reach 11
A portrait puzzle game on a 5 x 5 board of numbered bricks. Tap a group of
equal neighbours to highlight it, tap again to merge it into one brick one
number higher, and reach 11. With a guided first game, scores, sound and
music, and texts in English and Chinese.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME vantle-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# openssl makes the service's first configuration; passwd its system user.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "openssl, passwd")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "reference backend server of Vantle Puzzle
The game's backend: an HTTPS server speaking the game's enciphered protocol
(player accounts, cash rewards, withdrawals, battles and the remote
configuration), keeping its data in SQLite. Runs as a systemd service under
a system user of its own, on loopback by default.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${_packaging}/debian/server/postinst" "${_packaging}/debian/server/prerm" "${_packaging}/debian/server/postrm")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
