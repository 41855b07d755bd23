# The Deskbar host program, and what makes a program file: a shared object
# that the host loads as an add-on and that the kernel can also start.

add_executable(deskbar ${CMAKE_CURRENT_SOURCE_DIR}/deskbar/main/deskbar.cpp)
target_link_libraries(deskbar PRIVATE kits)
target_include_directories(deskbar PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# BDeskbar starts the host from beside the kits' library when none runs.
set_target_properties(deskbar PROPERTIES
	RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
	BUILD_RPATH ${CMAKE_CURRENT_BINARY_DIR})
tl_install_command(deskbar tracklore-deskbar)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/deskbar/main/tracklore-deskbar.1
	DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The dynamic linker that the system's own programs name.
execute_process(COMMAND readelf -l ${CMAKE_COMMAND}
	OUTPUT_VARIABLE KITS_ELF_HEADERS ERROR_QUIET)
string(REGEX MATCH "program interpreter: ([^]]+)\\]" KITS_INTERP_MATCH
	"${KITS_ELF_HEADERS}")
if(NOT CMAKE_MATCH_1)
	message(FATAL_ERROR "cannot tell the dynamic linker (readelf -l ${CMAKE_COMMAND})")
endif()
set(KITS_INTERPRETER "${CMAKE_MATCH_1}" CACHE INTERNAL "")

add_library(kits_program_start OBJECT
	${CMAKE_CURRENT_SOURCE_DIR}/start/ProgramStart.cpp)
target_include_directories(kits_program_start PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${KIT_HEADER_DIRS})
target_compile_definitions(kits_program_start PRIVATE
	KITS_INTERPRETER="${KITS_INTERPRETER}")
set(KITS_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR} CACHE INTERNAL "")

# add_program_file(TARGET RESOURCES definition.rdef SOURCES ...)
# A program file named TARGET, with its resources compiled from the
# definition by tools/rescomp and kept in the file's resource section.
function(add_program_file target)
	cmake_parse_arguments(PF "" "RESOURCES" "SOURCES" ${ARGN})
	set(table ${CMAKE_CURRENT_BINARY_DIR}/${target}.rsrc)
	set(assembly ${CMAKE_CURRENT_BINARY_DIR}/${target}.rsrc.cpp)
	add_custom_command(OUTPUT ${table}
		COMMAND rescomp ${PF_RESOURCES} ${table}
		DEPENDS rescomp ${PF_RESOURCES}
		COMMENT "Compiling the resources of ${target}")
	file(WRITE ${assembly}.in
		"// The resource table, as a section that is not loaded into memory.\n"
		"__asm__(\".section .tl_resources,\\\"\\\",@progbits\\n\"\n"
		"\t\".incbin \\\"${table}\\\"\\n\"\n"
		"\t\".previous\\n\");\n")
	configure_file(${assembly}.in ${assembly} COPYONLY)
	set_source_files_properties(${assembly} PROPERTIES OBJECT_DEPENDS ${table})

	add_library(${target} SHARED ${PF_SOURCES} ${assembly}
		$<TARGET_OBJECTS:kits_program_start>)
	set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ""
		OUTPUT_NAME ${target})
	# Its own definitions win over the loading process's, and the kernel
	# enters it through the start-up code.
	target_link_options(${target} PRIVATE -Wl,-e,_kits_program_entry
		-Wl,-Bsymbolic -Wl,-z,now)
	target_link_libraries(${target} PRIVATE kits)
endfunction()
