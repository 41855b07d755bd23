// The Deskbar host of the session, and the commands that ask it things.
//
//   deskbar [--foreground]            runs the host (one per session)
//   deskbar list                      items and windows
//   deskbar dump TARGET               a window's view tree
//   deskbar click TARGET [BUTTON]     clicks an item or a window
//   deskbar click-at X Y [BUTTON]     clicks a point of the screen
//   deskbar type TARGET TEXT          types text into a window (\n is
//                                     Enter, \t Tab, \\ a backslash)
//   deskbar menu LABEL                chooses an entry of the open menu
//   deskbar menu --close              closes the open menu
//   deskbar png TARGET FILE           saves a window's pixels as PNG
//   deskbar add FILE | remove NAME | has NAME
//   deskbar quit                      ends the host; its items stay
// TARGET: an item's name, "window:TITLE", or "#N" as `list` numbers them.
// BUTTON: primary (the default), secondary, tertiary or both.
//
// Exit status: 0 done (the host: ended by a quit or a signal); 1 failed, as
// said on standard error (the host: it could not start, or another host
// runs; `has`: no such item); 2 busy, ask again; 64 a wrong command line.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <Deskbar.h>
#include <Entry.h>
#include <Errors.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <TypeConstants.h>

#include "deskbar/DeskbarHost.h"
#include "deskbar/DeskbarItems.h"
#include "deskbar/DeskbarLink.h"
#include "host/GLibThreadSanitizer.h"

using namespace BPrivate;

namespace {

int
usage()
{
	fprintf(stderr,
		"usage: deskbar [--foreground]\n"
		"       deskbar list | dump TARGET | click TARGET [BUTTON]\n"
		"       deskbar click-at X Y [BUTTON] | type TARGET TEXT\n"
		"       deskbar menu LABEL|--close | png TARGET FILE\n"
		"       deskbar add FILE | remove NAME | has NAME | quit\n");
	// Not 2: a script asks again after "busy".
	return 64;
}


bool
parse_button(const char* name, int32* buttons)
{
	static const struct {
		const char* name;
		int32 buttons;
	} kButtons[] = {{"primary", B_PRIMARY_MOUSE_BUTTON},
		{"secondary", B_SECONDARY_MOUSE_BUTTON},
		{"tertiary", B_TERTIARY_MOUSE_BUTTON},
		{"both", B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON}};
	for (const auto& button : kButtons) {
		if (strcmp(name, button.name) == 0) {
			*buttons = button.buttons;
			return true;
		}
	}
	return false;
}


// The keys that a shell command line carries badly.
std::string
unescaped(const char* text)
{
	std::string result;
	for (const char* c = text; *c != '\0'; c++) {
		if (*c != '\\' || c[1] == '\0') {
			result += *c;
			continue;
		}
		c++;
		result += *c == 'n' ? '\n' : *c == 't' ? '\t' : *c;
	}
	return result;
}


// A window that stayed busy is told apart from one that does not exist,
// by its text and its exit status, so that a script can ask again.
int
report(status_t status, uint32 what = 0)
{
	if (status == B_OK)
		return 0;
	if (status == B_BUSY) {
		fprintf(stderr, "deskbar: busy\n");
		return 2;
	}
	std::string text = strerror_status(status);
	if (status == kDeskbarNoHost)
		text = "no Deskbar host runs in this session";
	else if (status == kNoOpenMenu && what == kDeskbarChooseMenu)
		text = "no menu is open";
	else if (status == B_NOT_ALLOWED) {
		std::string problem = deskbar_folder_problem();
		if (!problem.empty())
			text = problem;
	}
	fprintf(stderr, "deskbar: %s\n", text.c_str());
	return 1;
}


int
ask(BMessage& request, BMessage* reply)
{
	return report(deskbar_request(request, reply, false), request.what);
}


int
client(int argc, char** argv)
{
	std::string command = argv[1];
	BMessage reply;
	if (command == "list" && argc == 2) {
		BMessage request(kDeskbarList);
		int result = ask(request, &reply);
		const char* line;
		for (int32 i = 0; reply.FindString("line", i, &line) == B_OK; i++)
			printf("%s\n", line);
		return result;
	}
	if (command == "dump" && argc == 3) {
		BMessage request(kDeskbarDump);
		// Fresh requests take any field.
		(void)request.AddString("target", argv[2]);
		int result = ask(request, &reply);
		const char* text;
		if (reply.FindString("text", &text) == B_OK)
			fputs(text, stdout);
		return result;
	}
	if ((command == "click" && (argc == 3 || argc == 4))
		|| (command == "click-at" && (argc == 4 || argc == 5))) {
		BMessage request(kDeskbarClick);
		int32 buttons = B_PRIMARY_MOUSE_BUTTON;
		int buttonArgument = command == "click" ? 3 : 4;
		if (argc > buttonArgument
			&& !parse_button(argv[buttonArgument], &buttons))
			return usage();
		if (command == "click")
			// Fresh requests take any field.
			(void)request.AddString("target", argv[2]);
		else {
			(void)request.AddFloat("x", atof(argv[2]));
			(void)request.AddFloat("y", atof(argv[3]));
		}
		(void)request.AddInt32("buttons", buttons);
		return ask(request, &reply);
	}
	if (command == "type" && argc == 4) {
		BMessage request(kDeskbarType);
		// Fresh requests take any field.
		(void)request.AddString("target", argv[2]);
		(void)request.AddString("text", unescaped(argv[3]).c_str());
		return ask(request, &reply);
	}
	if (command == "menu" && argc == 3) {
		BMessage request(kDeskbarChooseMenu);
		// Fresh requests take any field.
		(void)request.AddString("label",
			strcmp(argv[2], "--close") == 0 ? "" : argv[2]);
		return ask(request, &reply);
	}
	if (command == "png" && argc == 4) {
		BMessage request(kDeskbarSavePNG);
		// Fresh requests take any field.
		(void)request.AddString("target", argv[2]);
		int result = ask(request, &reply);
		const void* data;
		ssize_t size;
		if (result != 0
			|| reply.FindData("png", B_RAW_TYPE, &data, &size) != B_OK)
			return result != 0 ? result : report(B_BAD_DATA);
		FILE* file = fopen(argv[3], "wb");
		if (file == NULL || fwrite(data, 1, size, file) != (size_t)size
			|| fclose(file) != 0) {
			perror(argv[3]);
			return 1;
		}
		return 0;
	}
	if (command == "add" && argc == 3) {
		entry_ref ref;
		status_t status = get_ref_for_path(argv[2], &ref);
		int32 id = -1;
		if (status == B_OK)
			status = BDeskbar().AddItem(&ref, &id);
		if (status == B_OK)
			printf("%d\n", id);
		return report(status);
	}
	if (command == "remove" && argc == 3)
		return report(BDeskbar().RemoveItem(argv[2]));
	if (command == "has" && argc == 3)
		return BDeskbar().HasItem(argv[2]) ? 0 : 1;
	if (command == "quit" && argc == 2) {
		BMessage request(kDeskbarQuit);
		return ask(request, &reply);
	}
	return usage();
}

} // namespace


int
main(int argc, char** argv)
{
	DeskbarHostOptions options;
	int i = 1;
	for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i++) {
		if (strcmp(argv[i], "--foreground") == 0)
			options.foreground = true;
		else if (strcmp(argv[i], "--notify-ready") == 0)
			options.notifyReady = true;
		else
			return usage();
	}
	if (i == argc)
		return run_deskbar_host(options);
	if (i != 1)
		return usage();
	return client(argc, argv);
}
