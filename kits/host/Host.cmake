# Libraries of the host layer: the display (Xlib), text (FreeType, found
# through fontconfig), PNG writing and the session bus (GIO, for the Secret
# Service and the tray's StatusNotifierItem).
pkg_check_modules(KIT_HOST REQUIRED IMPORTED_TARGET x11 freetype2 fontconfig libpng gio-2.0)
target_link_libraries(kits PRIVATE PkgConfig::KIT_HOST)
