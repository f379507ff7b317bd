# Runs at install time: the desktop entries name the program by its installed path, and
# the autostart entry goes where the desktop session looks for it. A system install
# (prefix /usr, as the Debian package has it) uses /etc/xdg/autostart; any other prefix
# keeps it below itself (<prefix>/etc/xdg/autostart), so an install into a test folder
# never touches the machine.
set(RZ_PROGRAM "${CMAKE_INSTALL_PREFIX}/${RZ_BINDIR}/RivarUVEro")
# One work folder per destination, so that installs into several places never mix.
string(MD5 _destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_work "${RZ_BUILD_DIR}/packaging/desktop-${_destination}")
file(MAKE_DIRECTORY "${_work}/applications" "${_work}/autostart")
configure_file("${RZ_SOURCE_DIR}/rivaruvero.desktop.in" "${_work}/applications/rivaruvero.desktop" @ONLY)
configure_file("${RZ_SOURCE_DIR}/rivaruvero-autostart.desktop.in" "${_work}/autostart/rivaruvero.desktop" @ONLY)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(_autostart "/etc/xdg/autostart")
else()
  set(_autostart "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
endif()
file(INSTALL "${_work}/applications/rivaruvero.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/${RZ_DATADIR}/applications")
file(INSTALL "${_work}/autostart/rivaruvero.desktop" DESTINATION "${_autostart}")
