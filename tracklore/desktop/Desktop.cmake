# The desktop presence: the Deskbar view, the runtime registry and the MIME
# publishing, kept as objects so that the program file exports all of them
# and the tests link the same code.
add_library(tracklore_desktop OBJECT
	${CMAKE_CURRENT_SOURCE_DIR}/desktop/DeskbarView.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/desktop/Publish.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/desktop/RuntimeInfo.cpp)
target_include_directories(tracklore_desktop PUBLIC
	${CMAKE_CURRENT_SOURCE_DIR}/desktop)
target_link_libraries(tracklore_desktop PUBLIC tracklore_core)

# The program file: the program that toggles the Deskbar item, and the
# add-on that the Deskbar host loads.
add_program_file(Tracklore
	RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/desktop/Tracklore.rdef
	SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/desktop/main.cpp
		$<TARGET_OBJECTS:tracklore_desktop>)
target_link_libraries(Tracklore PRIVATE tracklore_desktop tracklore_core)
# The host loads it from where it was started: the private folder, which
# the link in bin leads to.
tl_install_command(Tracklore tracklore)

# The desktop's icon theme gets the program's own icons, read back from the
# built file: the small one at the sizes that are multiples of 16 pixels
# only, the large one at the others.
set(TL_ICON_SIZES 16:MICN 32:ICON 48:MICN 64:ICON 128:ICON 256:ICON)
set(icons)
foreach(entry ${TL_ICON_SIZES})
	string(REPLACE ":" ";" entry ${entry})
	list(GET entry 0 size)
	list(GET entry 1 type)
	set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/tracklore.png)
	add_custom_command(OUTPUT ${icon}
		COMMAND ${CMAKE_COMMAND} -E make_directory icons/${size}x${size}
		COMMAND rescomp --png $<TARGET_FILE:Tracklore> ${type} 3 ${size} ${icon}
		DEPENDS rescomp Tracklore
		WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
		COMMENT "Drawing the ${size} pixel icon of Tracklore")
	list(APPEND icons ${icon})
	install(FILES ${icon}
		DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tracklore_icons ALL DEPENDS ${icons})

set(desktop ${CMAKE_CURRENT_SOURCE_DIR}/desktop)
install(FILES ${desktop}/tracklore.desktop
	DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The software centres fetch the screenshots from where they are published;
# the package carries them too.
set(TL_SCREENSHOTS_URL "https://tracklore.example.org/screenshots" CACHE STRING
	"Where the screenshots named in the AppStream metainfo are published")
configure_file(${desktop}/com.vantrel.tracklore.metainfo.xml.in
	${CMAKE_CURRENT_BINARY_DIR}/com.vantrel.tracklore.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/com.vantrel.tracklore.metainfo.xml
	DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop}/screenshots/settings.png ${desktop}/screenshots/console.png
	DESTINATION ${CMAKE_INSTALL_DATADIR}/tracklore/screenshots)
install(FILES ${desktop}/tracklore.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
