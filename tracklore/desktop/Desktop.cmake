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
